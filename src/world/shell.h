// Shells: fly, hit the ground or an object, explode; and the list that owns them.
#pragma once

#include <cstdint>

#include "world/mover.h"
#include "world/solid_shapes.h"

class Ground;
class Turret;
typedef Turret WorldObject;

class Shell : public Mover {
 public:
  Shell();
  void SetWorld(Ground* ground, WorldObject* objects);
  void Launch(Vector3 muzzle, AngleTriple angles);
  int Step();
  void Fly();
  void Spent();
  void Explode();
  // One piece of a frame's flight, `piece` ms long, with its ground and object tests.
  void FlightStep(uint32_t piece);
  void StartExplosion();
  // The piece's motion: step, flown time, direction and the new position.
  void MovePiece(uint32_t piece);
  // The ground test of a piece that flew from old to position.
  void GroundTest(Vector3 old, uint32_t piece);
  // The ground test's probes without their effect: true when one met the ground, with the
  // probe's end in `at`.
  bool GroundProbe(Vector3 old, uint32_t piece, Vector3& at) const;
  // One piece of flight with FlightStep's tests but none of their effects (no hit taken,
  // no sound, no explosion): true when the shell met the ground (position then where) or
  // an object, the first that would take the hit into *met.
  bool DryStep(uint32_t piece, WorldObject** met);

  Shell* next = nullptr;
  Vector3 direction;
  void (Shell::*phaseOps[3])();
  WorldObject* objects = nullptr;
  Ground* ground = nullptr;
  uint32_t startTime = 0;
  uint32_t endTime = 0;
  // Motion time in the air so far: what arming and the flight's end go by.
  uint32_t flown = 0;
  int explosionTime = 3000;
  int flightTime = 10000;
  int armingDelay = 100;
};

class ShellList : public Mover {
 public:
  ShellList() = default;
  ~ShellList();
  ShellList(const ShellList&) = delete;
  ShellList& operator=(const ShellList&) = delete;
  void SetWorld(Ground* ground, WorldObject* objects);
  void Fire(Vector3 muzzle, AngleTriple angles);
  void Update();
  // Deletes every shell of the list.
  void FreeShells();

  Shell* head = nullptr;
  Ground* ground = nullptr;
  WorldObject* objects = nullptr;
  // First shell of the run at the end of the list that is known to be spent.
  Shell* spentRun = nullptr;
};

// Plays a sound of the bank, when the game has one.
void PlayShellSound(int id);
