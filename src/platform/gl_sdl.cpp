// Pixel formats, palettes and GL contexts over SDL2's GL support. There is one
// format: double-buffered RGBA with a depth buffer, fixed when the window is made.
#include <cstring>

#include "platform/internal.h"

namespace {
constexpr int kOnlyFormat = 1;
bool g_failChoose = false;
bool g_failSet = false;
bool g_failContext = false;
GLContextRec* g_current = nullptr;

PaletteRec* AsPalette(HGDIOBJ obj) {
  auto* g = static_cast<GdiObject*>(obj);
  return g && g->kind == GdiKind::palette ? static_cast<PaletteRec*>(g) : nullptr;
}

int Attribute(SDL_GLattr attr, int fallback) {
  int v = 0;
  return SDL_GL_GetAttribute(attr, &v) == 0 ? v : fallback;
}
}  // namespace

void platform::FailPixelFormat(bool choose, bool set) {
  g_failChoose = choose;
  g_failSet = set;
}

void platform::FailContextCreation(bool fail) { g_failContext = fail; }

const char* platform::RefusedContextReason() { return "the test refused a context"; }

int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* pfd) {
  if (g_failChoose || !hdc || !pfd) return 0;
  // Colour-index formats and software bitmaps are not offered.
  if (pfd->iPixelType != PFD_TYPE_RGBA || !(pfd->dwFlags & PFD_SUPPORT_OPENGL)) return 0;
  return kOnlyFormat;
}

BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* pfd) {
  if (g_failSet || !hdc || !hdc->window || format != kOnlyFormat) return FALSE;
  // A window's format can be set once; setting the same one again is harmless.
  if (hdc->pixelFormat != 0 && hdc->pixelFormat != format) return FALSE;
  hdc->pixelFormat = format;
  return TRUE;
}

int GetPixelFormat(HDC hdc) { return hdc ? hdc->pixelFormat : 0; }

int DescribePixelFormat(HDC hdc, int format, UINT bytes, PIXELFORMATDESCRIPTOR* pfd) {
  if (!hdc) return 0;
  if (!pfd) return kOnlyFormat;
  if (format != kOnlyFormat || bytes < sizeof(PIXELFORMATDESCRIPTOR)) return 0;
  // With our context current the description is what the driver gave;
  // before that it is what the window was made with.
  const bool live = g_current && g_current->window == hdc->window;
  const int r = live ? Attribute(SDL_GL_RED_SIZE, 8) : 8;
  const int g = live ? Attribute(SDL_GL_GREEN_SIZE, 8) : 8;
  const int b = live ? Attribute(SDL_GL_BLUE_SIZE, 8) : 8;
  const int a = live ? Attribute(SDL_GL_ALPHA_SIZE, 0) : 0;
  const int depth = live ? Attribute(SDL_GL_DEPTH_SIZE, 16) : 16;
  const int stencil = live ? Attribute(SDL_GL_STENCIL_SIZE, 0) : 0;
  const bool doubled = live ? Attribute(SDL_GL_DOUBLEBUFFER, 1) != 0 : true;
  std::memset(pfd, 0, sizeof *pfd);
  pfd->nSize = sizeof *pfd;
  pfd->nVersion = 1;
  pfd->dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | (doubled ? PFD_DOUBLEBUFFER : 0);
  pfd->iPixelType = PFD_TYPE_RGBA;
  pfd->cColorBits = static_cast<BYTE>(r + g + b);
  pfd->cRedBits = static_cast<BYTE>(r);
  pfd->cRedShift = static_cast<BYTE>(g + b);
  pfd->cGreenBits = static_cast<BYTE>(g);
  pfd->cGreenShift = static_cast<BYTE>(b);
  pfd->cBlueBits = static_cast<BYTE>(b);
  pfd->cBlueShift = 0;
  pfd->cAlphaBits = static_cast<BYTE>(a);
  pfd->cAlphaShift = static_cast<BYTE>(a ? r + g + b : 0);
  pfd->cDepthBits = static_cast<BYTE>(depth);
  pfd->cStencilBits = static_cast<BYTE>(stencil);
  pfd->iLayerType = PFD_MAIN_PLANE;
  return kOnlyFormat;
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palNumEntries == 0) return nullptr;
  auto* p = new PaletteRec;
  p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return p;
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground) {
  if (!hdc) return nullptr;
  HPALETTE previous = hdc->palette;
  hdc->palette = palette;
  return previous;
}

// Our visuals are true-colour: realizing maps every entry and changes nothing on screen.
UINT RealizePalette(HDC hdc) {
  if (!hdc || !hdc->palette) return 0;
  ++hdc->palette->realizations;
  return static_cast<UINT>(hdc->palette->entries.size());
}

BOOL UnrealizeObject(HGDIOBJ obj) { return AsPalette(obj) ? TRUE : FALSE; }

BOOL DeleteObject(HGDIOBJ obj) {
  auto* g = static_cast<GdiObject*>(obj);
  if (!g) return FALSE;
  if (g->kind == GdiKind::palette)
    delete static_cast<PaletteRec*>(g);
  else
    delete static_cast<FontRec*>(g);
  return TRUE;
}

int platform::PaletteRealizations(HPALETTE palette) { return palette ? palette->realizations : 0; }
HPALETTE platform::SelectedPalette(HDC hdc) { return hdc ? hdc->palette : nullptr; }

HGLRC wglCreateContext(HDC hdc) {
  if (!hdc || !hdc->window || hdc->pixelFormat == 0) return nullptr;
  if (g_failContext) SDL_SetError("%s", platform::RefusedContextReason());
  SDL_GLContext sdl = g_failContext ? nullptr : SDL_GL_CreateContext(hdc->window->sdl);
  if (!sdl) {
    platform::NoteWindowError("");
    return nullptr;
  }
  // SDL makes a new context current; Windows leaves that to wglMakeCurrent.
  SDL_GL_MakeCurrent(g_current ? g_current->window->sdl : nullptr,
                     g_current ? g_current->sdl : nullptr);
  auto* rc = new GLContextRec;
  rc->sdl = sdl;
  rc->window = hdc->window;
  return rc;
}

BOOL wglMakeCurrent(HDC hdc, HGLRC context) {
  if (!context) {
    if (g_current) SDL_GL_MakeCurrent(g_current->window->sdl, nullptr);
    g_current = nullptr;
    return TRUE;
  }
  if (!hdc || !hdc->window || hdc->window != context->window) return FALSE;
  if (SDL_GL_MakeCurrent(hdc->window->sdl, context->sdl) != 0) return FALSE;
  g_current = context;
  // The swap interval stays the driver's own: where it waits for the display's refresh, the
  // game idles instead of drawing frames nobody sees, and it moves right at either rate.
  return TRUE;
}

BOOL wglDeleteContext(HGLRC context) {
  if (!context) return FALSE;
  if (g_current == context) wglMakeCurrent(nullptr, nullptr);
  SDL_GL_DeleteContext(context->sdl);
  delete context;
  return TRUE;
}

BOOL wglSwapLayerBuffers(HDC hdc, UINT planes) {
  if (!hdc || !hdc->window || !(planes & WGL_SWAP_MAIN_PLANE)) return FALSE;
  SDL_GL_SwapWindow(hdc->window->sdl);
  return TRUE;
}

void* wglGetProcAddress(const char* name) {
  if (!name || !SDL_WasInit(SDL_INIT_VIDEO)) return nullptr;
  return SDL_GL_GetProcAddress(name);
}
