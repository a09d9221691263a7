// Message boxes over SDL2's. SDL shows an X11 box from a forked copy of the
// caller; a copy forked from the game, with its GL and audio threads, may find
// the allocator locked by a thread that no longer exists (a hang or a crash in
// the copy, seen under the sanitizers). So the box is shown by a fresh process
// of this same program, which ends when the game does, and which is owned by
// the game's window while that exists.
#include <SDL.h>
#include <SDL_syswm.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/internal.h"

extern char** environ;

namespace {
platform::MessageBoxHook g_messageBoxHook = nullptr;

// The box process finds what to show in its environment; the first names the game.
const char kGameVar[] = "TOBRIN_BOX_OF_PROCESS";
const char kTitleVar[] = "TOBRIN_BOX_TITLE";
const char kTextVar[] = "TOBRIN_BOX_TEXT";
const char kFlagsVar[] = "TOBRIN_BOX_FLAGS";
const char kOwnerVar[] = "TOBRIN_BOX_OWNER";

// SDL's own box is a child of the box process, in its process group: both go.
void EndBoxGroup(int) { kill(0, SIGKILL); }

int RunBoxProcess(pid_t game) {
  struct sigaction end {};
  end.sa_handler = EndBoxGroup;
  sigaction(SIGTERM, &end, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != game) return 1;  // the game ended before the box could be shown
  const char* title = std::getenv(kTitleVar);
  const char* text = std::getenv(kTextVar);
  const char* flags = std::getenv(kFlagsVar);
  const char* owner = std::getenv(kOwnerVar);
  SDL_Window* parent = nullptr;
  if (owner && SDL_Init(SDL_INIT_VIDEO) == 0) {
    // Owned by the game's window: kept above it as its dialog.
    parent = SDL_CreateWindowFrom(
        reinterpret_cast<void*>(static_cast<uintptr_t>(std::strtoull(owner, nullptr, 10))));
  }
  const int shown = SDL_ShowSimpleMessageBox(flags ? static_cast<Uint32>(std::atol(flags)) : 0,
                                             title ? title : "", text ? text : "", parent);
  return shown == 0 ? 0 : 1;
}

// Runs before main in the box process, and does nothing in any other.
struct BoxProcessEntry {
  BoxProcessEntry() {
    if (const char* game = std::getenv(kGameVar)) _exit(RunBoxProcess(std::atoi(game)));
  }
} g_boxProcessEntry;

unsigned long OwnerWindowId(HWND owner) {
  if (!platform::IsLiveWindow(owner) || !owner->sdl) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(owner->sdl, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return static_cast<unsigned long>(info.info.x11.window);
}

// Shows the box from a new process and waits for it; false when none could be shown.
bool ShowBoxProcess(HWND owner, const char* title, const char* body, Uint32 flags) {
  std::vector<std::string> vars;
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, "TOBRIN_BOX_", 11) != 0) vars.emplace_back(*e);
  vars.push_back(std::string(kGameVar) + "=" + std::to_string(getpid()));
  vars.push_back(std::string(kTitleVar) + "=" + title);
  vars.push_back(std::string(kTextVar) + "=" + body);
  vars.push_back(std::string(kFlagsVar) + "=" + std::to_string(flags));
  if (unsigned long id = OwnerWindowId(owner))
    vars.push_back(std::string(kOwnerVar) + "=" + std::to_string(id));
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(&v[0]);
  envp.push_back(nullptr);
  char program[] = "/proc/self/exe";
  char* argv[] = {program, nullptr};

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A group of its own, so that the box can take SDL's child along when it ends.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program, nullptr, &attr, argv, envp.data());
  posix_spawnattr_destroy(&attr);
  if (spawned != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) == -1) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The owner was disabled while its box was up: keys sent to it meanwhile are dropped.
void DropKeysSentDuringBox(HWND owner) {
  if (!platform::IsLiveWindow(owner)) return;
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
}
}  // namespace

void platform::SetMessageBoxHook(MessageBoxHook hook) { g_messageBoxHook = hook; }

int platform::MessageBoxUtf8(HWND owner, const char* text, const char* caption, UINT type) {
  return platform::MessageBoxWithNote(owner, text, caption, type, nullptr);
}

int platform::MessageBoxWithNote(HWND owner, const char* text, const char* caption, UINT type,
                                 const char* note) {
  if (g_messageBoxHook) return g_messageBoxHook(owner, text, caption, type);
  // A null caption means the system's default title, as on Windows.
  const char* title = caption ? caption : "Error";
  const char* body = text ? text : "";
  if (note) {
    std::fprintf(stderr, "[%s] %s (%s)\n", title, body, note);
  } else {
    std::fprintf(stderr, "[%s] %s\n", title, body);
  }
  std::fflush(stderr);
  Uint32 flags = (type & MB_ICONHAND) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  // Without a display the box fails at once; the stderr line above is then all there is.
  ShowBoxProcess(owner, title, body, flags);
  DropKeysSentDuringBox(owner);
  return IDOK;
}

void platform::ExitProcessFlushed(UINT exitCode) {
  std::fflush(nullptr);
  std::_Exit(static_cast<int>(exitCode));
}
