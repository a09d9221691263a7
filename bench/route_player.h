// The route player: one who knows the field. It drives the battlefield's route (the
// corridor's way past the groups, as the data generator writes it: obj-list/route.txt); in a
// fight it strafes across the line of fire, and it frees itself from walls by trying every
// key pair. It goes through the menus like the soak's seeded player, whose scenes and keys it
// shares (tests/fixtures/app/scripted_player.h).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/game_app.h"
#include "common/frame_clock.h"
#include "common/globals.h"
#include "fixtures/app/scripted_player.h"
#include "support/reliability_game.h"
#include "world/ground.h"
#include "world/mover.h"
#include "world/shell.h"
#include "world/tank.h"
#include "world/tuning.h"
#include "world/turret.h"

namespace route {

// Way points (x, z), in the order they are driven.
using Route = std::vector<std::pair<float, float>>;

// Reads a route as the data generator writes it: a title line, the number of points, then
// one point (x z) a line. Says what is wrong with the file otherwise.
inline bool ReadRoute(const std::string& path, Route* route, std::string* error) {
  constexpr long kMostPoints = 1000;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    *error = path + ": no such file (the data generator writes it: scripts/gen-data.sh)";
    return false;
  }
  if (!std::filesystem::is_regular_file(path, ec)) {
    *error = path + ": not a file";
    return false;
  }
  std::ifstream in(path);
  in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');  // the title
  long count = 0;
  if (!(in >> count) || count < 1 || count > kMostPoints) {
    *error = path + ": the second line is not a number of points from 1 to " +
             std::to_string(kMostPoints);
    return false;
  }
  route->clear();
  for (long i = 0; i < count; ++i) {
    float x = 0, z = 0;
    if (!(in >> x >> z) || !std::isfinite(x) || !std::isfinite(z)) {
      *error = path + ": point " + std::to_string(i + 1) + " of " + std::to_string(count) +
               " is not two finite numbers";
      return false;
    }
    route->push_back({x, z});
  }
  if (!(in >> std::ws).eof()) {
    *error = path + ": more follows the last of its " + std::to_string(count) + " points";
    return false;
  }
  return true;
}

struct Options : scripted::Options {
  // Followed in order while no enemy is within `engage`; at least one point.
  Route route;
  float engage = 60000;
  int missedShots = 0;       // per cent of enemy shots it does not notice
  float standRange = 24000;  // nearer than this it stops stepping aside and trades shots
  int triggerChance = 100;   // per cent of the frames laid on the target that it fires in
};

class Player : public scripted::Player {
 public:
  explicit Player(const Options& options)
      : scripted::Player(options), options_(options), rng_(options.seed) {}

 protected:
  // A new scene: back to the route's start, nothing heard or learnt yet.
  void BeginScene() override {
    wayPoint_ = 0;
    heardHead_ = nullptr;
    heard_.clear();
    incoming_.clear();
    badPlaces_.clear();
  }
  void Act(long frame) override {
    frame_ = frame;
    KnowingPlay();
  }

 private:
  static constexpr float kShellSpeed = tuning::shell::kShellSpeed;  // world units per millisecond

  // Whether a shell from the gun, laid as the game lays it, would reach the target without
  // meeting the ground: its flight stepped like the game's, by the game's own ground test.
  static bool ClearShot(WorldObject* self, WorldObject* target) {
    const Ground* ground = g_app->playGround;
    if (!ground || !g_sinTable) return true;
    Vector3 to;
    target->GetPosition(to);
    // A tank's muzzle, or a turret's (whose origin stands above its foot).
    const float muzzle =
        self->kind == 2 ? tuning::turret::kTurretBarrelPivotY : tuning::tank::kMuzzleRise;
    return ShotClear({self->position.x, self->position.y + muzzle, self->position.z}, to);
  }
  static bool ShotClear(Vector3 from, Vector3 to) {
    const Ground* ground = g_app->playGround;
    if (!ground || !g_sinTable) return true;
    const double dx = to.x - from.x, dz = to.z - from.z, dy = to.y - from.y;
    const double flat = std::sqrt(dx * dx + dz * dz);
    if (flat <= 0) return true;
    constexpr double kPerRadian = 720.0 / 3.14159265358979;
    const int heading = static_cast<int>(std::acos(dz / flat) * kPerRadian) * (dx > 0 ? 1 : -1);
    const int pitch =
        static_cast<int>(std::acos(flat / std::sqrt(flat * flat + dy * dy)) * kPerRadian) *
        (dy >= 0 ? 1 : -1);
    return FlightClear(from, heading, pitch, static_cast<float>(flat));
  }
  // Whether a shell fired from `from` at these angles flies `reach` without meeting the
  // ground; stops short of the target's hit sphere.
  static bool FlightClear(Vector3 from, int heading, int pitch, float reach) {
    const Ground* ground = g_app->playGround;
    if (!ground || !g_sinTable) return true;
    heading %= 1440, pitch %= 1440;
    const Vector3 d{g_sinTable[1440 + heading], g_sinTable[1440 + pitch],
                    g_cosTable[1440 + heading]};
    // The game probes the ground every kGroundProbe ms of flight.
    constexpr float kProbe = tuning::shell::kGroundProbe * kShellSpeed;
    Vector3 p0 = from;
    for (float done = kProbe; done < reach - 3000; done += kProbe) {
      const Vector3 p1{from.x + d.x * done, from.y + d.y * done, from.z + d.z * done};
      if (ground->ShellHitsGround(d, p1, p0)) return false;
      p0 = p1;
    }
    return true;
  }

  // How far along the straight line between two points the game's shell test first meets
  // the ground (the whole length if nowhere), tested in steps of `probe` (the shell's own is
  // kGroundProbe ms of flight: longer steps miss faces).
  static float GroundAlong(Vector3 from, Vector3 to, float probe) {
    const Ground* ground = g_app->playGround;
    const float length = Distance3D(from, to);
    if (!ground || length <= 0) return length;
    const Vector3 d{(to.x - from.x) / length, (to.y - from.y) / length, (to.z - from.z) / length};
    Vector3 p0 = from;
    for (float done = probe; done <= length; done += probe) {
      const Vector3 p1{from.x + d.x * done, from.y + d.y * done, from.z + d.z * done};
      if (ground->ShellHitsGround(d, p1, p0)) return done;
      p0 = p1;
    }
    return length;
  }
  static bool GroundBetween(Vector3 from, Vector3 to, float probe) {
    return GroundAlong(from, to, probe) < Distance3D(from, to);
  }

  // It drives the route; in a fight it strafes across the line of fire, hull side on and gun
  // laid on the target, and turns back only when no shell it has seen coming can then still
  // reach it (a shell flies 40 units a millisecond; a tank driving side on through the flight
  // of a shot from 28000 or more is out of its reach). Nearer than it can step aside it stands
  // and trades shots; with ground in the way it drives to a place that has a line on the
  // target.
  void KnowingPlay() {
    WorldObject* self = g_app->playObjects;
    const uint32_t now = g_frameClock.currentTime;
    Listen(self, now);
    WorldObject* target = Nearest(self);
    if (!target) return Release();
    const float d =
        Distance2D(self->position.x, self->position.z, target->position.x, target->position.z);
    if (frame_ % 8 == 0 || target != lastTarget_) clearShot_ = ClearShot(self, target);
    // Hit twice while the target took nothing: the place does not work, whatever the line
    // test says; it fights from elsewhere.
    if (target != lastTarget_ || target->hitPoints != targetHitPoints_) {
      targetHitPoints_ = target->hitPoints, hitsTaken_ = self->hitPoints;
    } else if (hitsTaken_ - self->hitPoints >= 2) {
      badPlaces_.push_back(self->position);
      hitsTaken_ = self->hitPoints;
    }
    lastTarget_ = target;
    const bool moved =
        Distance2D(self->position.x, self->position.z, lastSpot_.x, lastSpot_.z) > 1.0f;
    lastSpot_ = self->position;
    // Held by a wall it has turned into: every way out is tried in turn until it moves.
    stuckFrames_ = moved || (drive_ == 0 && turn_ == 0) ? 0 : stuckFrames_ + 1;
    if (stuckFrames_ > 10 || frame_ < unstickUntil_) {
      if (stuckFrames_ > 10) {
        static constexpr UINT kWays[][2] = {{VK_DOWN, 0},       {VK_UP, 0},
                                            {VK_DOWN, VK_LEFT}, {VK_DOWN, VK_RIGHT},
                                            {VK_UP, VK_LEFT},   {VK_UP, VK_RIGHT}};
        const auto& way = kWays[unstickTry_++ % 6];
        SetHeld(&drive_, way[0]);
        SetHeld(&turn_, way[1]);
        stuckFrames_ = 0;
        unstickUntil_ = frame_ + 15;
      }
      return;
    }
    if (target != spotTarget_) spotTarget_ = target, haveSpot_ = false, nextPlan_ = frame_ + 50;
    // Tanks come on to 30000; without a line it waits a little farther out on its route.
    if (d > options_.engage || (!clearShot_ && d >= 36000)) {
      haveSpot_ = false;
      return Travel(self);
    }
    if (clearShot_) {
      haveSpot_ = false;
      nextPlan_ = frame_ + 50;
      return Strafe(self, target, d, now);
    }
    // Near, with ground in the way: off to a place with a line on the target, unless some
    // other gun has a line on the player; then out of its way first.
    long longest = 0;
    WorldObject* threat = nullptr;
    MayTurnBack(self, now, &longest, &threat);
    if (threat && threat != target) {
      haveSpot_ = false;
      return Strafe(self, target, d, now);
    }
    if (!haveSpot_ && frame_ >= nextPlan_) {
      haveSpot_ = PlanSpot(self, target);
      spotUntil_ = frame_ + 500;
      nextPlan_ = frame_ + 100;
    }
    const float left = Distance2D(self->position.x, self->position.z, spot_.x, spot_.z);
    if (haveSpot_ && (left < 700 || frame_ > spotUntil_)) haveSpot_ = false;
    if (!haveSpot_) return Strafe(self, target, d, now);
    const int diff = Wrap(static_cast<int>(Bearing(self->position, spot_)) - self->heading);
    SetHeld(&turn_, diff > 12 ? VK_LEFT : diff < -12 ? VK_RIGHT : 0u);
    SetHeld(&drive_, std::abs(diff) < 240 ? VK_UP : 0u);
    LayGun(self, Bearing(self->position, target->position), d);
  }

  bool NearBadPlace(Vector3 p) const {
    for (const Vector3& bad : badPlaces_) {
      if (Distance2D(p.x, p.z, bad.x, bad.z) < 5000) return true;
    }
    return false;
  }

  // The nearest place, a straight drive away with room for the hull, from which the gun
  // would have a line on the target; the nearer the target, the dearer.
  bool PlanSpot(WorldObject* self, WorldObject* target) {
    Vector3 aim;
    target->GetPosition(aim);
    float best = 1e30f;
    for (float r = 14000; r <= 30000; r += 4000) {
      for (int k = 0; k < 24; ++k) {
        const double a = k * 3.14159265358979 / 12;
        const Vector3 p{target->position.x + r * static_cast<float>(std::sin(a)), self->position.y,
                        target->position.z + r * static_cast<float>(std::cos(a))};
        const float way = Distance2D(self->position.x, self->position.z, p.x, p.z);
        const float cost = way + (30000 - r) * 0.5f;
        if (cost >= best || way < 1 || NearBadPlace(p)) continue;
        // The hull's sides, 2200 either way of the line there.
        const float sx = (p.z - self->position.z) / way * 2200,
                    sz = -(p.x - self->position.x) / way * 2200;
        bool blocked = false;
        for (float side : {-1.0f, 0.0f, 1.0f}) {
          // A line on the target also a little to either side, where it may come to stand.
          blocked = blocked ||
                    !ShotClear({p.x + side * sx * 0.7f, p.y + tuning::tank::kMuzzleRise,
                                p.z + side * sz * 0.7f},
                               aim) ||
                    GroundBetween(
                        {self->position.x + side * sx, p.y + 1000, self->position.z + side * sz},
                        {p.x + side * sx, p.y + 1000, p.z + side * sz}, 400);
        }
        if (blocked) continue;
        best = cost, spot_ = p;
      }
    }
    return best < 1e30f;
  }

  // Which enemy fired each new shell, traced back along its flight to the gun it left.
  void Listen(WorldObject* self, uint32_t now) {
    const ShellList* list = g_app->shellList;
    if (!list) return;
    for (const Shell* s = list->head; s && s != heardHead_; s = s->next) {
      Vector3 from = s->position;
      if (s->flown > 0) {
        const float back = static_cast<float>(s->flown) * kShellSpeed;
        from.x -= back * s->direction.x, from.z -= back * s->direction.z;
      }
      WorldObject* owner = nullptr;
      for (WorldObject* o = self; o; o = o->next) {
        if (Distance2D(from.x, from.z, o->position.x, o->position.z) < 3000) owner = o;
      }
      if (!owner || owner == self) continue;
      const uint32_t fired = now - s->flown;
      bool known = false;
      for (Gun& gun : heard_) {
        if (gun.owner == owner) gun.lastShot = fired, known = true;
      }
      if (!known) heard_.push_back({owner, fired, true});
      // Now and then a shot goes unnoticed, as it would by a player busy with its gun.
      std::uniform_int_distribution<int> pick(0, 99);
      if (pick(rng_) < options_.missedShots) continue;
      const float d =
          Distance2D(self->position.x, self->position.z, owner->position.x, owner->position.z);
      incoming_.push_back({owner, fired, static_cast<long>(d / kShellSpeed)});
    }
    heardHead_ = list->head;
  }

  // Whether turning back now keeps every enemy shell on its way out of reach: one is, if the
  // tank has moved side on at full speed since it was fired and goes on doing so, as long as
  // the time driven one way differs from that driven the other by 800 ms or more. Also tells
  // the longest flight of a shot from a gun with a line on the player (0: none has one), and
  // that gun, the one to step aside from.
  bool MayTurnBack(WorldObject* self, uint32_t now, long* longest, WorldObject** threat) {
    // Asked more than once a frame; worked out once.
    if (threatFrame_ == frame_) {
      *longest = threatLongest_, *threat = threat_;
      return mayTurnBack_;
    }
    threatFrame_ = frame_;
    mayTurnBack_ = WorkOutThreats(self, now, &threatLongest_, &threat_);
    *longest = threatLongest_, *threat = threat_;
    return mayTurnBack_;
  }
  bool WorkOutThreats(WorldObject* self, uint32_t now, long* longest, WorldObject** threat) {
    *longest = 0;
    *threat = nullptr;
    float nearest = 0;
    for (Gun& gun : heard_) {
      WorldObject* o = gun.owner;
      const float d = Distance2D(self->position.x, self->position.z, o->position.x, o->position.z);
      if (o->state != 0 || d > o->viewRange) continue;
      // What stands between changes as all move.
      if (frame_ % 8 == 0) gun.inLine = ClearShot(o, self);
      if (!gun.inLine) continue;
      *longest = std::max(*longest, static_cast<long>(d / kShellSpeed));
      if (!*threat || d < nearest) *threat = o, nearest = d;
    }
    bool may = true;
    for (size_t i = 0; i < incoming_.size();) {
      const Incoming& shell = incoming_[i];
      const long elapsed = static_cast<int32_t>(now - shell.fired);
      if (elapsed > shell.flight + 100 || shell.owner->state != 0) {
        incoming_.erase(incoming_.begin() + static_cast<long>(i));
        continue;
      }
      if (std::abs(2 * elapsed - shell.flight) < 800) may = false;
      ++i;
    }
    return may;
  }

  // How far the tank can drive along `heading` before the ground stops it (30000 at most).
  static float Room(const WorldObject* self, double heading) {
    const double a = heading * 3.14159265358979 / 720.0;
    const Vector3 from{self->position.x, self->position.y + 1000.0f, self->position.z};
    const Vector3 to{from.x + 30000 * static_cast<float>(std::sin(a)), from.y,
                     from.z + 30000 * static_cast<float>(std::cos(a))};
    return GroundAlong(from, to, 400);
  }

  void Strafe(WorldObject* self, WorldObject* target, float d, uint32_t now) {
    const double bearing = Bearing(self->position, target->position);
    // Too near to step out of a shell's way: it stands where it has a line, and trades shots.
    // Three seconds without a shot it would fire (the gun laid, the shell clear of the
    // ground) send it stepping aside for one.
    if (d < options_.standRange && clearShot_ && frame_ >= noStandUntil_ &&
        !NearBadPlace(self->position)) {
      SetHeld(&drive_, 0);
      SetHeld(&turn_, 0);
      unlaidFrames_ = LayGun(self, bearing, d) ? 0 : unlaidFrames_ + 1;
      if (unlaidFrames_ > 150) unlaidFrames_ = 0, noStandUntil_ = frame_ + 50;
      return;
    }
    // Tanks close to 30000 and hold; a turret stays where it is, fought best from a range
    // where a shot's flight lasts long enough to step aside and less than its reload.
    const bool turret = target->kind == 2;
    const float nearest = turret ? 36000 : 29000, farthest = turret ? 44000 : 1e9f;
    double tilt = 0;  // away from the target
    if (d < nearest) tilt = std::min(240.0, (nearest - d) / 40.0);
    if (d > farthest) tilt = -std::min(240.0, (d - farthest) / 40.0);
    long longest = 0;
    WorldObject* threat = nullptr;
    const bool may = MayTurnBack(self, now, &longest, &threat);
    // Side on to the nearest gun that has a line on it.
    const double across =
        threat && threat != target ? Bearing(self->position, threat->position) : bearing;
    auto way = [&](int side) {
      return across + side * (360.0 + (threat && threat != target ? 0 : tilt));
    };
    // Turns back when that is safe and the room ahead would run out within a flight; at a
    // wall whatever flies.
    const float here = Room(self, way(side_));
    const float need =
        tuning::tank::kPlayerSpeed * static_cast<float>(longest) + tuning::turret::kHitRadius;
    if (((may && here < need) || here < 3500.0f) && Room(self, way(-side_)) > here) {
      side_ = -side_;
    }
    // Forward or backward, whichever needs the hull turned less.
    const int forward = Wrap(static_cast<int>(way(side_)) - self->heading);
    const int backward = Wrap(forward + 720);
    const bool ahead = std::abs(forward) <= std::abs(backward);
    const int turn = ahead ? forward : backward;
    SetHeld(&drive_, ahead ? VK_UP : VK_DOWN);
    SetHeld(&turn_, turn > 8 ? VK_LEFT : turn < -8 ? VK_RIGHT : 0u);
    LayGun(self, bearing, d);
  }

  // The turret onto the bearing (right lowers its heading); fires once within 3 degrees if
  // the shell, as the gun is laid, would fly clear of the ground. Says whether it would.
  bool LayGun(WorldObject* self, double bearing, float d) {
    const Tank* tank = static_cast<const Tank*>(self);
    const int gun = (self->heading + tank->turretHeading) % 1440;
    const int off = Wrap(static_cast<int>(bearing) - gun);
    SetHeld(&turret_, off > 6 ? VK_HOME : off < -6 ? VK_PRIOR : 0u);
    if (std::abs(off) >= 12) return false;
    const Vector3 muzzle{self->position.x, self->position.y + tuning::tank::kMuzzleRise,
                         self->position.z};
    if (!FlightClear(muzzle, gun, tank->barrelPitch, d)) return false;
    std::uniform_int_distribution<int> pick(0, 99);
    if (pick(rng_) < options_.triggerChance) reliability::PressKey(VK_SPACE);
    return true;
  }

  // Along the route, gun straight ahead; backs off and turns when something holds it.
  void Travel(WorldObject* self) {
    const Route& route = options_.route;
    while (wayPoint_ + 1 < route.size() &&
           Distance2D(self->position.x, self->position.z, route[wayPoint_].first,
                      route[wayPoint_].second) < 6000) {
      ++wayPoint_;
    }
    const Vector3 goal{route[wayPoint_].first, 0.0f, route[wayPoint_].second};
    const int diff = Wrap(static_cast<int>(Bearing(self->position, goal)) - self->heading);
    SetHeld(&turn_, diff > 12 ? VK_LEFT : diff < -12 ? VK_RIGHT : 0u);
    SetHeld(&drive_, VK_UP);
    const Tank* tank = static_cast<const Tank*>(self);
    const int off = -tank->turretHeading % 1440;
    SetHeld(&turret_, off > 6 ? VK_HOME : off < -6 ? VK_PRIOR : 0u);
  }

  Options options_;
  std::mt19937 rng_;
  long frame_ = 0;
  Vector3 lastSpot_;
  size_t wayPoint_ = 0;
  const WorldObject* lastTarget_ = nullptr;
  bool clearShot_ = false;
  int side_ = 1;  // which way across the line of fire
  int unstickTry_ = 0;
  const WorldObject* spotTarget_ = nullptr;
  bool haveSpot_ = false;
  int unlaidFrames_ = 0;
  long threatFrame_ = -1, threatLongest_ = 0;
  WorldObject* threat_ = nullptr;
  bool mayTurnBack_ = true;
  int targetHitPoints_ = 0, hitsTaken_ = 0;
  std::vector<Vector3> badPlaces_;
  long noStandUntil_ = 0;
  Vector3 spot_;
  long spotUntil_ = 0, nextPlan_ = 0;
  long unstickUntil_ = 0;
  int stuckFrames_ = 0;
  const Shell* heardHead_ = nullptr;
  struct Gun {
    WorldObject* owner;
    uint32_t lastShot;
    bool inLine;  // nothing stands between it and the player
  };
  std::vector<Gun> heard_;
  struct Incoming {
    const WorldObject* owner;
    uint32_t fired;
    long flight;  // ms to where the player was
  };
  std::vector<Incoming> incoming_;
};

}  // namespace route
