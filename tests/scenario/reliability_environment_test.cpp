// The game on a machine that lacks something: no sound device, no font file, or a GL that
// hands out no display lists. Each must start, play and close as usual, only silent or
// without text, and show nothing.
#include <GL/gl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/game_app.h"
#include "sound/sound_bank.h"
#include "support/reliability_game.h"

namespace {
namespace fs = std::filesystem;

// Which list requests the GL below refuses: none, the font's 96 glyph lists, or all.
enum class ListFailure { None, FontOnly, All };
ListFailure g_listFailure = ListFailure::None;
constexpr GLsizei kFontGlyphLists = 96;
}  // namespace

// Defined in the test program, this takes the place of the GL library's own for the game's
// calls: the one seam through which a GL out of display lists can be had.
extern "C" GLuint glGenLists(GLsizei range) {
  using GenLists = GLuint (*)(GLsizei);
  static const GenLists real = reinterpret_cast<GenLists>(dlsym(RTLD_NEXT, "glGenLists"));
  if (g_listFailure == ListFailure::All) return 0;
  if (g_listFailure == ListFailure::FontOnly && range == kFontGlyphLists) return 0;
  return real ? real(range) : 0;
}

namespace {

struct EnvironmentCase {
  const char* name;
  const char* audioDriver;  // null: the harness's silent device
  bool noFonts;
  ListFailure lists;
  bool soundAvailable;
  bool fontLists;  // whether the font got its display lists
};

const EnvironmentCase kCases[] = {
    {"NoAudioDevice", "no-such-driver", false, ListFailure::None, false, true},
    {"NoFontFile", nullptr, true, ListFailure::None, true, true},
    {"NoGlyphLists", nullptr, false, ListFailure::FontOnly, true, false},
    {"NoDisplayListsAtAll", nullptr, false, ListFailure::All, true, false},
};

// A fontconfig set-up that knows no font directory at all.
fs::path EmptyFontConfig(const fs::path& dir) {
  fs::path file = dir / "fonts.conf";
  std::ofstream(file) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                         "<fontconfig><cachedir>"
                      << (dir / "fc-cache").string() << "</cachedir></fontconfig>\n";
  return file;
}

// Title, Enter, some play frames with a shot fired (sound), Esc, Esc.
reliability::Script PlayBriefly() {
  reliability::Script script;
  script.onFrame = [](long frame) {
    if (frame == 5) reliability::PressKey(VK_RETURN);
    if (frame == 20) {
      if (g_app && g_app->onDraw == &GameApp::DrawPlay) reliability::Record("play");
      reliability::PressKey(VK_SPACE);
    }
    if (frame == 30) {
      reliability::Record(std::string("sound ") +
                          (g_soundBank && g_soundBank->IsAvailable() ? "yes" : "no"));
      reliability::Record(std::string("font lists ") + (g_fontBase != 0 ? "yes" : "no"));
    }
    if (frame == 60) reliability::PressKey(VK_ESCAPE);
    if (frame == 65) reliability::PressKey(VK_ESCAPE);
    if (frame > 2000) platform::ExitProcessFlushed(3);
  };
  return script;
}

class ReliabilityEnvironment : public testing::TestWithParam<EnvironmentCase> {};

TEST_P(ReliabilityEnvironment, PlaysOnSilentlyOrWithoutText) {
  const EnvironmentCase& c = GetParam();
  const fs::path dir = reliability::FreshDataCopy(std::string("env-") + c.name);
  const fs::path record = dir.parent_path() / (std::string("env-") + c.name + ".record");

  auto run = [&] {
    if (c.audioDriver) setenv("SDL_AUDIODRIVER", c.audioDriver, 1);
    if (c.noFonts) setenv("FONTCONFIG_FILE", EmptyFontConfig(dir.parent_path()).c_str(), 1);
    g_listFailure = c.lists;
    std::_Exit(reliability::RunGame(dir, record, PlayBriefly()));
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");

  const std::vector<std::string> lines = reliability::ReadRecord(record);
  const std::vector<std::string> expected = {
      "play", std::string("sound ") + (c.soundAvailable ? "yes" : "no"),
      std::string("font lists ") + (c.fontLists ? "yes" : "no"), "exit 0"};
  EXPECT_EQ(lines, expected);  // no box among them
}

INSTANTIATE_TEST_SUITE_P(Machines, ReliabilityEnvironment, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<EnvironmentCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
