#include <GL/gl.h>

#include "common/file_faults.h"
#include "common/frame_clock.h"
#include "world/tank.h"
#include "world/tuning.h"

namespace {
using namespace tuning::tank;
}  // namespace

void Tank::EnemyFrame() {
  Vector3 t;
  float d = 0.0f;
  if (OutOfView(t, d)) return;
  glPushMatrix();
  MoveTurret(t, d);
  MoveEnemy(t, d);
  DrawTankModel();
  glPopMatrix();
}

void Tank::MoveTurret(Vector3 target, float distance) {
  const int full = turretTurnRate * static_cast<int>(g_frameClock.frameTime);
  const int half = HalfStep(full, gunCarry);
  const Vector3 p = {position.x, position.y + barrelPivot.y + turretMount.y, position.z};
  switch (SectorTest(GunHeading(), kGunSector, p, target)) {
    case kSectorBeyondPlus:
      turretHeading += half;
      break;
    case kSectorBeyondMinus:
      turretHeading -= half;
      break;
    case kSectorInside:
      turretHeading = BearingTo(p, target) - heading;
      break;
    default:
      EndOnInternalFault("error", "대포 클래스 MoveTurret");
  }
  turretHeading %= unitsPerTurn;

  barrelPitch = ElevationStep(barrelPitch, ElevationTo(distance, p.y, target.y), full);
  GunAimLine(p);
  // Fires whenever reloaded, on target or not.
  FireTankGun();
}

void Tank::MoveEnemy(Vector3 target, float distance) {
  // A frame too short for a whole half step decides nothing: a sector of no width would
  // stop the tank. It holds, and the next decision turns and drives on all the time held.
  heldTime += g_frameClock.frameTime;
  const int half = HalfStep(turnRate * static_cast<int>(g_frameClock.frameTime), halfCarry);
  if (half == 0) {
    glTranslatef(position.x, position.y, position.z);
    glRotatef(static_cast<float>(heading >> degreeShift), 0.0f, 1.0f, 0.0f);
    return;
  }
  step = static_cast<float>(heldTime) * speed;
  heldTime = 0;
  int newHeading = heading;
  switch (SectorTest(heading, 3 * half, position, target)) {
    case kSectorBeyondPlus:
      newHeading = (heading + half) % unitsPerTurn;
      travelDir.x = travelDir.z = 0.0f;
      break;
    case kSectorBeyondMinus:
      newHeading = (heading - half) % unitsPerTurn;
      travelDir.x = travelDir.z = 0.0f;
      break;
    case kSectorInside:
      // Straight on along the current heading, no correction while inside the sector.
      travelDir.x = g_sinTable[unitsPerTurn + heading % unitsPerTurn];
      travelDir.z = g_cosTable[unitsPerTurn + heading % unitsPerTurn];
      break;
    default:
      EndOnInternalFault("error", "적 클래스 MoveEnemy");
  }
  if (distance < kHoldDistance) {
    travelDir.x = travelDir.z = 0.0f;
  } else {
    TurnHull(newHeading);
  }
  const Vector3 candidate = {position.x + step * travelDir.x, position.y,
                             position.z + step * travelDir.z};
  if (!WallTest(candidate) && !IsObstructed()) position = candidate;
  glTranslatef(position.x, position.y, position.z);
  glRotatef(static_cast<float>(heading >> degreeShift), 0.0f, 1.0f, 0.0f);
}
