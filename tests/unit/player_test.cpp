/*
 * Drives the player's tank on a clock the tests set and checks its movement, steering, gun
 * elevation, reload and the shells it adds to the shared list. Commands reach the tank through its
 * queue, from which a frame takes one, or directly through HandleCommand or the command fields
 * when a test leaves the queue out. Within a frame the turret steers first, then the queued
 * command is taken, then the hull turns and moves; so hull commands act in the same frame and
 * turret commands in the next. Angles count 1440 to a full turn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "fixtures/world/world_setup.h"
#include "world/shell.h"
#include "world/tank.h"
#include "world/turret.h"

namespace {

using world_setup::CountShells;
using world_setup::SetClock;

// The player's tank alone in its list unless a test adds more.
class PlayerTest : public world_setup::ArenaTest {
 protected:
  void SetUp() override {
    ArenaTest::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be checked here
    // before the tank is armed.
    if (IsSkipped()) return;
    Arm(&player_);
  }
  void Frame(uint32_t now, uint32_t frame = 20) {
    SetClock(now, frame);
    player_.PlayerFrame();
  }
};

TEST_F(PlayerTest, EachCodeSetsOnlyItsOwnGroupAndOthersDoNothing) {
  // 13, 16, 19 and 22 are the stop codes set before each row, so a row departs from them only in
  // the group its code belongs to. Codes outside the groups, such as 0, -7 and 23, leave all four
  // alone.
  struct Case {
    int code;
    int move, turn, turret, pitch;
  } cases[] = {
      {CmdSpare, 13, 16, 19, 22},
      {CmdForward, 7, 16, 19, 22},
      {CmdLower, 9, 16, 19, 22},
      {CmdSlideLeft, 12, 16, 19, 22},
      {CmdTurnRight, 13, 14, 19, 22},
      {CmdTurnLeft, 13, 15, 19, 22},
      {CmdTurretRight, 13, 16, 17, 22},
      {CmdTurretLeft, 13, 16, 18, 22},
      {CmdPitchPlus, 13, 16, 19, 20},
      {CmdPitchMinus, 13, 16, 19, 21},
      {23, 13, 16, 19, 22},
      {24, 13, 16, 19, 22},
      {CmdTurretCentre, 13, 16, CmdTurretCentre, 22},
      {27, 13, 16, 19, 22},
      {0, 13, 16, 19, 22},
      {-7, 13, 16, 19, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    player_.moveCommand = CmdStopMove;
    player_.turnCommand = CmdStopTurn;
    player_.turretCommand = CmdStopTurret;
    player_.pitchCommand = CmdStopPitch;
    player_.HandleCommand(c.code);
    EXPECT_EQ(player_.moveCommand, c.move);
    EXPECT_EQ(player_.turnCommand, c.turn);
    EXPECT_EQ(player_.turretCommand, c.turret);
    EXPECT_EQ(player_.pitchCommand, c.pitch);
  }
  EXPECT_EQ(CountShells(shells_), 0);
}

TEST_F(PlayerTest, SpareKeyIsTakenFromTheQueueAndLeavesTheTankAsItWas) {
  player_.Enqueue(CmdSpare);
  Frame(10000);
  EXPECT_EQ(player_.queueHead, nullptr);
  EXPECT_FLOAT_EQ(player_.position.z, 0.0f);
  EXPECT_EQ(player_.heading, 0);
  EXPECT_EQ(player_.moveCommand, CmdStopMove);
}

// One command per frame: forward first, then right, then both go on in force.
TEST_F(PlayerTest, ForwardHeldWhileTurningRightFollowsTheFallingHeading) {
  player_.Enqueue(CmdForward);
  player_.Enqueue(CmdTurnRight);
  const int headings[] = {0, -20, -40, -60};
  for (int frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE(frame);
    const Vector3 before = player_.position;
    Frame(10000 + 20 * frame);
    const int h = headings[frame];
    EXPECT_EQ(player_.heading, h);
    // 720 units are half a turn, so four make a degree. In the second frame -20 is -5 degrees, and
    // the step of 100 splits into about -8.72 in x and 99.62 in z: the turn is applied before the
    // move.
    const float s = std::sin(h * 3.14159265f / 720), c = std::cos(h * 3.14159265f / 720);
    EXPECT_NEAR(player_.position.x - before.x, 100.0f * s, 0.01f);
    EXPECT_NEAR(player_.position.z - before.z, 100.0f * c, 0.01f);
    EXPECT_NEAR(player_.travelDir.x, s, 1e-5f);
    EXPECT_NEAR(player_.travelDir.z, c, 1e-5f);
  }
}

TEST_F(PlayerTest, HeadingWrapsByTheRemainderAndStoppingKeepsTheDirectionOfTravel) {
  player_.heading = -1430;
  player_.moveCommand = CmdBackward;
  player_.turnCommand = CmdTurnRight;
  Frame(10000);
  EXPECT_EQ(player_.heading, -10);  // (-1430 - 20) rem 1440
  const Vector3 dir = player_.travelDir;
  player_.Enqueue(CmdStopMove);
  player_.turnCommand = CmdStopTurn;
  const Vector3 stopped = player_.position;
  Frame(10020);
  EXPECT_FLOAT_EQ(player_.position.z, stopped.z);
  EXPECT_FLOAT_EQ(player_.travelDir.x, dir.x);
  EXPECT_FLOAT_EQ(player_.travelDir.z, dir.z);
  // Heading -10 faces almost along +z, so a negative z shows that travelDir points where the tank
  // drives, here backwards, and not where it faces.
  EXPECT_LT(dir.z, 0.0f);
}

// Right lowers the heading (unlike the camera's own steering); pitch 20 raises the body's
// tilt; both by the same step, reduced within a turn keeping their sign.
TEST_F(PlayerTest, SteerBodyTurnsAndTiltsTheHullByTheFramesTurningStep) {
  struct Case {
    int turn, tilt;
    int heading, pitch;            // before
    int headingAfter, pitchAfter;  // after one 20 ms step
  } cases[] = {
      {CmdTurnRight, CmdStopPitch, 0, 0, -20, 0},
      {CmdTurnLeft, CmdStopPitch, 0, 0, 20, 0},
      {CmdStopTurn, CmdPitchPlus, 7, 1430, 7, 10},
      {CmdStopTurn, CmdPitchMinus, 7, -1430, 7, -10},
      {CmdTurnLeft, CmdPitchMinus, 1430, 5, 10, -15},
      {CmdSpare, CmdFire, 3, 4, 3, 4},
  };
  SetClock(10000, 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.turn << " " << c.tilt);
    player_.turnCommand = c.turn;
    player_.pitchCommand = c.tilt;
    player_.heading = c.heading;
    player_.pitch = c.pitch;
    // Called on its own, so neither the queue nor the turret takes part. In 20 ms the step is 20:
    // 1430 + 20 = 1450 becomes 10, while 5 - 20 stays -15 and is not raised to 1425.
    player_.SteerBody();
    EXPECT_EQ(player_.turnStep, 20);
    EXPECT_EQ(player_.heading, c.headingAfter);
    EXPECT_EQ(player_.pitch, c.pitchAfter);
  }
}

// The reload rule is strict: a shell leaves only after T0 + 2000.
TEST_F(PlayerTest, FireWaitsForTheReloadAndDropsCommandsThatArriveEarly) {
  struct Press {
    uint32_t at;
    int shells;
  } presses[] = {{5000, 1}, {6000, 1}, {7000, 1}, {7001, 2}, {7002, 2}, {9001, 2}, {9002, 3}};
  // The shot at 5000 sets the next time to 7000, so the press at 7000 fails and the one at 7001
  // fires, moving the limit to 9001. Refused presses update lastShotTry but do not lengthen the
  // wait.
  for (const Press& p : presses) {
    SCOPED_TRACE(p.at);
    player_.Enqueue(CmdFire);
    Frame(p.at);
    EXPECT_EQ(CountShells(shells_), p.shells);
    EXPECT_EQ(player_.lastShotTry, p.at);
  }
}

TEST_F(PlayerTest, AShotLeavesFromTheMuzzleAlongTheTurretsAbsoluteHeading) {
  player_.position = {100.0f, 50.0f, 200.0f};
  player_.heading = 1000;
  player_.turretHeading = 600;
  player_.barrelPitch = 30;
  SetClock(5000, 20);
  player_.HandleCommand(CmdFire);
  ASSERT_NE(shells_.head, nullptr);
  const Shell& s = *shells_.head;
  EXPECT_FLOAT_EQ(s.position.x, 100.0f);
  // The shell starts 2750 above the tank's position, here at 2800; x and z are the tank's own,
  // with no offset for the barrel's length.
  EXPECT_FLOAT_EQ(s.position.y, 50.0f + 2000.0f + 750.0f);
  EXPECT_FLOAT_EQ(s.position.z, 200.0f);
  EXPECT_EQ(s.heading, 160);  // 1600 rem 1440
  EXPECT_EQ(s.pitch, 30);
  EXPECT_EQ(player_.shotAngles.heading, 160);
  EXPECT_EQ(player_.nextShotTime, 7000u);
  EXPECT_EQ(world_setup::PlayedSounds(), std::vector<int>{1});
}

TEST_F(PlayerTest, FireAndForwardQueuedTogetherActInTwoFrames) {
  player_.Enqueue(CmdFire);
  player_.Enqueue(CmdForward);
  Frame(10000);
  EXPECT_EQ(CountShells(shells_), 1);
  EXPECT_FLOAT_EQ(player_.position.z, 0.0f);
  Frame(10020);
  EXPECT_EQ(CountShells(shells_), 1);
  EXPECT_NEAR(player_.position.z, 100.0f, 0.01f);
}

// Targets stand at planar distance 20000 (turret foot at y 0: aim point 6000).
TEST_F(PlayerTest, BarrelElevatesAtTheFullStepOntoTheNearestLiveTarget) {
  Turret nearTurret(2, 0, {0.0f, 0.0f, 20000.0f});
  Turret sameDistance(2, 0, {20000.0f, 20000.0f, 0.0f});  // as near, far higher: loses the tie
  Turret nearerWreck(2, 0, {0.0f, 0.0f, 5000.0f});
  nearerWreck.state = 1;
  // The wreck is nearest and first among the targets, so it must be passed over without ending the
  // search. Of the two at 20000 the earlier in the list wins; aiming at the higher one would carry
  // the barrel past 36.
  player_.objects = world_setup::Link({&player_, &nearerWreck, &nearTurret, &sameDistance});
  // From the pivot (y 2750) to 6000 at 20000: atan(0.1625) = 9.23 degrees.
  ASSERT_EQ(player_.ElevationTo(20000.0f, 2750.0f, 6000.0f), 36);
  // 9.23 degrees is 36.9 units, cut to 36. Each 5 ms frame adds up to 10; from 30 only 6 remain,
  // so the fourth step is shortened and the fifth adds nothing.
  const int pitches[] = {10, 20, 30, 36, 36};
  for (int frame = 0; frame < 5; ++frame) {
    Frame(10000 + 5 * frame, 5);  // full step 10
    EXPECT_EQ(player_.barrelPitch, pitches[frame]) << "frame " << frame;
  }
}

TEST_F(PlayerTest, WithEveryTargetDestroyedTheTurretStillTurnsAndTheBarrelStays) {
  Turret wreck(2, 0, {0.0f, 0.0f, 20000.0f});
  wreck.state = 1;
  Turret tooFar(2, 0, {0.0f, 0.0f, 999000.0f});
  player_.objects = world_setup::Link({&player_, &wreck, &tooFar});
  player_.barrelPitch = 37;
  // The turret steers before the frame's command is taken: each command acts a frame later.
  player_.Enqueue(CmdTurretLeft);
  Frame(10000);
  EXPECT_EQ(player_.turretHeading, 0);
  Frame(10020);
  EXPECT_EQ(player_.turretHeading, 20);  // half of 2 x 20
  player_.Enqueue(CmdTurretRight);
  // The left turn is still in force when the turret steers, so the heading grows once more, to 40,
  // before the right turn takes effect.
  Frame(10040);
  EXPECT_EQ(player_.turretHeading, 40);
  Frame(10060);
  EXPECT_EQ(player_.turretHeading, 20);
  EXPECT_EQ(player_.barrelPitch, 37);
}

}  // namespace
