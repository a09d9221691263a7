#include "common/globals.h"

#include "common/frame_clock.h"

HWND g_hWnd = nullptr;
HDC g_hDC = nullptr;
HGLRC g_hRC = nullptr;
HPALETTE g_hPalette = nullptr;
int g_width = 0;
int g_height = 0;

FrameClock g_frameClock;
