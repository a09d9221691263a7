// The frame pipeline drawn by a real GL context, checked on pixels read back;
// and the frame clock.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/game_app.h"
#include "common/frame_clock.h"
#include "common/globals.h"
#include "fixtures/app/app_fixture.h"
#include "world/camera.h"
#include "world/turret.h"

namespace {

DWORD g_now = 0;
DWORD g_step = 16;
DWORD TestClock() { return g_now += g_step; }

struct Pixel {
  int r, g, b;
};

// Rows count from the top of the picture, as one looks at it.
struct Picture {
  std::vector<unsigned char> rgb;
  Pixel At(int x, int yFromTop) const {
    const size_t i = (static_cast<size_t>(599 - yFromTop) * 800 + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

Picture ReadPicture() {
  Picture p;
  p.rgb.resize(800 * 600 * 3);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, p.rgb.data());
  return p;
}

struct Box {
  int x0, y0, x1, y1;  // y from the top
};

int CountDifferent(const Picture& a, const Picture& b, Box box) {
  int n = 0;
  for (int y = box.y0; y <= box.y1; ++y)
    for (int x = box.x0; x <= box.x1; ++x) {
      Pixel p = a.At(x, y), q = b.At(x, y);
      if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 30) ++n;
    }
  return n;
}

// The smallest box holding every pixel that differs.
Box Ink(const Picture& a, const Picture& b, Box within) {
  Box ink{within.x1, within.y1, within.x0, within.y0};
  for (int y = within.y0; y <= within.y1; ++y)
    for (int x = within.x0; x <= within.x1; ++x)
      if (CountDifferent(a, b, {x, y, x, y}) != 0) {
        ink = {std::min(ink.x0, x), std::min(ink.y0, y), std::max(ink.x1, x), std::max(ink.y1, y)};
      }
  return ink;
}

// Where the HUD lines fall: the label about 33 px from the left, 55 px from the top;
// the rate from about 196 px; the hit points about 41 px lower.
constexpr Box kLabel{30, 40, 110, 62};
constexpr Box kRate{190, 40, 280, 62};
constexpr Box kHitPoints{190, 82, 280, 104};
constexpr Box kUnderLabel{30, 82, 110, 104};
constexpr Box kFarRight{600, 40, 700, 104};
// The menu quad spans about 36..250 across and 300..428 down; a banner above it
// about 171..279 down.
constexpr int kMenuX = 143, kMenuY = 364;
constexpr int kBannerX = 143, kBannerY = 225;

class FrameTest : public app_fixture::GameWindow {
 protected:
  void SetUp() override {
    g_now = 100000;
    g_step = 16;
    platform::SetClockHook(TestClock);
    GameWindow::SetUp();
  }
  void TearDown() override {
    GameWindow::TearDown();
    platform::SetClockHook(nullptr);
  }

  // The same frame with and without text: only the text's pixels differ.
  void DrawWithAndWithoutText(Picture* with, Picture* without) {
    DrawOneFrame();
    *with = ReadPicture();
    const unsigned base = g_fontBase;
    g_fontBase = 0;
    DrawOneFrame();
    *without = ReadPicture();
    g_fontBase = base;
  }
};

TEST_F(FrameTest, TitleShowsSkyMenuAndTheRateLineButNoHitPoints) {
  DrawOneFrame();  // the first frame's text is lit by the start-up light values
  Picture with, without;
  DrawWithAndWithoutText(&with, &without);

  // White clouds, drawn in the text's yellow: red and green, no blue.
  const Pixel sky = with.At(700, 150);
  EXPECT_GT(sky.r, 40);
  EXPECT_NEAR(sky.r, sky.g, 20);
  EXPECT_LT(sky.b, 20);

  EXPECT_GT(CountDifferent(with, without, kLabel), 40);
  EXPECT_GT(CountDifferent(with, without, kRate), 40);
  // The label starts about 33 px from the left; its baseline is about 55 px down.
  const Box label = Ink(with, without, {0, 0, 150, 150});
  EXPECT_NEAR(label.x0, 33, 4);
  EXPECT_NEAR(label.y1, 55, 3);
  EXPECT_EQ(CountDifferent(with, without, kHitPoints), 0);
  EXPECT_EQ(CountDifferent(with, without, kUnderLabel), 0);
  EXPECT_EQ(CountDifferent(with, without, kFarRight), 0);
}

TEST_F(FrameTest, MenuShowsTheUpperHalfForTheFirstItemAndTheLowerForTheSecond) {
  // The fixture's menu picture is red above and green below.
  struct Case {
    int selection;
    bool red;
  };
  for (Case c : {Case{1, true}, Case{0, false}}) {
    g_app->menuSelection = c.selection;
    DrawOneFrame();
    const Pixel p = ReadPicture().At(kMenuX, kMenuY);
    const int lit = c.red ? p.r : p.g, other = c.red ? p.g : p.r;
    EXPECT_GT(lit, 60) << "selection " << c.selection;
    EXPECT_LT(other, lit / 4) << "selection " << c.selection;
    EXPECT_LT(p.b, 20);
  }
}

TEST_F(FrameTest, PlayShowsTheHitPointsBelowTheRateAndNoMenu) {
  g_app->KeyDown(VK_RETURN);
  ASSERT_TRUE(g_app->onDraw == &GameApp::DrawPlay);
  DrawOneFrame();
  Picture with, without;
  DrawWithAndWithoutText(&with, &without);
  EXPECT_GT(CountDifferent(with, without, kLabel), 40);
  EXPECT_GT(CountDifferent(with, without, kRate), 40);
  EXPECT_GT(CountDifferent(with, without, kHitPoints), 20);
  EXPECT_EQ(CountDifferent(with, without, kUnderLabel), 0);
  // The hit points sit about 41 px under the rate; the two lines do not touch.
  const Box rate = Ink(with, without, kRate);
  const Box hits = Ink(with, without, kHitPoints);
  EXPECT_NEAR(hits.y1 - rate.y1, 41, 3);
  EXPECT_GT(hits.y0, rate.y1);

  const Pixel p = with.At(kMenuX, kMenuY);
  EXPECT_FALSE(p.r > 60 && p.g < p.r / 4) << "menu's red half in play";
  EXPECT_FALSE(p.g > 60 && p.r < p.g / 4) << "menu's green half in play";
}

TEST_F(FrameTest, GameOverAndVictoryShowTheirBannerAboveTheMenuWithTheFirstItemLit) {
  // The fixture's game-over banner is green, its victory banner red; the sky behind is
  // white drawn in yellow. The menu's lit first item is red.
  enum class Shown { Sky, Green, Red };
  struct Case {
    const char* name;
    void (*setUp)();
    void (GameApp::*draw)();
    Shown shown;
    bool menu;
  };
  const Case cases[] = {
      {"title", [] {}, &GameApp::DrawTitle, Shown::Sky, true},
      {"play", [] { g_app->KeyDown(VK_RETURN); }, &GameApp::DrawPlay, Shown::Sky, false},
      {"game over",
       [] {
         g_app->KeyDown(VK_RETURN);
         g_app->playObjects->state = 1;
       },
       &GameApp::DrawGameOver, Shown::Green, true},
      {"victory",
       [] {
         g_app->KeyDown(VK_RETURN);
         for (WorldObject* o = g_app->playObjects->next; o; o = o->next) o->state = 1;
       },
       &GameApp::DrawVictory, Shown::Red, true},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    c.setUp();
    DrawOneFrame();  // the frame that may switch modes
    ASSERT_TRUE(g_app->onDraw == c.draw) << c.name;
    DrawOneFrame();
    const Picture picture = ReadPicture();
    const Pixel m = picture.At(kMenuX, kMenuY);
    EXPECT_EQ(m.r > 60 && m.g < m.r / 4, c.menu) << c.name;
    const Pixel p = picture.At(kBannerX, kBannerY);
    switch (c.shown) {
      case Shown::Sky:
        EXPECT_NEAR(p.r, p.g, 20) << c.name;
        break;
      case Shown::Green:
        EXPECT_GT(p.g, 60) << c.name;
        EXPECT_LT(p.r, p.g / 4) << c.name;
        break;
      case Shown::Red:
        EXPECT_GT(p.r, 60) << c.name;
        EXPECT_LT(p.g, p.r / 4) << c.name;
        break;
    }
  }
}

TEST_F(FrameTest, FrameClockMeasuresAcrossTheWrapAndTwoTicksInOneMillisecond) {
  struct Case {
    DWORD previous, now;
    uint32_t frameTime;
    float fps;
  };
  const Case cases[] = {
      {1000, 1016, 16, 62.5f},
      {0xFFFFFFF0u, 0x10u, 0x20u, 31.25f},  // the system clock wrapped
      {5000, 5000, 0, INFINITY},
      // A stall moves the world by the bound only; the rate shown is still the true one.
      {1000, 1100, 100, 10.0f},
      {1000, 1101, 100, 1000.0f / 101.0f},
      {0, 0xFFFFFFFFu, 100, 1000.0f / 4294967296.0f},
  };
  for (const Case& c : cases) {
    g_frameClock.previousTime = c.previous;
    g_now = c.now;
    g_step = 0;
    g_app->DrawFrameRate();
    EXPECT_EQ(g_frameClock.frameTime, c.frameTime);
    EXPECT_EQ(g_frameClock.currentTime, c.now);
    EXPECT_EQ(g_frameClock.previousTime, c.now);
    EXPECT_FLOAT_EQ(g_frameClock.framesPerSecond, c.fps);
  }
}

// Frames of 1 ms, as a fast graphics card gives: the title camera still circles at its
// rate of a unit every 10 ms, and the picture of the scene moves with it.
TEST_F(FrameTest, TheTitleCameraCirclesAtOneMillisecondFrames) {
  g_step = 1;
  DrawOneFrame();
  const int start = g_app->camera->heading;
  const Picture before = ReadPicture();
  for (int frame = 0; frame < 500; ++frame) DrawOneFrame();
  EXPECT_EQ((g_app->camera->heading - start + 1440) % 1440, 50);
  const Picture after = ReadPicture();
  // The scene right of the menu, below the text.
  EXPECT_GT(CountDifferent(before, after, {300, 150, 799, 599}), 5000);
}

TEST_F(FrameTest, EveryFrameTicksTheClockAndLeavesTheModelViewIdentity) {
  g_step = 0;
  for (auto key : {0u, static_cast<unsigned>(VK_RETURN)}) {
    if (key) g_app->KeyDown(key);
    DrawOneFrame();
    g_now += 16;
    DrawOneFrame();
    EXPECT_EQ(g_frameClock.frameTime, 16u);
    EXPECT_EQ(g_frameClock.currentTime, g_now);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f);
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  }
}

}  // namespace
