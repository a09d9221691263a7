#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "fixtures/world/world_setup.h"
#include "world/shell.h"
#include "world/tank.h"

namespace {

using world_setup::CountShells;
using world_setup::SetClock;

// The player's tank first in the list, then one enemy tank at the origin facing +z.
class EnemyTest : public world_setup::ArenaTest {
 protected:
  void SetUp() override {
    ArenaTest::SetUp();
    if (IsSkipped()) return;
    list_ = world_setup::Link({&player_, &enemy_});
    Arm(list_);
    world_setup::Equip(enemy_, list_, ground_.get(), &shells_);
  }
  // Puts the player's tank at planar distance d along the bearing (angle units) from the enemy.
  void PlacePlayer(float d, double bearing) {
    const double a = bearing * 3.14159265358979 / 720.0;
    player_.position = {static_cast<float>(d * std::sin(a)), 0.0f,
                        static_cast<float>(d * std::cos(a))};
  }
  // The enemy back at the origin facing +z, its gun at turretHeading; the player 50000 away.
  void Restart(int turretHeading, double bearing) {
    enemy_.position = {0.0f, 0.0f, 0.0f};
    enemy_.heading = 0;
    enemy_.turretHeading = turretHeading;
    PlacePlayer(50000.0f, bearing);
  }
  void Frame(uint32_t now, uint32_t frame = 20) {
    SetClock(now, frame);
    enemy_.EnemyFrame();
  }
  EnemyTank enemy_{1, 0, {0.0f, 0.0f, 0.0f}};
  WorldObject* list_ = nullptr;
};

TEST_F(EnemyTest, ActsUpToExactlyTheViewRangeAndWaitsBeyondIt) {
  struct Case {
    float d;
    bool acts;
  } cases[] = {{100000.0f, true}, {100001.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    enemy_.position = {0.0f, 0.0f, 0.0f};
    enemy_.travelDir = {0.3f, 0.0f, 0.4f};
    enemy_.nextShotTime = 0;
    shells_.FreeShells();
    player_.position = {0.0f, 0.0f, c.d};
    Frame(10000);
    EXPECT_EQ(CountShells(shells_), c.acts ? 1 : 0);
    EXPECT_NEAR(enemy_.position.z, c.acts ? 140.0f : 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(enemy_.travelDir.x, 0.0f);
    EXPECT_FLOAT_EQ(enemy_.travelDir.z, c.acts ? 1.0f : 0.0f);
  }
}

// The gun fires every 4000 ms whether or not it is on target.
TEST_F(EnemyTest, FiresOnItsFirstFrameInRangeThenEveryReloadWhereverTheGunPoints) {
  PlacePlayer(50000.0f, -700);  // nearly behind: the gun is far off target for many frames
  const struct {
    uint32_t at;
    int shells;
  } frames[] = {{10000, 1}, {12000, 1}, {14000, 1}, {14020, 2}, {18020, 2}, {18040, 3}};
  for (const auto& f : frames) {
    SCOPED_TRACE(f.at);
    Frame(f.at);
    EXPECT_EQ(CountShells(shells_), f.shells);
  }
  ASSERT_NE(shells_.head, nullptr);
  EXPECT_FLOAT_EQ(shells_.head->position.y, 2750.0f);
  EXPECT_EQ(shells_.head->heading, enemy_.shotAngles.heading);
  EXPECT_GT(std::abs(shells_.head->heading - -700), 400) << "fired far off target";
}

TEST_F(EnemyTest, JustInsideThirtyThousandItHoldsItsHeadingWhileItsGunFollows) {
  enemy_.heading = 100;
  const double bearings[] = {300, 500, 700, -1000};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(bearings[i]);
    PlacePlayer(29999.0f, bearings[i]);
    const int gunBefore = enemy_.turretHeading;
    Frame(10000 + 20 * i);
    EXPECT_EQ(enemy_.heading, 100);
    EXPECT_FLOAT_EQ(enemy_.position.x, 0.0f);
    EXPECT_FLOAT_EQ(enemy_.position.z, 0.0f);
    EXPECT_FLOAT_EQ(enemy_.travelDir.x, 0.0f);
    EXPECT_FLOAT_EQ(enemy_.travelDir.z, 0.0f);
    EXPECT_NE(enemy_.turretHeading, gunBefore);
  }
}

// Frame time 20: the body's half step is 10 (sector +-30), the turret's 40 (sector +-40).
TEST_F(EnemyTest, TwentyMillisecondFramesGiveHalfStepsOfTenForTheBodyAndFortyForTheGun) {
  struct Case {
    double bearing;
    int heading;        // after the frame
    float advance;      // along +z
    int turretHeading;  // after the frame
  } cases[] = {
      {100, 10, 0.0f, 40},     // both outside their sectors, to the left
      {-100, -10, 0.0f, -40},  // and to the right
      {25, 0, 140.0f, 25},     // inside both: drives on, gun snaps onto the bearing
      {38, 10, 0.0f, 38},      // the body turns, the gun snaps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bearing);
    Restart(0, c.bearing);
    Frame(10000);
    EXPECT_EQ(enemy_.heading, c.heading);
    EXPECT_NEAR(enemy_.position.z, c.advance, 0.01f);
    EXPECT_NEAR(enemy_.turretHeading, c.turretHeading, 1);
  }
}

// Frame time 1: the body's half step would be 0, so every other frame holds and the next
// decides on both milliseconds (half step 1, sector +-3); the gun's half step is 2 each frame.
TEST_F(EnemyTest, OneMillisecondFramesDecideEveryOtherFrameOnTheTimeGathered) {
  struct Case {
    double bearing;
    int heading[4];
    float advance[4];
  } cases[] = {
      {0, {0, 0, 0, 0}, {0.0f, 14.0f, 14.0f, 28.0f}},
      {1, {0, 0, 0, 0}, {0.0f, 14.0f, 14.0f, 28.0f}},
      {-1, {0, 0, 0, 0}, {0.0f, 14.0f, 14.0f, 28.0f}},
      {10, {0, 1, 1, 2}, {0.0f, 0.0f, 0.0f, 0.0f}},  // outside the sector: turns, no drive
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bearing);
    Restart(300, c.bearing);
    for (int i = 0; i < 4; ++i) {
      Frame(10000 + i, 1);
      EXPECT_EQ(enemy_.heading, c.heading[i]) << "frame " << i;
      EXPECT_NEAR(enemy_.position.z, c.advance[i], 0.01f) << "frame " << i;
      EXPECT_EQ(enemy_.turretHeading, 300 - 2 * (i + 1));
    }
  }
}

TEST_F(EnemyTest, OfTwoEnemiesInARowTheRearOneStopsUntilTheFrontOneIsAWreck) {
  EnemyTank front{1, 0, {0.0f, 0.0f, 5000.0f}};
  list_ = world_setup::Link({&player_, &enemy_, &front});
  world_setup::Equip(front, list_, ground_.get(), &shells_);
  enemy_.objects = list_;
  player_.position = {0.0f, 0.0f, 60000.0f};
  SetClock(10000, 20);
  enemy_.EnemyFrame();
  front.EnemyFrame();
  EXPECT_FLOAT_EQ(enemy_.position.z, 0.0f) << "the front tank is ahead within 7000";
  EXPECT_NEAR(front.position.z, 5140.0f, 0.01f);
  EXPECT_FLOAT_EQ(enemy_.travelDir.z, 1.0f) << "it still wants to go on";

  front.state = 1;
  for (int i = 1; i <= 3; ++i) {
    SetClock(10000 + 20 * i, 20);
    enemy_.EnemyFrame();
  }
  EXPECT_NEAR(enemy_.position.z, 420.0f, 0.01f);
}

}  // namespace
