// A long game played by a seeded script: 16 ms frames of a controlled clock, the player
// driving, turning and firing among the enemies, a new play after each game over. Nothing may
// crash, no position may become NaN or infinite, no angle may leave its range, and the heap may
// grow within a scene only by the shells that scene keeps. However short, the game goes through
// a game over and a new play after it: every other scene, the first among them, starts the
// player's tank in the last arm of the field, under the fire of its turret; the others start it
// where the committed list does. The player does not back into cover when hit.
// TOBRIN_SOAK_MINUTES sets the game time (5 by default, 1 under AddressSanitizer;
// scripts/soak.sh runs 60).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <new>
#include <random>
#include <sstream>

#include "app/game_app.h"
#include "fixtures/app/scripted_player.h"
#include "support/reliability_game.h"
#include "world/shell.h"
#include "world/tank.h"

#if defined(__SANITIZE_ADDRESS__)
#define TOBRIN_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOBRIN_SOAK_ASAN 1
#endif
#endif

namespace {
namespace fs = std::filesystem;

constexpr uint32_t kFrameMs = 16;
constexpr long kMaxSceneFrames = 2 * 60 * 1000 / kFrameMs;  // then leave and start afresh
constexpr int kPlayerHitPoints = 20;
constexpr long kGameOverFrames = 60;  // looked at before Enter
// What may come and go on top of the shells: message queue blocks, queued commands.
constexpr size_t kSceneSlackBytes = 16u << 10;
// The fight's start, in the last arm between its tank and its turret, each some 20000 away:
// the turret fires every one and a half seconds, and the reckless player falls within half a
// minute. From the committed start, where the tanks fire every four, no game over comes
// within the sanitizer run's minute.
constexpr float kFightStartX = 262000, kFightStartZ = 240000;

// The game's own heap: every block its code takes with `new`, counted through the global
// allocation operators at the end of this file. The GL driver and the window system
// allocate with malloc and are not counted.
std::atomic<long long> g_gameHeapBytes{0};
constexpr size_t kSizeHeader = 16;  // keeps the blocks 16-byte aligned

void* CountedAllocate(size_t size) {
  void* block = std::malloc(size + kSizeHeader);
  if (!block) return nullptr;
  *static_cast<size_t*>(block) = size;
  g_gameHeapBytes += static_cast<long long>(size);
  return static_cast<char*>(block) + kSizeHeader;
}

void CountedRelease(void* p) {
  if (!p) return;
  char* block = static_cast<char*>(p) - kSizeHeader;
  g_gameHeapBytes -= static_cast<long long>(*reinterpret_cast<size_t*>(block));
  std::free(block);
}

size_t HeapInUse() { return static_cast<size_t>(g_gameHeapBytes.load()); }

long SoakFrames() {
  const char* minutes = std::getenv("TOBRIN_SOAK_MINUTES");
#ifdef TOBRIN_SOAK_ASAN
  // The optimised build plays the full five minutes; the sanitizer build a shorter game.
  const double byDefault = 1.0;
#else
  const double byDefault = 5.0;
#endif
  const double m = minutes ? std::atof(minutes) : byDefault;
  return static_cast<long>(m * 60000.0 / kFrameMs);
}

bool AngleInRange(int a) { return a > -1440 && a < 1440; }
bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// One play scene's heap and shells. The heap is sampled every frame and compared by the
// least value of blocks of frames, so that what the driver holds for a moment does not count;
// the first block, while caches fill, is left out.
constexpr long kBlockFrames = 120;
// What it tells of a scene it read in the scene's own frames: a restart frees the scene
// before the new one's first frame closes it.
struct SceneMeter {
  bool open = false;
  long frames = 0;
  long latestShells = 0;
  int playerHitPoints = 0;
  int destroyed = 0;
  size_t blockMin = SIZE_MAX;
  long blockShells = 0;  // shells when the running block began
  bool haveBaseline = false;
  size_t baselineHeap = 0;
  long baselineShells = 0;
  size_t lastHeap = 0;  // least heap of the latest whole block
  long lastShells = 0;

  void Sample(size_t heap, long shells) {
    if (frames % kBlockFrames == 0) {
      if (frames >= 2 * kBlockFrames) {
        if (!haveBaseline) {
          haveBaseline = true;
          baselineHeap = blockMin;
          baselineShells = blockShells;
        }
        lastHeap = blockMin;
        lastShells = blockShells;
        if (std::getenv("TOBRIN_SOAK_TRACE") && frames % (10 * kBlockFrames) == 0) {
          const WorldObject* player = g_app->playObjects;
          std::printf(
              "  frame %ld of the scene: heap %zu, shells %ld; player at %.0f %.0f, "
              "heading %d, hit points %d\n",
              frames, lastHeap, lastShells, player->position.x, player->position.z, player->heading,
              player->hitPoints);
        }
      }
      blockMin = SIZE_MAX;
      blockShells = shells;
    }
    blockMin = std::min(blockMin, heap);
    ++frames;
  }
};

struct SoakStats {
  long frames = 0;
  long playFrames = 0;
  long scenes = 0;
  long gameOvers = 0;
  long restarts = 0;     // plays begun from a game-over screen
  long shells = 0;       // shells kept while the heap was measured
  long shellsFired = 0;  // every shell of every scene
  long long growth = 0;  // summed over scenes
  std::vector<std::string> faults;
};

SoakStats g_stats;
SceneMeter g_scene;

long CountShells(const ShellList* list) {
  long n = 0;
  for (const Shell* s = list ? list->head : nullptr; s; s = s->next) ++n;
  return n;
}

void CloseScene() {
  const SceneMeter& m = g_scene;
  if (m.open && m.haveBaseline && m.lastShells >= m.baselineShells) {
    const long long growth =
        static_cast<long long>(m.lastHeap) - static_cast<long long>(m.baselineHeap);
    const long shells = m.lastShells - m.baselineShells;
    const long long allowed =
        shells * static_cast<long long>(sizeof(Shell)) + static_cast<long long>(kSceneSlackBytes);
    g_stats.growth += growth;
    g_stats.shells += shells;
    if (growth > allowed) {
      g_stats.faults.push_back("scene " + std::to_string(g_stats.scenes) + " grew " +
                               std::to_string(growth) + " bytes with " + std::to_string(shells) +
                               " shells");
    }
  }
  g_stats.shellsFired += m.latestShells;
  if (m.open && std::getenv("TOBRIN_SOAK_TRACE")) {
    std::printf(
        "scene %ld: %ld frames, player hit points %d, %d destroyed, heap %zu -> %zu "
        "while shells %ld -> %ld\n",
        g_stats.scenes, m.frames, m.playerHitPoints, m.destroyed, m.baselineHeap, m.lastHeap,
        m.baselineShells, m.lastShells);
  }
  g_scene = {};
}

void CheckWorld(long frame) {
  auto fault = [&](const std::string& what) {
    if (g_stats.faults.size() < 20) {
      g_stats.faults.push_back("frame " + std::to_string(frame) + ": " + what);
    }
  };
  for (WorldObject* o = g_app->playObjects; o; o = o->next) {
    if (!Finite(o->position)) fault("object position not finite");
    if (!AngleInRange(o->heading) || !AngleInRange(o->pitch) || !AngleInRange(o->baseYaw)) {
      fault("object angle out of range");
    }
    if (o->kind != 2) {
      const Tank* tank = static_cast<const Tank*>(o);
      if (!AngleInRange(tank->turretHeading) || !AngleInRange(tank->barrelPitch)) {
        fault("tank turret angle out of range");
      }
      if (!Finite(tank->travelDir)) fault("tank travel direction not finite");
    }
  }
  for (const Shell* s = g_app->shellList ? g_app->shellList->head : nullptr; s; s = s->next) {
    if (!Finite(s->position) || !Finite(s->direction)) fault("shell not finite");
  }
}

// The scene list of the data copy, its player's start in the last arm (`fight`) or where the
// committed list has it. The game reads the list as each play begins.
class SceneList {
 public:
  explicit SceneList(const fs::path& dir) : path_(dir / "obj-list" / "obj-list.txt") {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    committed_ = text.str();
    // The player's entry: the line of kind 0 after the "player" line.
    const size_t label = committed_.find("\nplayer\n");
    if (label == std::string::npos) return;
    start_ = label + 8;
    end_ = committed_.find('\n', start_);
    if (committed_.compare(start_, 2, "0 ") != 0 || end_ == std::string::npos) start_ = 0;
  }
  bool Found() const { return start_ > 0; }
  void StartPlayer(bool fight) const {
    std::string text = committed_;
    if (fight) {
      text.replace(start_, end_ - start_,
                   "0 " + std::to_string(static_cast<long>(kFightStartX)) + " 0 " +
                       std::to_string(static_cast<long>(kFightStartZ)));
    }
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << text;
  }

 private:
  fs::path path_;
  std::string committed_;
  size_t start_ = 0, end_ = 0;
};

// The seeded player of the shared script, with this test's meters on its hooks; it starts
// again after a game over, a victory or a long scene.
class Player : public scripted::Player {
 public:
  Player(long totalFrames, const SceneList& list)
      : scripted::Player(Options(totalFrames)), list_(list) {}

  void OnFrame(long frame) {
    g_stats.frames = frame;
    scripted::Player::OnFrame(frame);
  }

 private:
  static scripted::Options Options(long totalFrames) {
    scripted::Options o;
    o.totalFrames = totalFrames;
    o.idleSceneFrames = kMaxSceneFrames;
    o.menuFrames = kGameOverFrames;
    o.takesCover = false;
    return o;
  }
  void OnPlayFrame(long frame, bool newScene) override {
    ++g_stats.playFrames;
    if (newScene) {
      CloseScene();
      g_scene.open = true;
      ++g_stats.scenes;
      if (afterGameOver_) ++g_stats.restarts;
      afterGameOver_ = false;
      // Read already: the list now says where the next play starts.
      list_.StartPlayer(g_stats.scenes % 2 == 0);
    }
    g_scene.latestShells = CountShells(g_app->shellList);
    g_scene.playerHitPoints = g_app->playObjects->hitPoints;
    g_scene.destroyed = 0;
    for (WorldObject* o = g_app->playObjects; o; o = o->next) g_scene.destroyed += o->state;
    g_scene.Sample(HeapInUse(), g_scene.latestShells);
    CheckWorld(frame);
  }
  void OnSceneEnd(long, bool victory) override {
    if (!victory) ++g_stats.gameOvers;
    afterGameOver_ = !victory;
  }
  void OnMenuFrame(long frame) override { CheckWorld(frame); }
  void OnQuit() override { CloseScene(); }

  const SceneList& list_;
  bool afterGameOver_ = false;
};

TEST(ReliabilitySoak, PlaysForLongWithoutFaultsOrGrowthBeyondShells) {
  const long total = SoakFrames();
  const fs::path dir = reliability::FreshDataCopy("soak");
  const SceneList list(dir);
  ASSERT_TRUE(list.Found()) << "no player entry in the scene list";
  list.StartPlayer(true);
  Player player(total, list);
  reliability::Script script;
  script.frameMs = kFrameMs;
  script.onFrame = [&player](long frame) { player.OnFrame(frame); };
  // The title scene's few boxes, if any, are recorded; a fatal error would end this test.
  const int code = reliability::RunGame(dir, dir.parent_path() / "soak.record", script);

  EXPECT_EQ(code, 0);
  EXPECT_GE(g_stats.frames, total);
  EXPECT_LT(g_stats.frames, total + 1000) << "the game did not close when asked";
  EXPECT_GT(g_stats.playFrames, total / 2);
  EXPECT_TRUE(g_stats.faults.empty()) << g_stats.faults.front();
  EXPECT_GE(g_stats.gameOvers, 1) << "the player's tank was never destroyed";
  EXPECT_GE(g_stats.restarts, 1) << "no play began after a game over";
  const double perShell =
      g_stats.shells ? static_cast<double>(g_stats.growth) / g_stats.shells : 0.0;
  std::printf(
      "soak: %ld frames (%ld in play), %ld scenes, %ld game overs, %ld restarts after one, "
      "%ld shells fired; "
      "heap growth %lld bytes while %ld shells were added: %.1f bytes per shell "
      "(a Shell is %zu bytes)\n",
      g_stats.frames, g_stats.playFrames, g_stats.scenes, g_stats.gameOvers, g_stats.restarts,
      g_stats.shellsFired, g_stats.growth, g_stats.shells, perShell, sizeof(Shell));
  RecordProperty("frames", std::to_string(g_stats.frames));
  RecordProperty("shells", std::to_string(g_stats.shellsFired));
  RecordProperty("bytes_per_shell", std::to_string(perShell));
}

}  // namespace

void* operator new(size_t size) {
  if (void* p = CountedAllocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size); }
void operator delete(void* p) noexcept { CountedRelease(p); }
void operator delete[](void* p) noexcept { CountedRelease(p); }
void operator delete(void* p, size_t) noexcept { CountedRelease(p); }
void operator delete[](void* p, size_t) noexcept { CountedRelease(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedRelease(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedRelease(p); }
