// The whole application on a small scene: the player's tank stands between two turrets
// that shoot it to pieces, the game-over mode follows in that frame, and Enter starts over.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#ifdef __SANITIZE_ADDRESS__
// The sanitizer's allocator keeps its own count; glibc's figures do not see it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "app/game_app.h"
#include "app/win_main.h"
#include "common/frame_clock.h"
#include "common/globals.h"
#include "fixtures/world/world_setup.h"
#include "platform/testing.h"
#include "platform/win.h"
#include "support/message_boxes.h"
#include "world/shell.h"
#include "world/tank.h"
#include "world/turret.h"

namespace {

DWORD g_now = 0;
DWORD Now() { return g_now; }

// Keys arrive as the window's key messages do.
void Press(UINT key) {
  WindowProc(g_hWnd, WM_KEYDOWN, key, 0);
  WindowProc(g_hWnd, WM_KEYUP, key, 0);
}

using world_setup::CountShells;

// Bytes in use on the heap now, once the GL driver has drawn what it was handed: the
// frames it still holds use memory of their own.
size_t HeapInUse() {
  glFinish();
#ifdef __SANITIZE_ADDRESS__
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

TEST(GameScenarioTest, TwoTurretsDestroyThePlayerAndEnterStartsAFreshPlay) {
  if (!testing_gl::MakeCurrent()) GTEST_SKIP() << "no GL context";
  testing_boxes::Scope boxes;  // the fixture has no textures: their boxes are recorded
  world_setup::WorkingDir dir(world_setup::GameDir());
  ASSERT_TRUE(dir.ok());
  g_now = 100000;
  platform::SetClockHook(Now);
  g_frameClock.previousTime = g_now;

  GameApp app;
  g_app = &app;
  Press(VK_RETURN);  // the first item is selected: play
  ASSERT_TRUE(app.onDraw == &GameApp::DrawPlay);
  WorldObject* player = app.playObjects;
  ASSERT_NE(player, nullptr);
  ASSERT_EQ(player->kind, 0);
  ASSERT_EQ(player->hitPoints, 20);
  ASSERT_NE(player->next, nullptr);
  ASSERT_NE(player->next->next, nullptr);

  bool destroyed = false;
  int frames = 0;
  for (int frame = 0; frame < 3000 && !destroyed; ++frame) {
    g_now += 20;
    app.DrawFrame();
    destroyed = player->state == 1;
    ++frames;
    if (!destroyed) {
      ASSERT_TRUE(app.onDraw == &GameApp::DrawPlay) << "frame " << frame;
    }
  }
  ASSERT_TRUE(destroyed) << "hit points left: " << player->hitPoints;
  // Installed in the very frame in which the tank was found destroyed.
  EXPECT_TRUE(app.onDraw == &GameApp::DrawGameOver);
  EXPECT_TRUE(app.onKeyDown == &GameApp::GameOverKeyDown);
  EXPECT_EQ(app.menuSelection, 1);
  EXPECT_LE(player->hitPoints, 0);
  for (WorldObject* turret = player->next; turret; turret = turret->next) {
    EXPECT_EQ(turret->state, 0) << "the turrets shot only at the player";
    EXPECT_GT(turret->nextShotTime, 0u) << "both turrets fired";
  }
  // Twenty hits from two guns reloading every 1500 ms take several seconds.
  EXPECT_GT(frames * 20, 10 * 1500);
  ASSERT_NE(app.shellList, nullptr);
  const int shellsFired = CountShells(*app.shellList);
  EXPECT_GE(shellsFired, 20);

  // Game over: the shells freeze; Enter builds a new scene.
  Shell* flying = nullptr;
  for (int frame = 0; frame < 100 && !flying; ++frame) {
    g_now += 20;
    app.DrawFrame();
    for (flying = app.shellList->head; flying && flying->phase != 0;) flying = flying->next;
  }
  ASSERT_NE(flying, nullptr) << "the turrets go on firing at the wreck";
  const Vector3 frozen = flying->position;
  g_now += 20;
  app.DrawFrame();
  EXPECT_FLOAT_EQ(flying->position.x, frozen.x);
  EXPECT_FLOAT_EQ(flying->position.z, frozen.z);
  Press(VK_RETURN);
  EXPECT_TRUE(app.onDraw == &GameApp::DrawPlay);
  ASSERT_NE(app.playObjects, nullptr);
  // The wreck's scene was freed, so the new tank may well reuse its address: the
  // fresh hit points and state tell the new scene.
  EXPECT_EQ(app.playObjects->hitPoints, 20);
  EXPECT_EQ(app.playObjects->state, 0);
  ASSERT_NE(app.shellList, nullptr);
  EXPECT_EQ(CountShells(*app.shellList), 0);
  g_now += 20;
  app.DrawFrame();
  EXPECT_EQ(app.playObjects->state, 0);
  g_app = nullptr;
  platform::SetClockHook(nullptr);
}

// Keys held when play ends: the menu ignores their release, so entering the victory or the
// game-over mode stops what they held, and a key pressed in play's last frame is dropped.
// The victory's live tank would drive on under the banner; the wreck of a game over holds
// nothing either.
TEST(GameScenarioTest, KeysHeldWhenPlayEndsMoveNothingOnTheMenuAfterIt) {
  if (!testing_gl::MakeCurrent()) GTEST_SKIP() << "no GL context";
  struct Case {
    const char* what;
    bool won;
  } cases[] = {{"victory", true}, {"game over", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_boxes::Scope boxes;
    world_setup::WorkingDir dir(world_setup::GameDir());
    ASSERT_TRUE(dir.ok());
    g_now = 100000;
    platform::SetClockHook(Now);
    g_frameClock.previousTime = g_now;
    GameApp app;
    g_app = &app;
    Press(VK_RETURN);
    ASSERT_TRUE(app.onDraw == &GameApp::DrawPlay);
    Tank* player = static_cast<Tank*>(app.playObjects);
    ASSERT_NE(player, nullptr);
    auto frames = [&app](int n) {
      for (int i = 0; i < n; ++i) {
        g_now += 20;
        app.DrawFrame();
      }
    };
    const UINT held[] = {'W', 'D', 'E'};  // forward, hull right, turret right
    for (UINT key : held) WindowProc(g_hWnd, WM_KEYDOWN, key, 0);
    frames(25);
    ASSERT_GT(player->position.z, 50000.0f + 1000.0f) << "the tank drove in play";
    ASSERT_NE(player->heading, 0);
    ASSERT_NE(player->turretHeading, 0);
    WindowProc(g_hWnd, WM_KEYDOWN, 'X', 0);  // still queued when play ends

    if (c.won) {
      for (WorldObject* o = player->next; o; o = o->next) {
        o->hitPoints = 0;
        o->state = 1;
      }
    } else {
      player->hitPoints = 0;
      player->state = 1;
    }
    const Vector3 at = player->position;
    const int heading = player->heading, turretHeading = player->turretHeading;
    frames(1);
    ASSERT_TRUE(app.onDraw == (c.won ? &GameApp::DrawVictory : &GameApp::DrawGameOver));
    EXPECT_EQ(player->moveCommand, CmdStopMove);
    EXPECT_EQ(player->turnCommand, CmdStopTurn);
    EXPECT_EQ(player->turretCommand, CmdStopTurret);
    EXPECT_EQ(player->queueHead, nullptr);
    for (UINT key : held) WindowProc(g_hWnd, WM_KEYUP, key, 0);  // ignored by the menu
    WindowProc(g_hWnd, WM_KEYUP, 'X', 0);
    frames(100);
    EXPECT_FLOAT_EQ(player->position.x, at.x);
    EXPECT_FLOAT_EQ(player->position.z, at.z);
    EXPECT_EQ(player->heading, heading);
    EXPECT_EQ(player->turretHeading, turretHeading);
    g_app = nullptr;
    platform::SetClockHook(nullptr);
  }
}

// Esc and start again, a hundred times, on the real data: a new play scene frees
// the one it replaces, so the heap stays where it was.
TEST(GameScenarioTest, RestartingPlayAHundredTimesKeepsTheHeapFlat) {
  if (!testing_gl::MakeCurrent()) GTEST_SKIP() << "no GL context";
  testing_boxes::Scope boxes;
  // The real data with the player alone: an enemy awake at the start fires in the first
  // frames, and the counted plays must hold fire (see below).
  // One directory per process: the release and sanitizer runs go side by side.
  const std::filesystem::path data =
      std::filesystem::path(testing::TempDir()) / ("heap_flat_data_" + std::to_string(getpid()));
  std::filesystem::remove_all(data);
  std::filesystem::copy(std::string(TOBRIN_SOURCE_DIR) + "/data", data,
                        std::filesystem::copy_options::recursive);
  {
    std::ifstream in(data / "obj-list" / "obj-list.txt");
    std::string title, count, name, where;
    ASSERT_TRUE(std::getline(in, title) && std::getline(in, count) && std::getline(in, name) &&
                std::getline(in, where));
    std::ofstream(data / "obj-list" / "obj-list.txt") << title << "\n1\n"
                                                      << name << "\n"
                                                      << where << "\n";
  }
  world_setup::WorkingDir dir(data.string());
  ASSERT_TRUE(dir.ok());
  g_now = 100000;
  platform::SetClockHook(Now);
  g_frameClock.previousTime = g_now;
  GameApp app;
  g_app = &app;
  auto playOnce = [&app](bool fire) {
    Press(VK_RETURN);
    ASSERT_TRUE(app.onDraw == &GameApp::DrawPlay);
    if (fire) Press(VK_SPACE);
    for (int frame = 0; frame < 5; ++frame) {
      g_now += 20;
      app.DrawFrame();
    }
    Press(VK_ESCAPE);  // back to the title, the quit item highlighted
    Press(VK_UP);
    ASSERT_EQ(app.menuSelection, 1);
  };
  // The first plays fill what lasts for the whole run (shape lists, the GL driver's
  // pools) and leave shells in flight for the next play to free. Firing itself costs
  // a few KiB a shot whether or not play starts again, so the counted plays hold fire.
  for (int i = 0; i < 5; ++i) playOnce(true);
  ASSERT_NE(app.shellList, nullptr);
  // Two runs of fifty: a leaked scene grows the heap in both, while the driver, on a busy
  // machine, now and then enlarges a pool of its own once, in one of them.
  constexpr int kRestarts = 50;
  size_t growth = SIZE_MAX;
  for (int run = 0; run < 2; ++run) {
    const size_t before = HeapInUse();
    for (int i = 0; i < kRestarts; ++i) playOnce(false);
    const size_t after = HeapInUse();
    growth = std::min(growth, after > before ? after - before : 0);
  }
  // One leaked scene of the real ground is well over 100 KiB; what the allocator and the
  // driver keep from a restart is a few hundred bytes.
  constexpr size_t kAllowedGrowth = kRestarts * 4 * 1024;
  EXPECT_LT(growth, kAllowedGrowth) << "grew by " << growth / kRestarts << " bytes a restart";
  EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].text;
  g_app = nullptr;
  platform::SetClockHook(nullptr);
  std::error_code ignored;
  std::filesystem::remove_all(data, ignored);
}

// A play list of ten tanks on a hull of one face with many vertices, the real data
// otherwise: the play scene holds one copy of the hull for all ten, and freeing the scene
// gives it back.
TEST(GameScenarioTest, APlaySceneHoldsOneCopyOfItsHullForAllItsTanksAndFreesIt) {
  if (!testing_gl::MakeCurrent()) GTEST_SKIP() << "no GL context";
  testing_boxes::Scope boxes;
  const std::filesystem::path data =
      std::filesystem::path(testing::TempDir()) / ("shared_hull_data_" + std::to_string(getpid()));
  std::filesystem::remove_all(data);
  std::filesystem::copy(std::string(TOBRIN_SOURCE_DIR) + "/data", data,
                        std::filesystem::copy_options::recursive);
  constexpr int kHullVertices = 100000;
  constexpr int kTanks = 10;
  {
    std::ofstream hull(data / "obj/tank/stank/tank1.txt", std::ios::binary);
    hull << "hull\n1\ngroup\n1 " << kHullVertices << "\nface\n0 0 0 0 0\n0 0 0\n"
         << "0 0 0 0 0\n1 0 0 0 0\n0 0 0 0 0\n0 0 0 0\n1\n";
    for (int i = 0; i < kHullVertices; ++i) hull << "0 0\n0 1 0\n" << i % 4 << " 0 0\n";
    hull << "end\n--\na\nb\nc\n";
    // Far from the player's view: nothing fires while the heap is counted.
    std::ofstream list(data / "obj-list/obj-list.txt", std::ios::binary);
    list << "objects\n" << kTanks << "\nplayer\n0 0 0 0\n";
    // On the base plane, each beyond the player's view range.
    for (int i = 1; i < kTanks; ++i)
      list << "enemy\n1 " << 200000 + 100000 * ((i - 1) % 3) << " 0 " << 100000 * ((i - 1) / 3)
           << "\n";
  }
  world_setup::WorkingDir dir(data.string());
  ASSERT_TRUE(dir.ok());
  g_now = 100000;
  platform::SetClockHook(Now);
  g_frameClock.previousTime = g_now;
  GameApp app;
  g_app = &app;
  auto endPlay = [&app] {
    Press(VK_ESCAPE);  // the camera goes back to the title scene
    Press(VK_UP);      // and the highlight onto play again
    app.FreePlayScene();
    EXPECT_EQ(app.playObjects, nullptr);
    EXPECT_EQ(app.playModels, nullptr);
  };
  // The first play fills what lasts for the whole run.
  Press(VK_RETURN);
  endPlay();
  const size_t before = HeapInUse();
  Press(VK_RETURN);
  ASSERT_TRUE(app.onDraw == &GameApp::DrawPlay);
  const size_t during = HeapInUse();
  const auto* player = static_cast<Tank*>(app.playObjects);
  ASSERT_NE(player->bodyGroups, nullptr);
  ASSERT_EQ(player->bodyGroups[0].verticesPerFace, kHullVertices);
  int tanks = 0;
  for (WorldObject* o = app.playObjects; o; o = o->next, ++tanks) {
    EXPECT_EQ(static_cast<Tank*>(o)->bodyGroups, player->bodyGroups) << "tank " << tanks;
  }
  EXPECT_EQ(tanks, kTanks);
  // The title scene keeps a copy of its own, which outlives every play scene.
  EXPECT_NE(static_cast<Tank*>(app.titleObjects)->bodyGroups, player->bodyGroups);

  const size_t hullBytes = kHullVertices * sizeof(MeshVertex);
  const size_t scene = during > before ? during - before : 0;
  EXPECT_GT(scene, hullBytes);
  EXPECT_LT(scene, 2 * hullBytes) << "the scene holds " << scene / hullBytes << " hull copies";
  endPlay();
  const size_t after = HeapInUse();
  EXPECT_LT(after > before ? after - before : 0, hullBytes / 8) << "kept after the scene went";
  EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].text;
  g_app = nullptr;
  platform::SetClockHook(nullptr);
  std::error_code ignored;
  std::filesystem::remove_all(data, ignored);
}

}  // namespace
