// The game's frames in-process, in a real 800 x 600 GL context, against what the
// renderer itself allows in the same context:
//   limit A   a clear and a swap alone;
//   limit B'  the same play frame's commands replayed from one display list, with the
//             game's own texture lists (texture objects, the game's filters);
//   limit B   the same with texture lists that define their picture at every call, as
//             the game's did before texture objects ("before": the title and play frames
//             are timed that way too).
// The clock is ours and advances by a fixed frame time, so every run does the same
// work whatever the machine's speed. Then the cost of objects that the frame only
// walks past — out-of-view enemies, spent shells — and of shells in flight, measured
// inside real play frames.
// Besides wall time each figure has this thread's CPU time, which the rasteriser
// threads and the machine's other load disturb far less.
//
// Prints "key value" lines; scripts/bench.sh turns them into its table.
#include <GL/gl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/win_main.h"
#include "assets/textures.h"
#include "common/frame_clock.h"
#include "platform/testing.h"
#include "platform/win.h"
#include "support/gl_context.h"
#include "support/uploading_textures.h"
#include "world/shell.h"
#include "world/solid_shapes.h"
#include "world/tank.h"
#include "world/tuning.h"

namespace {

struct Options {
  std::string dataDir = TOBRIN_SOURCE_DIR "/data";
  int frames = 600;
  int warmup = 120;
  uint32_t frameMs = 16;
  bool scaling = true;
  std::string snapshot;   // PPM pictures of a play frame and of limit B', to see what ran
  int profileFrames = 0;  // > 0: only this many play frames, for a profiler to watch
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

// CPU time of this thread alone: the game's own work and the driver's command
// processing, without the rasteriser threads or the time spent waiting for them.
double ThreadCpuMs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Samples {
  std::vector<double> wall, cpu;
};

// Clear, the installed draw handler, flush, swap: the game's idle frame.
void GameFrame(const Options& o) {
  g_now += o.frameMs;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  g_app->DrawFrame();
  glFlush();
  testing_gl::Swap();
}

// The benchmark measures a scene, not a fight: the player's tank is kept alive so the
// play mode lasts for every frame measured.
void KeepPlayerAlive() {
  if (g_app->playObjects && g_app->playObjects->state == 0)
    g_app->playObjects->hitPoints = tuning::tank::kPlayerHitPoints;
}

// Draws one more frame and keeps its picture before the swap.
template <typename Draw>
void WriteSnapshot(const std::string& path, Draw draw) {
  std::vector<unsigned char> rgb(800 * 600 * 3);
  draw();
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  testing_gl::Swap();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fprintf(f, "P6\n800 600\n255\n");
  for (int y = 599; y >= 0; --y) std::fwrite(&rgb[static_cast<size_t>(y) * 800 * 3], 1, 800 * 3, f);
  std::fclose(f);
}

bool InPlay() { return g_app->onDraw == &GameApp::DrawPlay; }

void Report(const char* name, const Samples& samples) {
  const Stats s = Summarise(samples.wall);
  std::printf("%s_median_ms %.4f\n%s_p99_ms %.4f\n%s_mean_ms %.4f\n", name, s.median, name, s.p99,
              name, s.mean);
  std::printf("%s_cpu_median_ms %.4f\n", name, Summarise(samples.cpu).median);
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

// Extra objects that the frame has to walk past, attached on every other frame; the
// median of the differences within each pair is their cost, and the scene's own drift
// cancels. Returned in ms: wall time and this thread's CPU time.
struct Delta {
  double wall = 0.0, cpu = 0.0;
};

template <typename Attach, typename Detach>
Delta TimeInterleaved(const Options& o, int pairs, Attach attach, Detach detach) {
  std::vector<double> wall, cpu;
  for (int i = 0; i < pairs; ++i) {
    double w[2], c[2];
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 0) attach();
      KeepPlayerAlive();
      const double t0 = NowMs(), c0 = ThreadCpuMs();
      GameFrame(o);
      c[pass] = ThreadCpuMs() - c0;
      w[pass] = NowMs() - t0;
      if (pass == 0) detach();
    }
    wall.push_back(w[0] - w[1]);
    cpu.push_back(c[0] - c[1]);
  }
  return {Summarise(wall).median, Summarise(cpu).median};
}

void ReportDelta(const char* what, int n, const Delta& d) {
  std::printf("inframe_%s_%d_delta_ms %.5f\ninframe_%s_%d_cpu_delta_ms %.5f\n", what, n, d.wall,
              what, n, d.cpu);
}

// Limit B's list: one play frame at frame time 0 (the clock is not advanced), recorded
// and not drawn. The two cached shapes are made first: compiling one of them would
// otherwise open a list inside this one.
GLuint RecordPlayFrame() {
  SolidSphere(2500.0);
  SolidCylinder(100.0, 500.0);
  while (glGetError() != GL_NO_ERROR) {
  }
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  KeepPlayerAlive();
  g_app->DrawFrame();
  glEndList();
  std::printf("limit_b_record_gl_error 0x%x\n", glGetError());
  return list;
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
      e->viewRange = tuning::tank::kTankRange;
      e->objects = g_app->playObjects;
      e->ground = g_app->playGround;
      e->shells = g_app->shellList;
      if (extras.size() > 1) extras[extras.size() - 2]->next = e;
    }
    WorldObject* first = extras.front().get();
    ReportDelta("enemies", n,
                TimeInterleaved(
                    o, o.frames, [&] { tail->next = first; }, [&] { tail->next = nullptr; }));
  }
}

void ScaleSpentShells(const Options& o) {
  ShellList* list = g_app->shellList;
  if (!list) return;
  // Shells are pushed in front, so a long fight leaves its spent shells at the end of the
  // list: one stays there for good, and the extra ones are hung behind it.
  Shell** end = &list->head;
  while (*end) end = &(*end)->next;
  Shell* last = new Shell();
  last->phase = 1;
  *end = last;
  std::vector<std::unique_ptr<Shell>> extras;
  for (int n : {1000, 10000}) {
    while (static_cast<int>(extras.size()) < n) {
      extras.push_back(std::make_unique<Shell>());
      extras.back()->phase = 1;
      if (extras.size() > 1) extras[extras.size() - 2]->next = extras.back().get();
    }
    Shell* first = extras.front().get();
    ReportDelta("spent_shells", n,
                TimeInterleaved(
                    o, o.frames, [&] { last->next = first; }, [&] { last->next = nullptr; }));
  }
}

// Shells in flight from around the scene's tanks and turrets, attached in front of the
// list and fired again before every frame they fly in: a frame is shorter than the arming
// delay, so none can hit an object, and each one makes its ground probes and is drawn.
void ScaleFlyingShells(const Options& o) {
  ShellList* list = g_app->shellList;
  if (!list) return;
  struct Shot {
    Vector3 muzzle;
    AngleTriple angles;
  };
  std::vector<Vector3> spots;
  for (WorldObject* w = g_app->playObjects; w; w = w->next) spots.push_back(w->position);
  if (spots.empty()) return;
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> around(-3000.0f, 3000.0f);
  std::vector<Shot> shots;
  std::vector<std::unique_ptr<Shell>> extras;
  for (int n : {10, 100, 1000}) {
    while (static_cast<int>(extras.size()) < n) {
      const Vector3 at = spots[rng() % spots.size()];
      AngleTriple angles;
      angles.pitch = -static_cast<int>(rng() % 12);
      angles.heading = static_cast<int>(rng() % 2879) - 1439;
      shots.push_back(
          {{at.x + around(rng), at.y + tuning::tank::kMuzzleRise, at.z + around(rng)}, angles});
      extras.push_back(std::make_unique<Shell>());
      extras.back()->SetWorld(g_app->playGround, g_app->playObjects);
      if (extras.size() > 1) extras[extras.size() - 2]->next = extras.back().get();
    }
    Shell* first = extras.front().get();
    Shell* last = extras[static_cast<size_t>(n) - 1].get();
    auto attach = [&] {
      for (int i = 0; i < n; ++i) {
        extras[static_cast<size_t>(i)]->phase = 0;
        extras[static_cast<size_t>(i)]->Launch(shots[static_cast<size_t>(i)].muzzle,
                                               shots[static_cast<size_t>(i)].angles);
      }
      last->next = list->head;
      list->head = first;
    };
    auto detach = [&] {
      list->head = last->next;
      last->next =
          n < static_cast<int>(extras.size()) ? extras[static_cast<size_t>(n)].get() : nullptr;
    };
    ReportDelta("flying_shells", n, TimeInterleaved(o, o.frames, attach, detach));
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
    } else if (const char* n = value("--profile-frames=")) {
      o.profileFrames = std::max(1, std::atoi(n));
    } else if (a == "--no-scaling") {
      o.scaling = false;
    } else {
      std::fprintf(stderr,
                   "usage: frame_bench [--data=DIR] [--frames=N] [--warmup=N] [--frame-ms=N] "
                   "[--no-scaling] [--snapshot=PREFIX] [--profile-frames=N]\n");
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
  if (!testing_gl::MakeCurrent(800, 600)) {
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

  uploading_textures::Switch textures;
  if (o.profileFrames == 0) {
    Samples title, titleBefore;
    for (int i = 0; i < o.warmup + o.frames; ++i) {
      for (int pass = 0; pass < 2; ++pass) {
        pass == 0 ? textures.Game() : textures.Uploading();
        Samples& into = pass == 0 ? title : titleBefore;
        const double t0 = NowMs(), c0 = ThreadCpuMs();
        GameFrame(o);
        if (i < o.warmup) continue;
        into.cpu.push_back(ThreadCpuMs() - c0);
        into.wall.push_back(NowMs() - t0);
      }
    }
    textures.Game();
    Report("title", title);
    Report("title_before", titleBefore);
  }

  const double playStart = NowMs();
  g_app->KeyDown(VK_RETURN);
  std::printf("play_load_ms %.2f\n", NowMs() - playStart);
  if (!InPlay()) {
    std::fprintf(stderr, "frame_bench: Enter did not start play\n");
    return 1;
  }
  for (int i = 0; i < o.warmup; ++i) {
    KeepPlayerAlive();
    GameFrame(o);
  }
  if (o.profileFrames > 0) {
    for (int i = 0; i < o.profileFrames; ++i) {
      KeepPlayerAlive();
      GameFrame(o);
    }
    std::fflush(stdout);
    std::_Exit(0);
  }
  const GLuint frameList = RecordPlayFrame();
  textures.Uploading();
  const GLuint uploadingList = RecordPlayFrame();
  textures.Game();

  // Play frames (the game's, and with uploading texture lists) and the limits take turns,
  // frame by frame, so that whatever else the machine is doing weighs on all alike.
  Samples play, playPlain, playBefore, limitA, limitB, limitBPrime;
  auto timed = [](Samples& into, auto&& frame) {
    const double t0 = NowMs(), c0 = ThreadCpuMs();
    frame();
    into.cpu.push_back(ThreadCpuMs() - c0);
    into.wall.push_back(NowMs() - t0);
  };
  auto replay = [](GLuint list) {
    glCallList(list);
    glFlush();
    testing_gl::Swap();
  };
  for (int i = 0; i < o.frames; ++i) {
    timed(play, [&] {
      KeepPlayerAlive();
      GameFrame(o);
    });
    // The same frame without the heads-up additions: what they cost, in the same turns.
    timed(playPlain, [&] {
      g_app->additionsShown = false;
      KeepPlayerAlive();
      GameFrame(o);
      g_app->additionsShown = true;
    });
    timed(playBefore, [&] {
      textures.Uploading();
      KeepPlayerAlive();
      GameFrame(o);
      textures.Game();
    });
    timed(limitA, [] {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glFlush();
      testing_gl::Swap();
    });
    timed(limitB, [&] {
      // Uploading lists load into the default texture, never into the game's objects.
      glBindTexture(GL_TEXTURE_2D, 0);
      replay(uploadingList);
    });
    timed(limitBPrime, [&] { replay(frameList); });
  }
  Report("play", play);
  Report("play_without_additions", playPlain);
  std::printf("play_additions_ratio %.4f\n",
              Summarise(play.wall).median / Summarise(playPlain.wall).median);
  Report("play_before", playBefore);
  Report("limit_a", limitA);
  Report("limit_b", limitB);
  Report("limit_b_prime", limitBPrime);
  std::printf("play_still_in_play %d\n", InPlay() ? 1 : 0);
  if (!o.snapshot.empty()) {
    WriteSnapshot(o.snapshot + ".play.ppm", [&] {
      g_now += o.frameMs;
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      g_app->DrawFrame();
    });
    WriteSnapshot(o.snapshot + ".limit-b-prime.ppm", [&] { glCallList(frameList); });
  }

  if (o.scaling && InPlay()) {
    ScaleOutOfView(o);
    ScaleSpentShells(o);
    ScaleFlyingShells(o);
  }
  std::printf("message_boxes %d\n", g_boxes);
  std::fflush(stdout);
  // The scene lives until the process ends, as in the game.
  std::_Exit(0);
}
