#include "world/camera.h"

#include <GL/gl.h>

#include "common/frame_clock.h"
#include "world/tuning.h"
#include "world/turret.h"

namespace {
using namespace tuning::camera;
}  // namespace

Camera::Camera() {
  speed = kCameraSpeed;
  turnRate = kCameraTurnRate;
  step = static_cast<float>(g_frameClock.frameTime) * speed;
  turnStep = static_cast<int>(g_frameClock.frameTime) * turnRate;
  position = {0.0f, kStartHeight, 0.0f};
  baseYaw = pitch = heading = 0;
  viewMode = 3;
  viewOps[0] = &Camera::ViewAtTarget;
  viewOps[1] = &Camera::ViewChase;
  viewOps[2] = &Camera::ViewFree;
  viewOps[3] = &Camera::ViewOrbit;
  viewOps[4] = &Camera::ViewOrbit;
}

void Camera::SetTarget(WorldObject* object) { target = object; }

void Camera::ApplyView() { (this->*viewOps[viewMode])(); }

void Camera::PlaceBehind(float d, WorldObject* object) {
  Vector3 p;
  AngleTriple angles;
  object->GetPosition(p);
  object->GetAngles(angles);
  const int h = angles.heading;
  position.x = -(p.x + d * g_sinTable[unitsPerTurn + h]);
  position.y = -kEyeHeight;
  position.z = -(p.z + d * g_cosTable[unitsPerTurn + h]);
  // Reduced: an orbit that follows goes on from this heading and reads the tables with it.
  // A whole turn is a whole 360 degrees after the shift, so the view itself is unchanged.
  heading = (halfTurn - h) % unitsPerTurn;
}

void Camera::StandardOrientation() {
  glRotatef(static_cast<float>(baseYaw >> degreeShift), 0.0f, 1.0f, 0.0f);
  glRotatef(static_cast<float>(pitch >> degreeShift), 1.0f, 0.0f, 0.0f);
  glRotatef(static_cast<float>((heading - baseYaw) >> degreeShift), 0.0f, 1.0f, 0.0f);
  glTranslatef(position.x, position.y, position.z);
}

void Camera::ViewAtTarget() {
  PlaceBehind(0.0f, target);
  StandardOrientation();
}

void Camera::ViewChase() {
  PlaceBehind(kChaseDistance, target);
  StandardOrientation();
}

void Camera::ViewFree() {
  ApplyCommand(Dequeue());
  Steer();
  Move();
  StandardOrientation();
}

void Camera::PlaceOrbit(Vector3& out, float d, WorldObject* object) {
  // The remainder is kept, so that frames shorter than 10 ms still add up to the turn.
  const unsigned gathered = static_cast<unsigned>(turnRate) * g_frameClock.frameTime + orbitCarry;
  turnStep = static_cast<int>(gathered / kOrbitSlowdown);
  orbitCarry = gathered % kOrbitSlowdown;
  Vector3 p;
  object->GetPosition(p);
  out.x = -(p.x - d * g_sinTable[unitsPerTurn + heading]);
  out.y = -kOrbitHeight;
  out.z = -(p.z - d * g_cosTable[unitsPerTurn + heading]);
  heading = (heading + turnStep) % unitsPerTurn;
}

void Camera::ViewOrbit() {
  Vector3 out;
  PlaceOrbit(out, kOrbitDistance, target);
  // The rotation already uses the advanced heading; the translation was taken before it.
  glRotatef(static_cast<float>(((-heading) % unitsPerTurn) >> degreeShift), 0.0f, 1.0f, 0.0f);
  glTranslatef(out.x, out.y, out.z);
}
