// Pausing play: the world stands while the real clock runs on, every timer goes on from
// where it stood, and the ways a player pauses (P, another window, minimising) also let go of
// the keys held at that moment.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/game_app.h"
#include "app/win_main.h"
#include "common/frame_clock.h"
#include "common/globals.h"
#include "fixtures/world/world_setup.h"
#include "platform/win.h"
#include "support/message_boxes.h"
#include "world/shell.h"
#include "world/turret.h"

namespace {

DWORD g_now = 0;
DWORD Now() { return g_now; }

TEST(PauseClock, TheWorldStandsWhilePausedAndGoesOnFromThereAcrossTheWrap) {
  struct Case {
    uint32_t pauseAt;
    uint32_t frames;  // of 20 ms, paused
  };
  // A minute, across the 32-bit wrap, across the sign bit.
  const Case cases[] = {{1000, 3000}, {0xFFFFFF00u, 30}, {0x7FFFFFF0u, 2}};
  for (const Case& c : cases) {
    PauseClock pause;
    FrameClock clock;
    clock.previousTime = c.pauseAt - 20;
    pause.Tick(clock, c.pauseAt);
    const uint32_t stood = clock.currentTime;
    pause.Pause(c.pauseAt);
    const uint32_t resumeAt = c.pauseAt + 20 * c.frames;
    for (uint32_t real = c.pauseAt + 20; real != resumeAt; real += 20) {
      pause.Tick(clock, real);
      ASSERT_EQ(clock.currentTime, stood) << c.pauseAt;
      ASSERT_EQ(clock.frameTime, 0u) << c.pauseAt;
      // The rate shown is the real one.
      ASSERT_FLOAT_EQ(clock.framesPerSecond, 50.0f) << c.pauseAt;
    }
    pause.Resume(resumeAt);
    pause.Tick(clock, resumeAt + 20);
    EXPECT_EQ(clock.currentTime, stood + 20) << c.pauseAt;
    EXPECT_EQ(clock.frameTime, 20u) << c.pauseAt;
    // A second pause or resume changes nothing.
    pause.Resume(resumeAt + 40);
    pause.Tick(clock, resumeAt + 40);
    EXPECT_EQ(clock.currentTime, stood + 40) << c.pauseAt;
  }
}

// The fixture scene in play, on a clock the test drives, through the real window procedure.
class PauseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing_gl::MakeCurrent()) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(dir_.ok());
    g_now = 100000;
    platform::SetClockHook(Now);
    g_frameClock.previousTime = g_now;
    app_ = new GameApp;
    g_app = app_;
    Send(WM_KEYDOWN, VK_RETURN);
    Send(WM_KEYUP, VK_RETURN);
    ASSERT_TRUE(app_->onDraw == &GameApp::DrawPlay);
  }
  void TearDown() override {
    g_app = nullptr;
    if (app_) app_->FreePlayScene();
    delete app_;
    platform::SetClockHook(nullptr);
  }
  static void Send(UINT msg, WPARAM wParam, LPARAM lParam = 0) {
    WindowProc(g_hWnd, msg, wParam, lParam);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      g_now += 20;
      app_->DrawFrame();
    }
  }
  WorldObject* Player() { return app_->playObjects; }

  testing_boxes::Scope boxes_;  // the fixture has no textures: their boxes are recorded
  world_setup::WorkingDir dir_{world_setup::GameDir()};
  GameApp* app_ = nullptr;
};

TEST_F(PauseTest, PWhileShellsFlyFreezesThemAndEveryGunResumesItsReloadWhereItStood) {
  // Play until the first shell is in the air.
  for (int i = 0; i < 500 && world_setup::CountShells(*app_->shellList) == 0; ++i) Frames(1);
  ASSERT_GT(world_setup::CountShells(*app_->shellList), 0);
  const WorldObject* turret = Player()->next;
  const uint32_t reloadLeft = turret->nextShotTime - g_frameClock.currentTime;
  const Vector3 shellAt = app_->shellList->head->position;
  const int hitPoints = Player()->hitPoints;
  const int shells = world_setup::CountShells(*app_->shellList);

  Send(WM_KEYDOWN, 'P');
  Send(WM_KEYUP, 'P');
  Frames(3000);  // a minute
  EXPECT_EQ(world_setup::CountShells(*app_->shellList), shells) << "no gun fired while paused";
  EXPECT_FLOAT_EQ(app_->shellList->head->position.x, shellAt.x);
  EXPECT_FLOAT_EQ(app_->shellList->head->position.z, shellAt.z);
  EXPECT_EQ(Player()->hitPoints, hitPoints);
  EXPECT_EQ(turret->nextShotTime - g_frameClock.currentTime, reloadLeft);

  Send(WM_KEYDOWN, 'P');
  Send(WM_KEYUP, 'P');
  Frames(1);
  EXPECT_NE(app_->shellList->head->position.z, shellAt.z) << "the shell flies on";
  EXPECT_EQ(turret->nextShotTime - g_frameClock.currentTime, reloadLeft - 20);
}

TEST_F(PauseTest, KeysOtherThanPAndEscGiveAPausedTankNoOrders) {
  Send(WM_KEYDOWN, 'P');
  Send(WM_KEYDOWN, 'W');
  Frames(10);
  Send(WM_KEYDOWN, 'P');
  const Vector3 at = Player()->position;
  Frames(50);
  EXPECT_FLOAT_EQ(Player()->position.x, at.x);
  EXPECT_FLOAT_EQ(Player()->position.z, at.z);
}

TEST_F(PauseTest, EachWayOfPausingLetsGoOfTheHeldKeysAndOnlyPResumes) {
  struct Way {
    const char* name;
    UINT msg;
    WPARAM wParam;
  };
  const Way ways[] = {
      {"P", WM_KEYDOWN, 'P'},
      {"another window takes the keyboard", WM_KILLFOCUS, 0},
      {"minimised", WM_SIZE, SIZE_MINIMIZED},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    Send(WM_KEYDOWN, 'D');
    Send(WM_KEYDOWN, VK_UP);
    Frames(5);
    const int headingBefore = Player()->heading;
    Send(way.msg, way.wParam);
    // The releases go to the other window, or were never sent.
    Frames(100);
    EXPECT_TRUE(app_->playPause.paused);
    EXPECT_EQ(Player()->heading, headingBefore);
    if (way.msg == WM_SIZE) Send(WM_SIZE, SIZE_RESTORED);
    Frames(100);
    EXPECT_TRUE(app_->playPause.paused) << "coming back does not resume by itself";
    Send(WM_KEYDOWN, 'P');
    Send(WM_KEYUP, 'P');
    const int heading = Player()->heading;
    const Vector3 at = Player()->position;
    Frames(50);
    EXPECT_FALSE(app_->playPause.paused);
    EXPECT_EQ(Player()->heading, heading) << "the tank no longer turns";
    EXPECT_FLOAT_EQ(Player()->position.x, at.x) << "nor drives";
    EXPECT_FLOAT_EQ(Player()->position.z, at.z) << "nor drives";
  }
}

TEST_F(PauseTest, TheMenusDoNotPauseAndEscFromAPauseLeavesNone) {
  Send(WM_KEYDOWN, 'P');
  ASSERT_TRUE(app_->playPause.paused);
  Send(WM_KEYDOWN, VK_ESCAPE);
  EXPECT_TRUE(app_->onDraw == &GameApp::DrawTitle);
  EXPECT_FALSE(app_->playPause.paused);
  Send(WM_KILLFOCUS, 0);
  Send(WM_KEYDOWN, 'P');
  EXPECT_FALSE(app_->playPause.paused);
  // The title's orbit goes on without focus.
  Frames(1);
  const uint32_t before = g_frameClock.currentTime;
  Frames(5);
  EXPECT_EQ(g_frameClock.currentTime - before, 100u);
}

}  // namespace
