/*
 * Keeps one hidden window and its GL context for the process, made on the first MakeCurrent and
 * reused by later calls and Swap.
 */
#include <SDL.h>

#include "support/gl_context.h"

namespace {
SDL_Window* g_bareWindow = nullptr;
SDL_GLContext g_bareContext = nullptr;
}  // namespace

bool testing_gl::MakeCurrent(int width, int height) {
  // A later call's width and height are ignored.
  if (g_bareContext) return SDL_GL_MakeCurrent(g_bareWindow, g_bareContext) == 0;
  // Let a test runner's signals end the process as usual.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // Attributes must be set before the window is created to affect it.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  g_bareWindow =
      SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!g_bareWindow) return false;
  g_bareContext = SDL_GL_CreateContext(g_bareWindow);
  if (!g_bareContext) return false;
  SDL_GL_SetSwapInterval(0);
  return SDL_GL_MakeCurrent(g_bareWindow, g_bareContext) == 0;
}

void testing_gl::Swap() {
  if (g_bareWindow) SDL_GL_SwapWindow(g_bareWindow);
}
