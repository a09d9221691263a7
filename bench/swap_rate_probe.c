/* Preloaded into the Linux game (LD_PRELOAD) to count its frames without touching it:
 * on the first buffer swap, and then every 1.5 s, it writes a line to standard error
 * in the form Wine's fps trace gives the Windows build ("@ approx N fps, total M fps"),
 * so one reader takes both. Message boxes are answered at once. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <time.h>

typedef struct SDL_Window SDL_Window;
typedef unsigned int Uint32;

static double NowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

void SDL_GL_SwapWindow(SDL_Window* window) {
  static void (*realSwap)(SDL_Window*);
  static unsigned long frames, total;
  static double previous, start;
  double now;
  if (!realSwap) *(void**)(&realSwap) = dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  if (realSwap) realSwap(window);
  now = NowMs();
  ++frames;
  ++total;
  if (previous == 0.0 || now - previous > 1500.0) {
    fprintf(stderr, "trace:fps:probe @ approx %.2ffps, total %.2ffps\n",
            previous == 0.0 ? 0.0 : 1000.0 * (double)frames / (now - previous),
            start == 0.0 ? 0.0 : 1000.0 * (double)total / (now - start));
    fflush(stderr);
    if (start == 0.0) start = now;
    previous = now;
    frames = 0;
  }
}

int SDL_ShowSimpleMessageBox(Uint32 flags, const char* title, const char* message,
                             SDL_Window* window) {
  (void)flags;
  (void)window;
  fprintf(stderr, "probe: message box [%s] %s\n", title ? title : "", message ? message : "");
  return 0;
}
