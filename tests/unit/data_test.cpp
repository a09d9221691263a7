// The data tree: the generator is its source, the checker holds it to what the game
// needs, and the content keeps the shape of a fair battlefield.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "assets/mesh_files.h"
#include "common/frame_clock.h"
#include "datacheck/battle_check.h"
#include "datacheck/data_check.h"
#include "datagen/content.h"
#include "datagen/data_tree.h"
#include "datagen/text_files.h"
#include "fixtures/world/world_setup.h"
#include "support/gl_context.h"
#include "support/message_boxes.h"
#include "world/ground.h"
#include "world/object_list.h"
#include "world/shell.h"
#include "world/tank.h"

namespace fs = std::filesystem;

namespace {

const std::string kData = std::string(TOBRIN_SOURCE_DIR) + "/data";
const std::string kFixtures = std::string(TOBRIN_SOURCE_DIR) + "/tests/fixtures/data";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), root).generic_string()] = ReadAll(entry.path());
    }
  }
  return files;
}

// A fresh folder under the build tree, removed again at the end of the test.
struct TempDir {
  explicit TempDir(const std::string& name)
      : path(fs::path(TOBRIN_BINARY_DIR) / "data_test" / name) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  fs::path path;
};

}  // namespace

TEST(DataGenerator, RegeneratesTheCommittedTreeByteForByte) {
  TempDir out("regenerated");
  std::string error;
  ASSERT_TRUE(datagen::WriteDataTree(out.path.string(), &error)) << error;
  auto fresh = Tree(out.path), committed = Tree(kData);
  for (const auto& [name, bytes] : committed) {
    auto it = fresh.find(name);
    if (it == fresh.end()) {
      ADD_FAILURE() << name << " is committed but no longer generated";
    } else {
      EXPECT_TRUE(it->second == bytes) << name << " differs: run scripts/gen-data.sh";
    }
  }
  for (const auto& entry : fresh) {
    EXPECT_TRUE(committed.count(entry.first)) << entry.first << " is generated but not committed";
  }
}

TEST(DataGenerator, NumbersReadBackAsTheFloatsWritten) {
  for (float v : {0.1f, -0.48754883f, 123456.79f, 499999.97f, 1.0f / 3, 1e-7f, -2847.3682f}) {
    std::string text = datagen::FormatFloat(v);
    float back = 0;
    ASSERT_EQ(std::sscanf(text.c_str(), "%f", &back), 1) << text;
    EXPECT_EQ(back, v) << text;
  }
}

TEST(DataChecker, PassesTheCommittedTreeWithoutAReaderComplaint) {
  testing_boxes::Scope boxes;
  std::ostringstream out;
  EXPECT_EQ(datacheck::CheckDataTree(kData, out), 0) << out.str();
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST(DataChecker, NamesTheFaultyFaceAndOnlyThatFace) {
  struct Case {
    const char* fixture;
    const char* replace;  // in the good fixture, first occurrence after face 1's label
    const char* with;
    const char* expected;
  };
  const Case cases[] = {
      {"tilted_vertex.txt", nullptr, nullptr,
       "group 0 face 1: vertex 2 lies 300 off the face's plane"},
      {"outward_edge.txt", nullptr, nullptr, "group 0 face 1: edge plane 1 faces outward"},
      {"two_walls.txt", "-360 0 360 720", "-360 0 360 0",
       "group 0 face 1: wall heading 0 does not drive into the face (expected 720)"},
      {"two_walls.txt", "-360 0 360 720", "360 0 -360 720",
       "group 0 face 1: slide heading plus 360 is not a quarter turn left of the wall heading"},
      {"two_walls.txt", "\n3000\n", "\n2000\n",
       "group 0 face 1: radius 2000 does not reach vertex 0 (distance 3000)"},
      {"two_walls.txt", "\n0 0 1\n12000 0 0\n", "\n0 0 1\n0 0 0\n",
       "group 0 face 1: vertices run clockwise seen from the front: the face is culled"},
      {"two_walls.txt", nullptr, nullptr, nullptr},
  };
  TempDir dir("faces");
  for (const Case& c : cases) {
    std::string text = ReadAll(kFixtures + "/" + c.fixture);
    if (c.replace) {
      size_t at = text.find(c.replace, text.find("face 1 wall"));
      ASSERT_NE(at, std::string::npos) << c.replace;
      text.replace(at, std::string(c.replace).size(), c.with);
    }
    fs::path path = dir.path / "walls.txt";
    std::ofstream(path, std::ios::binary) << text;
    testing_boxes::Scope boxes;
    std::ostringstream out;
    int faults = datacheck::CheckMeshFile(path.string(), "walls.txt", true, out);
    std::string report = out.str();
    if (!c.expected) {
      EXPECT_EQ(faults, 0) << report;
      continue;
    }
    EXPECT_GT(faults, 0);
    EXPECT_NE(report.find(std::string("walls.txt: ") + c.expected), std::string::npos)
        << c.fixture << " / " << (c.with ? c.with : "") << ":\n"
        << report;
    EXPECT_EQ(report.find("face 0"), std::string::npos) << report;
  }
}

TEST(DataChecker, ExecutableReportsABrokenTreeAndExitsNonZero) {
  struct Case {
    const char* name;
    void (*spoil)(const fs::path& root);
    const char* expected;  // empty: the tree must pass
  };
  const Case cases[] = {
      {"untouched", [](const fs::path&) {}, ""},
      {"tilted",
       [](const fs::path& root) {
         fs::copy_file(kFixtures + "/tilted_vertex.txt", root / "obj/grd/grd1.txt",
                       fs::copy_options::overwrite_existing);
       },
       "obj/grd/grd1.txt: group 0 face 1: vertex 2 lies 300 off the face's plane"},
      {"missing texture", [](const fs::path& root) { fs::remove(root / "pic/g1.bmp"); },
       "pic/g1.bmp: missing"},
      {"missing wheel strip",
       [](const fs::path& root) { fs::remove(root / "obj/tank/stank/wheel_e2.txt"); },
       "obj/tank/stank/wheel_e2.txt: missing"},
      {"index out of range",
       [](const fs::path& root) {
         std::ofstream(root / "obj/turret/barrel1_e1.txt") << "barrel\n3\n0\n1\n99999\n";
       },
       "obj/turret/barrel1_e1.txt: index 2: 99999 lies outside the"},
      {"odd-sized texture",
       [](const fs::path& root) {
         // 3 x 2 pixels, 24-bit, rows padded to 12 bytes.
         std::string bmp = "BM";
         auto put = [&bmp](uint32_t v, int bytes) {
           for (int i = 0; i < bytes; ++i) bmp += static_cast<char>((v >> (8 * i)) & 0xFF);
         };
         put(54 + 24, 4), put(0, 4), put(54, 4), put(40, 4), put(3, 4), put(2, 4), put(1, 2);
         put(24, 2), put(0, 4), put(24, 4);
         for (int i = 0; i < 4; ++i) put(0, 4);
         bmp.append(24, '\x40');
         std::ofstream(root / "menu/ok.bmp", std::ios::binary) << bmp;
       },
       "menu/ok.bmp: is 3 x 2; both sides must be powers of two"},
      // The layout's rules, each broken by moving enemies.
      {"enemy in sight from afar",
       [](const fs::path& root) {
         std::vector<datagen::ListEntry> list = datagen::BuildPlayList();
         list.push_back({"out on the plain", 1, 80000, 0, 80000});
         std::ofstream(root / "obj-list/obj-list.txt") << datagen::FormatObjectList("t", list);
       },
       "battlefield: enemy at (80000, 80000): hittable from"},
      {"last group first",
       [](const fs::path& root) {
         std::vector<datagen::ListEntry> list = datagen::BuildPlayList();
         std::rotate(list.begin() + 1, list.end() - 1, list.end());
         std::ofstream(root / "obj-list/obj-list.txt") << datagen::FormatObjectList("t", list);
       },
       "battlefield: group 1: lies"},
  };
  for (const Case& c : cases) {
    TempDir tree(c.name);
    fs::copy(kData, tree.path, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    c.spoil(tree.path);
    std::string command = std::string(TOBRIN_DATACHECK_EXE) + " '" + tree.path.string() + "' 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << c.name;
    if (*c.expected == '\0') {
      EXPECT_EQ(WEXITSTATUS(status), 0) << output;
      continue;
    }
    EXPECT_EQ(WEXITSTATUS(status), 1) << c.name << ":\n" << output;
    EXPECT_NE(output.find(c.expected), std::string::npos) << c.name << ":\n" << output;
  }
}

namespace {

struct Placed {
  int kind;
  float x, y, z;
};

std::vector<Placed> ReadPlacements(const std::string& path) {
  std::vector<Placed> out;
  for (WorldObject* o = ReadObjectList(path.c_str()); o;) {
    out.push_back({o->kind, o->position.x, o->position.y, o->position.z});
    WorldObject* next = o->next;
    delete o;
    o = next;
  }
  return out;
}

bool Inside(const Face& face, float x, float z) {
  for (const EdgePlane& e : face.edges) {
    if (e.normal[0] * x + e.normal[2] * z + e.offset < 0) return false;
  }
  return true;
}

}  // namespace

TEST(BattlefieldContent, EveryObjectStandsOnTheFloorAndTurretsOnTheirPlatforms) {
  testing_boxes::Scope boxes;
  int32_t groups = 0;
  FaceGroup* ground = ReadMeshFile((kData + "/obj/grd/grd1.txt").c_str(), &groups);
  ASSERT_NE(ground, nullptr);
  for (const Placed& p : ReadPlacements(kData + "/obj-list/obj-list.txt")) {
    bool onFloor = false;
    float top = 0;  // height of a raised top face over the object, if any
    for (int f = 0; f < ground[0].faceCount; ++f) {
      const Face& face = ground[0].faces[f];
      if (face.normal[1] < 0.99f || !Inside(face, p.x, p.z)) continue;
      if (face.vertices[0].y < 1000)
        onFloor = true;
      else
        top = std::max(top, face.vertices[0].y);
    }
    // Turrets report their model origin, 4000 above the foot the list gives.
    float foot = p.kind == 2 ? p.y - 4000 : p.y;
    EXPECT_TRUE(onFloor) << "object at " << p.x << ", " << p.z << " is outside the field";
    EXPECT_EQ(foot, top) << "object of kind " << p.kind << " at " << p.x << ", " << p.z;
  }
  for (int g = 0; g < groups; ++g) {
    for (int f = 0; f < ground[g].faceCount; ++f) delete[] ground[g].faces[f].vertices;
    delete[] ground[g].faces;
  }
  delete[] ground;
}

TEST(BattlefieldContent, WallsStopATankAndTurnItAlongThem) {
  if (!testing_gl::MakeCurrent()) GTEST_SKIP() << "no GL context";
  testing_boxes::Scope boxes;
  world_setup::BuildTables();
  world_setup::WorkingDir dir(kData);
  ASSERT_TRUE(dir.ok());
  Ground ground;
  ground.Load("obj/grd/grd1.txt");
  struct Case {
    const char* wall;
    float x, z;
    int heading;       // driving into the wall, more than 25 degrees off straight
    int slideHeading;  // the heading it must be turned to
    bool alongX;       // the wall's plane is x = plane (else z = plane)
    float plane;
  };
  const Case cases[] = {
      {"corridor wall, turned east", 240000, 84000, 150, 360, false, 90000},
      {"corridor wall, turned west", 240000, 84000, -150, -360, false, 90000},
      {"corridor wall, turned south", 276000, 110000, -500, 720, true, 270000},
      {"cover block, north face", 228000, 84000, 500, 360, false, 78000},
  };
  for (const Case& c : cases) {
    world_setup::SetClock(1000, 16);
    const auto owned = std::make_unique<Tank>(0, 1, Vector3{c.x, 0, c.z});
    Tank* tank = owned.get();
    ShellList shells;
    shells.SetWorld(&ground, tank);
    tank->Start(tank, &ground, &shells);
    tank->heading = c.heading;
    tank->PlaceBoxFace(tank->lastFreeFace, tank->position);
    tank->Enqueue(7);  // forward, and keep going
    const float startSide = (c.alongX ? c.x : c.z) - c.plane;
    for (int frame = 0; frame < 1200; ++frame) {
      world_setup::SetClock(1000 + 16 * (frame + 1), 16);
      glLoadIdentity();
      tank->RunFrame();
      for (int k = 0; k < 4; ++k) {
        const MeshVertex& corner = tank->lastFreeFace.vertices[k];
        float side = (c.alongX ? corner.x : corner.z) - c.plane;
        ASSERT_GT(side * startSide, 0) << c.wall << ": corner " << k << " crossed, frame " << frame;
      }
    }
    EXPECT_EQ(tank->heading, c.slideHeading) << c.wall;
    // Sliding, not stuck: it got well along the wall.
    float along = c.alongX ? tank->position.z - c.z : tank->position.x - c.x;
    EXPECT_GT(std::fabs(along), 20000) << c.wall;
  }
  EXPECT_TRUE(boxes.boxes().empty());
}

namespace {

// One way out for a tank: a command held for a time, and what counts as having got out.
struct Escape {
  const char* what;
  int command;
  uint32_t time;  // ms
};
constexpr Escape kEscapes[] = {{"reverse", CmdBackward, 1000},
                               {"turn left", CmdTurnLeft, 2000},
                               {"turn right", CmdTurnRight, 2000}};
constexpr float kEscapeDistance = 1000.0f;
constexpr int kEscapeTurn = 180;  // 45 degrees
constexpr uint32_t kEscapeFrame = 20;
constexpr uint32_t kPressTime = 1000;  // driving ahead into whatever is there

// The player's tank of the play list in the committed scene, run through the frame clock.
class Escapes {
 public:
  explicit Escapes(Ground& ground) : ground_(ground) {
    objects_ = ReadObjectList("obj-list/obj-list.txt");
    for (WorldObject* o = objects_; o; o = o->next) o->Start(objects_, &ground_, nullptr);
    tank_ = static_cast<Tank*>(objects_);
    upward_ = world_setup::UpwardFacesNear(ground_.meshes[0].groups[0], {250000, 0, 250000}, 1e6f);
  }
  ~Escapes() {
    while (objects_) {
      WorldObject* next = objects_->next;
      delete objects_;
      objects_ = next;
    }
  }
  WorldObject* objects() const { return objects_; }

  // Puts the tank at p facing `heading`, at rest; false where its box would be in the ground.
  bool Place(Vector3 p, int heading) {
    tank_->position = p;
    tank_->heading = heading;
    tank_->travelDir = {0.0f, 0.0f, 0.0f};
    tank_->HandleCommand(CmdStopMove);
    tank_->HandleCommand(CmdStopTurn);
    tank_->PlaceBoxFace(tank_->lastFreeFace, p);
    return world_setup::BoxOutOfGround(*tank_, upward_);
  }

  // Holds `command` for up to `time`; true once the tank has got `distance` or `turn` away.
  bool Hold(int command, uint32_t time, float distance, int turn) {
    const Vector3 from = tank_->position;
    const int heading = tank_->heading;
    tank_->HandleCommand(command);
    for (uint32_t t = 0; t < time; t += kEscapeFrame) {
      now_ += kEscapeFrame;
      TickFrameClock(g_frameClock, now_);
      glLoadIdentity();
      tank_->RunFrame();
      int turned = (tank_->heading - heading) % 1440;
      if (turned > 720) turned -= 1440;
      if (turned < -720) turned += 1440;
      if (Distance2D(from.x, from.z, tank_->position.x, tank_->position.z) >= distance ||
          std::abs(turned) >= turn) {
        return true;
      }
    }
    return false;
  }

  // Whether one of the escapes frees the tank from where it now stands.
  bool GetsOut() {
    const Vector3 p = tank_->position;
    const int heading = tank_->heading;
    MeshVertex free[4];
    std::copy(tank_->lastFreeFace.vertices, tank_->lastFreeFace.vertices + 4, free);
    const Vector3 travel = tank_->travelDir;
    for (const Escape& e : kEscapes) {
      tank_->position = p;
      tank_->heading = heading;
      tank_->travelDir = travel;
      std::copy(free, free + 4, tank_->lastFreeFace.vertices);
      tank_->HandleCommand(CmdStopMove);
      tank_->HandleCommand(CmdStopTurn);
      if (Hold(e.command, e.time, kEscapeDistance, kEscapeTurn)) return true;
    }
    return false;
  }

  // From p at each of 16 headings, as placed and after driving ahead into what is there:
  // the places (and headings) no escape frees the tank from.
  std::vector<std::string> Traps(const std::vector<Vector3>& places) {
    std::vector<std::string> traps;
    for (const Vector3& p : places) {
      for (int h = 0; h < 16; ++h) {
        const int heading = h * 90 - 720;
        if (!Place(p, heading)) continue;
        bool free = GetsOut();
        if (free && Place(p, heading)) {
          Hold(CmdForward, kPressTime, 1e9f, 1440);
          tank_->HandleCommand(CmdStopMove);
          free = GetsOut();
        }
        if (!free) {
          char where[96];
          std::snprintf(where, sizeof where, "(%.0f, %.0f) heading %d", p.x, p.z, heading);
          traps.push_back(where);
        }
      }
    }
    return traps;
  }

 private:
  Ground& ground_;
  WorldObject* objects_ = nullptr;
  Tank* tank_ = nullptr;
  std::vector<const Face*> upward_;
  uint32_t now_ = 100000;
};

// The places of the checker's grid, read once: the escape cases share them.
const std::vector<Vector3>& DrivenPlaces() {
  static const std::vector<Vector3> places = datacheck::DrivablePlaces(
      "obj/grd/grd1.txt", "obj-list/obj-list.txt", "obj/tank/stank/tank1box.txt");
  return places;
}

// The places run in slices, which the shards share out; the sanitizer build, twenty times
// slower, runs the first slice only: it looks for memory faults, the release build for traps.
constexpr int kEscapeSlices = 8;
#ifdef __SANITIZE_ADDRESS__
constexpr int kEscapeSlicesRun = 1;
#else
constexpr int kEscapeSlicesRun = kEscapeSlices;
#endif
class EscapeTest : public testing::TestWithParam<int> {};

}  // namespace

// Wherever the player's tank can stand, at any of 16 headings, and after pressing on into
// whatever lies ahead, backing off for a second or turning for two seconds either way frees
// it: it gets 1000 away or turns by 45 degrees. Also beside each group once it is a wreck.
TEST_P(EscapeTest, FromEveryPlaceATankBacksOffOrTurnsAway) {
  if (!testing_gl::MakeCurrent()) GTEST_SKIP() << "no GL context";
  testing_boxes::Scope boxes;
  world_setup::BuildTables();
  world_setup::WorkingDir dir(kData);
  ASSERT_TRUE(dir.ok());
  ASSERT_GT(DrivenPlaces().size(), 100u);
  std::vector<Vector3> places;
  for (size_t i = static_cast<size_t>(GetParam()); i < DrivenPlaces().size(); i += kEscapeSlices) {
    places.push_back(DrivenPlaces()[i]);
  }
  Ground ground;
  ground.Load("obj/grd/grd1.txt");
  g_frameClock = FrameClock{};
  g_frameClock.currentTime = g_frameClock.previousTime = 100000;
  Escapes escapes(ground);

  std::vector<std::string> traps = escapes.Traps(places);
  EXPECT_TRUE(traps.empty()) << traps.size() << " traps, the first at " << traps.front();

  // Each group in turn wrecked, the places within reach of its wrecks.
  constexpr float kGroupReach = 25000.0f, kBeside = 15000.0f;
  std::vector<WorldObject*> enemies;
  for (WorldObject* o = escapes.objects()->next; o; o = o->next) enemies.push_back(o);
  std::vector<int> group(enemies.size(), -1);
  for (size_t i = 0; i < enemies.size(); ++i) {
    if (group[i] < 0) group[i] = static_cast<int>(i);
    for (size_t j = i + 1; j < enemies.size(); ++j) {
      if (Distance2D(enemies[i]->position.x, enemies[i]->position.z, enemies[j]->position.x,
                     enemies[j]->position.z) < kGroupReach) {
        group[j] = group[i];
      }
    }
  }
  for (size_t g = 0; g < enemies.size(); ++g) {
    std::vector<Vector3> beside;
    for (const Vector3& p : places) {
      for (size_t i = 0; i < enemies.size(); ++i) {
        if (group[i] == static_cast<int>(g) &&
            Distance2D(p.x, p.z, enemies[i]->position.x, enemies[i]->position.z) < kBeside) {
          beside.push_back(p);
          break;
        }
      }
    }
    if (beside.empty()) continue;
    for (size_t i = 0; i < enemies.size(); ++i) enemies[i]->state = group[i] == static_cast<int>(g);
    traps = escapes.Traps(beside);
    EXPECT_TRUE(traps.empty()) << "beside group " << g + 1 << "'s wreck: " << traps.size()
                               << " traps, the first at " << traps.front();
    for (WorldObject* e : enemies) e->state = 0;
  }
  EXPECT_TRUE(boxes.boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Slices, EscapeTest, testing::Range(0, kEscapeSlicesRun));

// The route the generator writes for the route player keeps to ground the player's tank can
// drive: a corridor moved without it would send that player into walls, and the benchmark,
// which decides nothing, would only show it losing.
TEST(BattlefieldContent, TheRouteKeepsToGroundTheTankCanDrive) {
  testing_boxes::Scope boxes;
  world_setup::WorkingDir dir(kData);
  ASSERT_TRUE(dir.ok());
  const std::vector<Vector3>& places = DrivenPlaces();
  ASSERT_GT(places.size(), 100u);
  const std::vector<datagen::RoutePoint> route = datagen::BuildPlayRoute();
  ASSERT_GE(route.size(), 2u);
  // The checker's places stand 2500 apart: open ground is never farther from one.
  constexpr double kGrid = 2500, kStep = 1000;
  for (size_t leg = 0; leg + 1 < route.size(); ++leg) {
    const datagen::RoutePoint a = route[leg], b = route[leg + 1];
    const double length = std::hypot(b.x - a.x, b.z - a.z);
    for (double done = 0; done <= length; done += kStep) {
      const double x = a.x + (b.x - a.x) * done / length, z = a.z + (b.z - a.z) * done / length;
      double nearest = 1e30;
      for (const Vector3& p : places) nearest = std::min(nearest, std::hypot(p.x - x, p.z - z));
      if (nearest > kGrid) {
        ADD_FAILURE() << "leg " << leg + 1 << " leaves the drivable ground at " << x << ", " << z;
        break;
      }
    }
  }
  EXPECT_TRUE(boxes.boxes().empty());
}
