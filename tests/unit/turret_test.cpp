#include "world/turret.h"

#include <gtest/gtest.h>

#include <vector>

#include "fixtures/world/gl_capture.h"
#include "fixtures/world/world_setup.h"
#include "world/shell.h"
#include "world/tank.h"
#include "world/tuning.h"

namespace {

using world_capture::Capture;
using world_capture::Lines;
using world_capture::PolygonsAt;
using world_setup::CountShells;

// A turret standing at the origin with its foot at y = 0 (origin 4000, pivot 5500), aiming
// at a tank that stands on the ground (aim point 2000).
class TurretTest : public world_setup::GameDirTest {
 protected:
  void SetUp() override {
    GameDirTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    turret.Start(&player, nullptr, &shells);
  }

  // One frame at the given time; returns what the turret drew.
  std::vector<world_capture::Primitive> Frame(uint32_t now, uint32_t frameTime = 16) {
    world_setup::SetClock(now, frameTime);
    return Capture([this] { turret.RunFrame(); });
  }

  Tank player{0, 1, {0.0f, 0.0f, 5000.0f}};
  ShellList shells;
  Turret turret{2, 0, {0.0f, 0.0f, 0.0f}};
};

TEST_F(TurretTest, StandsOnItsFootAndIsAimedAtAboveIt) {
  EXPECT_FLOAT_EQ(turret.position.y, 4000.0f);
  Vector3 aim;
  turret.GetPosition(aim);
  EXPECT_FLOAT_EQ(aim.y, 6000.0f);
  EXPECT_EQ(turret.hitPoints, 5);
  EXPECT_EQ(turret.state, 0);
  EXPECT_EQ(turret.next, nullptr);
  // Both strips of the model were filled from their element files.
  ASSERT_EQ(turret.turretStripCount, 2);
  EXPECT_EQ(turret.turretVertexCount, 8);
  EXPECT_EQ(turret.turretStrips[0].indexCount, 4);
  EXPECT_EQ(turret.turretStrips[1].indexCount, 4);
}

TEST_F(TurretTest, RangeGateDecidesDrawingAimingAndFiring) {
  struct Case {
    float distance;
    float attackRange;
    bool drawn, aims;
  };
  const Case cases[] = {
      {2999.0f, 100000.0f, true, false},  // too close to depress the gun
      {3000.0f, 100000.0f, true, true},     {99999.0f, 100000.0f, true, true},
      {100000.0f, 100000.0f, false, false},  // at the view range: not even drawn
      {50000.0f, 40000.0f, true, false},     // out of attack range, still in view
  };
  uint32_t now = 1000;
  for (const Case& c : cases) {
    Turret t{2, 0, {0.0f, 0.0f, 0.0f}};
    ShellList list;
    t.Start(&player, nullptr, &list);
    t.attackRange = c.attackRange;
    player.position = {c.distance, 0.0f, 0.0f};  // due +x: bearing 360
    world_setup::SetClock(now += 16, 16);
    const auto drawn = Capture([&t] { t.RunFrame(); });

    EXPECT_EQ(!PolygonsAt(drawn, 4000.0f).empty(), c.drawn) << c.distance;
    EXPECT_EQ(Lines(drawn).size(), c.aims ? 1u : 0u) << c.distance;
    EXPECT_EQ(CountShells(list), c.aims ? 1 : 0) << c.distance;
    EXPECT_EQ(t.heading != 0, c.aims) << c.distance;
  }
}

TEST_F(TurretTest, TurnsHalfAStepInHeadingAndAFullStepInPitch) {
  struct Case {
    uint32_t frameTime;
    int startHeading;
    Vector3 target;
    int heading, pitch;
  };
  const Case cases[] = {
      // 16 ms: heading 8 towards +x, barrel 16 down towards the low target.
      {16, 0, {5000, 0, 0}, 8, -16},
      {16, 0, {-5000, 0, 0}, -8, -16},
      // Turning past a full turn stays within one turn, keeping the sign.
      {16, 1436, {5000, 0, 0}, 4, -16},
      {16, -1436, {-5000, 0, 0}, -4, -16},
      // Within one half step of the target: the heading snaps onto its bearing.
      {16, 0, {50, 0, 5000}, 2, -16},
  };
  for (const Case& c : cases) {
    turret.heading = c.startHeading;
    turret.pitch = 0;
    player.position = c.target;
    Frame(2000, c.frameTime);
    EXPECT_EQ(turret.heading, c.heading) << c.target.x << "," << c.target.z;
    EXPECT_EQ(turret.pitch, c.pitch) << c.target.x << "," << c.target.z;
  }
}

// 1 ms: a half step would be 0; the first frame gathers and the second turns one unit, so
// that the heading keeps its rate of half a unit per millisecond. The barrel's full step
// moves every frame.
TEST_F(TurretTest, OneMillisecondFramesTurnAUnitEveryOtherFrame) {
  struct Case {
    Vector3 target;
    int headings[4];
  };
  const Case cases[] = {
      {{5000, 0, 5000}, {0, 1, 1, 2}},
      {{0, 0, -5000}, {0, 1, 1, 2}},  // straight behind counts as beyond the plus side
  };
  for (const Case& c : cases) {
    turret.heading = 0;
    turret.pitch = 0;
    turret.halfCarry = 0;
    player.position = c.target;
    for (int frame = 0; frame < 4; ++frame) {
      Frame(2000 + frame, 1);
      EXPECT_EQ(turret.heading, c.headings[frame]) << c.target.z << ", frame " << frame;
      EXPECT_EQ(turret.pitch, -(frame + 1));
    }
  }
}

TEST_F(TurretTest, BarrelSettlesOnTheElevation) {
  player.position = {0.0f, 3500.0f, 5000.0f};  // aim point level with the pivot
  turret.pitch = 10;
  Frame(2000, 16);
  EXPECT_EQ(turret.pitch, 0);
}

TEST_F(TurretTest, AimLineAndBarrelPointAtTheTarget) {
  player.position = {0.0f, 0.0f, 5000.0f};
  const auto drawn = Frame(2000);
  // The barrel (the last two triangles) leans down towards the low target, like the line.
  ASSERT_GE(drawn.size(), 3u);
  const Vector3 barrel = world_capture::BoundsCentre({drawn.end() - 2, drawn.end()});
  EXPECT_LT(barrel.y, 5500.0f);
  EXPECT_GT(barrel.z, 100.0f);
  const auto lines = Lines(drawn);
  ASSERT_EQ(lines.size(), 1u);
  const Vector3 from = lines[0].points[0], to = lines[0].points[1];
  EXPECT_NEAR(from.x, 0.0f, 1.0f);
  EXPECT_NEAR(from.y, 5500.0f, 1.0f);
  EXPECT_NEAR(from.z, 0.0f, 1.0f);
  EXPECT_NEAR(Distance3D(from, to), 20000.0f, 2.0f);
  EXPECT_GT(to.z, 19000.0f);
  EXPECT_LT(to.y, from.y);  // the barrel is lowered towards the target
  // It leaves the line state as it found it, and white as the colour.
  EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
  GLfloat width = 0.0f, colour[4];
  glGetFloatv(GL_LINE_WIDTH, &width);
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_FLOAT_EQ(width, 1.0f);
  EXPECT_FLOAT_EQ(colour[2], 1.0f);
}

TEST_F(TurretTest, AWreckIsHitOnlyWithinItsRadiusAndIsDrawnRaised) {
  const Vector3 onTarget = {0.0f, 4000.0f, 3999.0f};
  for (int hit = 0; hit <= tuning::turret::kTurretHitPoints; ++hit) {
    EXPECT_TRUE(turret.TakeHit(onTarget));
  }
  ASSERT_EQ(turret.state, 1);
  ASSERT_EQ(turret.hitPoints, -1);
  // The hit radius is measured from the stored position, not the aim point.
  EXPECT_FALSE(turret.TakeHit({0.0f, 4000.0f, 4000.0f}));
  EXPECT_FALSE(turret.TakeHit({0.0f, 8000.0f, 0.0f}));
  EXPECT_EQ(turret.hitPoints, -1);

  const auto drawn = Frame(2000);
  EXPECT_TRUE(PolygonsAt(drawn, 4000.0f).empty());
  EXPECT_FALSE(PolygonsAt(drawn, 6000.0f).empty());
  EXPECT_TRUE(Lines(drawn).empty());
  EXPECT_EQ(CountShells(shells), 0);
}

TEST_F(TurretTest, FiresAtOnceThenEveryReloadTimeRoundedUpToFrames) {
  struct Case {
    uint32_t frameTime;
    int frames;
    std::vector<int> shotFrames;
  };
  const Case cases[] = {
      // 1500 ms is 93.75 frames of 16 ms: the next shot waits for the 94th.
      {16, 200, {10, 104, 198}},
      // A frame that lands exactly on the reload end is still too early.
      {500, 20, {10, 14, 18}},
  };
  for (const Case& c : cases) {
    ShellList list;
    Turret first{2, 0, {0.0f, 0.0f, 0.0f}}, second{2, 0, {2000.0f, 0.0f, 0.0f}};
    Turret* turrets[2] = {&first, &second};
    for (Turret* t : turrets) t->Start(&player, nullptr, &list);
    player.position = {0.0f, 0.0f, 2000.0f};  // within 3000 of both turrets
    std::vector<int> shotFrames[2];
    for (int frame = 0; frame < c.frames; ++frame) {
      if (frame == 10) player.position = {0.0f, 0.0f, 6000.0f};
      world_setup::SetClock(1000 + c.frameTime * frame, c.frameTime);
      for (int i = 0; i < 2; ++i) {
        const int before = CountShells(list);
        Capture([&] { turrets[i]->RunFrame(); });
        if (CountShells(list) > before) shotFrames[i].push_back(frame);
      }
    }
    EXPECT_EQ(shotFrames[0], c.shotFrames) << c.frameTime << " ms";
    EXPECT_EQ(shotFrames[1], c.shotFrames) << c.frameTime << " ms";
  }
}

TEST_F(TurretTest, NoShellListMeansNoShotButTheRuleStillRuns) {
  Turret lone{2, 0, {0.0f, 0.0f, 0.0f}};
  lone.Start(&player, nullptr, nullptr);
  player.position = {0.0f, 0.0f, 6000.0f};
  world_setup::SetClock(3000, 16);
  Capture([&lone] { lone.RunFrame(); });
  EXPECT_EQ(lone.lastShotTry, 3000u);
  EXPECT_EQ(lone.nextShotTime, 4500u);
}

TEST_F(TurretTest, ShortOrderFileFillsOnlyTheStripsItHas) {
  const std::string dirName = world_setup::CopyGameDir("turret_short_order");
  ASSERT_TRUE(
      world_setup::WriteFile(dirName + "/obj/turret/turret1_o1.txt", "one strip\n1\n0 0\n"));
  world_setup::WorkingDir inside(dirName);
  Turret t{2, 0, {0.0f, 0.0f, 0.0f}};
  t.Start(&player, nullptr, &shells);
  EXPECT_EQ(t.turretStripCount, 1);
  EXPECT_EQ(t.turretStrips[0].indexCount, 4);
  // Drawn without its barrel: the two triangles of the body and the aim line.
  world_setup::SetClock(2000, 16);
  const auto drawn = Capture([&t] { t.RunFrame(); });
  EXPECT_EQ(drawn.size(), 3u);
  EXPECT_EQ(PolygonsAt(drawn, 4000.0f).size(), 2u);
}

}  // namespace
