// Process-wide values of the window thread.
#pragma once

#include "platform/win.h"

class GameApp;
class BitmapFont;

extern HWND g_hWnd;          // the game window; null until CreateWindowUtf8 returns
extern HDC g_hDC;            // its device context
extern HGLRC g_hRC;          // its GL context; null before WM_CREATE
extern HPALETTE g_hPalette;  // null when the pixel format needs none
extern GameApp* g_app;
extern void (*g_idleHandler)();
extern int g_width;
extern int g_height;
extern BitmapFont* g_font;
extern unsigned int g_fontBase;
