#include "app/hud_view.h"

#include <algorithm>
#include <cmath>

#include "common/frame_clock.h"
#include "world/ground.h"
#include "world/shell.h"
#include "world/tank.h"

namespace hud {
namespace {
constexpr int kWreck = 1;
constexpr int kShellFlying = 0;
constexpr uint32_t kAimPiece = 20;  // a 50 Hz frame's piece of flight
// A shell that burst this much beyond an object's hit radius can still have hit it: the
// piece's end lies past the foot where the hit was taken.
constexpr float kBurstReach = 4000.0f + 1000.0f;

int ListLength(WorldObject* objects) {
  int n = 0;
  for (WorldObject* o = objects; o; o = o->next) ++n;
  return n;
}

// The hull's frame on the ground: forward along the heading, right a quarter turn less.
struct HullFrame {
  float fx, fz, rx, rz;
};

HullFrame FrameOf(const Tank& tank) {
  const double a = tank.heading * tank.radPerUnit;
  const float s = static_cast<float>(std::sin(a)), c = static_cast<float>(std::cos(a));
  return {s, c, -c, s};
}
}  // namespace

void ComputeRadar(WorldObject* objects, RadarView& out) {
  out.dots.clear();
  out.arrow = false;
  out.arrowTarget = nullptr;
  out.turretAngle = 0.0f;
  out.tickX = kRadarCentreX;
  out.tickY = kRadarCentreY - kTurretTickLength;
  if (!objects) return;
  const Tank& player = *static_cast<const Tank*>(objects);
  const HullFrame f = FrameOf(player);
  float nearest = 0.0f;
  for (WorldObject* o = objects->next; o; o = o->next) {
    const float dx = o->position.x - player.position.x;
    const float dz = o->position.z - player.position.z;
    const float ahead = dx * f.fx + dz * f.fz;
    const float right = dx * f.rx + dz * f.rz;
    const float d = std::sqrt(dx * dx + dz * dz);
    const bool live = o->state != kWreck;
    if (d <= kRadarRange) {
      out.dots.push_back({kRadarCentreX + right / kRadarRange * kRadarRadius,
                          kRadarCentreY - ahead / kRadarRange * kRadarRadius, live, o});
    } else if (live && (!out.arrow || d < nearest)) {
      nearest = d;
      out.arrow = true;
      out.arrowAngle = std::atan2(right, ahead);
      out.arrowTarget = o;
    }
  }
  if (out.arrow) {
    out.arrowX = kRadarCentreX + kRadarRadius * std::sin(out.arrowAngle);
    out.arrowY = kRadarCentreY - kRadarRadius * std::cos(out.arrowAngle);
  }
  // A turret turned left (a growing heading) points left of the hull.
  out.turretAngle = static_cast<float>(-player.turretHeading * player.radPerUnit);
  out.tickX = kRadarCentreX + kTurretTickLength * std::sin(out.turretAngle);
  out.tickY = kRadarCentreY - kTurretTickLength * std::cos(out.turretAngle);
}

RadarView ComputeRadar(WorldObject* objects) {
  RadarView view;
  ComputeRadar(objects, view);
  return view;
}

AimView ComputeAim(WorldObject* objects, Ground* ground) {
  AimView view;
  if (!objects) return view;
  Tank& player = *static_cast<Tank*>(objects);
  // The shot FireTankGun would make now.
  const Vector3 muzzle = {player.position.x + player.turretMount.x + player.barrelPivot.x,
                          player.position.y + player.turretMount.y + player.barrelPivot.y,
                          player.position.z + player.turretMount.z + player.barrelPivot.z};
  AngleTriple angles = player.shotAngles;
  angles.pitch = player.barrelPitch;
  angles.heading = player.GunHeading();
  Shell probe;
  probe.SetWorld(ground, objects);
  probe.Launch(muzzle, angles);
  // Nothing beyond the view range is drawn, so the flight ends there or at its time.
  for (uint32_t t = 0; t < static_cast<uint32_t>(probe.flightTime); t += kAimPiece) {
    WorldObject* met = nullptr;
    if (probe.DryStep(kAimPiece, &met)) {
      view.found = true;
      view.point = probe.position;
      view.object = met;
      view.liveEnemy = met && met != objects && met->state != kWreck;
      return view;
    }
    const float dx = probe.position.x - muzzle.x, dz = probe.position.z - muzzle.z;
    if (dx * dx + dz * dz > kRadarRange * kRadarRange) break;
  }
  return view;
}

void ResetEvents(Events& events, WorldObject* objects) {
  events = Events{};
  const int n = ListLength(objects);
  events.hitPoints.reserve(static_cast<size_t>(n));
  events.states.reserve(static_cast<size_t>(n));
  for (WorldObject* o = objects; o; o = o->next) {
    events.hitPoints.push_back(o->hitPoints);
    events.states.push_back(o->state);
  }
  if (objects) events.lastShotTime = objects->nextShotTime;
  events.playerShells.reserve(16);
}

void WatchFrame(Events& events, WorldObject* objects, const ShellList* shells, uint32_t now) {
  if (!objects) return;
  if (static_cast<int>(events.hitPoints.size()) != ListLength(objects)) {
    ResetEvents(events, objects);
    events.lastHead = shells ? shells->head : nullptr;
  }
  const Tank& player = *static_cast<const Tank*>(objects);

  // The shells launched since the last look lie before the head seen then; the player's
  // is the one still at its muzzle with the angles of its last shot.
  if (shells) {
    if (player.nextShotTime != events.lastShotTime) {
      for (const Shell* s = shells->head; s && s != events.lastHead; s = s->next) {
        const float dx = s->position.x - player.position.x;
        const float dz = s->position.z - player.position.z;
        if (s->heading == player.shotAngles.heading && s->pitch == player.shotAngles.pitch &&
            dx * dx + dz * dz < 1000.0f * 1000.0f) {
          events.playerShells.push_back(s);
          break;
        }
      }
      events.lastShotTime = player.nextShotTime;
    }
    events.lastHead = shells->head;
  }

  if (player.hitPoints < events.hitPoints[0]) {
    events.playerHit = true;
    events.playerHitTime = now;
  }

  // A shell of the player's that stopped this frame near an enemy that lost hit points; a
  // wreck still takes hits, but shooting one is no hit for the player.
  for (size_t k = 0; k < events.playerShells.size();) {
    const Shell* s = events.playerShells[k];
    if (s->phase == kShellFlying) {
      ++k;
      continue;
    }
    size_t i = 1;
    for (WorldObject* o = objects->next; o; o = o->next, ++i) {
      if (o->hitPoints < events.hitPoints[i] && events.states[i] != kWreck &&
          Distance3D(o->position, s->position) < kBurstReach) {
        events.enemyHit = true;
        events.enemyHitTime = now;
      }
    }
    events.playerShells[k] = events.playerShells.back();
    events.playerShells.pop_back();
  }

  size_t i = 0;
  for (WorldObject* o = objects; o; o = o->next, ++i) {
    if (i > 0 && o->state == kWreck && events.states[i] != kWreck) {
      events.kill = true;
      events.killTime = now;
    }
    events.hitPoints[i] = o->hitPoints;
    events.states[i] = o->state;
  }
}

void ShiftTimes(Events& events, uint32_t by) {
  events.playerHitTime += by;
  events.enemyHitTime += by;
  events.killTime += by;
}

namespace {
bool Within(bool happened, uint32_t at, uint32_t now, uint32_t length) {
  return happened && now - at < length;
}
}  // namespace

bool HitFrameShowing(const Events& events, uint32_t now) {
  return Within(events.playerHit, events.playerHitTime, now, kHitFrameTime);
}

Message MessageShowing(const Events& events, uint32_t now) {
  if (Within(events.kill, events.killTime, now, kKillMessageTime)) return Message::kDestroyed;
  if (Within(events.enemyHit, events.enemyHitTime, now, kHitMessageTime)) return Message::kHit;
  return Message::kNone;
}

const char* MessageKorean(Message m) {
  return m == Message::kDestroyed ? "격파" : m == Message::kHit ? "명중" : "";
}

const char* MessageEnglish(Message m) {
  return m == Message::kDestroyed ? "DESTROYED" : m == Message::kHit ? "HIT" : "";
}

int EnemiesLeft(WorldObject* objects) {
  int n = 0;
  for (WorldObject* o = objects ? objects->next : nullptr; o; o = o->next)
    if (o->state != kWreck) ++n;
  return n;
}

}  // namespace hud
