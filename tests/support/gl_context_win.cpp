/*
 * Builds one window, its device context and a GL context on the first MakeCurrent, then reuses
 * them for later calls and Swap.
 */
#include <windows.h>

#include "support/gl_context.h"

namespace {
HWND g_bareWindow = nullptr;
HDC g_bareDC = nullptr;
HGLRC g_bareContext = nullptr;
}  // namespace

bool testing_gl::MakeCurrent(int width, int height) {
  // Later calls only rebind, so the first call's size stays.
  if (g_bareContext) return wglMakeCurrent(g_bareDC, g_bareContext) == TRUE;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"bare GL";
  RegisterClassW(&wc);
  // Never shown: the pixel format and context need a window, not a picture on screen.
  g_bareWindow = CreateWindowExW(0, wc.lpszClassName, L"test", WS_POPUP, 0, 0, width, height,
                                 nullptr, nullptr, wc.hInstance, nullptr);
  if (!g_bareWindow) return false;
  // Kept unreleased, since rebinding and SwapBuffers both need it later.
  g_bareDC = GetDC(g_bareWindow);
  PIXELFORMATDESCRIPTOR pfd = {};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 24;
  pfd.cDepthBits = 16;
  const int format = ChoosePixelFormat(g_bareDC, &pfd);
  // wglCreateContext needs the pixel format set first, and a window's format can be set only once.
  if (format == 0 || !SetPixelFormat(g_bareDC, format, &pfd)) return false;
  g_bareContext = wglCreateContext(g_bareDC);
  return g_bareContext && wglMakeCurrent(g_bareDC, g_bareContext) == TRUE;
}

void testing_gl::Swap() {
  if (g_bareDC) SwapBuffers(g_bareDC);
}
