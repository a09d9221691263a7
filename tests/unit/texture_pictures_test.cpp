// The game's real pictures through its texture lists, which bind texture objects made once,
// against the same frames drawn with lists that define every picture again at each call:
// title and play frames at a standing clock must come out byte for byte the same.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <tuple>
#include <vector>

#include "app/game_app.h"
#include "fixtures/app/app_fixture.h"
#include "platform/testing.h"
#include "support/uploading_textures.h"

namespace {

DWORD StandingClock() { return 500000; }

std::vector<unsigned char> ReadFrame() {
  std::vector<unsigned char> rgb(800 * 600 * 3);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  return rgb;
}

size_t DifferentPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  size_t n = 0;
  for (size_t i = 0; i + 2 < a.size(); i += 3) {
    n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
  }
  return n;
}

size_t Colours(const std::vector<unsigned char>& rgb) {
  std::set<std::tuple<int, int, int>> seen;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) seen.insert({rgb[i], rgb[i + 1], rgb[i + 2]});
  return seen.size();
}

class TexturePictures : public app_fixture::GameWindow {
 protected:
  void SetUp() override {
    platform::SetClockHook(StandingClock);
    ASSERT_EQ(chdir(TOBRIN_SOURCE_DIR "/data"), 0);
    CreateGame();
  }
  void TearDown() override {
    switches.Game();
    GameWindow::TearDown();
    platform::SetClockHook(nullptr);
  }

  // A frame of the game's lists between two frames of the uploading ones: the outer two
  // show that the scene stands still, the inner one against them that the pictures agree.
  // The heads-up text takes the texture current from the frame before, so each way draws
  // one frame of its own first.
  void ExpectSameFrames(const char* what) {
    for (int i = 0; i < 3; ++i) DrawOneFrame();  // whatever the first frames start settles
    const std::vector<unsigned char> before = FrameOf(&uploading_textures::Switch::Uploading);
    const std::vector<unsigned char> objects = FrameOf(&uploading_textures::Switch::Game);
    const std::vector<unsigned char> after = FrameOf(&uploading_textures::Switch::Uploading);
    switches.Game();
    ASSERT_EQ(DifferentPixels(before, after), 0u) << what << ": the scene moved";
    EXPECT_EQ(DifferentPixels(before, objects), 0u) << what;
    // Textured ground, sky and models, not a blank frame.
    EXPECT_GT(Colours(objects), 500u) << what;
  }

  std::vector<unsigned char> FrameOf(void (uploading_textures::Switch::*way)()) {
    (switches.*way)();
    DrawOneFrame();
    DrawOneFrame();
    return ReadFrame();
  }

  uploading_textures::Switch switches;
};

TEST_F(TexturePictures, TitleAndPlayFramesEqualTheFramesOfListsThatUploadAtEachCall) {
  EXPECT_TRUE(boxes.boxes().empty());
  ExpectSameFrames("title");
  g_app->KeyDown(VK_RETURN);
  ASSERT_TRUE(g_app->onDraw == &GameApp::DrawPlay);
  ExpectSameFrames("play");
}

}  // namespace
