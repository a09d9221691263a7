/* Preloaded into a program (LD_PRELOAD) to time its start-up without touching it:
 * on the first buffer swap it lets the swap and the rendering finish, then writes
 * the monotonic time and the peak resident size to the descriptor named by
 * TOBRIN_PROBE_FD (standard error otherwise) and ends the process at once.
 * With TOBRIN_PROBE_SMAPS set, /proc/self/smaps is copied to that file first, to see
 * where the resident memory lies.
 * With TOBRIN_PROBE_SWAPS naming a file, it times the frame rate instead: every swap
 * appends its monotonic time in ns to that file, and the program runs on.
 * Message boxes are answered at once, so a missing file cannot hold a run. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Window SDL_Window;
typedef unsigned int Uint32;

static void CopySmaps(const char* path) {
  char buf[4096];
  size_t n;
  FILE* in = fopen("/proc/self/smaps", "r");
  FILE* out = in ? fopen(path, "w") : NULL;
  while (out && (n = fread(buf, 1, sizeof buf, in)) > 0) fwrite(buf, 1, n, out);
  if (out) fclose(out);
  if (in) fclose(in);
}

/* Appends one swap's time to the file; written at once, since the run ends with a kill. */
static void RecordSwap(const char* path) {
  static int fd = -1;
  struct timespec now;
  char line[32];
  int len;
  if (fd < 0) fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
  clock_gettime(CLOCK_MONOTONIC, &now);
  len = snprintf(line, sizeof line, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
  if (fd >= 0 && len > 0 && write(fd, line, (size_t)len) < 0) {
    /* A lost reading only shortens the count. */
  }
}

void SDL_GL_SwapWindow(SDL_Window* window) {
  void (*realSwap)(SDL_Window*);
  void (*finish)(void);
  int (*setInterval)(int);
  struct timespec now;
  struct rusage usage;
  char line[160];
  const char* fdText = getenv("TOBRIN_PROBE_FD");
  int fd = fdText ? atoi(fdText) : 2;
  int len;

  *(void**)(&realSwap) = dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  if (getenv("TOBRIN_PROBE_SWAPS")) {
    if (realSwap) realSwap(window);
    RecordSwap(getenv("TOBRIN_PROBE_SWAPS"));
    return;
  }
  *(void**)(&finish) = dlsym(RTLD_DEFAULT, "glFinish");
  *(void**)(&setInterval) = dlsym(RTLD_DEFAULT, "SDL_GL_SetSwapInterval");
  /* The game leaves the swap interval to the driver; the figure never waits for a refresh. */
  if (setInterval) setInterval(0);
  if (realSwap) realSwap(window);
  if (finish) finish();
  clock_gettime(CLOCK_MONOTONIC, &now);
  getrusage(RUSAGE_SELF, &usage);
  if (getenv("TOBRIN_PROBE_SMAPS")) CopySmaps(getenv("TOBRIN_PROBE_SMAPS"));
  len = snprintf(line, sizeof line, "probe_ns %lld\nprobe_maxrss_kb %ld\n",
                 (long long)now.tv_sec * 1000000000LL + now.tv_nsec, usage.ru_maxrss);
  if (len > 0 && write(fd, line, (size_t)len) < 0) {
    /* Nothing left to tell it to. */
  }
  _exit(0);
}

int SDL_ShowSimpleMessageBox(Uint32 flags, const char* title, const char* message,
                             SDL_Window* window) {
  (void)flags;
  (void)window;
  fprintf(stderr, "probe: message box [%s] %s\n", title ? title : "", message ? message : "");
  return 0;
}
