#include "common/globals.h"

#include "common/frame_clock.h"

HWND g_hWnd = nullptr;
HDC g_hDC = nullptr;
HGLRC g_hRC = nullptr;
HPALETTE g_hPalette = nullptr;
GameApp* g_app = nullptr;
void (*g_idleHandler)() = nullptr;
int g_width = 0;
int g_height = 0;
BitmapFont* g_font = nullptr;
unsigned int g_fontBase = 0;

FrameClock g_frameClock;
