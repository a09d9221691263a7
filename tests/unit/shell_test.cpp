#include "world/shell.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "common/frame_clock.h"
#include "fixtures/world/world_setup.h"
#include "world/turret.h"

namespace {

using world_setup::PlayedSounds;
using world_setup::SetClock;

// A stationary turret standing at `foot`; it aims nowhere, it is only a target.
struct Target {
  explicit Target(Vector3 foot, int hitPoints = 5) : turret(2, 0, foot) {
    turret.hitPoints = hitPoints;
  }
  Turret turret;
};

class ShellTest : public world_setup::CombatTest {
 protected:
  // A shell launched at `now` from `muzzle` along the given angles.
  Shell Launched(Vector3 muzzle, AngleTriple angles, uint32_t now, WorldObject* objects = nullptr,
                 Ground* ground = nullptr) {
    SetClock(now, 20);
    Shell s;
    s.SetWorld(ground, objects);
    s.Launch(muzzle, angles);
    return s;
  }
  // ... that has already been in the air for its arming delay.
  Shell Armed(Vector3 muzzle, AngleTriple angles, uint32_t now, WorldObject* objects = nullptr,
              Ground* ground = nullptr) {
    Shell s = Launched(muzzle, angles, now, objects, ground);
    s.flown = static_cast<uint32_t>(s.armingDelay);
    return s;
  }
};

TEST_F(ShellTest, ConstructionGivesTheFixedShellValues) {
  SetClock(500, 16);
  Shell s;
  EXPECT_FLOAT_EQ(s.position.y, 2000.0f);
  EXPECT_FLOAT_EQ(s.speed, 40.0f);
  EXPECT_FLOAT_EQ(s.step, 16 * 40.0f);
  EXPECT_EQ(s.turnStep, 16);
  EXPECT_EQ(s.phase, 0);
  EXPECT_EQ(s.explosionTime, 3000);
  EXPECT_EQ(s.flightTime, 10000);
  EXPECT_EQ(s.armingDelay, 100);
  EXPECT_EQ(s.next, nullptr);
}

// The flight direction is not normalised: full speed horizontally whatever the pitch.
TEST_F(ShellTest, FlightMovesFortyUnitsPerMillisecondAlongTheUnnormalisedDirection) {
  struct Case {
    int heading, pitch;
    float dx, dy, dz;  // expected motion in one 20 ms step
  } cases[] = {
      {0, 0, 0.0f, 0.0f, 800.0f},
      {360, 0, 800.0f, 0.0f, 0.0f},
      {-720 + 1, 0, -800.0f * std::sin(1 * 3.14159265f / 720), 0.0f, -800.0f},
      {0, 360, 0.0f, 800.0f, 800.0f},
      {360, 180, 800.0f, 800.0f * std::sin(3.14159265f / 4), 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "heading " << c.heading << " pitch " << c.pitch);
    const Vector3 start = {1000.0f, 5000.0f, 2000.0f};
    Shell s = Launched(start, {0, c.pitch, c.heading}, 1000);
    SetClock(1020, 20);
    EXPECT_EQ(s.Step(), 0);
    EXPECT_NEAR(s.position.x - start.x, c.dx, 0.5f);
    EXPECT_NEAR(s.position.y - start.y, c.dy, 0.5f);
    EXPECT_NEAR(s.position.z - start.z, c.dz, 0.5f);
  }
}

// Level shots along +z through a plane at z = 10000; the target's foot point lies `lift`
// above or beside its stored position.
TEST_F(ShellTest, HitsOnlyWhenTheFootPointIsStrictlyWithinFourThousand) {
  struct Case {
    const char* what;
    float side, lift;  // shell line offset from the turret's stored position (x, y)
    bool hit;
  } cases[] = {
      {"through the aim point", 0.0f, 2000.0f, true},
      {"just under 4000 above", 0.0f, 3999.0f, true},
      {"exactly 4000 above", 0.0f, 4000.0f, false},
      {"exactly 4000 aside", 4000.0f, 0.0f, false},
      {"just under 4000 aside", 3999.5f, 0.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayedSounds().clear();
    Target t({0.0f, 0.0f, 10000.0f});  // stored position y = 4000
    const Vector3 muzzle = {c.side, 4000.0f + c.lift, 9500.0f};
    Shell s = Armed(muzzle, {0, 0, 0}, 1000, &t.turret);
    SetClock(1120, 20);  // one step covers z 9500 ... 10300
    s.Step();
    EXPECT_EQ(t.turret.hitPoints, c.hit ? 4 : 5);
    EXPECT_EQ(s.phase, c.hit ? 2 : 0);
    EXPECT_EQ(PlayedSounds(), c.hit ? std::vector<int>{2} : std::vector<int>{});
    if (c.hit) {
      EXPECT_EQ(s.startTime, 1120u);
      EXPECT_EQ(s.endTime, 1120u + 3000u);
    }
  }
}

// A shell fired upwards from a turret's muzzle, 500 below its aim point, crosses the
// turret's own plane in its first 20 ms. Arming goes by the shell's own time in the air,
// so a long first frame (flown in 20 ms pieces) cannot make it hit its own gun.
TEST_F(ShellTest, NothingIsHitUntilTheShellHasStrictlyFlownTheArmingDelayTheFirerIncluded) {
  struct Case {
    uint32_t flownBefore, frameTime;
    bool hit;
  } cases[] = {{0, 20, false}, {80, 20, false}, {81, 20, true}, {0, 100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flownBefore << " ms flown, a frame of " << c.frameTime);
    Target firer({0.0f, 0.0f, 0.0f});
    const Vector3 muzzle = {0.0f, firer.turret.position.y + 1500.0f, 0.0f};
    Shell s = Launched(muzzle, {0, 40, 0}, 1000, &firer.turret);
    s.flown = c.flownBefore;
    SetClock(1000 + c.frameTime, c.frameTime);
    s.Step();
    EXPECT_EQ(firer.turret.hitPoints, c.hit ? 4 : 5);
    EXPECT_EQ(s.phase, c.hit ? 2 : 0);
  }
}

// The clock's 32-bit wrap: a shell fired just before it is neither gone nor armed at once,
// and flies its full flight time across it.
TEST_F(ShellTest, TheClockWrapNeitherEndsNorArmsAShell) {
  Target firer({0.0f, 0.0f, 0.0f});
  const Vector3 muzzle = {0.0f, firer.turret.position.y + 1500.0f, 0.0f};
  // Fired 64 ms before the wrap.
  Shell s = Launched(muzzle, {0, 40, 0}, 0xFFFFFFC0u, &firer.turret);
  uint32_t now = 0xFFFFFFC0u;
  int frames = 0;
  while (s.phase == 0 && frames < 1000) {
    now += 20;
    SetClock(now, 20);
    s.Step();
    ++frames;
    if (frames == 1) {
      EXPECT_EQ(firer.turret.hitPoints, 5) << "armed at once";
    }
  }
  EXPECT_EQ(s.phase, 1);
  EXPECT_EQ(frames, 501) << "the flight still ends after 10000 ms in the air";
}

TEST_F(ShellTest, ASteppingOntoThePlaneAndOffItAgainIsNoCrossing) {
  Target t({0.0f, 0.0f, 10000.0f});  // aim point z = 10000
  Shell s = Armed({0.0f, 6000.0f, 9200.0f}, {0, 0, 0}, 1000, &t.turret);
  SetClock(1200, 20);
  s.Step();  // ends exactly on the plane
  ASSERT_FLOAT_EQ(s.position.z, 10000.0f);
  SetClock(1220, 20);
  s.Step();  // starts exactly on it
  EXPECT_EQ(t.turret.hitPoints, 5);
  EXPECT_EQ(s.phase, 0);
}

TEST_F(ShellTest, OneStepDamagesEveryObjectWhosePlaneItCrossesWrecksIncluded) {
  Target left({-2500.0f, 0.0f, 10000.0f}, 3);
  Target wreck({2500.0f, 0.0f, 10100.0f}, 0);
  wreck.turret.state = 1;
  Target far({0.0f, 0.0f, 50000.0f}, 3);
  WorldObject* list = world_setup::Link({&left.turret, &wreck.turret, &far.turret});
  Shell s = Armed({0.0f, 6000.0f, 9500.0f}, {0, 0, 0}, 1000, list);
  SetClock(1200, 20);
  s.Step();
  EXPECT_EQ(left.turret.hitPoints, 2);
  EXPECT_EQ(wreck.turret.hitPoints, -1);
  EXPECT_EQ(wreck.turret.state, 1);
  EXPECT_EQ(far.turret.hitPoints, 3);
  EXPECT_EQ(s.phase, 2);
  EXPECT_EQ(PlayedSounds(), (std::vector<int>{2, 2}));
}

TEST_F(ShellTest, TheLastHitPointDestroysAndASecondShellGoesBelowZero) {
  Target t({0.0f, 0.0f, 10000.0f}, 1);
  for (int shot = 1; shot <= 2; ++shot) {
    SCOPED_TRACE(shot);
    Shell s = Armed({0.0f, 6000.0f, 9500.0f}, {0, 0, 0}, 1000 * shot, &t.turret);
    SetClock(1000 * shot + 200, 20);
    s.Step();
    EXPECT_EQ(s.phase, 2);
    EXPECT_EQ(t.turret.hitPoints, 1 - shot);
    EXPECT_EQ(t.turret.state, 1);
  }
}

// A wall across the flight at z = 10000, facing the shell.
TEST_F(ShellTest, AGroundHitExplodesAndSkipsTheObjectsOfThatStep) {
  const std::unique_ptr<Ground> owned(world_setup::MakeGround(
      {world_setup::MakeWall({{0.0f, 0.0f, -1.0f}, 10000.0f, {0.0f, 6000.0f, 10000.0f}})}));
  Ground* ground = owned.get();
  Target t({0.0f, 0.0f, 10200.0f});
  Shell s = Armed({0.0f, 6000.0f, 9500.0f}, {0, 0, 0}, 1000, &t.turret, ground);
  SetClock(1200, 20);
  s.Step();
  EXPECT_EQ(s.phase, 2);
  EXPECT_EQ(s.startTime, 1200u);
  EXPECT_EQ(t.turret.hitPoints, 5);
  EXPECT_EQ(PlayedSounds(), std::vector<int>{2});
}

// A long frame flies in pieces, each with its own tests, so the shell meets what lies first
// on its way as it would in short frames: here a target 2000 on, within one 100 ms frame's
// flight of 4000, with a second target or a wall 1000 behind it.
TEST_F(ShellTest, InALongFrameTheShellStopsAtTheFirstThingInItsWay) {
  struct Case {
    const char* what;
    bool wall;  // else a second target
  } cases[] = {{"a target behind the target", false}, {"a wall behind the target", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Target first({0.0f, 0.0f, 2000.0f}), behind({0.0f, 0.0f, 3000.0f});
    std::unique_ptr<Ground> ground(world_setup::MakeGround(
        c.wall ? std::vector<Face>{world_setup::MakeWall(
                     {{0.0f, 0.0f, -1.0f}, 3000.0f, {0.0f, 6000.0f, 3000.0f}})}
               : std::vector<Face>{}));
    WorldObject* list = c.wall ? &first.turret : world_setup::Link({&first.turret, &behind.turret});
    Shell s = Armed({0.0f, 6000.0f, 0.0f}, {0, 0, 0}, 1000, list, ground.get());
    SetClock(1100, 100);
    s.Step();
    EXPECT_EQ(s.phase, 2);
    EXPECT_EQ(first.turret.hitPoints, 4);
    EXPECT_EQ(behind.turret.hitPoints, 5);
    EXPECT_EQ(PlayedSounds(), std::vector<int>{2}) << "one explosion";
    PlayedSounds().clear();
  }
}

// Both ends are strict: still going at the exact end, gone one millisecond later. The
// explosion goes by the clock, the flight by its own time in the air.
TEST_F(ShellTest, FlightAndExplosionEndStrictlyAfterTheirTimesAndStayInTheList) {
  ShellList list;
  list.SetWorld(nullptr, nullptr);
  SetClock(1000, 20);
  list.Fire({0.0f, 6000.0f, 0.0f}, {0, 0, 0});
  Shell* flying = list.head;
  list.Fire({0.0f, 6000.0f, 0.0f}, {0, 0, 0});
  Shell* exploding = list.head;
  exploding->StartExplosion();  // at 1000, over after 4000
  PlayedSounds().clear();

  struct Case {
    uint32_t until, frame;  // frames of this length up to this time
    int flyingPhase, explodingPhase;
  } cases[] = {{4000, 20, 0, 2}, {4001, 1, 0, 1},  {10981, 20, 0, 1},
               {11000, 1, 0, 1}, {11001, 1, 1, 1}, {20001, 100, 1, 1}};
  uint32_t now = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.until);
    while (now < c.until) {
      now += c.frame;
      SetClock(now, c.frame);
      list.Update();
    }
    EXPECT_EQ(flying->phase, c.flyingPhase);
    EXPECT_EQ(exploding->phase, c.explodingPhase);
  }
  EXPECT_EQ(flying->flown, 10001u);
  EXPECT_EQ(list.head, exploding);
  EXPECT_EQ(exploding->next, flying);
  EXPECT_EQ(flying->next, nullptr);
  EXPECT_TRUE(PlayedSounds().empty()) << "a shell that hit nothing vanishes silently";
}

// A shell that hits nothing flies 400000 at any frame time: 10000 ms in the air, however
// long the frames that the motion is held to. At 20 ms it flies 501 frames of 800.
TEST_F(ShellTest, AShellThatHitsNothingFliesItsFullRangeAtEveryFrameTime) {
  const auto WithStall = [] {
    std::vector<uint32_t> frames(49, 20);
    frames.push_back(30000);
    return frames;
  };
  struct Case {
    const char* what;
    std::vector<uint32_t> frames;  // real frame lengths, repeated
  } cases[] = {
      {"20 ms", {20}},   {"1 ms", {1}},
      {"101 ms", {101}}, {"150 ms", {150}},
      {"250 ms", {250}}, {"1000 ms", {1000}},
      {"30 s", {30000}}, {"20 ms with a 30 s stall each second", WithStall()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShellList list;
    list.SetWorld(nullptr, nullptr);
    uint32_t now = 50000;
    SetClock(now, 20);
    TickFrameClock(g_frameClock, now);
    list.Fire({0.0f, 6000.0f, 0.0f}, {0, 0, 0});
    Shell* shell = list.head;
    size_t frame = 0;
    for (; shell->phase == 0 && frame < 20000; ++frame) {
      now += c.frames[frame % c.frames.size()];
      TickFrameClock(g_frameClock, now);
      list.Update();
    }
    EXPECT_EQ(shell->phase, 1);
    const float range = shell->position.z;
    if (c.frames == std::vector<uint32_t>{20}) {
      EXPECT_EQ(frame, 501u);
      EXPECT_FLOAT_EQ(range, 501 * 800.0f);
    }
    // 400000, and beyond it by at most one frame's longest motion.
    EXPECT_GE(range, 400000.0f);
    EXPECT_LE(range, 404000.0f + 1.0f);
    list.FreeShells();
  }
}

// Update passes over the spent shells at the end of the list; every live shell still moves,
// in each of the 501 frames of its flight (the one that ends it included) and never after.
TEST_F(ShellTest, UpdateStillStepsEveryLiveShellWhateverIsSpentBehindIt) {
  ShellList list;
  list.SetWorld(nullptr, nullptr);
  // Frames that fire one more shell before their update: a second shell behind the first,
  // shells fired while the last is spent, around a spent one, and into an all-spent list.
  const std::vector<int> fireFrames = {0, 25, 505, 510, 520, 1040, 1100};
  constexpr int kFlightFrames = 501;
  std::vector<int> fired;
  for (int frame = 0; frame < 1700; ++frame) {
    SetClock(1000 + 20 * frame, 20);
    if (std::find(fireFrames.begin(), fireFrames.end(), frame) != fireFrames.end()) {
      list.Fire({0.0f, 6000.0f, 0.0f}, {0, 0, 0});
      fired.push_back(frame);
    }
    std::vector<float> before;
    for (Shell* s = list.head; s; s = s->next) before.push_back(s->position.z);
    list.Update();
    int moved = 0;
    size_t i = 0;
    for (Shell* s = list.head; s; s = s->next, ++i) moved += s->position.z != before[i];
    int live = 0;
    for (int f : fired) live += frame >= f && frame < f + kFlightFrames;
    ASSERT_EQ(moved, live) << "frame " << frame;
    ASSERT_EQ(world_setup::CountShells(list), static_cast<int>(fired.size()))
        << "spent shells stay in the list";
  }
}

TEST_F(ShellTest, FirePushesAtTheFrontLaunchesWithTheListsWorldAndPlaysTheFiringSound) {
  const std::unique_ptr<Ground> owned(world_setup::MakeGround({}));
  Ground* ground = owned.get();
  Target t({0.0f, 0.0f, 0.0f});
  ShellList list;
  list.SetWorld(ground, &t.turret);
  SetClock(7000, 20);
  list.Fire({1.0f, 2.0f, 3.0f}, {0, 12, -700});
  SetClock(7040, 20);
  list.Fire({4.0f, 5.0f, 6.0f}, {0, 0, 0});

  Shell* newest = list.head;
  ASSERT_NE(newest, nullptr);
  Shell* first = newest->next;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->next, nullptr);
  EXPECT_FLOAT_EQ(first->position.z, 3.0f);
  EXPECT_EQ(first->pitch, 12);
  EXPECT_EQ(first->heading, -700);
  EXPECT_EQ(first->startTime, 7000u);
  EXPECT_EQ(first->endTime, 17000u);
  EXPECT_EQ(newest->startTime, 7040u);
  EXPECT_EQ(newest->ground, ground);
  EXPECT_EQ(newest->objects, &t.turret);
  EXPECT_EQ(PlayedSounds(), (std::vector<int>{1, 1}));
}

// Draws into the centre of an orthographic unit view and reads the pixel back.
TEST_F(ShellTest, SolidShapesCompileOncePerParameterSetAndDrawOnEveryCall) {
  glViewport(0, 0, 800, 600);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1, 1, -1, 1, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glColor3f(1.0f, 0.0f, 0.0f);

  const std::size_t before = SolidShapeCacheSize();
  for (int call = 0; call < 2; ++call) {
    SCOPED_TRACE(call);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SolidSphere(0.25);
    unsigned char rgb[3];
    testing_gl::ReadPixel(400, 300, rgb);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(SolidShapeCacheSize(), before + 1);
  }
  SolidSphere(0.25000001);
  EXPECT_EQ(SolidShapeCacheSize(), before + 2);
  SolidCylinder(0.25, 1.0);
  SolidCylinder(0.25, 1.0);
  EXPECT_EQ(SolidShapeCacheSize(), before + 3);
  SolidCylinder(0.25, 2.0);
  EXPECT_EQ(SolidShapeCacheSize(), before + 4);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
