// Limit C of the start-up benchmark: the least a program can do to show the
// same window — SDL2 and GL straight, none of our code — then swap once.
// With --draw it first draws what the game's first frame makes the renderer build:
// a lit, colour-material, textured quad whose texture comes from a display list, and
// bitmap glyphs; the difference to the plain run is the renderer's own cost of that.
#include <GL/gl.h>
#include <SDL.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
// The renderer work of one game frame, once, with made-up pictures.
void DrawLikeTheGame() {
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_TEXTURE_2D);

  std::vector<unsigned char> picture(256 * 256 * 3);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<unsigned char>(i * 7);
  const GLuint texture = glGenLists(1);
  glNewList(texture, GL_COMPILE);
  glTexImage2D(GL_TEXTURE_2D, 0, 3, 256, 256, 0, GL_RGB, GL_UNSIGNED_BYTE, picture.data());
  glEndList();

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-1, 1, -0.75, 0.75, 1, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glCallList(texture);
  glColor3f(1, 1, 0);
  glBegin(GL_QUADS);
  glNormal3f(0, 0, 1);
  glTexCoord2f(0, 0);
  glVertex3f(-1, -1, -2);
  glTexCoord2f(1, 0);
  glVertex3f(1, -1, -2);
  glTexCoord2f(1, 1);
  glVertex3f(1, 1, -2);
  glTexCoord2f(0, 1);
  glVertex3f(-1, 1, -2);
  glEnd();

  const GLubyte glyph[16 * 2] = {0xff, 0x00, 0x81, 0x00, 0x81, 0x00, 0xff};
  glRasterPos3f(-0.5f, 0.5f, -2.0f);
  for (int i = 0; i < 20; ++i) glBitmap(10, 16, 0, 0, 11, 0, glyph);
}
}  // namespace

int main(int argc, char** argv) {
  const bool draw = argc > 1 && std::strcmp(argv[1], "--draw") == 0;
  const auto t0 = std::chrono::steady_clock::now();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_Window* window =
      SDL_CreateWindow("Tobrin", 0, 0, 800, 600, SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS);
  if (!window) return 1;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) return 1;
  SDL_GL_SetSwapInterval(0);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (draw) DrawLikeTheGame();
  SDL_GL_SwapWindow(window);
  glFinish();
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("first_frame_ms %.2f\npeak_rss_kb %ld\n", ms, usage.ru_maxrss);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
