// The game's frames in-process, in a real 800 x 600 GL context, against what the
// renderer itself allows in the same context:
//   limit A  a clear and a swap alone;
//   limit B  the same play frame's commands replayed from one display list.
// The clock is ours and advances by a fixed frame time, so every run does the same
// work whatever the machine's speed. Then the cost of objects that the frame only
// walks past — out-of-view enemies, spent shells — measured inside real play frames.
//
// Prints "key value" lines; scripts/bench.sh turns them into its table.
#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_clock.h"
#include "app/game_app.h"
#include "app/globals.h"
#include "app/win_main.h"
#include "platform/test_context.h"
#include "platform/win.h"
#include "world/shell.h"
#include "world/solid_shapes.h"
#include "world/tank.h"

namespace {

struct Options {
  std::string dataDir = TOBRIN_SOURCE_DIR "/data";
  int frames = 600;
  int warmup = 120;
  uint32_t frameMs = 16;
  bool scaling = true;
  std::string snapshot;  // a PPM of one play frame, to see what was measured
};

uint32_t g_now = 1000000;
DWORD BenchClock() { return g_now; }

int g_boxes = 0;
// A missing file must not stop the run on a modal box; the text still goes out.
int RecordBox(HWND, const char* text, const char* caption, UINT) {
  ++g_boxes;
  std::fprintf(stderr, "message box: [%s] %s\n", caption ? caption : "", text ? text : "");
  return IDOK;
}

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

struct Stats {
  double median = 0.0;
  double p99 = 0.0;
  double mean = 0.0;
};

Stats Summarise(std::vector<double> ms) {
  Stats s;
  if (ms.empty()) return s;
  std::sort(ms.begin(), ms.end());
  s.median = ms[ms.size() / 2];
  // Nearest rank: the smallest sample with at least 99 % of them at or below it.
  size_t rank = (ms.size() * 99 + 99) / 100;
  s.p99 = ms[std::min(ms.size(), std::max<size_t>(rank, 1)) - 1];
  for (double v : ms) s.mean += v;
  s.mean /= static_cast<double>(ms.size());
  return s;
}

// Times `count` frames after `warmup` untimed ones. Frames run back to back as in the
// game's idle loop, each ending with its swap.
template <typename Frame>
std::vector<double> TimeFrames(int warmup, int count, Frame frame) {
  for (int i = 0; i < warmup; ++i) frame();
  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const double t0 = NowMs();
    frame();
    ms.push_back(NowMs() - t0);
  }
  return ms;
}

// Clear, the installed draw handler, flush, swap: the game's idle frame.
void GameFrame(const Options& o) {
  g_now += o.frameMs;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  g_app->DrawFrame();
  glFlush();
  platform::SwapBareGLContext();
}

// The benchmark measures a scene, not a fight: the player's tank is kept alive so the
// play mode lasts for every frame measured.
void KeepPlayerAlive() {
  if (g_app->playObjects && g_app->playObjects->state == 0) g_app->playObjects->hitPoints = 20;
}

// Draws one more frame and keeps its picture before the swap.
void WriteSnapshot(const Options& o) {
  std::vector<unsigned char> rgb(800 * 600 * 3);
  g_now += o.frameMs;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  g_app->DrawFrame();
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  platform::SwapBareGLContext();
  FILE* f = std::fopen(o.snapshot.c_str(), "wb");
  if (!f) return;
  std::fprintf(f, "P6\n800 600\n255\n");
  for (int y = 599; y >= 0; --y) std::fwrite(&rgb[static_cast<size_t>(y) * 800 * 3], 1, 800 * 3, f);
  std::fclose(f);
}

bool InPlay() { return g_app->onDraw == &GameApp::DrawPlay; }

void Report(const char* name, const Stats& s) {
  std::printf("%s_median_ms %.4f\n%s_p99_ms %.4f\n%s_mean_ms %.4f\n", name, s.median, name, s.p99,
              name, s.mean);
}

// What Mesa really runs with: its rasteriser threads are named after the driver.
int CountLlvmpipeThreads() {
  int count = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    FILE* f = std::fopen((task.path() / "comm").c_str(), "r");
    if (!f) continue;
    char name[64] = {0};
    if (std::fgets(name, sizeof name, f) && std::strncmp(name, "llvmpipe", 8) == 0) ++count;
    std::fclose(f);
  }
  return count;
}

// Extra objects that the frame has to walk past, attached on every other frame so that
// the difference of the two medians is their cost and the scene's own drift cancels.
struct Interleaved {
  Stats with, without;
};

template <typename Attach, typename Detach>
Interleaved TimeInterleaved(const Options& o, int pairs, Attach attach, Detach detach) {
  std::vector<double> with, without;
  for (int i = 0; i < pairs; ++i) {
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 0) attach();
      KeepPlayerAlive();
      const double t0 = NowMs();
      GameFrame(o);
      (pass == 0 ? with : without).push_back(NowMs() - t0);
      if (pass == 0) detach();
    }
  }
  return {Summarise(with), Summarise(without)};
}

WorldObject* LastObject(WorldObject* head) {
  while (head && head->next) head = head->next;
  return head;
}

void ScaleOutOfView(const Options& o) {
  WorldObject* tail = LastObject(g_app->playObjects);
  if (!tail) return;
  Vector3 player;
  g_app->playObjects->GetPosition(player);
  // Far outside the field and the view range, and the player's tank does not move.
  std::vector<std::unique_ptr<EnemyTank>> extras;
  for (int n : {1, 10, 100, 1000}) {
    while (static_cast<int>(extras.size()) < n) {
      const float k = static_cast<float>(extras.size());
      extras.push_back(std::make_unique<EnemyTank>(
          1, 0, Vector3{player.x - 300000.0f - 10.0f * k, 0.0f, player.z - 300000.0f}));
      EnemyTank* e = extras.back().get();
      // What Start sets and the range gate reads; models are never needed out of view.
      e->viewRange = 100000.0f;
      e->objects = g_app->playObjects;
      e->ground = g_app->playGround;
      e->shells = g_app->shellList;
      if (extras.size() > 1) extras[extras.size() - 2]->next = e;
    }
    WorldObject* first = extras.front().get();
    const Interleaved r = TimeInterleaved(
        o, o.frames / 2, [&] { tail->next = first; }, [&] { tail->next = nullptr; });
    std::printf("inframe_enemies_%d_delta_ms %.5f\n", n, r.with.median - r.without.median);
  }
}

void ScaleSpentShells(const Options& o) {
  ShellList* list = g_app->shellList;
  if (!list) return;
  std::vector<std::unique_ptr<Shell>> extras;
  for (int n : {1000, 10000}) {
    while (static_cast<int>(extras.size()) < n) {
      extras.push_back(std::make_unique<Shell>());
      extras.back()->phase = 1;
      if (extras.size() > 1) extras[extras.size() - 2]->next = extras.back().get();
    }
    // Spliced in front of the live shells and taken out again; guns that fire in the
    // frame push in front of the spliced run, so the splice is undone by search.
    Shell* first = extras.front().get();
    Shell* last = extras[static_cast<size_t>(n) - 1].get();
    const Interleaved r = TimeInterleaved(
        o, o.frames / 2,
        [&] {
          last->next = list->head;
          list->head = first;
        },
        [&] {
          Shell** link = &list->head;
          while (*link != first) link = &(*link)->next;
          *link = last->next;
          last->next = nullptr;
        });
    std::printf("inframe_spent_shells_%d_delta_ms %.5f\n", n, r.with.median - r.without.median);
  }
}

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* key) -> const char* {
      const size_t len = std::strlen(key);
      return a.compare(0, len, key) == 0 ? argv[i] + len : nullptr;
    };
    if (const char* v = value("--data=")) {
      o.dataDir = v;
    } else if (const char* f = value("--frames=")) {
      o.frames = std::max(2, std::atoi(f));
    } else if (const char* w = value("--warmup=")) {
      o.warmup = std::max(0, std::atoi(w));
    } else if (const char* m = value("--frame-ms=")) {
      o.frameMs = static_cast<uint32_t>(std::max(1, std::atoi(m)));
    } else if (const char* p = value("--snapshot=")) {
      o.snapshot = p;
    } else if (a == "--no-scaling") {
      o.scaling = false;
    } else {
      std::fprintf(stderr,
                   "usage: frame_bench [--data=DIR] [--frames=N] [--warmup=N] [--frame-ms=N] "
                   "[--no-scaling] [--snapshot=FILE.ppm]\n");
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) return 2;
  if (chdir(o.dataDir.c_str()) != 0) {
    std::fprintf(stderr, "frame_bench: cannot enter the data folder %s\n", o.dataDir.c_str());
    return 1;
  }
  platform::SetMessageBoxHook(RecordBox);
  platform::SetClockHook(BenchClock);
  if (!platform::CreateBareGLContext(800, 600)) {
    std::fprintf(stderr, "frame_bench: no GL context (is DISPLAY set?)\n");
    return 1;
  }
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const char* lpThreads = std::getenv("LP_NUM_THREADS");
  std::printf("renderer %s\n", renderer ? renderer : "?");
  std::printf("lp_num_threads_env %s\n", lpThreads ? lpThreads : "unset");
  std::printf("cpus_online %ld\n", sysconf(_SC_NPROCESSORS_ONLN));
  std::printf("game_frame_ms %u\nframes %d\nwarmup %d\n", o.frameMs, o.frames, o.warmup);

  // What the program entry stores before the window exists; every frame's viewport
  // and projection read them.
  g_width = 800;
  g_height = 600;
  // The font is built on a device context; the screen's serves without a game window.
  g_hDC = GetDC(nullptr);
  SetupGLState();
  g_frameClock.previousTime = g_now;
  const double loadStart = NowMs();
  g_app = new GameApp();
  std::printf("title_load_ms %.2f\n", NowMs() - loadStart);
  std::printf("llvmpipe_threads %d\n", CountLlvmpipeThreads());

  Report("title", Summarise(TimeFrames(o.warmup, o.frames, [&] { GameFrame(o); })));

  const double playStart = NowMs();
  g_app->KeyDown(VK_RETURN);
  std::printf("play_load_ms %.2f\n", NowMs() - playStart);
  if (!InPlay()) {
    std::fprintf(stderr, "frame_bench: Enter did not start play\n");
    return 1;
  }
  Report("play", Summarise(TimeFrames(o.warmup, o.frames, [&] {
           KeepPlayerAlive();
           GameFrame(o);
         })));
  std::printf("play_still_in_play %d\n", InPlay() ? 1 : 0);
  if (!o.snapshot.empty()) WriteSnapshot(o);

  Report("limit_a", Summarise(TimeFrames(o.warmup, o.frames, [] {
           glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
           glFlush();
           platform::SwapBareGLContext();
         })));

  // Limit B: one play frame at frame time 0 recorded, not drawn. The two cached shapes
  // are made first: compiling one of them would otherwise open a list inside ours.
  SolidSphere(2500.0);
  SolidCylinder(100.0, 500.0);
  while (glGetError() != GL_NO_ERROR) {
  }
  const GLuint frameList = glGenLists(1);
  glNewList(frameList, GL_COMPILE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  KeepPlayerAlive();
  g_app->DrawFrame();
  glEndList();
  const GLenum recordError = glGetError();
  std::printf("limit_b_record_gl_error 0x%x\n", recordError);
  Report("limit_b", Summarise(TimeFrames(o.warmup, o.frames, [&] {
           glCallList(frameList);
           glFlush();
           platform::SwapBareGLContext();
         })));

  if (o.scaling && InPlay()) {
    ScaleOutOfView(o);
    ScaleSpentShells(o);
  }
  std::printf("message_boxes %d\n", g_boxes);
  std::fflush(stdout);
  // The scene lives until the process ends, as in the game.
  std::_Exit(0);
}
