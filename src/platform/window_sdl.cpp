// Window classes and windows over SDL2 video: creation delivers WM_CREATE and
// then WM_SIZE before CreateWindowUtf8 returns, destruction delivers WM_DESTROY.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "platform/internal.h"

namespace {
// Keyed by class name. The stored struct is a shallow copy, so its string pointers still belong to
// the caller; window creation here reads just the procedure from it.
std::map<std::string, WNDCLASSA> g_classes;
// Holds a window from its creation until DestroyWindow erases it. Handles coming from callers are
// looked up here before they are dereferenced, so one that was destroyed is turned away instead of
// read.
std::set<HWND> g_windows;
DeviceContextRec g_screenDC;

std::string g_windowError;
bool g_noDisplay = false;

// SDL falls back to a driver that draws into memory when there is no display;
// the game would then run unseen for ever. Only a caller who asks gets those.
bool IsInvisibleDriver(const char* name) {
  return name && (SDL_strcmp(name, "offscreen") == 0 || SDL_strcmp(name, "dummy") == 0);
}

// Returns false so that InitVideo can record the reason and fail in one statement.
bool RefuseNoDisplay(const std::string& why) {
  g_noDisplay = true;
  g_windowError = "no display: " + why + "; the game needs a desktop to open its window on";
  return false;
}

}  // namespace

// Repeated calls are cheap: once the video subsystem runs, the first test returns true. Otherwise
// a missing display is ruled out before SDL starts, and the driver SDL picked is checked again
// afterwards.
bool platform::InitVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  // Ctrl+C should end the process as it would any console program.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A variable that is set but empty counts as not set, here and for the two display variables.
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const bool askedFor = asked && *asked;
  const char* display = SDL_getenv("DISPLAY");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  if (!askedFor && !(display && *display) && !(wayland && *wayland))
    return RefuseNoDisplay("DISPLAY is not set");
  int failed;
  {
    // The display libraries print their own complaints about a missing server.
    StderrMuted quiet;
    // The result is declared outside the block because standard error must be back in place, at
    // the closing brace, before anything else is reported.
    failed = SDL_InitSubSystem(SDL_INIT_VIDEO);
  }
  const std::string unreachable =
      std::string("the X server at DISPLAY=") + (display ? display : "") + " cannot be reached";
  // With a driver asked for by name, SDL's own reason is the useful one; without one, the failure
  // is put down to the display.
  if (failed != 0)
    return askedFor ? platform::NoteWindowError("video could not start: ")
                    : RefuseNoDisplay(unreachable);
  if (!askedFor && IsInvisibleDriver(SDL_GetCurrentVideoDriver())) {
    // Video must be shut down again, or the next call would find it initialised and return true
    // with the invisible driver still in use.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return RefuseNoDisplay(unreachable);
  }
  return true;
}

// Call it straight after the failing SDL call, since a later one may replace the text that
// SDL_GetError returns. The result is false so that a caller can return it directly.
bool platform::NoteWindowError(const char* what) {
  const char* why = SDL_GetError();
  g_windowError = std::string(what) + (why && *why ? why : "no reason given");
  return false;
}

// The pointer is good until the next failure rewrites the string.
const char* platform::LastWindowError() { return g_windowError.c_str(); }

bool platform::NoDisplay() { return g_noDisplay; }

// Works on the file descriptor, not the C stream, so output that libraries write directly is
// silenced too, for the whole process. The flush sends text already buffered to the real standard
// error first. If the descriptor could not be saved, nothing is redirected, because it could not
// be restored.
platform::StderrMuted::StderrMuted() {
  std::fflush(stderr);
  saved_ = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  if (null >= 0) close(null);
}

platform::StderrMuted::~StderrMuted() {
  if (saved_ < 0) return;
  // Flushed while still pointing at /dev/null, so that text buffered during the mute does not
  // appear after the restore.
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
}

// Compares the pointer without following it, so a handle already destroyed may be passed.
bool platform::IsLiveWindow(HWND hwnd) { return hwnd && g_windows.count(hwnd) != 0; }

// An id that matches no window gives null when none or several are open, as the choice would be a
// guess.
HWND platform::WindowFromSdlId(Uint32 id) {
  for (HWND w : g_windows)
    if (w->sdl && SDL_GetWindowID(w->sdl) == id) return w;
  // Keyboard events without a focused window still belong to our one window.
  return g_windows.size() == 1 ? *g_windows.begin() : nullptr;
}

// A hidden window keeps its invalid mark and is reported once shown. The mark goes when the window
// procedure calls BeginPaint or passes WM_PAINT to DefWindowProcW; a handler that does neither
// leaves the window reported again.
HWND platform::WindowNeedingPaint() {
  for (HWND w : g_windows)
    if (w->visible && w->invalid && !w->destroying) return w;
  return nullptr;
}

// Calls the window procedure directly, without the queue. The handler may destroy the window, so
// callers must test IsLiveWindow again before touching it afterwards.
LRESULT platform::SendTo(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!IsLiveWindow(hwnd) || !hwnd->proc) return 0;
  return hwnd->proc(hwnd, msg, wParam, lParam);
}

ATOM platform::RegisterClassUtf8(const WNDCLASSA* wc) {
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
  g_classes[wc->lpszClassName] = *wc;
  // The number of classes serves as a non-zero success value: 1 after the first, 2 after the
  // second. It is no key for finding a class; that goes by name.
  return static_cast<WORD>(g_classes.size());
}

HWND platform::CreateWindowUtf8(DWORD exStyle, const char* className, const char* title,
                                DWORD style, int x, int y, int width, int height, HWND parent,
                                HMENU menu, HINSTANCE instance, void* param) {
  if (!className) return nullptr;
  auto cls = g_classes.find(className);
  if (cls == g_classes.end() || width <= 0 || height <= 0) return nullptr;
  if (!platform::InitVideo()) return nullptr;

  // The only pixel format we offer is fixed when the window is made: the GL
  // visual cannot change afterwards.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  // Made hidden, so the WM_CREATE and WM_SIZE handlers run before ShowWindow brings anything on
  // screen.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  if (style & WS_POPUP) flags |= SDL_WINDOW_BORDERLESS;
  SDL_Window* sdl = SDL_CreateWindow(title ? title : "", x, y, width, height, flags);
  if (!sdl) {
    platform::NoteWindowError("");
    return nullptr;
  }

  HWND hwnd = new WindowRec;
  hwnd->sdl = sdl;
  hwnd->proc = cls->second.lpfnWndProc;
  hwnd->title = title ? title : "";
  // The device context is part of the window record and lives just as long; this link is what
  // WindowFromDC follows.
  hwnd->dc.window = hwnd;
  // Must come before WM_CREATE, because SendTo drops messages for windows not in the set.
  g_windows.insert(hwnd);

  // A handler refuses the window by returning -1. It gets 0 as lParam, so there are no creation
  // parameters to read. If it already destroyed the window, the DestroyWindow call finds it gone
  // and does nothing.
  if (platform::SendTo(hwnd, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // The size message of a new window comes before any frame.
  if (platform::IsLiveWindow(hwnd))
    platform::SendTo(hwnd, WM_SIZE, SIZE_RESTORED, platform::SizeParam(width, height));
  // The WM_SIZE handler may have destroyed the window as well, and then the pointer must not be
  // handed out.
  return platform::IsLiveWindow(hwnd) ? hwnd : nullptr;
}

// The result is the earlier visibility, not success: showing a hidden window returns FALSE.
// Showing one already visible posts no second WM_ACTIVATE but still marks it for painting.
BOOL ShowWindow(HWND hwnd, int cmdShow) {
  if (!platform::IsLiveWindow(hwnd)) return FALSE;
  BOOL wasVisible = hwnd->visible;
  if (cmdShow == SW_HIDE) {
    SDL_HideWindow(hwnd->sdl);
    hwnd->visible = false;
  } else {
    SDL_ShowWindow(hwnd->sdl);
    SDL_RaiseWindow(hwnd->sdl);
    // Showing activates the window; without a display server nothing else
    // would ever arrive, and the loop renders only after its first message.
    if (!wasVisible) PostMessageW(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
    hwnd->visible = true;
    hwnd->invalid = true;
  }
  return wasVisible;
}

BOOL UpdateWindow(HWND hwnd) {
  if (!platform::IsLiveWindow(hwnd)) return FALSE;
  if (hwnd->visible && hwnd->invalid) platform::SendTo(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL DestroyWindow(HWND hwnd) {
  if (!platform::IsLiveWindow(hwnd) || hwnd->destroying) return FALSE;
  // Stops a second DestroyWindow from inside the WM_DESTROY handler. The window stays in the set
  // during that message, so the handler can still use its handle and device context.
  hwnd->destroying = true;
  platform::SendTo(hwnd, WM_DESTROY, 0, 0);
  // Erased before the record is freed, so that lookups no longer find it; the SDL window goes
  // before the delete because its pointer is in the record.
  g_windows.erase(hwnd);
  platform::PurgeMessages(hwnd);
  SDL_DestroyWindow(hwnd->sdl);
  delete hwnd;
  return TRUE;
}

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT:
      if (platform::IsLiveWindow(hwnd)) hwnd->invalid = false;
      return 0;
    // Sent as WM_CLOSE instead of destroying at once, so the window's own procedure can answer it
    // first.
    case WM_SYSKEYDOWN:
      // Alt+F4 closes the window, as the system menu's Close would.
      if (wParam == VK_F4) platform::SendTo(hwnd, WM_CLOSE, 0, 0);
      return 0;
    default:
      return 0;
  }
}

HDC GetDC(HWND hwnd) {
  if (!hwnd) return &g_screenDC;
  return platform::IsLiveWindow(hwnd) ? &hwnd->dc : nullptr;
}

// Nothing to free: device contexts are the window's own member or the shared screen one.
int ReleaseDC(HWND hwnd, HDC hdc) { return hdc ? 1 : 0; }

HWND WindowFromDC(HDC hdc) { return hdc ? hdc->window : nullptr; }

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  if (!platform::IsLiveWindow(hwnd)) return nullptr;
  // Cleared at the start, so a new invalid mark set while painting survives for the next WM_PAINT.
  // The paint rectangle is the whole window: 800 by 600 gives {0, 0, 800, 600}.
  hwnd->invalid = false;
  if (ps) {
    std::memset(ps, 0, sizeof *ps);
    ps->hdc = &hwnd->dc;
    int w = 0, h = 0;
    SDL_GetWindowSize(hwnd->sdl, &w, &h);
    ps->rcPaint = {0, 0, w, h};
  }
  return &hwnd->dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) { return TRUE; }

// Stock icons and cursors are only tokens here: nothing draws them.
HICON LoadIconA(HINSTANCE instance, const char* name) { return const_cast<char*>(name); }
HCURSOR LoadCursorA(HINSTANCE instance, const char* name) { return const_cast<char*>(name); }

// The keypad is matched by scancode first, since its meaning depends on Num Lock; other keys go by
// keycode, which follows the keyboard layout. Zero means that the key has no virtual code here.
UINT platform::VirtualKeyOf(SDL_Scancode scancode, SDL_Keycode key, Uint16 mods) {
  // The keypad follows Num Lock: digits when on, the navigation keys when off.
  const bool numeric = (mods & KMOD_NUM) != 0;
  struct Pad {
    SDL_Scancode scancode;
    UINT digit, navigation;
  };
  static const Pad pad[] = {
      {SDL_SCANCODE_KP_0, VK_NUMPAD0, VK_INSERT},      {SDL_SCANCODE_KP_1, VK_NUMPAD1, VK_END},
      {SDL_SCANCODE_KP_2, VK_NUMPAD2, VK_DOWN},        {SDL_SCANCODE_KP_3, VK_NUMPAD3, VK_NEXT},
      {SDL_SCANCODE_KP_4, VK_NUMPAD4, VK_LEFT},        {SDL_SCANCODE_KP_5, VK_NUMPAD5, VK_CLEAR},
      {SDL_SCANCODE_KP_6, VK_NUMPAD6, VK_RIGHT},       {SDL_SCANCODE_KP_7, VK_NUMPAD7, VK_HOME},
      {SDL_SCANCODE_KP_8, VK_NUMPAD8, VK_UP},          {SDL_SCANCODE_KP_9, VK_NUMPAD9, VK_PRIOR},
      {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, VK_DELETE},
  };
  for (const Pad& p : pad)
    if (p.scancode == scancode) return numeric ? p.digit : p.navigation;

  switch (scancode) {
    case SDL_SCANCODE_KP_ENTER:
      return VK_RETURN;
    case SDL_SCANCODE_KP_MULTIPLY:
      return VK_MULTIPLY;
    case SDL_SCANCODE_KP_PLUS:
      return VK_ADD;
    case SDL_SCANCODE_KP_MINUS:
      return VK_SUBTRACT;
    case SDL_SCANCODE_KP_DIVIDE:
      return VK_DIVIDE;
    default:
      break;
  }
  // SDL reports letters in lower case whatever Shift does: 'q' (0x71) becomes 'Q' (0x51). Function
  // keys are offsets, so F5 is 0x70 + 4 = 0x74.
  if (key >= 'a' && key <= 'z') return static_cast<UINT>(key - 'a' + 'A');
  if (key >= '0' && key <= '9') return static_cast<UINT>(key);
  if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + static_cast<UINT>(key - SDLK_F1);

  struct Named {
    SDL_Keycode key;
    UINT vk;
  };
  // Left and right Shift, Control and Alt share one code each, while the two GUI keys stay apart.
  static const Named named[] = {
      {SDLK_BACKSPACE, VK_BACK},
      {SDLK_TAB, VK_TAB},
      {SDLK_CLEAR, VK_CLEAR},
      {SDLK_RETURN, VK_RETURN},
      {SDLK_LSHIFT, VK_SHIFT},
      {SDLK_RSHIFT, VK_SHIFT},
      {SDLK_LCTRL, VK_CONTROL},
      {SDLK_RCTRL, VK_CONTROL},
      {SDLK_LALT, VK_MENU},
      {SDLK_RALT, VK_MENU},
      {SDLK_PAUSE, VK_PAUSE},
      {SDLK_CAPSLOCK, VK_CAPITAL},
      {SDLK_ESCAPE, VK_ESCAPE},
      {SDLK_SPACE, VK_SPACE},
      {SDLK_PAGEUP, VK_PRIOR},
      {SDLK_PAGEDOWN, VK_NEXT},
      {SDLK_END, VK_END},
      {SDLK_HOME, VK_HOME},
      {SDLK_LEFT, VK_LEFT},
      {SDLK_UP, VK_UP},
      {SDLK_RIGHT, VK_RIGHT},
      {SDLK_DOWN, VK_DOWN},
      {SDLK_PRINTSCREEN, VK_SNAPSHOT},
      {SDLK_INSERT, VK_INSERT},
      {SDLK_DELETE, VK_DELETE},
      {SDLK_LGUI, VK_LWIN},
      {SDLK_RGUI, VK_RWIN},
      {SDLK_APPLICATION, VK_APPS},
      {SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
      {SDLK_SCROLLLOCK, VK_SCROLL},
      {SDLK_SEMICOLON, VK_OEM_1},
      {SDLK_EQUALS, VK_OEM_PLUS},
      {SDLK_COMMA, VK_OEM_COMMA},
      {SDLK_MINUS, VK_OEM_MINUS},
      {SDLK_PERIOD, VK_OEM_PERIOD},
      {SDLK_SLASH, VK_OEM_2},
      {SDLK_BACKQUOTE, VK_OEM_3},
      {SDLK_LEFTBRACKET, VK_OEM_4},
      {SDLK_BACKSLASH, VK_OEM_5},
      {SDLK_RIGHTBRACKET, VK_OEM_6},
      {SDLK_QUOTE, VK_OEM_7},
  };
  for (const Named& n : named)
    if (n.key == key) return n.vk;
  return 0;
}

// Queues a made-up key press or release in SDL's own event queue. The name is SDL's scancode name,
// such as "Left"; an unknown one fails.
bool platform::PushKeyEvent(HWND hwnd, const char* keyName, bool down, unsigned flags) {
  if (!IsLiveWindow(hwnd) || !keyName) return false;
  SDL_Scancode sc = SDL_GetScancodeFromName(keyName);
  if (sc == SDL_SCANCODE_UNKNOWN) return false;
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = SDL_GetWindowID(hwnd->sdl);
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = (flags & kKeyRepeat) ? 1 : 0;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
  e.key.keysym.mod = static_cast<Uint16>(((flags & kKeyNumLock) ? KMOD_NUM : 0) |
                                         ((flags & kKeyAlt) ? KMOD_LALT : 0));
  // SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative value on
  // error, so only 1 is success.
  return SDL_PushEvent(&e) == 1;
}

// Queues a close request as an SDL window event; the window is not destroyed here.
bool platform::PushCloseEvent(HWND hwnd) {
  if (!IsLiveWindow(hwnd)) return false;
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(hwnd->sdl);
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  return SDL_PushEvent(&e) == 1;
}
