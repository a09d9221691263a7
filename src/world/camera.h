// Turns a world object (or its own motion) into the view transform of a frame.
#pragma once

#include "world/mover.h"

class Turret;
typedef Turret WorldObject;

class Camera : public Mover {
 public:
  Camera();
  void SetTarget(WorldObject* object);
  // Multiplies the current mode's transform into whichever matrix is current.
  void ApplyView();

  void PlaceBehind(float d, WorldObject* object);
  void StandardOrientation();
  void ViewAtTarget();
  void ViewChase();
  void ViewFree();
  void PlaceOrbit(Vector3& out, float d, WorldObject* object);
  void ViewOrbit();

  int viewMode = 3;
  // What the orbit's last division left over, turned with the next frame's step.
  unsigned orbitCarry = 0;
  WorldObject* target = nullptr;
  void (Camera::*viewOps[5])();
};
