#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "win.h"

namespace {
platform::MessageBoxHook g_messageBoxHook = nullptr;
}

void platform::SetMessageBoxHook(MessageBoxHook hook) { g_messageBoxHook = hook; }

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  if (g_messageBoxHook) return g_messageBoxHook(owner, text, caption, type);
  // A null caption means the system's default title, as on the reference platform.
  const char* title = caption ? caption : "Error";
  const char* body = text ? text : "";
  std::fprintf(stderr, "[%s] %s\n", title, body);
  std::fflush(stderr);
  Uint32 flags = (type & MB_ICONHAND) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  // Without a display the box fails at once; the stderr line above is then all there is.
  SDL_ShowSimpleMessageBox(flags, title, body, nullptr);
  return IDOK;
}

[[noreturn]] void ExitProcess(UINT exitCode) {
  std::fflush(nullptr);
  std::_Exit(static_cast<int>(exitCode));
}
