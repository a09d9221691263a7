// Process-wide values of the window thread.
#pragma once

#include "platform/win.h"

extern HWND g_hWnd;          // the game window; null until CreateWindowExA returns
extern HDC g_hDC;            // its device context
extern HGLRC g_hRC;          // its GL context; null before WM_CREATE
extern HPALETTE g_hPalette;  // null when the pixel format needs none
extern int g_width;
extern int g_height;
