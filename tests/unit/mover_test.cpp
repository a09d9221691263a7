/*
 * Tests the movement logic: a queue of command codes, the sorting of codes into move, turn and
 * pitch, and the steering, moving and aiming that use angles. Angles count quarter degrees, so 360
 * is a right angle and 1440 a full turn. The sine and cosine tables are globals built before the
 * first test of the suite, and Steer and Move take the elapsed time from the global frame clock,
 * so a test sets frameTime before calling them.
 */
#include "world/mover.h"

#include <gtest/gtest.h>

#include "common/frame_clock.h"

namespace {

class MoverTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Mover m;
    // The tables are built only when absent and then stay for the whole process, so tests must
    // treat them as read-only.
    if (!g_sinTable) g_sinTable = m.BuildSinTable();
    if (!g_cosTable) g_cosTable = m.BuildCosTable();
  }
  // Empties the queue as it collects, so the next case in a loop starts from an empty queue on the
  // same mover.
  std::vector<int> Drain() {
    std::vector<int> out;
    for (int c = mover.Dequeue(); c != CmdNone; c = mover.Dequeue()) out.push_back(c);
    return out;
  }
  Mover mover;
};

TEST_F(MoverTest, QueueAbsorbsRepeatsOnlyAgainstNewestNode) {
  struct Case {
    std::vector<int> pushed;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {{5}, {}},
      {{7, 7}, {7}},
      {{7, 13, 7}, {7, 13, 7}},
      {{7, 5, 7}, {7}},
      {{14, 7, 14}, {14, 7, 14}},
  };
  for (const Case& c : cases) {
    for (int code : c.pushed) mover.Enqueue(code);
    EXPECT_EQ(Drain(), c.expected);
  }
}

TEST_F(MoverTest, DequeueOnEmptyReturnsNoneAndTakenCodeQueuesAgain) {
  EXPECT_EQ(mover.Dequeue(), CmdNone);
  mover.Enqueue(7);
  EXPECT_EQ(mover.Dequeue(), 7);
  EXPECT_EQ(mover.Dequeue(), CmdNone);
  // Once 7 has been taken, the repeat check must not compare against the removed node, or this
  // second 7 would be lost.
  mover.Enqueue(7);
  EXPECT_EQ(mover.Dequeue(), 7);
}

TEST_F(MoverTest, ApplyCommandStoresOnlyIntoItsGroup) {
  const int ignored[] = {0, 5, 6, 17, 18, 19, 23, 24, 25, 26, -1};
  for (int code : ignored) mover.ApplyCommand(code);
  // The values 13, 16 and 22 are the ones a new mover starts with; none of the ignored codes may
  // change them.
  EXPECT_EQ(mover.moveCommand, 13);
  EXPECT_EQ(mover.turnCommand, 16);
  EXPECT_EQ(mover.pitchCommand, 22);
  mover.ApplyCommand(8);
  mover.ApplyCommand(15);
  mover.ApplyCommand(21);
  EXPECT_EQ(mover.moveCommand, 8);
  EXPECT_EQ(mover.turnCommand, 15);
  EXPECT_EQ(mover.pitchCommand, 21);
}

TEST_F(MoverTest, SteerWrapsHeadingWithSignOfDividend) {
  struct Case {
    int heading, command, frameTime, expected;
  };
  const Case cases[] = {
      {1430, CmdTurnRight, 20, 10},
      {-1430, CmdTurnLeft, 20, -10},
      {10, CmdTurnLeft, 20, -10},
      {100, CmdStopTurn, 20, 100},
  };
  for (const Case& c : cases) {
    mover.heading = c.heading;
    mover.turnRate = 1;
    mover.turnCommand = c.command;
    g_frameClock.frameTime = c.frameTime;
    mover.Steer();
    EXPECT_EQ(mover.heading, c.expected) << c.heading << " cmd " << c.command;
  }
}

TEST_F(MoverTest, DegreeShiftOfNegativeAnglesRoundsDown) {
  // The shift is 2, a division by four that rounds down. Integer division would round towards zero
  // and give 0 for -1 and -1 for -5.
  EXPECT_EQ(-1 >> mover.degreeShift, -1);
  EXPECT_EQ(-4 >> mover.degreeShift, -1);
  EXPECT_EQ(-5 >> mover.degreeShift, -2);
  EXPECT_EQ(5 >> mover.degreeShift, 1);
}

TEST_F(MoverTest, MoveSignsAreThoseOfAViewTranslation) {
  struct Case {
    int command;
    float x, y, z;
  };
  // heading 360 (+x): S = 1, C = 0; frame 10 ms at speed 2 gives step 20.
  const Case cases[] = {
      {CmdForward, -20, 0, 0}, {CmdBackward, 20, 0, 0},    {CmdLower, 0, -20, 0},
      {CmdRaise, 0, 20, 0},    {CmdSlideRight, 0, 0, -20}, {CmdSlideLeft, 0, 0, 20},
      {CmdStopMove, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Move adds to the position, so each case has to start again from the origin.
    mover.position = Vector3{};
    mover.heading = 360;
    mover.speed = 2.0f;
    mover.moveCommand = c.command;
    g_frameClock.frameTime = 10;
    mover.Move();
    EXPECT_NEAR(mover.position.x, c.x, 1e-3) << c.command;
    EXPECT_NEAR(mover.position.y, c.y, 1e-3) << c.command;
    EXPECT_NEAR(mover.position.z, c.z, 1e-3) << c.command;
    // The step is speed times frame time, 2 x 10, and it is computed even for the stop command,
    // which leaves the position alone.
    EXPECT_FLOAT_EQ(mover.step, 20.0f);
  }
}

TEST_F(MoverTest, SectorTestClassifiesBearing) {
  const Vector3 p{0, 0, 0};
  struct Case {
    int a, b;
    Vector3 target;
    int expected;
  };
  const Case cases[] = {
      {0, 10, {0, 0, 1000}, 1},     // straight ahead
      {0, 10, {1000, 0, 100}, 0},   // to +x: beyond a + b, turn by increasing
      {0, 10, {-1000, 0, 100}, 2},  // to -x: beyond a - b
      {0, 1, {0, 0, -1000}, 0},     // straight behind
      {0, 719, {0, 0, -1000}, 0},  {360, 40, {1000, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mover.SectorTest(c.a, c.b, p, c.target), c.expected)
        << c.a << "±" << c.b << " to " << c.target.x << "," << c.target.z;
  }
}

TEST_F(MoverTest, BearingAndElevationIncludingDegenerateCases) {
  const Vector3 p{0, 0, 0};
  // Bearing 0 points along +z and grows towards +x. A target directly above has no horizontal
  // direction and gives 0.
  EXPECT_EQ(mover.BearingTo(p, {0, 0, 100}), 0);
  EXPECT_EQ(mover.BearingTo(p, {0, 0, -100}), -720);
  EXPECT_EQ(mover.BearingTo(p, {100, 0, 0}), 360);
  EXPECT_EQ(mover.BearingTo(p, {-100, 0, 0}), -360);
  EXPECT_EQ(mover.BearingTo(p, {0, 50, 0}), 0);

  EXPECT_EQ(mover.ElevationTo(100, 0, 0), 0);
  // The arguments are the horizontal distance, the own height and the target's height. At distance
  // 0 the result is a full right angle up or down, or 0 when the heights are equal.
  EXPECT_EQ(mover.ElevationTo(0, 0, 10), 360);
  EXPECT_EQ(mover.ElevationTo(0, 10, 0), -360);
  EXPECT_EQ(mover.ElevationTo(0, 5, 5), 0);
  EXPECT_EQ(mover.ElevationTo(100, 0, 100), 180);
}

// An exact diagonal lies at exactly 45 degrees: single-precision arithmetic truncated it
// to 179 for about one distance in five (3, 6, 12, ... here).
TEST_F(MoverTest, ExactDiagonalsAreFortyFiveDegreesAtEveryDistance) {
  for (float d : {1.0f, 3.0f, 6.0f, 12.0f, 17.0f, 39.0f, 12345.0f, 99999.0f}) {
    SCOPED_TRACE(d);
    // The second origin checks large coordinates. All sums here are whole numbers below 2^24, so
    // floats hold them exactly and the diagonal stays exact.
    for (Vector3 p : {Vector3{0, 0, 0}, Vector3{135000, 0, 50000}}) {
      EXPECT_EQ(mover.BearingTo(p, {p.x + d, 0, p.z + d}), 180);
      EXPECT_EQ(mover.BearingTo(p, {p.x + d, 0, p.z - d}), 540);
      EXPECT_EQ(mover.BearingTo(p, {p.x - d, 0, p.z + d}), -180);
      EXPECT_EQ(mover.BearingTo(p, {p.x - d, 0, p.z - d}), -540);
    }
    EXPECT_EQ(mover.ElevationTo(d, 2750, 2750 + d), 180);
    EXPECT_EQ(mover.ElevationTo(d, 2750 + d, 2750), -180);
  }
}

TEST_F(MoverTest, TablesHoldSineAndCosineOverTheWholeRange) {
  // Index 1440 stands for angle 0, so negative angles can be looked up without wrapping: index 0
  // is -1440 and 1440 - 360 is minus a right angle.
  EXPECT_FLOAT_EQ(g_sinTable[1440 + 360], 1.0f);
  EXPECT_FLOAT_EQ(g_cosTable[1440 + 0], 1.0f);
  EXPECT_NEAR(g_sinTable[0], 0.0f, 1e-6);
  EXPECT_FLOAT_EQ(g_cosTable[0], 1.0f);
  EXPECT_FLOAT_EQ(g_sinTable[1440 - 360], -1.0f);
}

TEST(Distances, PlanarSpatialAndHypot) {
  EXPECT_FLOAT_EQ(Distance2D(0, 0, 3, 4), 5.0f);
  EXPECT_FLOAT_EQ(Distance3D({1, 2, 3}, {1, 2, 3}), 0.0f);
  EXPECT_FLOAT_EQ(Distance3D({0, 0, 0}, {2, 3, 6}), 7.0f);
  EXPECT_FLOAT_EQ(Hypot(6, 8), 10.0f);
}

}  // namespace
