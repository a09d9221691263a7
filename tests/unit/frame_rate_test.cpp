// Motion at every frame rate, on the game's own data: frame lengths from well above
// 1000 frames a second to a stall, each run for seconds of game time. Every rate must come
// out as at 20 ms frames (and exactly so per frame where the integer steps allow it), no
// shell may pass a wall or hit its own gun, and no tank may pass a wall.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/frame_clock.h"
#include "fixtures/world/world_setup.h"
#include "world/camera.h"
#include "world/ground.h"
#include "world/object_list.h"
#include "world/shell.h"
#include "world/tank.h"
#include "world/turret.h"

namespace {

constexpr uint32_t kBound = 100;  // the most motion one frame may carry
constexpr double kPi = 3.14159265358979323846;

// Frames whose real lengths repeat `pattern`; a stall replaces the fifth frame's length.
struct Pace {
  const char* name;
  std::vector<uint32_t> pattern;
  uint32_t stall = 0;
  uint32_t Length(size_t frame) const {
    if (stall && frame == 4) return stall;
    return pattern[frame % pattern.size()];
  }
  // The one frame length of a steady pace within the bound, or 0.
  uint32_t Steady() const {
    return !stall && pattern.size() == 1 && pattern[0] <= kBound ? pattern[0] : 0;
  }
};

const std::vector<Pace>& Paces() {
  static const std::vector<Pace> paces = {
      {"0/1 ms", {0, 1, 0, 0, 1}},
      {"1 ms", {1}},
      {"2 ms", {2}},
      {"3 ms", {3}},
      {"5 ms", {5}},
      {"7 ms", {7}},
      {"10 ms", {10}},
      {"16 ms", {16}},
      {"20 ms", {20}},
      {"33 ms", {33}},
      {"50 ms", {50}},
      {"100 ms", {100}},
      {"250 ms", {250}},
      {"1000 ms", {1000}},
      {"30 s stall", {20}, 30000},
  };
  return paces;
}

// Ticks the frame clock as the game does, frame after frame of a pace.
class PaceClock {
 public:
  explicit PaceClock(const Pace& pace, uint32_t start = 100000) : pace_(pace), now_(start) {
    g_frameClock = FrameClock{};
    g_frameClock.currentTime = g_frameClock.previousTime = start;
  }
  // The next frame's tick; returns the motion time that frame should carry.
  uint32_t Tick() {
    const uint32_t length = pace_.Length(frame_++);
    now_ += length;
    TickFrameClock(g_frameClock, now_);
    return std::min(length, kBound);
  }

 private:
  const Pace& pace_;
  uint32_t now_;
  size_t frame_ = 0;
};

// The change of an angle across one frame, taken the short way round.
int AngleChange(int before, int after) {
  int d = (after - before) % 1440;
  if (d > 720) d -= 1440;
  if (d <= -720) d += 1440;
  return d;
}

// A point at planar distance d from p along a heading.
Vector3 Along(Vector3 p, double heading, float d) {
  const double a = heading * kPi / 720.0;
  return {p.x + static_cast<float>(d * std::sin(a)), p.y,
          p.z + static_cast<float>(d * std::cos(a))};
}

float Planar(Vector3 a, Vector3 b) { return Distance2D(a.x, a.z, b.x, b.z); }

// The committed play ground, read once.
Ground* PlayGround() {
  static Ground* ground = nullptr;
  if (!ground) {
    ground = new Ground();
    ground->Load("obj/grd/grd1.txt");
  }
  return ground;
}

const FaceGroup& GroundFaces() { return PlayGround()->meshes[0].groups[0]; }

bool IsWall(const Face& f) { return std::fabs(f.normal[1]) < 0.1f; }

float PlaneSide(const Face& f, Vector3 p) {
  return f.normal[0] * p.x + f.normal[1] * p.y + f.normal[2] * p.z + f.planeOffset;
}

bool InsideOutline(const Face& f, Vector3 p) {
  for (const EdgePlane& e : f.edges) {
    if (e.normal[0] * p.x + e.normal[1] * p.y + e.normal[2] * p.z + e.offset < 0.0f) return false;
  }
  return true;
}

// The wall faces whose bounding spheres come within `reach` of p.
std::vector<const Face*> WallsNear(Vector3 p, float reach) {
  std::vector<const Face*> near;
  const FaceGroup& g = GroundFaces();
  for (int32_t i = 0; i < g.faceCount; ++i) {
    const Face& f = g.faces[i];
    const Vector3 c = {f.centre[0], f.centre[1], f.centre[2]};
    if (IsWall(f) && Distance3D(c, p) < f.radius + reach) near.push_back(&f);
  }
  return near;
}

// Whether the segment a -> b crosses one of the walls from its front to its back inside
// its outline.
bool WallPassed(Vector3 a, Vector3 b, const std::vector<const Face*>& walls) {
  for (const Face* face : walls) {
    const Face& f = *face;
    const float sa = PlaneSide(f, a), sb = PlaneSide(f, b);
    if (!(sa >= 0.0f && sb < 0.0f)) continue;
    const float t = sa / (sa - sb);
    const Vector3 x = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
    if (InsideOutline(f, x)) return true;
  }
  return false;
}

// A point of a face: u runs along its first edge, v along its second.
Vector3 OnFace(const Face& f, float u, float v) {
  const MeshVertex* q = f.vertices;
  const Vector3 a = {q[0].x, q[0].y, q[0].z}, b = {q[1].x, q[1].y, q[1].z};
  const Vector3 c = {q[2].x, q[2].y, q[2].z};
  return {a.x + u * (b.x - a.x) + v * (c.x - b.x), a.y + u * (b.y - a.y) + v * (c.y - b.y),
          a.z + u * (b.z - a.z) + v * (c.z - b.z)};
}

// The heading that looks into a wall face (against its normal).
int HeadingInto(const Face& f) {
  return static_cast<int>(std::lround(std::atan2(-f.normal[0], -f.normal[2]) * 720.0 / kPi));
}

// Whether p lies within the walls round the field (the outermost walls) by a margin.
bool InsideField(Vector3 p, float margin) {
  float low = 1e30f, high = -1e30f;
  const FaceGroup& g = GroundFaces();
  for (int32_t i = 0; i < g.faceCount; ++i) {
    if (!IsWall(g.faces[i])) continue;
    for (int k = 0; k < 4; ++k) {
      const MeshVertex& v = g.faces[i].vertices[k];
      low = std::min({low, v.x, v.z});
      high = std::max({high, v.x, v.z});
    }
  }
  return p.x > low + margin && p.z > low + margin && p.x < high - margin && p.z < high - margin;
}

// Whether a tank's probe at its place reaches across no wall from its centre.
bool ClearOfWalls(const Tank& tank, const std::vector<const Face*>& walls) {
  const Vector3 centre = {tank.position.x, tank.position.y + 2000.0f, tank.position.z};
  for (int k = 0; k < 4; ++k) {
    const MeshVertex& c = tank.lastFreeFace.vertices[k];
    const Vector3 corner = {c.x, c.y, c.z};
    if (WallPassed(centre, corner, walls) || WallPassed(corner, centre, walls)) return false;
  }
  return true;
}

class FrameRateTest : public world_setup::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(dir_.ok());
    ASSERT_NE(PlayGround()->meshes, nullptr);
  }

 private:
  world_setup::WorkingDir dir_{std::string(TOBRIN_SOURCE_DIR) + "/data"};
};

// What one run of frames moved: per frame, the motion time it carried and the amount.
struct Trace {
  std::vector<uint32_t> motion;
  std::vector<double> moved;
};

constexpr uint32_t kRunTime = 3000;  // ms of game time per pace

// Runs frames until kRunTime of motion has passed; `frame` advances the world by one frame
// and returns what it moved, or nothing once the motion no longer counts.
template <typename Frame>
Trace Run(const Pace& pace, Frame frame) {
  PaceClock clock(pace);
  Trace trace;
  uint32_t total = 0;
  while (total < kRunTime) {
    const uint32_t m = clock.Tick();
    total += m;
    const std::optional<double> moved = frame();
    if (!moved) break;
    trace.motion.push_back(m);
    trace.moved.push_back(*moved);
  }
  return trace;
}

struct MotionCase {
  const char* what;
  double perMs;      // the rate at 20 ms frames
  uint32_t exactAt;  // every frame is exact when its length is a multiple of this
  Trace (*run)(const Pace&);
};

// The title and game-over camera circling a tank.
Trace Orbit(const Pace& pace) {
  Tank shown{0, 2, {250000.0f, 0.0f, 250000.0f}};
  Camera camera;
  camera.SetTarget(&shown);
  camera.viewMode = 3;
  return Run(pace, [&] {
    const int before = camera.heading;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    camera.ApplyView();
    return static_cast<double>(AngleChange(before, camera.heading));
  });
}

// The first turret of the play list, its target kept 200 units beyond its heading.
Trace TurretTraverse(const Pace& pace) {
  Tank player{0, 1, {0.0f, 0.0f, 0.0f}};
  Turret turret{2, 0, {110000.0f, 2500.0f, 390000.0f}};
  turret.Start(&player, nullptr, nullptr);
  return Run(pace, [&] {
    player.position = Along(turret.position, turret.heading + 200, 20000.0f);
    player.position.y = 0.0f;
    const int before = turret.heading;
    turret.RunFrame();
    return static_cast<double>(AngleChange(before, turret.heading));
  });
}

// The lone enemy tank, its target 50000 away and kept 300 units beyond its heading.
Trace EnemyTurn(const Pace& pace) {
  Tank player{0, 1, {0.0f, 0.0f, 0.0f}};
  EnemyTank enemy{1, 0, {135000.0f, 0.0f, 200000.0f}};
  WorldObject* list = world_setup::Link({&player, &enemy});
  enemy.Start(list, PlayGround(), nullptr);
  return Run(pace, [&] {
    player.position = Along(enemy.position, enemy.heading + 300, 50000.0f);
    const int before = enemy.heading;
    enemy.RunFrame();
    return static_cast<double>(AngleChange(before, enemy.heading));
  });
}

// The lone enemy tank driving at the player's tank, which lies a fraction of a unit off
// its heading, down the open west lane.
Trace EnemyDrive(const Pace& pace) {
  Tank player{0, 1, {135300.0f, 0.0f, 110000.0f}};
  EnemyTank enemy{1, 0, {135000.0f, 0.0f, 200000.0f}};
  WorldObject* list = world_setup::Link({&player, &enemy});
  enemy.Start(list, PlayGround(), nullptr);
  enemy.heading = 719;
  return Run(pace, [&] {
    const Vector3 before = enemy.position;
    enemy.RunFrame();
    return static_cast<double>(Planar(before, enemy.position));
  });
}

// What the player's control moves.
struct Pose {
  int heading, turretHeading;
  Vector3 position;
};

Pose PoseOf(const Tank& t) { return {t.heading, t.turretHeading, t.position}; }

// The player's tank at its start, with one command group held.
template <typename Measure>
Trace PlayerRun(const Pace& pace, int command, Measure measure) {
  Tank player{0, 1, {135000.0f, 0.0f, 50000.0f}};
  player.Start(&player, PlayGround(), nullptr);
  player.HandleCommand(command);
  return Run(pace, [&] {
    const Pose before = PoseOf(player);
    player.RunFrame();
    return measure(before, PoseOf(player));
  });
}

Trace PlayerTurn(const Pace& pace) {
  return PlayerRun(pace, CmdTurnRight, [](const Pose& a, const Pose& b) {
    return static_cast<double>(-AngleChange(a.heading, b.heading));
  });
}

Trace PlayerTurret(const Pace& pace) {
  return PlayerRun(pace, CmdTurretLeft, [](const Pose& a, const Pose& b) {
    return static_cast<double>(AngleChange(a.turretHeading, b.turretHeading));
  });
}

Trace PlayerDrive(const Pace& pace) {
  return PlayerRun(pace, CmdForward, [](const Pose& a, const Pose& b) {
    return static_cast<double>(Planar(a.position, b.position));
  });
}

// A level shell in free flight, counted while it flies.
Trace ShellFlight(const Pace& pace) {
  PaceClock launch(pace);  // the clock at its start, for the launch time
  Shell shell;
  shell.SetWorld(nullptr, nullptr);
  shell.Launch({100000.0f, 2000.0f, 100000.0f}, {0, 0, 0});
  return Run(pace, [&]() -> std::optional<double> {
    if (shell.phase != 0) return std::nullopt;
    const Vector3 before = shell.position;
    shell.Step();
    return Planar(before, shell.position);
  });
}

const MotionCase kMotions[] = {
    {"title orbit", 0.1, 10, Orbit},          {"turret traverse", 0.5, 2, TurretTraverse},
    {"enemy hull turn", 0.5, 2, EnemyTurn},   {"enemy drive", 7.0, 2, EnemyDrive},
    {"player hull turn", 1.0, 1, PlayerTurn}, {"player turret turn", 1.0, 1, PlayerTurret},
    {"player drive", 5.0, 1, PlayerDrive},    {"shell flight", 40.0, 1, ShellFlight},
};

TEST_F(FrameRateTest, EveryMotionKeepsItsRateAtEveryFrameLength) {
  for (const MotionCase& m : kMotions) {
    for (const Pace& pace : Paces()) {
      SCOPED_TRACE(std::string(m.what) + " at " + pace.name);
      const Trace t = m.run(pace);
      double moved = 0.0, motion = 0.0;
      for (size_t i = 0; i < t.moved.size(); ++i) {
        moved += t.moved[i];
        motion += t.motion[i];
      }
      const double nominal = m.perMs * motion;
      ASSERT_GT(motion, 0.0);
      EXPECT_NEAR(moved, nominal, std::max(0.02 * nominal, 1.0))
          << "rate " << moved / nominal << " of nominal";
      // Where the integer steps come out whole, every frame is exactly the 20 ms formula's.
      const uint32_t steady = pace.Steady();
      if (steady && steady % m.exactAt == 0) {
        for (size_t i = 0; i < t.moved.size(); ++i) {
          ASSERT_NEAR(t.moved[i], m.perMs * steady, 0.05) << "frame " << i;
        }
      }
    }
  }
}

TEST_F(FrameRateTest, TurretSnapsOntoItsTargetAfterTheNominalTime) {
  // 300 units to turn at half a unit per millisecond.
  constexpr double kNominal = 600.0;
  for (const Pace& pace : Paces()) {
    SCOPED_TRACE(pace.name);
    Tank player{0, 1, {0.0f, 0.0f, 0.0f}};
    Turret turret{2, 0, {110000.0f, 2500.0f, 390000.0f}};
    turret.Start(&player, nullptr, nullptr);
    player.position = Along(turret.position, 300, 20000.0f);
    player.position.y = 0.0f;
    Vector3 aim;
    player.GetPosition(aim);
    const int bearing = turret.BearingTo(turret.position, aim);
    ASSERT_NEAR(bearing, 300, 1);
    PaceClock clock(pace);
    uint32_t motion = 0, lastStep = 0;
    while (turret.heading != bearing && motion < 3000) {
      lastStep = clock.Tick();
      motion += lastStep;
      turret.RunFrame();
    }
    EXPECT_NEAR(motion, kNominal, std::max(0.02 * kNominal, 1.0 * lastStep));
    for (int i = 0; i < 20; ++i) {
      clock.Tick();
      turret.RunFrame();
      ASSERT_EQ(turret.heading, bearing) << "the turret moved off its target";
    }
  }
}

// Fires one shell with the barrel lowered and flies it for two seconds of game time.
int HitsTaken(const Pace& pace, bool enemyFires, int barrelPitch) {
  Tank player{0, 1, {135000.0f, 0.0f, 50000.0f}};
  EnemyTank enemy{1, 0, {135000.0f, 0.0f, 200000.0f}};
  WorldObject* list = world_setup::Link({&player, &enemy});
  ShellList shells;
  shells.SetWorld(PlayGround(), list);
  player.Start(list, PlayGround(), &shells);
  enemy.Start(list, PlayGround(), &shells);
  Tank& firer = enemyFires ? static_cast<Tank&>(enemy) : player;
  const int start = firer.hitPoints;
  PaceClock clock(pace);
  clock.Tick();
  firer.barrelPitch = barrelPitch;
  firer.turretHeading = 200;
  firer.FireTankGun();
  uint32_t motion = 0;
  while (motion < 2000) {
    motion += clock.Tick();
    shells.Update();
  }
  return start - firer.hitPoints;
}

TEST_F(FrameRateTest, NoShellHitsItsOwnGun) {
  for (const Pace& pace : Paces()) {
    for (bool enemy : {false, true}) {
      for (int pitch : {-4, -20, -80}) {
        EXPECT_EQ(HitsTaken(pace, enemy, pitch), 0)
            << (enemy ? "enemy" : "player") << " with the barrel at " << pitch << ", " << pace.name;
      }
    }
  }
}

TEST_F(FrameRateTest, NoLevelShotPassesAWall) {
  std::vector<const Face*> walls;
  const FaceGroup& g = GroundFaces();
  for (int32_t i = 0; i < g.faceCount; ++i) {
    if (IsWall(g.faces[i])) walls.push_back(&g.faces[i]);
  }
  ASSERT_GT(walls.size(), 100u);
  constexpr int kShots = 2000;
  for (const Pace& pace : Paces()) {
    SCOPED_TRACE(pace.name);
    std::mt19937 random(14);
    std::uniform_real_distribution<float> unit(0.02f, 0.98f);
    int passed = 0;
    for (int shot = 0; shot < kShots; ++shot) {
      const Face& wall = *walls[random() % walls.size()];
      const Vector3 aim = OnFace(wall, unit(random), unit(random));
      const int heading = HeadingInto(wall) + static_cast<int>(random() % 401) - 200;
      const float d = 200.0f + 2800.0f * unit(random);
      const Vector3 muzzle = Along(aim, heading, -d);
      PaceClock clock(pace);
      Shell shell;
      shell.SetWorld(PlayGround(), nullptr);
      shell.Launch(muzzle, {0, 0, (heading + 1440) % 1440});
      // Until it explodes, or is well past where the wall stood.
      for (uint32_t motion = 0; shell.phase == 0 && motion < 1000;) {
        motion += clock.Tick();
        shell.Step();
      }
      if (shell.phase == 0 || PlaneSide(wall, shell.position) < -300.0f) ++passed;
    }
    EXPECT_EQ(passed, 0) << "of " << kShots << " shots";
  }
}

TEST_F(FrameRateTest, NoTankPassesAWall) {
  std::vector<const Face*> walls;
  const FaceGroup& g = GroundFaces();
  for (int32_t i = 0; i < g.faceCount; ++i) {
    if (IsWall(g.faces[i])) walls.push_back(&g.faces[i]);
  }
  constexpr int kDrives = 60;
  for (const Pace& pace : Paces()) {
    SCOPED_TRACE(pace.name);
    std::mt19937 random(14);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int passed = 0;
    for (int drive = 0; drive < kDrives; ++drive) {
      const Face& wall = *walls[random() % walls.size()];
      const Vector3 aim = OnFace(wall, unit(random), 0.0f);
      const int heading = HeadingInto(wall) + static_cast<int>(random() % 601) - 300;
      const float d = 3600.0f + 1400.0f * unit(random);
      const bool enemyDrives = drive % 2 == 1;
      Vector3 start = Along(aim, heading, -d);
      start.y = 0.0f;
      Tank player{0, 1, start};
      EnemyTank enemy{1, 0, start};
      WorldObject* list = world_setup::Link({&player, &enemy});
      Tank& tank = enemyDrives ? static_cast<Tank&>(enemy) : player;
      tank.Start(list, PlayGround(), nullptr);
      tank.heading = (heading + 1440) % 1440;
      tank.PlaceBoxFace(tank.lastFreeFace, tank.position);
      // Everything the tank can reach within its drive.
      const std::vector<const Face*> near = WallsNear(start, 20000.0f);
      if (!InsideField(start, 3000.0f) || !ClearOfWalls(tank, near)) {
        --drive;
        continue;
      }
      if (enemyDrives) {
        player.position = Along(start, heading, 60000.0f);
      } else {
        player.HandleCommand(CmdForward);
        enemy.position = {0.0f, 0.0f, 0.0f};
      }
      PaceClock clock(pace);
      for (uint32_t motion = 0; motion < 700;) {
        motion += clock.Tick();
        const Vector3 before = {tank.position.x, 2000.0f, tank.position.z};
        tank.RunFrame();
        const Vector3 after = {tank.position.x, 2000.0f, tank.position.z};
        if (WallPassed(before, after, near)) {
          ++passed;
          break;
        }
      }
    }
    EXPECT_EQ(passed, 0) << "of " << kDrives << " drives";
  }
}

// Random drives with turns on the committed ground: the player's tank, or an enemy chasing a
// target that jumps about, from near the groups' places, under a frame length that wanders
// within a range of 1-100 ms and now and then stalls. No tank's centre may pass a wall, and
// no corner of its box may ever be inside the raised ground.
class TurningDriveTest : public FrameRateTest, public testing::WithParamInterface<int> {};

// The sanitizer build, twenty times slower, drives one block: it looks for memory faults,
// the release build for crossings.
#ifdef __SANITIZE_ADDRESS__
constexpr int kDriveBlocks = 1;
#else
constexpr int kDriveBlocks = 10;
#endif
constexpr int kDrivesPerBlock = 1000;
constexpr uint32_t kDriveTime = 4000;  // ms of motion a drive

// Frames of a drive: lengths uniform in [low, high], and a stall of up to 30 s at random.
class WanderingClock {
 public:
  WanderingClock(std::mt19937& random, uint32_t low, uint32_t high, bool stalls)
      : random_(random), low_(low), high_(high), stalls_(stalls) {
    g_frameClock = FrameClock{};
    g_frameClock.currentTime = g_frameClock.previousTime = now_;
  }
  uint32_t Tick() {
    uint32_t length = low_ + static_cast<uint32_t>(random_() % (high_ - low_ + 1));
    if (stalls_ && random_() % 50 == 0) length = 300 + static_cast<uint32_t>(random_() % 29701);
    now_ += length;
    TickFrameClock(g_frameClock, now_);
    return g_frameClock.frameTime;
  }

 private:
  std::mt19937& random_;
  uint32_t low_, high_;
  bool stalls_;
  uint32_t now_ = 100000;
};

// Whether the tank's box, placed where it stands, reaches across no wall from its centre.
// Whether the lines from the box's centre to its corners cross no wall: false also where a
// block's corner reaches in between two of the box's corners (which the game's corner tests
// do not look for).
bool DiagonalsClear(const Tank& tank, const std::vector<const Face*>& walls) {
  Face placed{};
  tank.PlaceBoxFace(placed, tank.position);
  const Vector3 centre = {tank.position.x, tank.position.y + 2000.0f, tank.position.z};
  bool clear = true;
  for (int k = 0; k < 4 && clear; ++k) {
    const Vector3 corner = {placed.vertices[k].x, placed.vertices[k].y, placed.vertices[k].z};
    clear = !WallPassed(centre, corner, walls) && !WallPassed(corner, centre, walls);
  }
  delete[] placed.vertices;
  return clear;
}

TEST_P(TurningDriveTest, NoTankEntersSolidGround) {
  std::vector<Vector3> places;
  for (WorldObject* o = ReadObjectList("obj-list/obj-list.txt"); o;) {
    places.push_back({o->position.x, 0.0f, o->position.z});
    WorldObject* next = o->next;
    delete o;
    o = next;
  }
  ASSERT_GE(places.size(), 2u);
  Tank player{0, 1, places[0]};
  EnemyTank enemy{1, 0, places[0]};
  WorldObject* list = world_setup::Link({&player, &enemy});
  player.Start(list, PlayGround(), nullptr);
  enemy.Start(list, PlayGround(), nullptr);
  std::mt19937 random(static_cast<uint32_t>(2200 + GetParam()));
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  int centreCrossings = 0, boxCrossings = 0;
  for (int drive = 0; drive < kDrivesPerBlock; ++drive) {
    const Vector3 anchor = places[random() % places.size()];
    const Vector3 start = Along(anchor, 1440.0 * unit(random), 15000.0f * unit(random));
    const std::vector<const Face*> near = WallsNear(start, 35000.0f);
    const std::vector<const Face*> tops =
        world_setup::UpwardFacesNear(GroundFaces(), start, 35000.0f);
    const bool enemyDrives = drive % 4 == 3;
    Tank& tank = enemyDrives ? static_cast<Tank&>(enemy) : player;
    Tank& other = enemyDrives ? player : static_cast<Tank&>(enemy);
    tank.position = start;
    tank.heading = static_cast<int>(random() % 2879) - 1439;
    tank.travelDir = {0.0f, 0.0f, 0.0f};
    tank.moveCommand = CmdStopMove;
    tank.turnCommand = CmdStopTurn;
    tank.heldTime = 0;
    tank.halfCarry = 0;
    tank.PlaceBoxFace(tank.lastFreeFace, tank.position);
    // Only places on the floor the anchor stands on, with the box clear of the walls.
    if (WallPassed(anchor, start, near) || WallPassed(start, anchor, near) ||
        !world_setup::BoxOutOfGround(tank, tops) || !DiagonalsClear(tank, near)) {
      --drive;
      continue;
    }
    other.position = {0.0f, 0.0f, 0.0f};  // far away: no obstacle, and not the enemy's target
    const uint32_t low = 1 + static_cast<uint32_t>(random() % 100);
    const uint32_t high = low + static_cast<uint32_t>(random() % (101 - low));
    WanderingClock clock(random, low, high, random() % 3 == 0);
    uint32_t nextChange = 0;
    bool centrePassed = false, boxReached = false;
    for (uint32_t motion = 0; motion < kDriveTime;) {
      if (motion >= nextChange) {
        nextChange = motion + 100 + static_cast<uint32_t>(random() % 1400);
        if (enemyDrives) {
          player.position =
              Along(tank.position, 1440.0 * unit(random), 32000.0f + 30000.0f * unit(random));
        } else {
          const uint32_t move = random() % 20, turn = random() % 20;
          player.HandleCommand(move < 9 ? CmdForward : move < 14 ? CmdBackward : CmdStopMove);
          player.HandleCommand(turn < 7 ? CmdTurnLeft : turn < 14 ? CmdTurnRight : CmdStopTurn);
        }
      }
      motion += clock.Tick();
      const Vector3 before = {tank.position.x, 2000.0f, tank.position.z};
      glLoadIdentity();
      tank.RunFrame();
      const Vector3 after = {tank.position.x, 2000.0f, tank.position.z};
      centrePassed = centrePassed || WallPassed(before, after, near);
      boxReached = boxReached || !world_setup::BoxOutOfGround(tank, tops);
    }
    centreCrossings += centrePassed;
    boxCrossings += boxReached;
  }
  EXPECT_EQ(centreCrossings, 0) << "drives whose tank's centre passed a wall, of "
                                << kDrivesPerBlock;
  EXPECT_EQ(boxCrossings, 0) << "drives whose tank's box reached into a wall, of "
                             << kDrivesPerBlock;
}

INSTANTIATE_TEST_SUITE_P(Blocks, TurningDriveTest, testing::Range(0, kDriveBlocks));

}  // namespace
