// Minimises or restores the game's window from outside, as the taskbar would: under Wine no
// window manager does it, and only the system's own ShowWindow minimises for real.
// Usage: show_window.exe minimize|restore   (exit code 0 when the window was found)
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const bool minimize = argc == 2 && std::strcmp(argv[1], "minimize") == 0;
  if (argc != 2 || (!minimize && std::strcmp(argv[1], "restore") != 0)) {
    std::fprintf(stderr, "usage: show_window minimize|restore\n");
    return 2;
  }
  // The game's window class.
  HWND game = FindWindowW(L"OpenGL", nullptr);
  if (!game) {
    std::fprintf(stderr, "show_window: no game window\n");
    return 1;
  }
  ShowWindow(game, minimize ? SW_MINIMIZE : SW_RESTORE);
  return 0;
}
