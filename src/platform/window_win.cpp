// What the Windows backend adds to the system's own calls: the game's UTF-8 texts
// handed to the wide calls, and a millisecond clock.
#include "platform/win.h"

#include <GL/gl.h>

#include <cstdio>
#include <string>

#include "platform/utf16_win.h"

namespace {
platform::MessageBoxHook g_messageBoxHook = nullptr;

// At process start. timeGetTime counts in the system's timer steps (often 15.6 ms)
// unless asked for 1 ms; the frame clock needs the millisecond, for the process's life.
struct StartUp {
  StartUp() { timeBeginPeriod(1); }
  ~StartUp() { timeEndPeriod(1); }
} g_startUp;

}  // namespace

ATOM platform::RegisterClassUtf8(const WNDCLASSA* wc) {
  const std::wstring menu = platform::Utf8ToWide(wc->lpszMenuName),
                     name = platform::Utf8ToWide(wc->lpszClassName);
  WNDCLASSW w = {};
  w.style = wc->style;
  w.lpfnWndProc = wc->lpfnWndProc;
  w.cbClsExtra = wc->cbClsExtra;
  w.cbWndExtra = wc->cbWndExtra;
  w.hInstance = wc->hInstance ? wc->hInstance : GetModuleHandleW(nullptr);
  w.hIcon = wc->hIcon;
  w.hCursor = wc->hCursor;
  w.hbrBackground = wc->hbrBackground;
  w.lpszMenuName = wc->lpszMenuName ? menu.c_str() : nullptr;
  w.lpszClassName = name.c_str();
  return RegisterClassW(&w);
}

HWND platform::CreateWindowUtf8(DWORD exStyle, const char* className, const char* title,
                                DWORD style, int x, int y, int width, int height, HWND parent,
                                HMENU menu, HINSTANCE instance, void* param) {
  const std::wstring wideClass = platform::Utf8ToWide(className),
                     wideTitle = platform::Utf8ToWide(title);
  return CreateWindowExW(exStyle, wideClass.c_str(), wideTitle.c_str(), style, x, y, width, height,
                         parent, menu, instance ? instance : GetModuleHandleW(nullptr), param);
}

void platform::SetMessageBoxHook(MessageBoxHook hook) { g_messageBoxHook = hook; }

const char* platform::LastWindowError() {
  static std::string text;
  const DWORD code = GetLastError();
  wchar_t* message = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::wstring wide = n && message ? std::wstring(message, n) : std::wstring();
  if (message) LocalFree(message);
  while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n')) wide.pop_back();
  text = wide.empty() ? "error " + std::to_string(code) : platform::WideToUtf8(wide.c_str());
  return text.c_str();
}

bool platform::NoDisplay() { return false; }

int platform::MessageBoxUtf8(HWND owner, const char* text, const char* caption, UINT type) {
  return MessageBoxWithNote(owner, text, caption, type, nullptr);
}

int platform::MessageBoxWithNote(HWND owner, const char* text, const char* caption, UINT type,
                                 const char* note) {
  if (g_messageBoxHook) return g_messageBoxHook(owner, text, caption, type);
  // A null caption means the system's default title; the log line names it as the box shows it.
  const char* title = caption ? caption : "Error";
  if (note) {
    std::fprintf(stderr, "[%s] %s (%s)\n", title, text ? text : "", note);
  } else {
    std::fprintf(stderr, "[%s] %s\n", title, text ? text : "");
  }
  std::fflush(stderr);
  const std::wstring wideText = platform::Utf8ToWide(text),
                     wideCaption = platform::Utf8ToWide(caption);
  return MessageBoxW(owner, wideText.c_str(), caption ? wideCaption.c_str() : nullptr, type);
}

BOOL platform::UseFontBitmapsWithBlanks(HDC hdc, DWORD first, DWORD count, DWORD listBase) {
  if (!::wglUseFontBitmapsA(hdc, first, count, listBase)) return FALSE;
  const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  for (DWORD i = 0; i < count; ++i) {
    GLYPHMETRICS gm;
    const UINT c = first + i;
    // Only glyphs without a single pixel; the drawn ones are the system's as they are.
    if (GetGlyphOutlineA(hdc, c, GGO_BITMAP, &gm, 0, nullptr, &identity) != 0) continue;
    INT advance = 0;
    if (!GetCharWidth32A(hdc, c, c, &advance)) continue;
    glNewList(listBase + i, GL_COMPILE);
    // One clear pixel: a bitmap of no size at all does not move the position there either.
    static const GLubyte kClear = 0;
    glBitmap(1, 1, 0.0f, 0.0f, static_cast<GLfloat>(advance), 0.0f, &kClear);
    glEndList();
  }
  return TRUE;
}

void platform::ExitProcessFlushed(UINT exitCode) {
  std::fflush(nullptr);
  ::ExitProcess(exitCode);
}
