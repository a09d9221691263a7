#include "app/win_main.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "app/data_folder.h"
#include "app/game_app.h"
#include "common/data_files.h"
#include "common/frame_clock.h"
#include "common/globals.h"
#include "sound/sound_bank.h"

HDC g_hDC = nullptr;
HGLRC g_hRC = nullptr;
HPALETTE g_hPalette = nullptr;
int g_width = 0;
int g_height = 0;
void (*g_idleHandler)() = nullptr;

namespace {
const char kClassName[] = "OpenGL";
const char kTitle[] = "Tobrin의 모험 ";
constexpr int kWidth = 800;
constexpr int kHeight = 600;

std::vector<const char*> SceneFiles() {
  std::vector<const char*> files;
  for (size_t i = 0; i < kGameDataFileCount; ++i) {
    if (IsSceneFile(kGameDataFiles[i].kind)) files.push_back(kGameDataFiles[i].path);
  }
  return files;
}

// Keys pressed in this window and not yet released; when the keyboard goes elsewhere their
// releases go there too, so the window lets them go itself.
bool g_keyHeld[256] = {};
bool g_minimized = false;

void ReleaseHeldKeys() {
  for (uint32_t key = 0; key < 256; ++key) {
    if (!g_keyHeld[key]) continue;
    g_keyHeld[key] = false;
    if (g_app) g_app->KeyUp(key);
  }
}

void ReportFailure(const std::string& text) {
  platform::MessageBoxUtf8(nullptr, text.c_str(), "Error", MB_OK | MB_ICONHAND);
}

void RealizeOurPalette() {
  UnrealizeObject(g_hPalette);
  SelectPalette(g_hDC, g_hPalette, FALSE);
  RealizePalette(g_hDC);
}

// The channel value of palette index i: its bit field spread evenly over 0..255.
BYTE Channel(int i, int shift, int bits) {
  const int mask = (1 << bits) - 1;
  // A channel without bits stays dark instead of dividing by zero.
  if (mask <= 0) return 0;
  return static_cast<BYTE>(((i >> shift) & mask) * 255 / mask);
}
}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int showCommand) {
  std::string lookedIn;
  const std::vector<const char*> sceneFiles = SceneFiles();
  if (!EnterDataFolder(sceneFiles.data(), sceneFiles.size(), &lookedIn)) {
    ReportFailure("The game's data was not found. Looked in: " + lookedIn);
    return 1;
  }
  WNDCLASSA wc{};
  wc.style = 0;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  platform::RegisterClassUtf8(&wc);

  g_width = kWidth;
  g_height = kHeight;
  HWND hwnd = platform::CreateWindowUtf8(WS_EX_LEFT, kClassName, kTitle,
                                         WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                                         g_width, g_height, nullptr, nullptr, instance, nullptr);
  g_hWnd = hwnd;
  if (!g_hWnd) {
    // Without a display there is no screen for a box either.
    if (platform::NoDisplay())
      std::fprintf(stderr, "%s\n", platform::LastWindowError());
    else
      ReportFailure(std::string("The window could not be created: ") + platform::LastWindowError());
    return 1;
  }
  StartSound(g_hWnd);  // without sound the game runs silently
  ShowWindow(g_hWnd, SW_SHOWNORMAL);
  UpdateWindow(g_hWnd);
  g_frameClock.previousTime = timeGetTime();
  return RunMessageLoop();
}

int RunMessageLoop() {
  MSG msg{};
  for (;;) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // An error ends the loop like the quit message, and like it exits with 0.
    if (got == -1) return 0;
    if (got != 1) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    // A waiting message always wins over the next frame.
    MSG waiting;
    // A minimised window draws nothing and waits for its messages.
    while (g_idleHandler && !g_minimized) {
      if (PeekMessageW(&waiting, nullptr, 0, 0, PM_NOREMOVE)) break;
      g_idleHandler();
    }
  }
  return static_cast<int>(msg.wParam);
}

LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      g_hDC = GetDC(hwnd);
      SetupPixelFormat(g_hDC);
      SetupPalette(g_hDC);
      g_hRC = wglCreateContext(g_hDC);
      if (!g_hRC) {
        ReportFailure(std::string("The OpenGL context could not be created: ") +
                      platform::LastWindowError());
        platform::ExitProcessFlushed(1);
      }
      wglMakeCurrent(g_hDC, g_hRC);
      CreateGameApp();
      g_idleHandler = IdleRender;
      return 0;

    case WM_DESTROY:
      // GameApp first: its font's lists need the context still current.
      DestroyGameApp();
      if (g_hRC) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(g_hRC);
        g_hRC = nullptr;
      }
      if (g_hPalette) {
        DeleteObject(g_hPalette);
        g_hPalette = nullptr;
      }
      ReleaseDC(hwnd, g_hDC);
      g_hDC = nullptr;
      PostQuitMessage(0);
      return 0;

    case WM_SIZE:
      g_minimized = wParam == SIZE_MINIMIZED;
      if (g_minimized) {
        ReleaseHeldKeys();
        if (g_app) g_app->LoseFocus();
      }
      if (!g_hRC) break;
      SetupGLState();
      return 0;

    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }

    case WM_KEYDOWN:
      if (wParam < 256) g_keyHeld[wParam] = true;
      if (g_app) g_app->KeyDown(static_cast<uint32_t>(wParam));
      break;

    case WM_KEYUP:
      if (wParam < 256) g_keyHeld[wParam] = false;
      if (g_app) g_app->KeyUp(static_cast<uint32_t>(wParam));
      break;

    case WM_KILLFOCUS:
      ReleaseHeldKeys();
      if (g_app) g_app->LoseFocus();
      break;

    case WM_QUERYNEWPALETTE:
      if (!g_hRC || !g_hPalette) break;
      RealizeOurPalette();
      return 1;

    case WM_PALETTECHANGED:
      // A change this window made itself needs no answer.
      if (g_hRC && g_hPalette && reinterpret_cast<HWND>(wParam) != hwnd) RealizeOurPalette();
      break;

    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void SetupPixelFormat(HDC hdc) {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 16;
  pfd.cDepthBits = 16;
  pfd.iLayerType = PFD_MAIN_PLANE;

  const int format = ChoosePixelFormat(hdc, &pfd);
  if (format == 0) {
    platform::MessageBoxUtf8(WindowFromDC(hdc), "ChoosePixelFormat failed.", "Error", MB_OK);
    platform::ExitProcessFlushed(1);
  }
  if (SetPixelFormat(hdc, format, &pfd) != TRUE) {
    platform::MessageBoxUtf8(WindowFromDC(hdc), "SetPixelFormat failed.", "Error", MB_OK);
    platform::ExitProcessFlushed(1);
  }
}

LOGPALETTE* BuildPalette(const PIXELFORMATDESCRIPTOR& pfd) {
  // Deeper formats than 8 bits never need a palette; their size would not fit one.
  if (!(pfd.dwFlags & PFD_NEED_PALETTE) || pfd.cColorBits == 0 || pfd.cColorBits > 8)
    return nullptr;
  // A channel's mask is 1 shifted by its size and its field is the index shifted by its
  // shift: a size or shift of 31 or more cannot be shifted by, and no real format has one.
  for (int v : {pfd.cRedBits, pfd.cRedShift, pfd.cGreenBits, pfd.cGreenShift, pfd.cBlueBits,
                pfd.cBlueShift}) {
    if (v >= 31) return nullptr;
  }
  const int n = 1 << pfd.cColorBits;
  auto* palette = static_cast<LOGPALETTE*>(std::malloc(sizeof(LOGPALETTE) + 4 * n));
  if (!palette) return nullptr;
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<WORD>(n);
  for (int i = 0; i < n; ++i) {
    PALETTEENTRY& e = palette->palPalEntry[i];
    e.peRed = Channel(i, pfd.cRedShift, pfd.cRedBits);
    e.peGreen = Channel(i, pfd.cGreenShift, pfd.cGreenBits);
    e.peBlue = Channel(i, pfd.cBlueShift, pfd.cBlueBits);
    e.peFlags = 0;
  }
  return palette;
}

void SetupPalette(HDC hdc) {
  PIXELFORMATDESCRIPTOR pfd{};
  DescribePixelFormat(hdc, GetPixelFormat(hdc), sizeof pfd, &pfd);
  LOGPALETTE* palette = BuildPalette(pfd);
  if (!palette) return;
  g_hPalette = CreatePalette(palette);
  std::free(palette);
  if (g_hPalette) {
    SelectPalette(hdc, g_hPalette, FALSE);
    RealizePalette(hdc);
  }
}

void SetupGLState() {
  const float aspect = static_cast<float>(g_width) / static_cast<float>(g_height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(70.0, aspect, 100.0, 80000.0);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_DEPTH_TEST);
  // The sky lies exactly in the far plane, at the depth the buffer is cleared to.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glViewport(0, 0, g_width, g_height);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  SetLight0(0.1f, 0.8f);
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);

  // The default texture, current until a texture list binds its own.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_TEXTURE_2D);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

void SetLight0(float ambient, float diffuse) {
  const GLfloat a[] = {ambient, ambient, ambient, 1.0f};
  const GLfloat d[] = {diffuse, diffuse, diffuse, 1.0f};
  const GLfloat position[] = {10000.0f, 100000.0f, 10000.0f, 1.0f};
  glLightfv(GL_LIGHT0, GL_AMBIENT, a);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, d);
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
}

void IdleRender() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (g_app) g_app->DrawFrame();
  glFlush();
  wglSwapLayerBuffers(g_hDC, WGL_SWAP_MAIN_PLANE);
}

void CreateGameApp() {
  g_app = new (std::nothrow) GameApp;
  if (!g_app) {
    platform::MessageBoxUtf8(nullptr, "GameApp could not be created.", "Error",
                             MB_OK | MB_ICONHAND);
    platform::ExitProcessFlushed(1);
  }
}

void DestroyGameApp() {
  delete g_app;
  // Nothing may reach the destroyed object through the global afterwards.
  g_app = nullptr;
}
