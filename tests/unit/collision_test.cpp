#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "fixtures/world/gl_capture.h"
#include "fixtures/world/world_setup.h"
#include "world/ground.h"
#include "world/tank.h"

namespace {

using world_setup::SetClock;

class CollisionTest : public world_setup::CombatTest {};

// The box face placed by the body transform must be the model transform alone,
// whatever view the caller has on the model-view stack.
TEST_F(CollisionTest, PlacedBoxFaceMatchesTheBodyTransformWithAViewOnTheStack) {
  struct Case {
    int baseYaw, pitch, heading;
  } cases[] = {{0, 0, 0}, {0, 0, 360}, {0, 0, -1300}, {0, 120, 200}, {80, -40, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.baseYaw << " " << c.pitch << " " << c.heading);
    Tank tank(1, 0, {0.0f, 0.0f, 0.0f});
    tank.boxGroups = world_setup::MakeBox();
    tank.boxGroupCount = 1;
    tank.baseYaw = c.baseYaw;
    tank.pitch = c.pitch;
    tank.heading = c.heading;
    const Vector3 at = {12000.0f, 300.0f, -4500.0f};

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(5000, 8000, 9000, 0, 0, 0, 0, 1, 0);  // a view, as in the game-over mode
    float view[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    Face placed{};
    tank.PlaceBoxFace(placed, at);
    float after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    EXPECT_TRUE(std::equal(view, view + 16, after)) << "the caller's matrix is left alone";

    glLoadIdentity();
    glTranslatef(at.x, at.y, at.z);
    glRotatef(static_cast<float>(c.baseYaw >> 2), 0, 1, 0);
    glRotatef(static_cast<float>(c.pitch >> 2), 1, 0, 0);
    glRotatef(static_cast<float>((c.heading - c.baseYaw) >> 2), 0, 1, 0);
    glTranslatef(0, 2000, 0);
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    MeshVertex corners[4] = {};
    Face expected{};
    expected.vertices = corners;
    Tank::TransformFace(expected, tank.boxGroups[0].faces[0], m);
    ASSERT_NE(placed.vertices, nullptr);
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(k);
      EXPECT_NEAR(placed.vertices[k].x, corners[k].x, 0.05f);
      EXPECT_NEAR(placed.vertices[k].y, corners[k].y, 0.05f);
      EXPECT_NEAR(placed.vertices[k].z, corners[k].z, 0.05f);
    }
    delete[] placed.vertices;
  }
}

TEST_F(CollisionTest, TransformFaceWritesOnlyTheFourCornerPositions) {
  MeshVertex in[5] = {};
  for (int k = 0; k < 5; ++k) in[k] = {0.5f, 0.5f, 0, 1, 0, float(k), float(2 * k), float(3 * k)};
  MeshVertex out[5] = {};
  out[4].x = -7.0f;
  Face fin{}, fout{};
  fin.vertices = in;
  fin.vertexCount = 5;
  fout.vertices = out;
  // Column-major: x' = 2x + 10, y' = z, z' = -y.
  const float m[16] = {2, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 10, 0, 0, 1};
  Tank::TransformFace(fout, fin, m);
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(out[k].x, 2.0f * k + 10.0f);
    EXPECT_FLOAT_EQ(out[k].y, 3.0f * k);
    EXPECT_FLOAT_EQ(out[k].z, -2.0f * k);
    EXPECT_FLOAT_EQ(out[k].s, 0.0f);
    EXPECT_FLOAT_EQ(out[k].ny, 0.0f);
  }
  EXPECT_FLOAT_EQ(out[4].x, -7.0f);
}

// A player's tank at the origin driving forward into a wall across +z, just ahead of the
// box's front corners, whose reference heading is 0.
class WallTest : public CollisionTest {
 protected:
  void Place(int heading) {
    tank_ = std::make_unique<Tank>(0, 1, Vector3{0.0f, 0.0f, 0.0f});
    world_setup::Equip(*tank_, nullptr, nullptr, nullptr);
    tank_->heading = heading;
    tank_->PlaceBoxFace(tank_->lastFreeFace, tank_->position);
    float front = -1e9f;
    for (int k = 0; k < 4; ++k) front = std::max(front, tank_->lastFreeFace.vertices[k].z);
    wall_ = front + 30.0f;
    ground_.reset(world_setup::MakeGround({world_setup::MakeWall(
        {{0.0f, 0.0f, -1.0f}, wall_, {0.0f, 2000.0f, wall_}, 0, kSlidePlus, kSlideMinus})}));
    tank_->ground = ground_.get();
    tank_->objects = tank_.get();
  }
  static constexpr int kSlidePlus = 360;
  static constexpr int kSlideMinus = -360;
  std::unique_ptr<Tank> tank_;
  std::unique_ptr<Ground> ground_;
  float wall_ = 0.0f;
};

TEST_F(WallTest, ABlockedTankStaysAndTurnsAlongTheWallUnlessNearlyHeadOn) {
  struct Case {
    int heading, after;
  } cases[] = {{200, kSlidePlus}, {1300, kSlideMinus}, {50, 50}, {-50, -50}, {101, kSlidePlus}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    Place(c.heading);
    tank_->moveCommand = CmdForward;
    tank_->Drive();
    EXPECT_FLOAT_EQ(tank_->position.x, 0.0f);
    EXPECT_FLOAT_EQ(tank_->position.z, 0.0f);
    EXPECT_EQ(tank_->heading, c.after);
    // The last free placement is where the box now stands, turned along the wall or not.
    Face now{};
    tank_->PlaceBoxFace(now, tank_->position);
    for (int k = 0; k < 4; ++k) {
      EXPECT_FLOAT_EQ(tank_->lastFreeFace.vertices[k].z, now.vertices[k].z);
      EXPECT_LT(now.vertices[k].z, wall_);
    }
    delete[] now.vertices;
  }
}

// Facing the wall 30 short of it, a five-degree turn swings a front corner about 19 into
// it; with a second wall as close behind, there is no room to slide off.
TEST_F(WallTest, ATurnIntoAWallSlidesTheHullOffItOrIsHeld) {
  struct Case {
    const char* what;
    int turn;
    bool wallBehind;
    int heading;  // after the frame
  } cases[] = {
      {"right, slid off", CmdTurnRight, false, -20},
      {"left, slid off", CmdTurnLeft, false, 20},
      {"right, no room", CmdTurnRight, true, 0},
      {"left, no room", CmdTurnLeft, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Place(0);
    float back = 1e9f;
    for (int k = 0; k < 4; ++k) back = std::min(back, tank_->lastFreeFace.vertices[k].z);
    const float behind = back - 30.0f;
    std::vector<Face> walls = {world_setup::MakeWall(
        {{0.0f, 0.0f, -1.0f}, wall_, {0.0f, 2000.0f, wall_}, 0, kSlidePlus, kSlideMinus})};
    if (c.wallBehind) {
      walls.push_back(world_setup::MakeWall(
          {{0.0f, 0.0f, 1.0f}, -behind, {0.0f, 2000.0f, behind}, 720, kSlideMinus, kSlidePlus}));
    }
    ground_.reset(world_setup::MakeGround(walls));
    tank_->ground = ground_.get();
    tank_->turnCommand = c.turn;
    tank_->Drive();
    EXPECT_EQ(tank_->heading, c.heading);
    EXPECT_FLOAT_EQ(tank_->position.x, 0.0f);
    if (c.heading == 0) {
      EXPECT_FLOAT_EQ(tank_->position.z, 0.0f);
    } else {
      EXPECT_NEAR(tank_->position.z, -21.0f, 1.0f) << "slid straight back off the wall";
    }
    Face now{};
    tank_->PlaceBoxFace(now, tank_->position);
    for (int k = 0; k < 4; ++k) {
      EXPECT_LT(now.vertices[k].z, wall_);
      EXPECT_GT(now.vertices[k].z, c.wallBehind ? behind : -1e9f);
      EXPECT_FLOAT_EQ(tank_->lastFreeFace.vertices[k].z, now.vertices[k].z);
    }
    delete[] now.vertices;
  }
}

TEST_F(WallTest, BackingAwayFromAWallFreesTheTank) {
  Place(50);
  tank_->moveCommand = CmdForward;
  tank_->Drive();
  ASSERT_FLOAT_EQ(tank_->position.z, 0.0f);
  tank_->moveCommand = CmdBackward;
  tank_->Drive();
  EXPECT_LT(tank_->position.z, -90.0f);
  float front = -1e9f;
  for (int k = 0; k < 4; ++k) front = std::max(front, tank_->lastFreeFace.vertices[k].z);
  EXPECT_LT(front, wall_ - 90.0f) << "the free placement follows the tank";
}

// The probe is drawn in the caller's matrix, at the candidate placement, blocked or not.
TEST_F(WallTest, TheTestedFaceIsDrawnAtTheCandidateWhetherOrNotAWallIsCrossed) {
  const float s = 100.0f * std::sin(50 * 3.14159265f / 720),
              c = 100.0f * std::cos(50 * 3.14159265f / 720);
  struct Case {
    int move;
    Vector3 candidate;
    bool blocked;
  } cases[] = {{CmdForward, {s, 2000.0f, c}, true}, {CmdBackward, {-s, 2000.0f, -c}, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.move);
    Place(50);
    tank_->moveCommand = k.move;
    const auto drawn = world_capture::Capture([this] { tank_->PlayerFrame(); });
    EXPECT_EQ(tank_->position.z == 0.0f, k.blocked);
    const auto faces = world_capture::PolygonsAt(drawn, 2000.0f);
    ASSERT_FALSE(faces.empty());
    world_setup::ExpectNear(world_capture::BoundsCentre(faces), k.candidate, "tested face");
  }
}

TEST_F(WallTest, ATankWithoutAUsableBoxFaceIsNeverStoppedByWalls) {
  struct Case {
    const char* what;
    int corners;  // 0: no box groups at all
  } cases[] = {{"no box file", 0}, {"three corners", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Place(0);
    tank_->boxGroups = c.corners ? world_setup::MakeBox(c.corners) : nullptr;
    tank_->boxGroupCount = c.corners ? 1 : 0;
    EXPECT_FALSE(tank_->WallTest({0.0f, 0.0f, 1000.0f}));
    tank_->moveCommand = CmdForward;
    tank_->Drive();
    EXPECT_NEAR(tank_->position.z, 100.0f, 0.01f);
  }
}

// An enemy tank at the origin looking along travelDir at one other object.
// The end of a wall: the block x < end, z > front, seen from the open side. Its front face
// holds a corner that crosses it short of the end; the end face one that crosses it on the
// block's side. A corner that leaves the block in the same step is caught by neither.
std::vector<Face> WallEnd(float front, float end) {
  Face face = world_setup::MakeWall({{0.0f, 0.0f, -1.0f}, front, {end, 2000.0f, front}});
  face.edges[0] = {{-1.0f, 0.0f, 0.0f}, end};
  Face side = world_setup::MakeWall({{1.0f, 0.0f, 0.0f}, -end, {end, 2000.0f, front}});
  side.edges[0] = {{0.0f, 0.0f, 1.0f}, -front};
  // Met nearly head-on, so a blocked tank keeps its heading and its place.
  face.wallHeading = side.wallHeading = 180;
  return {face, side};
}

// Whether the straight way of a corner from a to b (going +x and +z) runs through the block.
bool CutsWallEnd(const MeshVertex& a, const MeshVertex& b, float front, float end) {
  if (a.z >= front || b.z <= front) return false;
  const float t = (front - a.z) / (b.z - a.z);
  return a.x + t * (b.x - a.x) < end && b.x > a.x;
}

// A stall of the renderer drives the tank as one bounded frame. Driving at 45 degrees past the
// end of a wall, its front-left corner would be inside the wall after 500 (a 100 ms frame)
// and beyond the wall's end after 1000: a longer frame would carry the tank through the wall.
TEST_F(CollisionTest, AStalledFrameDoesNotCarryATankThroughTheEndOfAWall) {
  const uint32_t stalls[] = {150, 200, 1000, 30000};
  for (uint32_t stall : stalls) {
    SCOPED_TRACE(stall);
    Tank tank(0, 1, {0.0f, 0.0f, 0.0f});
    world_setup::Equip(tank, &tank, nullptr, nullptr);
    tank.heading = 180;
    tank.PlaceBoxFace(tank.lastFreeFace, tank.position);
    // The front-left corner: farthest along the travel of the two farthest to the left.
    const MeshVertex* lead = &tank.lastFreeFace.vertices[0];
    for (int k = 1; k < 4; ++k) {
      const MeshVertex& v = tank.lastFreeFace.vertices[k];
      const float left = v.z - v.x, leadLeft = lead->z - lead->x;
      if (left > leadLeft + 1.0f || (left > leadLeft - 1.0f && v.x + v.z > lead->x + lead->z)) {
        lead = &v;
      }
    }
    // Along its way the corner enters the block 300 on and leaves it 800 on.
    const float kHalfRoot = std::sqrt(0.5f);
    const float front = lead->z + 300.0f * kHalfRoot, end = lead->x + 800.0f * kHalfRoot;
    std::unique_ptr<Ground> ground(world_setup::MakeGround(WallEnd(front, end)));
    tank.ground = ground.get();

    Face before{};
    tank.PlaceBoxFace(before, tank.position);
    SetClock(10000, 20);
    TickFrameClock(g_frameClock, 9980 + stall);
    tank.Enqueue(CmdForward);
    glPushMatrix();
    tank.Drive();
    glPopMatrix();
    Face after{};
    tank.PlaceBoxFace(after, tank.position);
    for (int k = 0; k < 4; ++k) {
      EXPECT_FALSE(CutsWallEnd(before.vertices[k], after.vertices[k], front, end))
          << "corner " << k << " went through the wall: the tank moved "
          << Distance2D(0.0f, 0.0f, tank.position.x, tank.position.z);
    }
    delete[] before.vertices;
    delete[] after.vertices;
    tank.FreeModels();
  }
}

TEST_F(CollisionTest, ObstructedOnlyByALiveNonPlayerObjectCloseAheadAlongTravel) {
  const float tankLimit = std::sqrt(7000.0f * 7000.0f - 2000.0f * 2000.0f);    // 6708.2
  const float turretLimit = std::sqrt(7000.0f * 7000.0f - 6000.0f * 6000.0f);  // 3605.6
  struct Case {
    const char* what;
    int kind;  // 0 player's tank, 1 enemy tank, 2 turret
    int state;
    Vector3 foot;
    Vector3 travel;
    bool obstructed;
  } cases[] = {
      {"enemy tank just inside", 1, 0, {tankLimit - 10, 0, 0}, {1, 0, 0}, true},
      {"enemy tank just outside", 1, 0, {tankLimit + 10, 0, 0}, {1, 0, 0}, false},
      {"turret just inside", 2, 0, {turretLimit - 5, 0, 0}, {1, 0, 0}, true},
      {"turret just outside", 2, 0, {turretLimit + 5, 0, 0}, {1, 0, 0}, false},
      {"player's tank ahead", 0, 0, {1000, 0, 0}, {1, 0, 0}, false},
      {"wreck ahead", 1, 1, {1000, 0, 0}, {1, 0, 0}, false},
      {"enemy behind", 1, 0, {-1000, 0, 0}, {1, 0, 0}, false},
      {"enemy abeam", 1, 0, {0, 0, 3000}, {1, 0, 0}, false},
      {"not travelling", 1, 0, {1000, 0, 0}, {0, 0, 0}, false},
      {"straight ahead along +z", 1, 0, {0, 0, 5000}, {0, 0, 1}, true},
      {"straight ahead along -z", 1, 0, {0, 0, -5000}, {0, 0, -1}, true},
      {"ahead on a diagonal", 1, 0, {3000, 0, 3000}, {0.7071f, 0, 0.7071f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tank self(1, 0, {0.0f, 0.0f, 0.0f});
    std::unique_ptr<Turret> other;
    if (c.kind == 2) {
      other = std::make_unique<Turret>(2, 0, c.foot);
    } else {
      other = std::make_unique<Tank>(c.kind, c.kind == 0 ? 1 : 0, c.foot);
    }
    other->state = c.state;
    self.objects = world_setup::Link({other.get(), &self});
    self.travelDir = c.travel;
    EXPECT_EQ(self.IsObstructed(), c.obstructed);
  }
}

TEST_F(CollisionTest, ATankAloneInItsListIsNeverObstructed) {
  Tank self(1, 0, {0.0f, 0.0f, 0.0f});
  self.objects = world_setup::Link({&self});
  self.travelDir = {1.0f, 0.0f, 0.0f};
  EXPECT_FALSE(self.IsObstructed());
}

}  // namespace
