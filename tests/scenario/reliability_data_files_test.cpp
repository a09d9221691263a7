// Every data file of the game (the game's own list of them), missing, cut to half its size
// and replaced by a named pipe: the game is run far enough to load it (the title scene at
// start, the play scene on Enter) and must show exactly the expected boxes, each once a
// run, then either go on to a clean exit or end with exit code 1 — the latter only for a
// ground without a mesh and a tank hull without a mesh (and a list without a tank).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>

#include "app/game_app.h"
#include "common/data_files.h"
#include "platform/data_file.h"
#include "support/reliability_game.h"
#include "world/object_list.h"
#include "world/turret.h"

namespace {

using reliability::BoxLine;
namespace fs = std::filesystem;

enum class Damage { Missing, Half, Pipe };

// What a damaged file leads to.
enum class Outcome {
  TextureBox,       // "texture file not found" once, goes on
  TitleGround,      // the mesh box and the ground box, exit 1 at start
  PlayGround,       // the same on Enter
  Hull,             // the mesh box and the hull box, exit 1 at start
  TankModel,        // the reader's box once, for the title's tank (the others show none)
  TurretModel,      // the reader's box once, on Enter, goes on
  ObjectList,       // as ListWithoutTank when the damaged list holds no tank, else Silent
  ListWithoutTank,  // a box naming the list, exit 1
  Silent,           // nothing shown, goes on
};

struct FileCase {
  std::string path;
  Damage damage;
  Outcome outcome;
  std::string readerBox;  // the reader's box text, for the model outcomes
};

const char* DamageName(Damage damage) {
  return damage == Damage::Missing ? "_missing" : damage == Damage::Half ? "_half" : "_pipe";
}

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.path << DamageName(c.damage); }

std::string CaseName(const testing::TestParamInfo<FileCase>& info) {
  std::string name = info.param.path + DamageName(info.param.damage);
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

// The box of the reader that reads a model file, told by its name.
std::string ReaderBox(const std::string& path) {
  std::smatch m;
  if (!std::regex_search(path, m, std::regex("_([voe])[0-9]*\\.txt$"))) return "File read error";
  return m[1] == "v"   ? "Vertex file not found"
         : m[1] == "o" ? "Order file not found"
                       : "element file not found";
}

std::vector<FileCase> AllCases() {
  std::vector<FileCase> cases;
  for (Damage damage : {Damage::Missing, Damage::Half, Damage::Pipe}) {
    // Files that end early are not detected by the text readers: only what cannot be read
    // at all shows. A pipe is as good as missing, except that a banner is there to report.
    const bool unreadable = damage != Damage::Half;
    for (size_t i = 0; i < kGameDataFileCount; ++i) {
      const std::string path = kGameDataFiles[i].path;
      auto add = [&](Outcome outcome, const std::string& box = "") {
        cases.push_back({path, damage, outcome, box});
      };
      auto model = [&](Outcome outcome, const std::string& box = "") {
        add(unreadable ? outcome : Outcome::Silent, box);
      };
      switch (kGameDataFiles[i].kind) {
        case kTexture:
          add(Outcome::TextureBox);
          break;
        case kBanner:
          add(damage == Damage::Missing ? Outcome::Silent : Outcome::TextureBox);
          break;
        case kSound:
          add(Outcome::Silent);
          break;
        case kTitleGround:
          model(Outcome::TitleGround);
          break;
        case kPlayGround:
          model(Outcome::PlayGround);
          break;
        case kHull:
          model(Outcome::Hull);
          break;
        case kTitleList:
        case kPlayList:
          add(Outcome::ObjectList);
          break;
        case kTankModel:
          model(Outcome::TankModel, ReaderBox(path));
          break;
        case kTurretModel:
          model(Outcome::TurretModel, ReaderBox(path));
          break;
      }
    }
  }
  return cases;
}

const std::string kMeshBoxCaption = "mesh read ";
const std::string kReadFailedCaption = "화일 읽기 실패";

struct Expected {
  int exitCode = 0;
  bool reachesPlay = true;
  std::vector<std::string> boxes;
};

Expected ExpectedFor(const FileCase& c) {
  Expected e;
  auto repeat = [&](int times, bool owned, const std::string& caption, const std::string& text,
                    UINT type) {
    for (int i = 0; i < times; ++i) e.boxes.push_back(BoxLine(owned, caption, text, type));
  };
  switch (c.outcome) {
    case Outcome::TextureBox:
      repeat(1, false, "(null)", "texture file not found", MB_OK);
      break;
    case Outcome::TitleGround:
    case Outcome::PlayGround: {
      const bool owned = c.outcome == Outcome::PlayGround;
      repeat(1, owned, kMeshBoxCaption, "File read error", MB_ICONERROR);
      repeat(1, owned, kReadFailedCaption, "grd.txt", MB_ICONERROR);
      e.exitCode = 1;
      e.reachesPlay = false;
      break;
    }
    case Outcome::Hull:
      repeat(1, false, kMeshBoxCaption, "File read error", MB_ICONERROR);
      repeat(1, false, kReadFailedCaption, "car/Tank1.txt", MB_ICONHAND);
      e.exitCode = 1;
      e.reachesPlay = false;
      break;
    case Outcome::TankModel: {
      const UINT type = c.readerBox == "File read error" ? MB_ICONERROR : MB_OK;
      const std::string caption = type == MB_ICONERROR ? kMeshBoxCaption : "(null)";
      repeat(1, false, caption, c.readerBox, type);  // the title scene's tank
      break;
    }
    case Outcome::TurretModel:
      repeat(1, true, "(null)", c.readerBox, MB_OK);
      break;
    case Outcome::ObjectList:
    case Outcome::ListWithoutTank:
      // The title's list is read at start, the play list on Enter; the box names the file.
      repeat(1, c.path == "obj-list/obj-list.txt", kReadFailedCaption, c.path, MB_ICONHAND);
      e.exitCode = 1;
      e.reachesPlay = false;
      break;
    case Outcome::Silent:
      break;
  }
  return e;
}

void DamageFile(const fs::path& file, Damage damage) {
  if (damage == Damage::Half) {
    fs::resize_file(file, fs::file_size(file) / 2);
    return;
  }
  fs::remove(file);
  if (damage == Damage::Pipe) {
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
  }
}

// Title for a few frames, Enter (play), a few play frames, Esc (title), Esc (close).
reliability::Script TitlePlayQuit() {
  reliability::Script script;
  script.onFrame = [](long frame) {
    static bool sawPlay = false;
    if (!sawPlay && g_app && g_app->onDraw == &GameApp::DrawPlay) {
      sawPlay = true;
      reliability::Record("play");
    }
    if (frame == 5) reliability::PressKey(VK_RETURN);
    if (frame == 40) reliability::PressKey(VK_ESCAPE);
    if (frame == 45) reliability::PressKey(VK_ESCAPE);
    if (frame > 2000) {
      reliability::Record("runaway");
      platform::ExitProcessFlushed(3);
    }
  };
  return script;
}

class ReliabilityDataFile : public testing::TestWithParam<FileCase> {};

TEST_P(ReliabilityDataFile, ShowsItsBoxesAndEndsOnlyWhenFatal) {
  const FileCase& c = GetParam();
  ASSERT_TRUE(fs::exists(reliability::DataDir() / c.path)) << "no data file " << c.path;
  const std::string name = CaseName({c, 0});
  const fs::path dir = reliability::FreshDataCopy(name);
  DamageFile(dir / c.path, c.damage);
  const fs::path record = dir.parent_path() / (name + ".record");
  FileCase resolved = c;
  if (c.outcome == Outcome::ObjectList) {
    // Half a list may still hold its tank entry; the game's own reader tells.
    WorldObject* head = c.damage == Damage::Half ? ReadObjectList((dir / c.path).c_str()) : nullptr;
    const bool hasTank = head != nullptr;
    FreeObjectList(head);
    resolved.outcome = hasTank ? Outcome::Silent : Outcome::ListWithoutTank;
  }
  const Expected expected = ExpectedFor(resolved);

  EXPECT_EXIT(std::_Exit(reliability::RunGame(dir, record, TitlePlayQuit())),
              testing::ExitedWithCode(expected.exitCode), "");

  std::vector<std::string> lines = reliability::ReadRecord(record);
  std::vector<std::string> boxes;
  std::copy_if(lines.begin(), lines.end(), std::back_inserter(boxes),
               [](const std::string& line) { return line.rfind("box ", 0) == 0; });
  const bool reachedPlay = std::count(lines.begin(), lines.end(), "play") == 1;
  EXPECT_EQ(boxes, expected.boxes);
  EXPECT_EQ(reachedPlay, expected.reachesPlay);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "runaway"), 0);
}

INSTANTIATE_TEST_SUITE_P(DataFiles, ReliabilityDataFile, testing::ValuesIn(AllCases()), CaseName);

// The list is the game's: a title and a play open exactly the files it names.
TEST(GameDataFiles, AreTheFilesATitleAndAPlayOpen) {
  const fs::path dir = reliability::FreshDataCopy("opened_files");
  const fs::path record = dir.parent_path() / "opened_files.record";
  EXPECT_EXIT(
      {
        platform::SetDataFileOpenedHook(
            [](const char* path) { reliability::Record(std::string("opened ") + path); });
        std::_Exit(reliability::RunGame(dir, record, TitlePlayQuit()));
      },
      testing::ExitedWithCode(0), "");
  std::set<std::string> opened;
  for (const std::string& line : reliability::ReadRecord(record)) {
    if (line.rfind("opened ", 0) == 0) opened.insert(line.substr(7));
  }
  std::set<std::string> listed;
  for (size_t i = 0; i < kGameDataFileCount; ++i) listed.insert(kGameDataFiles[i].path);
  EXPECT_EQ(opened, listed);
}

}  // namespace
