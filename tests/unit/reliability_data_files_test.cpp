// Every data file of the game, missing and cut to half its size: the game is run far enough
// to load it (the title scene at start, the play scene on Enter) and must show exactly the
// expected boxes, then either go on to a clean exit or end with exit code 1 — the latter
// only for a ground without a mesh and a tank hull without a mesh (and a list without a tank).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/game_app.h"
#include "world/object_list.h"
#include "reliability_game.h"
#include "world/turret.h"

namespace {

using reliability::BoxLine;
namespace fs = std::filesystem;

enum class Damage { Missing, Half };

// What a damaged file leads to.
enum class Outcome {
  TextureBox,       // "texture file not found" once, goes on
  TitleGround,      // the mesh box and the ground box, exit 1 at start
  PlayGround,       // the same on Enter
  Hull,             // the mesh box and the hull box, exit 1 at start
  TankModel,        // the reader's box once per scene with a tank (title, play), goes on
  TurretModel,      // the reader's box once in a play list with turrets, goes on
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

void PrintTo(const FileCase& c, std::ostream* os) {
  *os << c.path << (c.damage == Damage::Missing ? " missing" : " cut to half");
}

std::string CaseName(const testing::TestParamInfo<FileCase>& info) {
  std::string name =
      info.param.path + (info.param.damage == Damage::Missing ? "_missing" : "_half");
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

const char* const kTextures[] = {
    "pic/g1.bmp",       "pic/cloud.bmp", "obj/tank/stank/wheel.bmp", "obj/tank/stank/tank1-tr.bmp",
    "obj/grd/grd1.bmp", "menu/ok.bmp"};
// The banners are beyond the six textures: without them the screens go bare, silently.
const char* const kBanners[] = {"menu/gameover.bmp", "menu/victory.bmp"};
const char* const kSounds[] = {"wave/turret.wav", "wave/explode.wav"};

// The strip-model files of a tank (besides its wheel element files) and of a turret.
struct ModelFile {
  const char* path;
  const char* box;
};
const ModelFile kTankModelFiles[] = {
    {"obj/tank/stank/turret1_v1.txt", "Vertex file not found"},
    {"obj/tank/stank/turret1_o1.txt", "Order file not found"},
    {"obj/tank/stank/turret1_e1.txt", "element file not found"},
    {"obj/tank/stank/barrel1_e1.txt", "element file not found"},
    {"obj/tank/stank/wheel_v.txt", "Vertex file not found"},
    {"obj/tank/stank/wheel_o.txt", "Order file not found"},
};
const ModelFile kTurretModelFiles[] = {
    {"obj/turret/turret1_v1.txt", "Vertex file not found"},
    {"obj/turret/turret1_o1.txt", "Order file not found"},
    {"obj/turret/turret1_e1.txt", "element file not found"},
    {"obj/turret/barrel1_e1.txt", "element file not found"},
};

// The wheel element files the data tree holds, in strip order.
std::vector<std::string> WheelElementFiles() {
  std::vector<std::string> files;
  for (int i = 0;; ++i) {
    std::string path = "obj/tank/stank/wheel_e" + std::to_string(i) + ".txt";
    if (!fs::exists(reliability::DataDir() / path)) break;
    files.push_back(path);
  }
  return files;
}

std::vector<FileCase> AllCases() {
  std::vector<FileCase> cases;
  for (Damage damage : {Damage::Missing, Damage::Half}) {
    const bool missing = damage == Damage::Missing;
    for (const char* path : kTextures) cases.push_back({path, damage, Outcome::TextureBox, ""});
    for (const char* path : kBanners) {
      cases.push_back({path, damage, missing ? Outcome::Silent : Outcome::TextureBox, ""});
    }
    for (const char* path : kSounds) cases.push_back({path, damage, Outcome::Silent, ""});
    // Files that end early are not detected by the text readers: only what is missing shows.
    auto model = [&](const std::string& path, Outcome outcome, const char* box) {
      cases.push_back({path, damage, missing ? outcome : Outcome::Silent, box});
    };
    model("obj/grd/demo-grd.txt", Outcome::TitleGround, "");
    model("obj/grd/grd1.txt", Outcome::PlayGround, "");
    model("obj/tank/stank/tank1.txt", Outcome::Hull, "");
    model("obj/tank/stank/tank1box.txt", Outcome::TankModel, "File read error");
    cases.push_back({"obj-list/demolist.txt", damage, Outcome::ObjectList, ""});
    cases.push_back({"obj-list/obj-list.txt", damage, Outcome::ObjectList, ""});
    for (const ModelFile& file : kTankModelFiles) model(file.path, Outcome::TankModel, file.box);
    for (const std::string& path : WheelElementFiles()) {
      model(path, Outcome::TankModel, "element file not found");
    }
    for (const ModelFile& file : kTurretModelFiles) {
      model(file.path, Outcome::TurretModel, file.box);
    }
  }
  return cases;
}

// How many tanks and turrets the play list starts (a scene reads each model once, for all).
struct PlayCounts {
  int tanks = 0;
  int turrets = 0;
};

PlayCounts CountPlayObjects() {
  PlayCounts counts;
  const std::string path = (reliability::DataDir() / "obj-list/obj-list.txt").string();
  WorldObject* list = ReadObjectList(path.c_str());
  for (WorldObject* object = list; object; object = object->next) {
    (object->kind == 2 ? counts.turrets : counts.tanks) += 1;
  }
  FreeObjectList(list);
  return counts;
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
  const PlayCounts play = CountPlayObjects();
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
      repeat(play.tanks > 0 ? 1 : 0, true, caption, c.readerBox, type);
      break;
    }
    case Outcome::TurretModel:
      repeat(play.turrets > 0 ? 1 : 0, true, "(null)", c.readerBox, MB_OK);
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
  if (damage == Damage::Missing) {
    fs::remove(file);
  } else {
    fs::resize_file(file, fs::file_size(file) / 2);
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
      ExitProcess(3);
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
    WorldObject* list = ReadObjectList((dir / c.path).c_str());
    const bool hasTank = list != nullptr;
    FreeObjectList(list);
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

}  // namespace
