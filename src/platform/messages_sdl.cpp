// The thread's message queue: posted messages, SDL events turned into
// messages, and paint messages for windows that need one.
#include <deque>

#include "platform/internal.h"

namespace {
std::deque<MSG> g_queue;
bool g_failNextGet = false;

void Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MSG m{};
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = SDL_GetTicks();
  g_queue.push_back(m);
}

void PostKey(const SDL_KeyboardEvent& key) {
  HWND hwnd = platform::WindowFromSdlId(key.windowID);
  if (!hwnd) return;
  UINT vk = platform::VirtualKeyOf(key.keysym.scancode, key.keysym.sym, key.keysym.mod);
  if (vk == 0) return;
  const bool down = key.type == SDL_KEYDOWN;
  // With Alt held (or Alt itself) keys are system keys, which the game never sees.
  const bool system = (key.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU;
  UINT msg = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  // Repeat count 1, the scan code, bit 29 for Alt, bit 30 the previous key state, bit 31 up.
  uint32_t bits = 1u | (static_cast<uint32_t>(key.keysym.scancode & 0xFF) << 16);
  if (key.keysym.mod & KMOD_ALT) bits |= 1u << 29;
  if (!down || key.repeat) bits |= 1u << 30;
  if (!down) bits |= 1u << 31;
  Post(hwnd, msg, vk, static_cast<LPARAM>(bits));
}

LPARAM WindowSize(SDL_Window* window) {
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  return platform::SizeParam(width, height);
}

void Translate(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      PostKey(e.key);
      break;
    case SDL_WINDOWEVENT: {
      HWND hwnd = platform::WindowFromSdlId(e.window.windowID);
      if (!hwnd) break;
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        Post(hwnd, WM_CLOSE, 0, 0);
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        hwnd->invalid = true;
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        Post(hwnd, WM_KILLFOCUS, 0, 0);
      } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                 e.window.event == SDL_WINDOWEVENT_HIDDEN) {
        // Unmapping is what minimising does to a window without a window manager.
        if (!hwnd->minimized) Post(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        hwnd->minimized = true;
      } else if (e.window.event == SDL_WINDOWEVENT_RESTORED ||
                 e.window.event == SDL_WINDOWEVENT_SHOWN) {
        if (hwnd->minimized) Post(hwnd, WM_SIZE, SIZE_RESTORED, WindowSize(hwnd->sdl));
        hwnd->minimized = false;
      } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        Post(hwnd, WM_SIZE, SIZE_RESTORED, platform::SizeParam(e.window.data1, e.window.data2));
      }
      break;
    }
    default:
      break;
  }
}

// A paint message is not queued: it is made when nothing else is waiting.
bool PaintMessage(MSG* msg) {
  HWND hwnd = platform::WindowNeedingPaint();
  if (!hwnd) return false;
  if (msg) {
    *msg = MSG{};
    msg->hwnd = hwnd;
    msg->message = WM_PAINT;
    msg->time = SDL_GetTicks();
  }
  return true;
}
}  // namespace

void platform::PumpEvents(bool wait) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_Event e;
  if (wait && SDL_WaitEventTimeout(&e, 100)) Translate(e);
  while (SDL_PollEvent(&e)) Translate(e);
}

void platform::PurgeMessages(HWND hwnd) {
  for (auto it = g_queue.begin(); it != g_queue.end();)
    it = it->hwnd == hwnd ? g_queue.erase(it) : it + 1;
}

void platform::FailNextGetMessage() { g_failNextGet = true; }

BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) return -1;
  if (g_failNextGet) {
    g_failNextGet = false;
    return -1;
  }
  for (;;) {
    platform::PumpEvents(false);
    if (!g_queue.empty()) {
      *msg = g_queue.front();
      g_queue.pop_front();
      return msg->message == WM_QUIT ? 0 : 1;
    }
    if (PaintMessage(msg)) return 1;
    // Nothing can ever arrive for a thread without video or windows.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return -1;
    platform::PumpEvents(true);
  }
}

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  platform::PumpEvents(false);
  if (!g_queue.empty()) {
    if (msg) *msg = g_queue.front();
    if (removeFlags & PM_REMOVE) g_queue.pop_front();
    return TRUE;
  }
  return PaintMessage(msg) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* msg) {
  // Character messages are not made: the game reads virtual keys only.
  return msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN);
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  return platform::SendTo(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd && !platform::IsLiveWindow(hwnd)) return FALSE;
  Post(hwnd, msg, wParam, lParam);
  return TRUE;
}

void PostQuitMessage(int exitCode) { Post(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0); }
