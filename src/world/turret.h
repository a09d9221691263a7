// The world object interface and its root class, the stationary turret.
// Every world object carries a turret; tanks derive from it.
#pragma once

#include <memory>

#include "assets/mesh_files.h"
#include "world/mover.h"

class Ground;
class ShellList;
class Turret;
typedef Turret WorldObject;

class Turret : public Mover {
 public:
  Turret(int kind, int controlMode, Vector3 position);
  virtual ~Turret() = default;

  // Virtual slots, in order.
  virtual void RunFrame();
  virtual void Start(WorldObject* objects, Ground* ground, ShellList* shells);
  virtual void GetPosition(Vector3& out);
  virtual void GetAngles(AngleTriple& out);
  virtual void LoadModels();
  // Releases what LoadModels read; the object draws nothing afterwards.
  virtual void FreeModels();
  virtual void ActiveFrame(float distance);
  virtual void WreckFrame(float distance);
  // Beyond the slots above: drops the queued commands and stops every held one, so that
  // keys pressed before a mode that ignores their release hold nothing on.
  virtual void HaltCommands();

  bool TakeHit(Vector3 point);
  // Whether a shell passing through point would hit this object (TakeHit's test alone).
  bool WouldBeHit(Vector3 point) const;
  // The first object's reference point into target, and its planar distance from here.
  float DistanceToFirst(Vector3& target);
  // A barrel angle one frame on towards an elevation: by a full step while farther than
  // one, onto it once within one.
  static int ElevationStep(int angle, int elevation, int full);
  void MoveTurret(float distance);
  void AimLine(Vector3 from, float length, int heading, int elevation);
  void FireAttempt(Vector3 start, AngleTriple angles);
  // Whether more than reloadTime has passed at `now` since the last shot (nextShotTime less
  // reloadTime; a fresh gun's 0 reads as a shot long ago).
  bool Reloaded(uint32_t now) const;
  // The turret body and barrel at p, with the turret's own heading and pitch.
  void DrawTurretModel(Vector3 p);
  // Reads a vertex file, an order file and the element files of strips 0 and 1.
  void LoadTurretModel(const char* vertexPath, const char* orderPath, const char* turretPath,
                       const char* barrelPath);
  // Strip i of the turret model (0 body, 1 barrel), when it was read.
  void DrawTurretStrip(int i) const;
  // Where LoadModels takes its models from: the scene's cache, or one of the object's own.
  ModelCache& SceneModels();

  WorldObject* next = nullptr;
  void (Turret::*stateTable[2])(float) = {nullptr, nullptr};
  int hitPoints = 0;
  int kind = 0;
  int controlMode = 0;
  int state = 0;
  float attackRange = 0.0f;
  float viewRange = 0.0f;
  WorldObject* objects = nullptr;
  Ground* ground = nullptr;
  ShellList* shells = nullptr;
  int reloadTime = 0;
  // The odd unit of the last half step of the heading, taken with the next frame's.
  int halfCarry = 0;
  uint32_t lastShotTry = 0;
  uint32_t nextShotTime = 0;
  Vector3 barrelPivot;
  FaceGroup* boxGroups = nullptr;
  int32_t boxGroupCount = 0;
  int32_t turretStripCount = 0;
  Strip* turretStrips = nullptr;
  MeshVertex* turretVertices = nullptr;
  int32_t turretVertexCount = 0;
  // The scene's models, shared by its objects; set before Start, or null for an object on
  // its own, which then reads its models into ownModels.
  ModelCache* models = nullptr;
  std::unique_ptr<ModelCache> ownModels;
};
