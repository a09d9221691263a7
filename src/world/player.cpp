#include <GL/gl.h>

#include "common/frame_clock.h"
#include "world/shell.h"
#include "world/tank.h"
#include "world/tuning.h"

namespace {
using namespace tuning::tank;
}  // namespace

void Tank::PlayerFrame() {
  glPushMatrix();
  // The turret works from last frame's position; the aim line is in world coordinates.
  SteerTurret();
  Drive();
  DrawTankModel();
  glPopMatrix();
}

void Tank::Drive() {
  HandleCommand(Dequeue());
  SteerBody();
  // After the turn, which may have slid the hull off a wall.
  Vector3 candidate = position;
  MoveStep(candidate);
  // A wall crossing may turn the tank; then the obstacle test is not needed.
  if (!WallTest(candidate) && !IsObstructed()) position = candidate;
  glTranslatef(position.x, position.y, position.z);
  glRotatef(static_cast<float>(baseYaw >> degreeShift), 0.0f, 1.0f, 0.0f);
  glRotatef(static_cast<float>(pitch >> degreeShift), 1.0f, 0.0f, 0.0f);
  glRotatef(static_cast<float>((heading - baseYaw) >> degreeShift), 0.0f, 1.0f, 0.0f);
}

void Tank::HandleCommand(int code) {
  if (code >= CmdForward && code <= CmdStopMove) {
    moveCommand = code;
  } else if (code >= CmdTurnRight && code <= CmdStopTurn) {
    turnCommand = code;
  } else if (code >= CmdTurretRight && code <= CmdStopTurret) {
    turretCommand = code;
  } else if (code >= CmdPitchPlus && code <= CmdStopPitch) {
    pitchCommand = code;
  } else if (code == CmdFire) {
    FireTankGun();
  } else if (code == CmdTurretCentre) {
    turretCommand = code;
  }
}

void Tank::FireTankGun() {
  lastShotTry = g_frameClock.currentTime;
  // A shot asked for while the gun reloads is dropped, not kept for later.
  if (!Reloaded(lastShotTry)) return;
  nextShotTime = lastShotTry + static_cast<uint32_t>(reloadTime);
  shotAngles.pitch = barrelPitch;
  shotAngles.heading = GunHeading();
  const Vector3 muzzle = {position.x + turretMount.x + barrelPivot.x,
                          position.y + turretMount.y + barrelPivot.y,
                          position.z + turretMount.z + barrelPivot.z};
  if (shells) shells->Fire(muzzle, shotAngles);
}

void Tank::SteerBody() {
  turnStep = turnRate * static_cast<int>(g_frameClock.frameTime);
  // Right lowers the heading: the hull turns clockwise seen from above.
  if (turnCommand == CmdTurnRight) {
    TurnHull((heading - turnStep) % unitsPerTurn);
  } else if (turnCommand == CmdTurnLeft) {
    TurnHull((heading + turnStep) % unitsPerTurn);
  }
  SteerPitch();
}

void Tank::MoveStep(Vector3& candidate) {
  step = static_cast<float>(g_frameClock.frameTime) * speed;
  const float s = g_sinTable[unitsPerTurn + heading % unitsPerTurn];
  const float c = g_cosTable[unitsPerTurn + heading % unitsPerTurn];
  switch (moveCommand) {
    case CmdForward:
      travelDir = {s, 0.0f, c};
      candidate.x += step * s;
      candidate.z += step * c;
      break;
    case CmdBackward:
      travelDir = {-s, 0.0f, -c};
      candidate.x -= step * s;
      candidate.z -= step * c;
      break;
    case CmdLower:
      candidate.y -= step;
      break;
    case CmdRaise:
      candidate.y += step;
      break;
    default:
      // Stopped: travelDir keeps the last direction, so the obstacle test still looks ahead.
      break;
  }
}

void Tank::SteerTurret() {
  const int full = turretTurnRate * static_cast<int>(g_frameClock.frameTime);
  const int half = HalfStep(full, gunCarry);
  const Vector3 p = {position.x, position.y + turretMount.y + barrelPivot.y, position.z};

  WorldObject* target = nullptr;
  Vector3 targetPoint;
  float targetDistance = kTargetLimit;
  for (WorldObject* o = objects; o; o = o->next) {
    if (o == this || o->state == 1) continue;
    Vector3 q;
    o->GetPosition(q);
    const float d = Distance2D(p.x, p.z, q.x, q.z);
    // Strictly nearer only: the first of equally near objects stays the target.
    if (d < targetDistance) {
      target = o;
      targetPoint = q;
      targetDistance = d;
    }
  }

  if (turretCommand == CmdTurretRight) {
    turretHeading -= half;
  } else if (turretCommand == CmdTurretLeft) {
    turretHeading += half;
  } else if (turretCommand == CmdTurretCentre) {
    // The shorter way round, onto the hull's line once within a step; then it rests there.
    int off = turretHeading % unitsPerTurn;
    if (off > halfTurn) off -= unitsPerTurn;
    if (off < -halfTurn) off += unitsPerTurn;
    if (off > half) {
      turretHeading = off - half;
    } else if (off < -half) {
      turretHeading = off + half;
    } else {
      turretHeading = 0;
      turretCommand = CmdStopTurret;
    }
  }
  turretHeading %= unitsPerTurn;

  // With nothing to aim at the barrel stays where it is.
  if (target) {
    barrelPitch = ElevationStep(barrelPitch, ElevationTo(targetDistance, p.y, targetPoint.y), full);
  }
  GunAimLine(p);
}
