// The heads-up additions: what the radar, the aim marker and the feedback show for small
// scenes; and, drawn by a real GL context, that they change no pixel of a frame but their own.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "common/frame_clock.h"
#include "fixtures/app/app_fixture.h"
#include "fixtures/world/world_setup.h"
#ifndef TOBRIN_LANDED_REFERENCE
#include "app/hud_view.h"
#include "platform/testing.h"
#include "world/ground.h"
#endif

namespace {

#ifndef TOBRIN_LANDED_REFERENCE
using world_setup::BuildTables;
using world_setup::Link;

struct RadarCase {
  const char* what;
  int playerHeading;
  Vector3 enemy;
  int enemyState;
  bool dot;      // else no dot
  float dx, dy;  // the dot's offset from the radar's centre, pixels (y down)
  bool live;
  bool arrow;
  float arrowAngle;  // radians clockwise from up
};

TEST(Radar, PlacesEnemiesAroundThePlayerWithTheHullUp) {
  BuildTables();
  const float r = hud::kRadarRadius;
  const float pi = 3.14159265f;
  // The player at the origin; heading 0 faces +z and screen right is world -x.
  const RadarCase cases[] = {
      {"ahead", 0, {0, 0, 50000}, 0, true, 0, -r / 2, true, false, 0},
      {"behind", 0, {0, 0, -50000}, 0, true, 0, r / 2, true, false, 0},
      {"to the right", 0, {-50000, 0, 0}, 0, true, r / 2, 0, true, false, 0},
      {"a wreck ahead", 0, {0, 0, 50000}, 1, true, 0, -r / 2, false, false, 0},
      {"on the rim", 0, {0, 0, 100000}, 0, true, 0, -r, true, false, 0},
      {"beyond, ahead", 0, {0, 0, 150000}, 0, false, 0, 0, false, true, 0},
      {"beyond, behind", 0, {0, 0, -150000}, 0, false, 0, 0, false, true, pi},
      {"beyond, left", 0, {150000, 0, 0}, 0, false, 0, 0, false, true, -pi / 2},
      {"a wreck beyond", 0, {0, 0, 150000}, 1, false, 0, 0, false, false, 0},
      // A quarter turn left: the hull faces +x, so +x is up and +z to the right.
      {"turned left, +x", 360, {50000, 0, 0}, 0, true, 0, -r / 2, true, false, 0},
      {"turned left, +z", 360, {0, 0, 50000}, 0, true, r / 2, 0, true, false, 0},
  };
  for (const RadarCase& c : cases) {
    Tank player(0, 1, {0, 0, 0});
    player.heading = c.playerHeading;
    EnemyTank enemy(1, 0, c.enemy);
    enemy.state = c.enemyState;
    WorldObject* list = Link({&player, &enemy});
    const hud::RadarView view = hud::ComputeRadar(list);
    ASSERT_EQ(view.dots.size(), c.dot ? 1u : 0u) << c.what;
    if (c.dot) {
      EXPECT_NEAR(view.dots[0].x - hud::kRadarCentreX, c.dx, 0.01f) << c.what;
      EXPECT_NEAR(view.dots[0].y - hud::kRadarCentreY, c.dy, 0.01f) << c.what;
      EXPECT_EQ(view.dots[0].live, c.live) << c.what;
    }
    EXPECT_EQ(view.arrow, c.arrow) << c.what;
    if (c.arrow) {
      EXPECT_NEAR(std::remainder(view.arrowAngle - c.arrowAngle, 2 * pi), 0.0f, 0.001f) << c.what;
      const float rx = view.arrowX - hud::kRadarCentreX, ry = view.arrowY - hud::kRadarCentreY;
      EXPECT_NEAR(std::sqrt(rx * rx + ry * ry), r, 0.01f) << c.what;
    }
  }
}

TEST(Radar, TheArrowPointsAtTheNearestLiveEnemyBeyondRangeAndTheTickAtTheTurret) {
  BuildTables();
  Tank player(0, 1, {0, 0, 0});
  player.turretHeading = 360;  // a quarter turn left of the hull
  EnemyTank far(1, 0, {0, 0, 300000}), nearer(1, 0, {-200000, 0, 0}), wreck(1, 0, {0, 0, -120000});
  wreck.state = 1;
  const hud::RadarView view = hud::ComputeRadar(Link({&player, &far, &nearer, &wreck}));
  EXPECT_TRUE(view.arrow);
  EXPECT_EQ(view.arrowTarget, &nearer);
  EXPECT_NEAR(view.arrowX, hud::kRadarCentreX + hud::kRadarRadius, 0.01f);
  EXPECT_NEAR(view.tickX, hud::kRadarCentreX - hud::kTurretTickLength, 0.01f);
  EXPECT_NEAR(view.tickY, hud::kRadarCentreY, 0.01f);
}

// The marker's first meeting, through the shell's own flight and tests.
class AimTest : public world_setup::ArenaTest {};

TEST_F(AimTest, GreenOnALoneEnemyInTheOpenGreyBehindAWallOrOnAWreck) {
  struct Case {
    const char* what;
    bool wall;
    int enemyState;
    int turret;  // the player's turret heading
    bool found, liveEnemy;
  };
  const Case cases[] = {
      {"in the open", false, 0, 0, true, true},
      {"a wall between", true, 0, 0, true, false},
      {"a wreck", false, 1, 0, true, false},
      {"turned away", false, 0, 720, false, false},
  };
  for (const Case& c : cases) {
    EnemyTank enemy(1, 0, {0, 0, 30000});
    enemy.state = c.enemyState;
    // Facing the player, between it and the enemy.
    Face wall = world_setup::MakeWall({{0, 0, -1}, 15000, {0, 2500, 15000}});
    std::unique_ptr<Ground> ground(
        world_setup::MakeGround(c.wall ? std::vector<Face>{wall} : std::vector<Face>{}));
    WorldObject* list = Link({&player_, &enemy});
    Arm(list);
    player_.turretHeading = c.turret;
    const hud::AimView aim = hud::ComputeAim(list, ground.get());
    EXPECT_EQ(aim.found, c.found) << c.what;
    EXPECT_EQ(aim.liveEnemy, c.liveEnemy) << c.what;
    if (c.wall) {
      EXPECT_NEAR(aim.point.z, 15000.0f, 1000.0f) << c.what;
      EXPECT_EQ(aim.object, nullptr) << c.what;
    } else if (c.found) {
      EXPECT_EQ(aim.object, &enemy) << c.what;
    }
    // Nothing was hit, sounded or launched.
    EXPECT_EQ(enemy.hitPoints, 0) << c.what;
    EXPECT_EQ(world_setup::CountShells(shells_), 0) << c.what;
    EXPECT_TRUE(world_setup::PlayedSounds().empty()) << c.what;
    // A ground frees the faces it holds.
    if (!c.wall) delete[] wall.vertices;
  }
}

// The marker asks its flight's questions of the ground faces near the flight's line only:
// over the battlefield it finds what the whole ground gives a shell flying the same way.
TEST_F(AimTest, OnTheBattlefieldTheNearFacesAnswerAsTheWholeGroundDoes) {
  Ground field;
  field.Load(TOBRIN_SOURCE_DIR "/data/obj/grd/grd1.txt");
  WorldObject* list = Link({&player_});
  Arm(list);
  int met = 0, flights = 0;
  for (float x = 195000; x <= 285000; x += 22500) {
    for (float z = 45000; z <= 245000; z += 40000) {
      for (int heading = 0; heading < 1440; heading += 180) {
        for (int pitch : {-12, 0, 20}) {
          player_.position = {x, 0, z};
          player_.turretHeading = heading;
          player_.barrelPitch = pitch;
          const hud::AimView aim = hud::ComputeAim(list, &field);
          // The same shot over the whole ground, piece by piece.
          Shell whole;
          whole.SetWorld(&field, list);
          whole.Launch({x, 2750, z}, {0, pitch, heading});
          bool found = false;
          for (int t = 0; t < whole.flightTime && !found; t += 20) {
            WorldObject* object = nullptr;
            found = whole.DryStep(20, &object);
            const float dx = whole.position.x - x, dz = whole.position.z - z;
            if (dx * dx + dz * dz > 1e10f) break;
          }
          ++flights;
          met += found;
          ASSERT_EQ(aim.found, found) << x << " " << z << " " << heading << " " << pitch;
          if (found) {
            EXPECT_EQ(aim.point.x, whole.position.x);
            EXPECT_EQ(aim.point.y, whole.position.y);
            EXPECT_EQ(aim.point.z, whole.position.z);
          }
        }
      }
    }
  }
  // Most shots meet the corridor's walls or ridges; some fly off clear.
  EXPECT_GT(met, flights / 2);
  EXPECT_LT(met, flights);
  field.FreeMeshes();
}

// Who was hit and destroyed, as the feedback shows it.
TEST_F(AimTest, FeedbackShowsForItsTimeAfterTheFrameItHappenedIn) {
  EnemyTank enemy(1, 0, {0, 0, 20000});
  WorldObject* list = Link({&player_, &enemy});
  Arm(list);
  enemy.hitPoints = 3;
  hud::Events events;
  hud::ResetEvents(events, list);
  uint32_t now = 50000;
  world_setup::SetClock(now, 20);
  hud::WatchFrame(events, list, &shells_, now);
  EXPECT_FALSE(hud::HitFrameShowing(events, now));
  EXPECT_EQ(hud::MessageShowing(events, now), hud::Message::kNone);
  EXPECT_EQ(hud::EnemiesLeft(list), 1);

  // The player is hit: the red frame for 300 ms.
  --player_.hitPoints;
  hud::WatchFrame(events, list, &shells_, now);
  EXPECT_TRUE(hud::HitFrameShowing(events, now + 299));
  EXPECT_FALSE(hud::HitFrameShowing(events, now + 300));

  // An enemy's shell that stops near the enemy is no hit of the player's.
  shells_.Fire({0, 2750, 19000}, {0, 0, 720});
  hud::WatchFrame(events, list, &shells_, now);
  shells_.head->phase = 2;
  --enemy.hitPoints;
  hud::WatchFrame(events, list, &shells_, now);
  EXPECT_EQ(hud::MessageShowing(events, now), hud::Message::kNone);

  // The player fires at `now` and the shell bursts on the enemy, who loses a hit point.
  auto playerShotLands = [&] {
    world_setup::SetClock(now, 20);
    player_.FireTankGun();
    hud::WatchFrame(events, list, &shells_, now);
    shells_.head->position = {0, 2750, 19500};
    shells_.head->phase = 2;
    --enemy.hitPoints;
    hud::WatchFrame(events, list, &shells_, now + 100);
  };

  // The player's shot lands on the enemy: HIT for a second.
  now += 2500;
  playerShotLands();
  EXPECT_EQ(hud::MessageShowing(events, now + 1099), hud::Message::kHit);
  EXPECT_EQ(hud::MessageShowing(events, now + 1100), hud::Message::kNone);

  // Destroyed: the kill's words for two seconds, over a hit; one enemy fewer.
  enemy.state = 1;
  hud::WatchFrame(events, list, &shells_, now + 200);
  EXPECT_EQ(hud::MessageShowing(events, now + 300), hud::Message::kDestroyed);
  EXPECT_EQ(hud::MessageShowing(events, now + 2199), hud::Message::kDestroyed);
  EXPECT_EQ(hud::MessageShowing(events, now + 2200), hud::Message::kNone);
  EXPECT_EQ(hud::EnemiesLeft(list), 0);
  // A pause moves every remembered time on.
  hud::ShiftTimes(events, 5000);
  EXPECT_EQ(hud::MessageShowing(events, now + 7199), hud::Message::kDestroyed);

  // A shot into the wreck is no hit.
  now += 10000;
  playerShotLands();
  EXPECT_EQ(hud::MessageShowing(events, now + 200), hud::Message::kNone);
}

TEST_F(AimTest, TheCKeyTurnsTheTurretBackTheShorterWayAtItsOwnRate) {
  struct Case {
    int start, after;  // turret heading before, and after one 20 ms frame
    bool rests;        // in line, the command is done
  };
  // The player's turret turns 2 units a ms: a half step of 20 a 20 ms frame.
  const Case cases[] = {{100, 80, false}, {-100, -80, false}, {1400, -20, false},
                        {15, 0, true},    {700, 680, false},  {0, 0, true}};
  for (const Case& c : cases) {
    Arm(Link({&player_}));
    world_setup::SetClock(90000, 20);
    player_.turretHeading = c.start;
    player_.gunCarry = 0;
    player_.HandleCommand(CmdTurretCentre);
    player_.SteerTurret();
    EXPECT_EQ(player_.turretHeading, c.after) << c.start;
    EXPECT_EQ(player_.turretCommand == CmdStopTurret, c.rests) << c.start;
  }
}
#endif

// --- Frames: the rest of every frame stays as the landed game drew it. ---

DWORD g_now = 0;
DWORD TestClock() { return g_now += 16; }

uint64_t Checksum(const std::vector<unsigned char>& rgb) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : rgb) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::vector<unsigned char> ReadFrame() {
  std::vector<unsigned char> rgb(800 * 600 * 3);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  return rgb;
}

// The scenario tests' directory, but with the hull of the landed game (the front's faces
// are new pixels of the tank, not of the additions) in plain paint.
std::string LandedHullDirectory() {
  static std::string dir;
  if (!dir.empty()) return dir;
  const std::string base = app_fixture::WorkingDirectory();
  char pattern[] = "/tmp/tobrin-hud-XXXXXX";
  if (!mkdtemp(pattern)) return "";
  dir = pattern;
  const std::string data = std::string(TOBRIN_SOURCE_DIR) + "/data";
  for (const char* sub : {"/obj", "/obj/tank", "/obj/tank/stank", "/obj/grd", "/pic", "/menu"})
    mkdir((dir + sub).c_str(), 0755);
  for (const char* link : {"/obj-list", "/obj/turret", "/obj/grd", "/pic", "/menu/ok.bmp",
                           "/menu/gameover.bmp", "/menu/victory.bmp"}) {
    rmdir((dir + link).c_str());
    app_fixture::Link(base + link, dir + link);
  }
  for (const char* file :
       {"barrel1_e1.txt", "tank1box.txt", "turret1_e1.txt", "turret1_o1.txt", "turret1_v1.txt",
        "wheel.bmp", "wheel_e0.txt", "wheel_e1.txt", "wheel_e2.txt", "wheel_e3.txt", "wheel_e4.txt",
        "wheel_e5.txt", "wheel_o.txt", "wheel_v.txt"}) {
    app_fixture::Link(data + "/obj/tank/stank/" + file, dir + "/obj/tank/stank/" + file);
  }
  app_fixture::Link(std::string(TOBRIN_SOURCE_DIR) + "/tests/fixtures/app/landed_hull/tank1.txt",
                    dir + "/obj/tank/stank/tank1.txt");
  app_fixture::WriteBmp(dir + "/obj/tank/stank/tank1-tr.bmp", 8, {60, 80, 40}, {60, 80, 40});
  // The additions' words, where there are any to show.
  std::FILE* words = std::fopen((data + "/menu/hud.bmp").c_str(), "rb");
  if (words) {
    std::fclose(words);
    app_fixture::Link(data + "/menu/hud.bmp", dir + "/menu/hud.bmp");
  }
  return dir;
}

// The landed game's title frame (after 20 frames) and play frame (after 40 frames of play)
// in that directory, from a build of the commit before the additions with this file
// (TOBRIN_LANDED_REFERENCE; TOBRIN_PRINT_FRAME_SUMS=1 prints them). Mesa's software
// renderer draws the same pixels for the same calls; a different renderer needs new sums.
constexpr uint64_t kLandedTitle = 0x55e73f15fe08978full;
constexpr uint64_t kLandedPlay = 0x3ce43e7dddb1296eull;

class AdditionsFrameTest : public app_fixture::GameWindow {
 protected:
  void SetUp() override {
    g_now = 100000;
    platform::SetClockHook(TestClock);
    const std::string dir = LandedHullDirectory();
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(chdir(dir.c_str()), 0);
    CreateGame();
  }
  void TearDown() override {
    GameWindow::TearDown();
    platform::SetClockHook(nullptr);
  }
  void SetShown(bool shown) {
#ifndef TOBRIN_LANDED_REFERENCE
    g_app->additionsShown = shown;
#else
    (void)shown;
#endif
  }
  void Report(const char* name, uint64_t sum) {
    if (std::getenv("TOBRIN_PRINT_FRAME_SUMS"))
      std::printf("%s 0x%016llx\n", name, static_cast<unsigned long long>(sum));
  }
};

TEST_F(AdditionsFrameTest, TitleAndPlayWithTheAdditionsOffAreTheLandedFrames) {
  for (int i = 0; i < 20; ++i) DrawOneFrame();
  const uint64_t title = Checksum(ReadFrame());
  Report("title", title);
  SetShown(false);
  g_app->KeyDown(VK_RETURN);
  for (int i = 0; i < 40; ++i) DrawOneFrame();
  const uint64_t play = Checksum(ReadFrame());
  Report("play", play);
#ifndef TOBRIN_LANDED_REFERENCE
  // The title never shows the additions, whichever way the seam stands.
  EXPECT_EQ(title, kLandedTitle);
  EXPECT_EQ(play, kLandedPlay);
#endif
}

#ifndef TOBRIN_LANDED_REFERENCE
// A frame at a standing clock is drawn alike again; with the additions on only their own
// places differ, and the frame after them is the frame without them.
TEST_F(AdditionsFrameTest, WithTheAdditionsOnOnlyTheirOwnPixelsDiffer) {
  g_app->KeyDown(VK_RETURN);
  for (int i = 0; i < 40; ++i) DrawOneFrame();
  platform::SetClockHook([]() -> DWORD { return g_now; });
  // The player hit and an enemy destroyed just now, so the frame and the words show.
  g_app->hudEvents.playerHit = g_app->hudEvents.kill = true;
  g_app->hudEvents.playerHitTime = g_app->hudEvents.killTime = g_now;
  g_app->additionsShown = false;
  DrawOneFrame();
  const std::vector<unsigned char> off = ReadFrame();
  g_app->additionsShown = true;
  DrawOneFrame();
  const std::vector<unsigned char> on = ReadFrame();
  g_app->additionsShown = false;
  DrawOneFrame();
  EXPECT_EQ(Checksum(ReadFrame()), Checksum(off)) << "the additions left GL changed";

  // Where the additions may draw (y from the top): the radar's box, the red edge, the
  // words near the centre and the enemies lines; anything else is the marker's cross.
  struct Box {
    int x0, y0, x1, y1;
    bool In(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
  };
  const Box radar{static_cast<int>(hud::kRadarCentreX - hud::kRadarRadius) - 4, 0, 799,
                  static_cast<int>(hud::kRadarCentreY + hud::kRadarRadius) + 4};
  const Box words{400 - 66, 300 - 152, 400 + 66, 300 - 84};
  const Box enemies{30, 104, 200, 150};
  int changedRadar = 0, changedEdge = 0, changedWords = 0, changedLines = 0, rest = 0;
  Box marker{800, 600, -1, -1};
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      const size_t i = (static_cast<size_t>(599 - y) * 800 + x) * 3;
      if (on[i] == off[i] && on[i + 1] == off[i + 1] && on[i + 2] == off[i + 2]) continue;
      if (x < 8 || x >= 792 || y < 8 || y >= 592) {
        ++changedEdge;
      } else if (radar.In(x, y)) {
        ++changedRadar;
      } else if (words.In(x, y)) {
        ++changedWords;
      } else if (enemies.In(x, y)) {
        ++changedLines;
      } else {
        ++rest;
        marker = {std::min(marker.x0, x), std::min(marker.y0, y), std::max(marker.x1, x),
                  std::max(marker.y1, y)};
      }
    }
  }
  // The cross: two short bars, within a box of its arms' reach.
  EXPECT_GT(rest, 20);
  EXPECT_LE(marker.x1 - marker.x0, 16);
  EXPECT_LE(marker.y1 - marker.y0, 16);
  EXPECT_GT(changedRadar, 2000);
  EXPECT_EQ(changedEdge, 2 * 8 * 800 + 2 * 8 * 584);
  EXPECT_GT(changedWords, 100);
  EXPECT_GT(changedLines, 100);
}

#endif

}  // namespace
