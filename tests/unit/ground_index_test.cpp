// The ground's index answers as the walk over every face does: the same shell hits, the
// same blocking face (the first in file order), so the same stop and slide of a tank.
// Random shell probes, tank probes and whole drives on the play ground and on one ten
// times its size, and grounds whose faces are degenerate.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fixtures/world/world_setup.h"
#include "support/message_boxes.h"
#include "support/tiled_ground.h"
#include "world/ground.h"
#include "world/tank.h"
#include "world/tuning.h"

#if defined(__SANITIZE_ADDRESS__)
#define TOBRIN_INDEX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOBRIN_INDEX_ASAN 1
#endif
#endif

namespace {

using world_setup::SetClock;

const std::string kData = std::string(TOBRIN_SOURCE_DIR) + "/data/";

// Every case compares with the walk over all faces, which the sanitizers slow many times
// over: there a tenth of the cases.
#ifdef TOBRIN_INDEX_ASAN
constexpr int kShare = 10;
#else
constexpr int kShare = 1;
#endif
// Per ground: split in batches so that the cases spread over the test's shards.
constexpr int kBatches = 4;
constexpr int kShellProbes = 100000 / kBatches / kShare;
constexpr int kTankProbes = 40000 / kBatches / kShare;
constexpr int kDrives = 10000 / kBatches / kShare;
constexpr int kDriveFrames = 12;
constexpr float kProbeReach = 10000.0f;  // beyond the radius, as the tank's test reaches

Ground* PlayGround() {
  static Ground* ground = [] {
    auto* g = new Ground();
    g->Load((kData + "obj/grd/grd1.txt").c_str());
    return g;
  }();
  return ground;
}

// Five by two tiles of the play ground.
tiled_ground::TiledGround* LargeGround() {
  static auto* large = new tiled_ground::TiledGround(PlayGround()->meshes[0].groups[0], 5, 2);
  return large;
}

// The game's collision box, as tanks read it.
FaceGroup* TankBox() {
  static FaceGroup* box = [] {
    int32_t count = 0;
    return ReadMeshFile((kData + "obj/tank/stank/tank1box.txt").c_str(), &count);
  }();
  return box;
}

// The same faces with no index: every query is the walk.
// A ground that borrows another's meshes lets go of them, rather than freeing them, when it goes.
struct LetGo {
  void operator()(Ground* g) const {
    g->meshes = nullptr;
    g->meshCount = 0;
    delete g;
  }
};
using BorrowedGround = std::unique_ptr<Ground, LetGo>;

BorrowedGround WalkingTwin(const Ground& g) {
  BorrowedGround twin(new Ground());
  twin->meshes = g.meshes;
  twin->meshCount = g.meshCount;
  twin->currentMesh = g.currentMesh;
  return twin;
}

const FaceGroup& FacesOf(const Ground& g) { return g.meshes[g.currentMesh].groups[0]; }

Vector3 Centre(const Face& f) { return {f.centre[0], f.centre[1], f.centre[2]}; }

struct Random {
  explicit Random(uint32_t seed) : engine(seed) {}
  float Uniform(float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(engine);
  }
  int Below(int n) { return static_cast<int>(engine() % static_cast<uint32_t>(n)); }
  // A heading or pitch in angle units, within the tables.
  int Angle(int limit) { return Below(2 * limit + 1) - limit; }
  std::mt19937 engine;
};

// A direction along (sin heading, sin pitch, cos heading), as a shell flies.
Vector3 ShellDirection(int heading, int pitch) {
  return {g_sinTable[1440 + heading], g_sinTable[1440 + pitch], g_cosTable[1440 + heading]};
}

// The heading that looks into a face, against its normal.
int HeadingInto(const Face& f) {
  const double a = std::atan2(-f.normal[0], -f.normal[2]);
  return static_cast<int>(std::lround(a * 720.0 / 3.14159265358979323846));
}

// A point on the front of the face, up to `out` in front of its plane.
Vector3 InFrontOf(const Face& f, float out, Random& r) {
  const float d = 0.5f * f.radius, e = r.Uniform(0.0f, out);
  Vector3 p = {f.centre[0] + r.Uniform(-d, d), f.centre[1] + r.Uniform(-d, d),
               f.centre[2] + r.Uniform(-d, d)};
  // Onto the plane, then out along the normal.
  const float side = f.normal[0] * p.x + f.normal[1] * p.y + f.normal[2] * p.z + f.planeOffset;
  return {p.x + f.normal[0] * (e - side), p.y + f.normal[1] * (e - side),
          p.z + f.normal[2] * (e - side)};
}

// Where a query looks: near a face (inside or just beyond its reach), exactly on the rim
// of its reach, or anywhere over the field.
Vector3 QueryPoint(const FaceGroup& g, float extraReach, Random& r) {
  const Face& f = g.faces[r.Below(g.faceCount)];
  const float reach = f.radius + extraReach;
  switch (r.Below(8)) {
    case 0: {
      Vector3 p = Centre(f);
      (r.Below(2) ? p.x : p.z) += r.Below(2) ? reach : -reach;
      return p;
    }
    case 1: {
      // Anywhere over the field and around it.
      const Face& a = g.faces[r.Below(g.faceCount)];
      return {a.centre[0] + r.Uniform(-60000, 60000), r.Uniform(-3000, 9000),
              a.centre[2] + r.Uniform(-60000, 60000)};
    }
    default: {
      const float d = 1.25f * reach;
      return {f.centre[0] + r.Uniform(-d, d), f.centre[1] + r.Uniform(-d, d),
              f.centre[2] + r.Uniform(-d, d)};
    }
  }
}

enum class Field { kPlay, kTenTimes };

Ground& GroundOf(Field field) {
  return field == Field::kPlay ? *PlayGround() : LargeGround()->ground();
}

// How many of a run's queries the index answered otherwise than the walk, the first of
// them, and how many the walk answered with a hit or a blocking face.
struct Tally {
  int differences = 0;
  int positives = 0;
  std::string first;
};

Tally CompareShellProbes(const Ground& ground, int count, uint32_t seed) {
  const FaceGroup& g = FacesOf(ground);
  Random r(seed);
  Tally tally;
  for (int n = 0; n < count; ++n) {
    Vector3 d = ShellDirection(r.Angle(1439), r.Angle(360));
    if (r.Below(3) == 0) {
      // Straight at some face, where crossings are likeliest.
      const Face& f = g.faces[r.Below(g.faceCount)];
      d = {-f.normal[0] + r.Uniform(-0.3f, 0.3f), -f.normal[1] + r.Uniform(-0.3f, 0.3f),
           -f.normal[2] + r.Uniform(-0.3f, 0.3f)};
    }
    const Vector3 at = QueryPoint(g, 0.0f, r);
    const float step = r.Uniform(0.0f, 1000.0f);
    const Vector3 oldPos = {at.x - d.x * step / 2, at.y - d.y * step / 2, at.z - d.z * step / 2};
    const Vector3 newPos = {oldPos.x + d.x * step, oldPos.y + d.y * step, oldPos.z + d.z * step};
    const bool walked = ground.ShellHitsGroundWalk(d, newPos, oldPos);
    if (ground.ShellHitsGround(d, newPos, oldPos) != walked && tally.differences++ == 0) {
      tally.first = "probe " + std::to_string(n) + " from (" + std::to_string(oldPos.x) + ", " +
                    std::to_string(oldPos.y) + ", " + std::to_string(oldPos.z) + ") to (" +
                    std::to_string(newPos.x) + ", " + std::to_string(newPos.y) + ", " +
                    std::to_string(newPos.z) + "): the walk says " + std::to_string(walked);
    }
    tally.positives += walked;
  }
  return tally;
}

// A probe of the game's box shape: corner 0 at `at`, turned to `heading`.
struct TankProbe {
  TankProbe(Vector3 at, int heading) {
    const Face& box = TankBox()->faces[0];
    const float s = g_sinTable[1440 + heading], c = g_cosTable[1440 + heading];
    const MeshVertex& first = box.vertices[0];
    for (int k = 0; k < 4; ++k) {
      const float x = box.vertices[k].x - first.x, z = box.vertices[k].z - first.z;
      corners[k] = box.vertices[k];
      corners[k].x = at.x + c * x + s * z;
      corners[k].y = at.y;
      corners[k].z = at.z - s * x + c * z;
    }
    face.vertices = corners;
    face.vertexCount = 4;
  }
  MeshVertex corners[4];
  Face face{};
};

Tally CompareTankProbes(const Ground& ground, int count, uint32_t seed) {
  const FaceGroup& g = FacesOf(ground);
  Random r(seed);
  Tally tally;
  for (int n = 0; n < count; ++n) {
    Vector3 at = QueryPoint(g, kProbeReach, r);
    int heading = r.Angle(1439);
    if (r.Below(3) == 0) {
      // Driving into a face from just in front of it.
      const Face& f = g.faces[r.Below(g.faceCount)];
      at = InFrontOf(f, 300.0f, r);
      heading = (HeadingInto(f) + r.Angle(200) + 1440) % 1440;
    }
    TankProbe oldProbe(at, heading);
    // A drive step, a turn, both, or a sink into the ground.
    const int travel = (heading + r.Angle(40) + 1440) % 1440;
    const float step = r.Uniform(-400.0f, 400.0f);
    const Vector3 dir = {g_sinTable[1440 + travel], 0.0f, g_cosTable[1440 + travel]};
    Vector3 moved = {at.x + dir.x * step, at.y, at.z + dir.z * step};
    if (r.Below(6) == 0) moved.y -= r.Uniform(0.0f, 400.0f);
    TankProbe newProbe(moved, (heading + r.Angle(30) + 1440) % 1440);
    if (r.Below(4) == 0) {
      // Any four corners, each near a face of its own, and each moved its own way.
      for (int k = 0; k < 4; ++k) {
        const Vector3 p = QueryPoint(g, kProbeReach, r);
        oldProbe.corners[k].x = p.x, oldProbe.corners[k].y = p.y, oldProbe.corners[k].z = p.z;
        newProbe.corners[k].x = p.x + r.Uniform(-400.0f, 400.0f);
        newProbe.corners[k].y = p.y + r.Uniform(-400.0f, 400.0f);
        newProbe.corners[k].z = p.z + r.Uniform(-400.0f, 400.0f);
      }
    }
    const Vector3 motion = r.Below(8) == 0 ? Vector3{} : Vector3{dir.x * step, 0.0f, dir.z * step};
    const Face* walked = ground.FindBlockingFaceWalk(motion, newProbe.face, oldProbe.face);
    const Face* indexed = ground.FindBlockingFace(motion, newProbe.face, oldProbe.face);
    if (indexed != walked && tally.differences++ == 0) {
      tally.first = "probe " + std::to_string(n) + " at (" + std::to_string(at.x) + ", " +
                    std::to_string(at.y) + ", " + std::to_string(at.z) + "): face " +
                    std::to_string(indexed ? indexed - g.faces : -1) + " instead of " +
                    std::to_string(walked ? walked - g.faces : -1);
    }
    tally.positives += walked != nullptr;
  }
  return tally;
}

class GroundIndexProperty : public testing::TestWithParam<std::tuple<Field, int>> {
 protected:
  void SetUp() override {
    world_setup::BuildTables();
    ground = &GroundOf(std::get<0>(GetParam()));
    ASSERT_TRUE(ground->index.Covers(&FacesOf(*ground))) << "the ground is indexed";
    seed = 1000u * static_cast<uint32_t>(std::get<0>(GetParam())) +
           static_cast<uint32_t>(std::get<1>(GetParam()));
  }
  Ground* ground = nullptr;
  uint32_t seed = 0;
};

TEST_P(GroundIndexProperty, ShellProbesHitAsTheWalkDoes) {
  const Tally t = CompareShellProbes(*ground, kShellProbes, seed);
  EXPECT_EQ(t.differences, 0) << "of " << kShellProbes << ", the first: " << t.first;
  EXPECT_GT(t.positives, kShellProbes / 20) << "the probes meet the ground";
}

TEST_P(GroundIndexProperty, TankProbesMeetTheSameFaceAsTheWalk) {
  const Tally t = CompareTankProbes(*ground, kTankProbes, seed + 500u);
  EXPECT_EQ(t.differences, 0) << "of " << kTankProbes << ", the first: " << t.first;
  EXPECT_GT(t.positives, kTankProbes / 50) << "the probes meet walls";
}

// Two tanks driven alike, one over the indexed ground and one over its walking twin: every
// frame they must stand, face and remember their last free placement alike.
class GroundIndexDrives : public world_setup::WorldTest,
                          public testing::WithParamInterface<std::tuple<Field, int>> {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_NE(TankBox(), nullptr);
    ground = &GroundOf(std::get<0>(GetParam()));
    twin = WalkingTwin(*ground);
    seed = 7000u + 1000u * static_cast<uint32_t>(std::get<0>(GetParam())) +
           static_cast<uint32_t>(std::get<1>(GetParam()));
  }
  // The player's speeds and the game's box; alone in its list, with no gun to fire.
  static void Equip(Tank& t, Ground* over) {
    t.speed = tuning::tank::kPlayerSpeed;
    t.turnRate = tuning::tank::kTankTurnRate;
    t.objects = &t;
    t.ground = over;
    t.boxGroups = TankBox();
    t.boxGroupCount = 1;
    t.PlaceBoxFace(t.lastFreeFace, t.position);
  }
  Ground* ground = nullptr;
  BorrowedGround twin;
  uint32_t seed = 0;
};

bool Same(const Tank& a, const Tank& b) {
  if (a.position.x != b.position.x || a.position.y != b.position.y ||
      a.position.z != b.position.z || a.heading != b.heading || a.travelDir.x != b.travelDir.x ||
      a.travelDir.z != b.travelDir.z) {
    return false;
  }
  for (int k = 0; k < 4; ++k) {
    const MeshVertex &p = a.lastFreeFace.vertices[k], &q = b.lastFreeFace.vertices[k];
    if (p.x != q.x || p.y != q.y || p.z != q.z) return false;
  }
  return true;
}

TEST_P(GroundIndexDrives, StopAndSlideAsOverTheWalk) {
  const FaceGroup& g = FacesOf(*ground);
  std::vector<const Face*> walls;
  for (int32_t i = 0; i < g.faceCount; ++i) {
    if (std::fabs(g.faces[i].normal[1]) < 0.5f) walls.push_back(&g.faces[i]);
  }
  ASSERT_FALSE(walls.empty());
  // Mostly driving; turning on the spot and standing still too.
  const int commands[] = {CmdForward,  CmdForward,   CmdForward,  CmdBackward, CmdStopMove,
                          CmdTurnLeft, CmdTurnRight, CmdStopTurn, CmdNone};
  Random r(seed);
  uint32_t now = 100000;
  int differences = 0, stops = 0, moves = 0;
  for (int n = 0; n < kDrives && differences == 0; ++n) {
    // Beside a wall, on the play field's height or off it.
    const Face& wall = *walls[static_cast<size_t>(r.Below(static_cast<int>(walls.size())))];
    const float d = wall.radius + 4000.0f;
    Vector3 start = {wall.centre[0] + r.Uniform(-d, d), 0.0f, wall.centre[2] + r.Uniform(-d, d)};
    int heading = r.Angle(1439);
    if (r.Below(2) == 0) {
      // Facing the wall from a box's length or so in front of it.
      start = InFrontOf(wall, 5000.0f, r);
      heading = (HeadingInto(wall) + r.Angle(300) + 1440) % 1440;
    }
    // On the play field's height, or off it.
    start.y = r.Below(4) ? 0.0f : r.Uniform(-2000.0f, 3000.0f);
    Tank a(0, 1, start), b(0, 1, start);
    a.heading = b.heading = heading;
    Equip(a, ground);
    Equip(b, twin.get());
    for (int frame = 0; frame < kDriveFrames; ++frame) {
      const int code = commands[r.Below(static_cast<int>(std::size(commands)))];
      a.Enqueue(code);
      b.Enqueue(code);
      const uint32_t ms = 1 + static_cast<uint32_t>(r.Below(50));
      now += ms;
      SetClock(now, ms);
      const Vector3 before = a.position;
      for (Tank* t : {&a, &b}) {
        glLoadIdentity();
        t->Drive();
      }
      if (!Same(a, b) && differences++ == 0) {
        ADD_FAILURE() << "drive " << n << " frame " << frame << ": (" << a.position.x << ", "
                      << a.position.z << ") heading " << a.heading << " over the index, ("
                      << b.position.x << ", " << b.position.z << ") heading " << b.heading
                      << " over the walk";
      }
      const bool driving = a.moveCommand == CmdForward || a.moveCommand == CmdBackward;
      moves += driving;
      stops += driving && before.x == a.position.x && before.z == a.position.z;
    }
    // The tanks free their own probes; the box is the test's.
    for (Tank* t : {&a, &b}) t->boxGroups = nullptr;
  }
  EXPECT_EQ(differences, 0) << "over " << kDrives << " drives";
  EXPECT_GT(stops, moves / 50) << "walls stop some of the " << moves << " driving frames";
}

// Faces a damaged or hostile ground can hold, for grounds built in memory: an ordinary
// face whose outline admits every point, so that its sphere and plane alone decide.
Face Plain(float x, float y, float z, float radius, int heading = -1) {
  Face f{};
  if (heading < 0) {
    f.normal[1] = 1.0f;
  } else {
    f.normal[0] = g_sinTable[1440 + heading];
    f.normal[2] = g_cosTable[1440 + heading];
  }
  f.centre[0] = x, f.centre[1] = y, f.centre[2] = z;
  f.planeOffset = -(f.normal[0] * x + f.normal[1] * y + f.normal[2] * z);
  f.radius = radius;
  for (EdgePlane& e : f.edges) e.offset = 1.0f;
  return f;
}

// Sixty ordinary floors and walls over a field 200000 on a side, with `odd` among them.
std::vector<Face> FieldWith(const Face& odd, size_t at) {
  Random r(77);
  std::vector<Face> faces;
  for (int i = 0; i < 60; ++i) {
    faces.push_back(Plain(r.Uniform(0, 200000), r.Uniform(0, 3000), r.Uniform(0, 200000),
                          r.Uniform(1000, 30000), i % 2 ? r.Below(1440) : -1));
  }
  faces.insert(faces.begin() + static_cast<std::ptrdiff_t>(at), odd);
  return faces;
}

std::vector<Face> Many(int count, Face (*make)(int i, Random& r)) {
  Random r(78);
  std::vector<Face> faces;
  for (int i = 0; i < count; ++i) faces.push_back(make(i, r));
  return faces;
}

struct MemoryGround {
  explicit MemoryGround(std::vector<Face> list) : faces(std::move(list)) {
    group.faces = faces.data();
    group.faceCount = static_cast<int32_t>(faces.size());
    group.verticesPerFace = 0;
    mesh.groupCount = 1;
    mesh.groups = &group;
    ground.meshes = &mesh;
    ground.meshCount = 1;
    ground.BuildIndex();
  }
  // The ground only borrows these faces: it must not free them.
  ~MemoryGround() {
    ground.meshes = nullptr;
    ground.meshCount = 0;
  }
  std::vector<Face> faces;
  FaceGroup group;
  GroundMesh mesh;
  Ground ground;
};

TEST(GroundIndexBadInput, DegenerateFacesAnswerAsTheWalkWithinABoundedIndex) {
  world_setup::BuildTables();
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float huge = 3e38f;
  const struct {
    const char* name;
    Face odd;
  } odds[] = {
      {"zero radius", Plain(50000, 100, 50000, 0)},
      {"zero area: no normal, no outline",
       [] {
         Face f{};
         f.centre[0] = f.centre[2] = 50000;
         return f;
       }()},
      {"negative radius", Plain(50000, 100, 50000, -500)},
      {"radius not a number", Plain(50000, 100, 50000, nan)},
      {"centre not a number", Plain(nan, 100, 50000, 5000)},
      {"infinite radius", Plain(50000, 100, 50000, inf)},
      {"infinite centre and radius", Plain(inf, 100, -inf, inf)},
      {"infinite height", Plain(50000, inf, 50000, 5000)},
      {"infinite centre", Plain(inf, 100, 50000, 5000)},
      {"huge radius", Plain(50000, 100, 50000, huge)},
      {"huge centre", Plain(huge, 100, -huge, 1000)},
      {"far off and reaching back over the field", Plain(1e30f, 100, 1e30f, 2e30f)},
      {"at the float range's end with its reach", Plain(huge, 100, huge, huge)},
  };
  struct Case {
    std::string name;
    std::vector<Face> faces;
    int probes = 4000 / kShare;
  };
  std::vector<Case> cases;
  for (const auto& o : odds) {
    cases.push_back({std::string(o.name) + ", first", FieldWith(o.odd, 0)});
    cases.push_back({std::string(o.name) + ", among others", FieldWith(o.odd, 30)});
  }
  cases.push_back({"every face reaching over the whole field", Many(300, [](int, Random& r) {
                     return Plain(r.Uniform(0, 1e5f), 100, r.Uniform(0, 1e5f), 1e6f);
                   })});
  cases.push_back({"faces strung out 1e36 apart", Many(300, [](int i, Random&) {
                     return Plain(static_cast<float>(i) * 1e36f, 100, 0, 1000);
                   })});
  cases.push_back({"every face on one point", Many(300, [](int i, Random&) {
                     return Plain(7000, static_cast<float>(i), 7000, 0);
                   })});
  // As many as a large file holds, each in every cell unless the grid coarsens first.
  cases.push_back({"fifty thousand faces reaching over the whole field",
                   Many(50000,
                        [](int, Random& r) {
                          return Plain(r.Uniform(0, 1e5f), 100, r.Uniform(0, 1e5f), 1e6f);
                        }),
                   100});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryGround m(c.faces);
    ASSERT_TRUE(m.ground.index.Covers(&m.group));
    EXPECT_LE(m.ground.index.Bytes(), 3 * c.faces.size() * sizeof(Face) + sizeof(GroundIndex))
        << "the index stays within a fixed size a face";
    const Tally shells = CompareShellProbes(m.ground, c.probes, 11);
    EXPECT_EQ(shells.differences, 0) << shells.first;
    const Tally tanks = CompareTankProbes(m.ground, c.probes, 12);
    EXPECT_EQ(tanks.differences, 0) << tanks.first;
  }
}

// Between a far point and a face a coordinate's difference can overflow to infinity, and
// two of them make the tank's distance not a number, which its sphere test lets pass.
TEST(GroundIndexBadInput, ProbesAtTheFloatRangesEndAnswerAsTheWalk) {
  const float fmax = std::numeric_limits<float>::max();
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Floors at y = 100 in opposite corners of the grid.
  MemoryGround m(
      {Plain(9e36f, 100, 9e36f, 1000), Plain(-9e36f, 100, -9e36f, 1000), Plain(0, 100, 0, 1000)});
  const Vector3 down = {0, -1, 0};
  const struct {
    const char* name;
    Vector3 oldCorner, newCorner;
  } cases[] = {
      {"beyond the grid's low corner", {-fmax, 200, -fmax}, {-fmax, 0, -fmax}},
      {"beyond its high corner", {fmax, 200, fmax}, {fmax, 0, fmax}},
      {"infinitely far", {-inf, 200, 0}, {-inf, 0, 0}},
      {"not a number", {nan, 200, 0}, {nan, 0, 0}},
      {"over the middle floor", {0, 200, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MeshVertex oldCorners[4], newCorners[4];
    for (int k = 0; k < 4; ++k) {
      oldCorners[k] = MeshVertex{0, 0, 0, 1, 0, c.oldCorner.x, c.oldCorner.y, c.oldCorner.z};
      newCorners[k] = MeshVertex{0, 0, 0, 1, 0, c.newCorner.x, c.newCorner.y, c.newCorner.z};
    }
    Face oldProbe{}, newProbe{};
    oldProbe.vertices = oldCorners, newProbe.vertices = newCorners;
    oldProbe.vertexCount = newProbe.vertexCount = 4;
    EXPECT_EQ(m.ground.FindBlockingFace(down, newProbe, oldProbe),
              m.ground.FindBlockingFaceWalk(down, newProbe, oldProbe));
    EXPECT_EQ(m.ground.ShellHitsGround(down, c.newCorner, c.oldCorner),
              m.ground.ShellHitsGroundWalk(down, c.newCorner, c.oldCorner));
  }
}

// A ground file's face: its plane at y = 100 facing up, an outline that admits everything,
// the centre and radius as the file spells them, and four corners at one point.
std::string FaceText(const char* centre, const char* radius) {
  std::string t = "face\n-100 1 1 1 1\n" + std::string(centre) + "\n0 0 0 0 0\n1 0 0 0 0\n" +
                  "0 0 0 0 0\n0 0 0 0\n" + radius + "\n";
  for (int k = 0; k < 4; ++k) t += "0 0\n0 1 0\n50000 100 50000\n";
  return t + "end of face\n--\n";
}

TEST(GroundIndexBadInput, GroundFileWithDegenerateFacesLoadsAsBefore) {
  world_setup::BuildTables();
  const struct {
    const char *centre, *radius;
  } faces[] = {
      {"50000 100 50000", "20000"}, {"1e39 1e39 1e39", "1e39"},    {"50000 100 50000", "1e39"},
      {"3e38 100 -3e38", "3e38"},   {"50000 100 50000", "0"},      {"50000 100 50000", "-5"},
      {"1e39 100 50000", "1000"},   {"-1e39 -1e39 -1e39", "1e39"}, {"90000 100 10000", "8000"},
  };
  std::string text = "hostile ground\n1\ngroup\n" + std::to_string(std::size(faces)) + " 4\n";
  for (const auto& f : faces) text += FaceText(f.centre, f.radius);
  text += "end of group\n--\n--\n";
  const std::string path = testing::TempDir() + "degenerate-ground.txt";
  ASSERT_TRUE(world_setup::WriteFile(path, text.c_str()));

  testing_boxes::Scope boxes;
  Ground ground;
  ground.Load(path.c_str());
  EXPECT_TRUE(boxes.boxes().empty());
  ASSERT_EQ(ground.meshes[0].groupCount, 1);
  const FaceGroup& g = ground.meshes[0].groups[0];
  ASSERT_EQ(g.faceCount, static_cast<int32_t>(std::size(faces)));
  EXPECT_TRUE(std::isinf(g.faces[1].radius)) << "1e39 reads as infinity";
  EXPECT_TRUE(ground.index.Covers(&g));
  const Tally shells = CompareShellProbes(ground, 4000 / kShare, 21);
  EXPECT_EQ(shells.differences, 0) << shells.first;
  EXPECT_GT(shells.positives, 0);
  const Tally tanks = CompareTankProbes(ground, 4000 / kShare, 22);
  EXPECT_EQ(tanks.differences, 0) << tanks.first;
  EXPECT_GT(tanks.positives, 0);
  ground.FreeMeshes();
  EXPECT_FALSE(ground.index.Covers(&g)) << "freed with the meshes";
}

std::string FieldName(const testing::TestParamInfo<std::tuple<Field, int>>& info) {
  return std::string(std::get<0>(info.param) == Field::kPlay ? "PlayGround" : "TenTimesLarger") +
         "_" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Grounds, GroundIndexProperty,
                         testing::Combine(testing::Values(Field::kPlay, Field::kTenTimes),
                                          testing::Range(0, kBatches)),
                         FieldName);
INSTANTIATE_TEST_SUITE_P(Grounds, GroundIndexDrives,
                         testing::Combine(testing::Values(Field::kPlay, Field::kTenTimes),
                                          testing::Range(0, kBatches)),
                         FieldName);

}  // namespace
