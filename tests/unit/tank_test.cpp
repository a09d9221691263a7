#include "world/tank.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fixtures/world/gl_capture.h"
#include "fixtures/world/world_setup.h"
#include "platform/win.h"
#include "support/message_boxes.h"
#include "world/shell.h"
#include "world/tuning.h"
#include "world/turret.h"

namespace {

using world_capture::BoundsCentre;
using world_capture::Capture;
using world_capture::Lines;
using world_capture::PolygonsAt;
using world_setup::CountShells;
using world_setup::ExpectNear;

// Heights of the fixture model's parts for a tank standing at y = 0: wheels on the ground,
// the hull at 500, the turret on its mount at 2000, the barrel at its pivot 750 above.
constexpr float kWheelY = 0.0f, kHullY = 500.0f, kTurretY = 2000.0f, kBarrelY = 2750.0f;

class TankTest : public world_setup::GameDirTest {
 protected:
  Tank player{0, 1, {0.0f, 0.0f, 0.0f}};
  ShellList shells;
};

TEST_F(TankTest, StartValuesOfThePlayersAndTheComputersTanks) {
  struct Case {
    bool enemy;
    int hitPoints, reloadTime, turretTurnRate;
    float speed;
  };
  const Case cases[] = {{false, 20, 2000, 2, 5.0f}, {true, 3, 4000, 4, 7.0f}};
  for (const Case& c : cases) {
    Tank* t = c.enemy ? new EnemyTank(1, 0, {100.0f, 0.0f, 200.0f})
                      : new Tank(0, 1, {100.0f, 0.0f, 200.0f});
    t->heading = 99;
    t->Start(&player, nullptr, &shells);
    EXPECT_EQ(t->hitPoints, c.hitPoints);
    EXPECT_EQ(t->reloadTime, c.reloadTime);
    EXPECT_EQ(t->turretTurnRate, c.turretTurnRate);
    EXPECT_FLOAT_EQ(t->speed, c.speed);
    EXPECT_FLOAT_EQ(t->step, 16.0f * c.speed);
    EXPECT_EQ(t->turnRate, 1);
    EXPECT_EQ(t->turnStep, 16);
    EXPECT_FLOAT_EQ(t->viewRange, 100000.0f);
    EXPECT_FLOAT_EQ(t->turretMount.y, 2000.0f);
    EXPECT_FLOAT_EQ(t->barrelPivot.y, 750.0f);
    EXPECT_EQ(t->heading, 0);
    EXPECT_EQ(t->turretCommand, CmdStopTurret);
    EXPECT_EQ(t->objects, &player);
    EXPECT_EQ(t->shells, &shells);
    // A tank stands on its foot: no turret rise, and it is aimed at 2000 above it.
    EXPECT_FLOAT_EQ(t->position.y, 0.0f);
    Vector3 aim;
    t->GetPosition(aim);
    EXPECT_FLOAT_EQ(aim.y, 2000.0f);
    // Every tank's collision probe has corners of its own.
    ASSERT_NE(t->lastFreeFace.vertices, nullptr);
    EXPECT_EQ(t->lastFreeFace.vertexCount, 4);
    EXPECT_NE(t->lastFreeFace.vertices, player.lastFreeFace.vertices);
    // ... which start as the collision box at the starting placement (raised by 2000).
    const MeshVertex& corner = t->lastFreeFace.vertices[0];
    EXPECT_FLOAT_EQ(corner.x, 100.0f - 600.0f);
    EXPECT_FLOAT_EQ(corner.y, 2000.0f);
    EXPECT_FLOAT_EQ(corner.z, 200.0f - 900.0f);
    ASSERT_EQ(t->bodyGroupCount, 1);
    EXPECT_EQ(t->boxGroupCount, 1);
    EXPECT_EQ(t->turretStripCount, 2);
    delete t;
  }
}

TEST_F(TankTest, AnglesReportTheTurretsAbsoluteHeading) {
  player.pitch = 7;
  player.heading = 1400;
  player.turretHeading = 100;
  AngleTriple a;
  player.GetAngles(a);
  EXPECT_EQ(a.baseYaw, 0);
  EXPECT_EQ(a.pitch, 7);
  EXPECT_EQ(a.heading, 60);
}

TEST_F(TankTest, WheelOrderFileDecidesWhichElementFilesAreRead) {
  struct Case {
    const char* name;
    const char* orderFile;
    std::vector<int> indexCounts;  // one per strip, from wheel_e<i>.txt
    size_t wheelTriangles;
  };
  const Case cases[] = {
      {"three", "wheels\n3\n0 0\n1 0\n2 0\n", {3, 4, 5}, 1 + 2 + 3},
      {"none", "wheels\n0\n", {}, 0},
      {"eleven",
       "wheels\n11\n0 0\n1 0\n2 0\n3 0\n4 0\n5 0\n6 0\n7 0\n8 0\n9 0\n10 0\n",
       {3, 4, 5, 3, 3, 3, 3, 3, 3, 3, 4},
       1 + 2 + 3 + 7 + 2},
  };
  for (const Case& c : cases) {
    const std::string models = world_setup::CopyGameDir(std::string("wheels_") + c.name);
    const std::string stank = models + "/obj/tank/stank/";
    ASSERT_TRUE(world_setup::WriteFile(stank + "wheel_o.txt", c.orderFile));
    for (int i = 3; i < 10; ++i) {
      ASSERT_TRUE(world_setup::WriteFile(stank + "wheel_e" + std::to_string(i) + ".txt",
                                         "filler\n3\n0 1 2\n"));
    }
    ASSERT_TRUE(world_setup::WriteFile(stank + "wheel_e10.txt", "tenth\n4\n0 1 2 3\n"));
    world_setup::WorkingDir inside(models);
    Tank t{0, 2, {0.0f, 0.0f, 0.0f}};
    t.Start(&t, nullptr, nullptr);
    ASSERT_EQ(t.wheelStripCount, static_cast<int32_t>(c.indexCounts.size())) << c.name;
    for (size_t i = 0; i < c.indexCounts.size(); ++i) {
      EXPECT_EQ(t.wheelStrips[i].indexCount, c.indexCounts[i]) << c.name << " strip " << i;
      EXPECT_NE(t.wheelStrips[i].indices, nullptr) << c.name << " strip " << i;
    }
    const auto drawn = Capture([&t] { t.RunFrame(); });
    EXPECT_EQ(PolygonsAt(drawn, kWheelY).size(), c.wheelTriangles) << c.name;
  }
}

TEST_F(TankTest, ModelDrawingPlacesTurretAndBarrelOnTheBody) {
  struct Case {
    int heading, turretHeading, barrelPitch;
    Vector3 barrelCentre;  // the barrel strip spans x 0..40, z 0..400 around its pivot
  };
  const Case cases[] = {
      {0, 0, 0, {1020, kBarrelY, 2200}},
      {0, 360, 0, {1200, kBarrelY, 1980}},         // turret a quarter turn to the right
      {360, 360, 0, {980, kBarrelY, 1800}},        // body and turret: half a turn
      {0, 0, 360, {1020, kBarrelY + 200, 2000}},   // barrel raised straight up
      {0, 0, 3, {1020, kBarrelY, 2200}},           // under a degree: drawn level
      {0, 0, -3, {1020, kBarrelY - 3.49f, 2200}},  // ... but a negative one rounds down
  };
  for (const Case& c : cases) {
    Tank shown{0, 2, {1000.0f, 0.0f, 2000.0f}};
    shown.Start(&shown, nullptr, nullptr);
    shown.heading = c.heading;
    shown.turretHeading = c.turretHeading;
    shown.barrelPitch = c.barrelPitch;
    const auto drawn = Capture([&shown] { shown.RunFrame(); });
    ExpectNear(BoundsCentre(PolygonsAt(drawn, kWheelY)), {1000, kWheelY, 2000}, "wheels");
    ExpectNear(BoundsCentre(PolygonsAt(drawn, kHullY)), {1000, kHullY, 2000}, "hull");
    ExpectNear(BoundsCentre(PolygonsAt(drawn, kTurretY)), {1000, kTurretY, 2000}, "turret");
    // The barrel's two triangles come last.
    ASSERT_GE(drawn.size(), 2u);
    const std::vector<world_capture::Primitive> barrel(drawn.end() - 2, drawn.end());
    ExpectNear(BoundsCentre(barrel), c.barrelCentre, "barrel");
    EXPECT_TRUE(Lines(drawn).empty());
  }
}

TEST_F(TankTest, ObjectsOfOneSceneShareItsModelsAndFreeingOneLeavesTheOthersDrawn) {
  ModelCache scene;
  Tank shown{0, 2, {1000.0f, 0.0f, 2000.0f}};
  EnemyTank enemy{1, 0, {5000.0f, 0.0f, 2000.0f}};
  Turret turret{2, 0, {9000.0f, 0.0f, 2000.0f}};
  for (WorldObject* o : std::initializer_list<WorldObject*>{&shown, &enemy, &turret}) {
    o->models = &scene;
    o->Start(&player, nullptr, &shells);
  }
  EXPECT_EQ(enemy.bodyGroups, shown.bodyGroups);
  EXPECT_EQ(enemy.boxGroups, shown.boxGroups);
  EXPECT_EQ(enemy.wheelVertices, shown.wheelVertices);
  EXPECT_EQ(enemy.wheelStrips, shown.wheelStrips);
  EXPECT_EQ(enemy.turretVertices, shown.turretVertices);
  EXPECT_EQ(enemy.turretStrips, shown.turretStrips);
  EXPECT_EQ(enemy.wheelStripCount, shown.wheelStripCount);
  ASSERT_NE(shown.bodyGroups, nullptr);
  ASSERT_NE(shown.wheelStrips, nullptr);
  // What each object changes stays its own: the collision probe.
  EXPECT_NE(enemy.lastFreeFace.vertices, shown.lastFreeFace.vertices);
  // The turret's model is other files.
  ASSERT_NE(turret.turretVertices, nullptr);
  EXPECT_NE(turret.turretVertices, shown.turretVertices);
  // A tank started outside any scene reads a copy of its own.
  player.Start(&player, nullptr, &shells);
  EXPECT_NE(player.bodyGroups, shown.bodyGroups);
  EXPECT_NE(player.wheelVertices, shown.wheelVertices);

  const size_t drawnBefore = Capture([&shown] { shown.RunFrame(); }).size();
  ASSERT_GT(drawnBefore, 0u);
  enemy.FreeModels();
  player.FreeModels();
  EXPECT_EQ(enemy.bodyGroups, nullptr);
  EXPECT_EQ(enemy.wheelStrips, nullptr);
  EXPECT_EQ(Capture([&shown] { shown.RunFrame(); }).size(), drawnBefore);
}

TEST_F(TankTest, ShownTankStandsStillAndNeverFires) {
  Tank shown{0, 1, {1000.0f, 0.0f, 2000.0f}};
  shown.controlMode = 2;  // as the title scene sets it after loading
  shown.Start(&shown, nullptr, nullptr);
  shown.Enqueue(CmdForward);
  shown.Enqueue(CmdFire);
  for (int frame = 0; frame < 50; ++frame) {
    world_setup::SetClock(1000 + 16 * frame, 16);
    Capture([&shown] { shown.RunFrame(); });
  }
  ExpectNear(shown.position, {1000, 0, 2000}, "position");
  EXPECT_EQ(shown.heading, 0);
  EXPECT_EQ(shown.lastShotTry, 0u);
  EXPECT_EQ(shown.Dequeue(), CmdForward) << "the shown tank reads no commands";
}

// Every object takes one hit point a hit and is a wreck at the last; a wreck still takes hits.
TEST_F(TankTest, TheNthHitDestroys) {
  struct Case {
    const char* name;
    std::unique_ptr<Turret> object;
    Vector3 onTarget;
    int hitPoints;
  };
  Case cases[] = {
      {"turret",
       std::make_unique<Turret>(2, 0, Vector3{0.0f, 0.0f, 0.0f}),
       {0.0f, 4000.0f, 3999.0f},
       tuning::turret::kTurretHitPoints},
      {"enemy",
       std::make_unique<EnemyTank>(1, 0, Vector3{1000.0f, 0.0f, 2000.0f}),
       {1000.0f, 1000.0f, 2000.0f},
       tuning::tank::kEnemyHitPoints},
      {"player",
       std::make_unique<Tank>(0, 1, Vector3{1000.0f, 0.0f, 2000.0f}),
       {1000.0f, 1000.0f, 2000.0f},
       tuning::tank::kPlayerHitPoints},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Turret& o = *c.object;
    o.Start(&player, nullptr, &shells);
    ASSERT_EQ(o.hitPoints, c.hitPoints);
    for (int hit = 1; hit <= c.hitPoints + 1; ++hit) {
      EXPECT_TRUE(o.TakeHit(c.onTarget)) << "hit " << hit;
      EXPECT_EQ(o.hitPoints, c.hitPoints - hit) << "hit " << hit;
      EXPECT_EQ(o.state, hit >= c.hitPoints ? 1 : 0) << "hit " << hit;
    }
  }
}

TEST_F(TankTest, ADestroyedEnemyIsDrawnAsAWreck) {
  EnemyTank enemy{1, 0, {1000.0f, 0.0f, 2000.0f}};
  enemy.Start(&player, nullptr, &shells);
  // Alive it is drawn on its wheels.
  EXPECT_FALSE(PolygonsAt(Capture([&enemy] { enemy.RunFrame(); }), kWheelY).empty());
  const Vector3 before = enemy.position;
  const int shotsBefore = CountShells(shells);
  for (int hit = 0; hit < tuning::tank::kEnemyHitPoints; ++hit) {
    EXPECT_TRUE(enemy.TakeHit({1000.0f, 1000.0f, 2000.0f}));
  }
  ASSERT_EQ(enemy.state, 1);
  for (int frame = 0; frame < 10; ++frame) {
    world_setup::SetClock(1000 + 16 * frame, 16);
    const auto drawn = Capture([&enemy] { enemy.RunFrame(); });
    // No wheels, the hull where it was, the turret blown 2000 above its mount.
    EXPECT_TRUE(PolygonsAt(drawn, kWheelY).empty());
    ExpectNear(BoundsCentre(PolygonsAt(drawn, kHullY)), {1000, kHullY, 2000}, "hull");
    ExpectNear(BoundsCentre(PolygonsAt(drawn, kTurretY + 2000)), {1000, kTurretY + 2000, 2000},
               "turret");
    // The barrel (last) keeps the elevation it had, on the raised turret.
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_NEAR(BoundsCentre({drawn.end() - 2, drawn.end()}).y, kBarrelY + 2000, 250.0f);
    EXPECT_TRUE(Lines(drawn).empty());
  }
  ExpectNear(enemy.position, before, "position");
  EXPECT_EQ(CountShells(shells), shotsBefore);
}

TEST_F(TankTest, WreckOutOfViewIsNotDrawnAndStopsDrifting) {
  EnemyTank enemy{1, 0, {100001.0f, 0.0f, 0.0f}};
  enemy.Start(&player, nullptr, &shells);
  enemy.state = 1;
  enemy.travelDir = {0.6f, 0.0f, 0.8f};
  EXPECT_TRUE(Capture([&enemy] { enemy.RunFrame(); }).empty());
  EXPECT_FLOAT_EQ(enemy.travelDir.x, 0.0f);
  EXPECT_FLOAT_EQ(enemy.travelDir.z, 0.0f);
  // At exactly the view range it is still drawn.
  enemy.position.x = 100000.0f;
  EXPECT_FALSE(Capture([&enemy] { enemy.RunFrame(); }).empty());
}

void StartWithBoxesOnStderr() {
  platform::SetMessageBoxHook(testing_boxes::PrintBox);
  Tank t{0, 1, {0.0f, 0.0f, 0.0f}};
  t.Start(&t, nullptr, nullptr);
}

TEST(TankDeathTest, HullThatYieldsNothingEndsTheProcess) {
#ifdef _WIN32
  // Under Wine the death test's child writes to a standard error the parent never reads.
  GTEST_SKIP() << "child's standard error is not captured";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  world_setup::BuildTables();
  const std::string models = world_setup::CopyGameDir("no_hull");
  ASSERT_EQ(std::remove((models + "/obj/tank/stank/tank1.txt").c_str()), 0);
  world_setup::WorkingDir inside(models);
  EXPECT_EXIT(StartWithBoxesOnStderr(), ::testing::ExitedWithCode(1),
              "box <car/Tank1.txt> <화일 읽기 실패> 16 unowned");
}

}  // namespace
