// Program entry, the window procedure and the rendering context set-up.
#pragma once

#include "platform/win.h"

// The game window, g_hWnd, is in common/globals.h; its other handles:
extern HDC g_hDC;            // its device context
extern HGLRC g_hRC;          // its GL context; null before WM_CREATE
extern HPALETTE g_hPalette;  // null when the pixel format needs none
extern int g_width;
extern int g_height;

int WinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int showCommand);
LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void SetupPixelFormat(HDC hdc);
void SetupPalette(HDC hdc);
void SetupGLState();
void IdleRender();
// Light 0, high above the battlefield, with grey ambient and diffuse parts; switched on.
void SetLight0(float ambient, float diffuse);
void CreateGameApp();
void DestroyGameApp();

// The message loop with idle rendering; returns the exit code.
int RunMessageLoop();
// What the loop runs while no message waits: IdleRender once the window has its context.
extern void (*g_idleHandler)();
// The logical palette a palette format needs (free() it), or null when it needs none.
LOGPALETTE* BuildPalette(const PIXELFORMATDESCRIPTOR& pfd);
