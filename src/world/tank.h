// Tanks: the player's, the computer's (EnemyTank) and the title scene's.
#pragma once

#include "world/turret.h"

class Tank : public Turret {
 public:
  Tank(int kind, int controlMode, Vector3 position);
  ~Tank() override;
  Tank(const Tank&) = delete;
  Tank& operator=(const Tank&) = delete;

  void RunFrame() override;
  void Start(WorldObject* objects, Ground* ground, ShellList* shells) override;
  void GetAngles(AngleTriple& out) override;
  void LoadModels() override;
  void FreeModels() override;
  virtual bool IsObstructed();
  virtual void TankActiveFrame();
  virtual void TankWreckFrame();
  void HaltCommands() override;

  // Control routines, indexed by controlMode.
  void EnemyFrame();
  void PlayerFrame();
  void ShowFrame();

  // The first object's reference point and planar distance; beyond viewRange the tank
  // waits where it is, with travelDir zeroed, and true is returned.
  bool OutOfView(Vector3& target, float& distance);
  // The turret's absolute heading, within a turn.
  int GunHeading() const;
  // The gun's aim line from the barrel pivot p along the turret and the barrel.
  void GunAimLine(Vector3 p);

  void DrawTankModel();
  // The turret and barrel on the body, the turret raised by `rise` above its mount.
  void DrawTankTurret(float rise);
  // The start values of this kind of tank (the player's here, the computer's in EnemyTank),
  // without its models or its scene: Start is these, LoadModels and Attach.
  virtual void StartValues();
  // The start values shared by the player's, the shown and the computer's tanks.
  void StartTank(int startHitPoints, int startReloadTime, int startTurretTurnRate,
                 float startSpeed);
  // Puts the started tank into its scene, its box where it stands.
  void Attach(WorldObject* objectList, Ground* sceneGround, ShellList* shellList);

  // The computer's behaviours.
  void MoveTurret(Vector3 target, float distance);
  void MoveEnemy(Vector3 target, float distance);

  // The player's control.
  void Drive();
  void HandleCommand(int code);
  void SteerBody();
  void MoveStep(Vector3& candidate);
  void SteerTurret();

  // Collision.
  bool WallTest(Vector3 candidate);
  // Turns the hull where it stands unless its box would cross a wall; a box swung into a wall
  // slides the hull straight off it when that place is free. False when the turn is held.
  bool TurnHull(int newHeading);
  static void TransformFace(Face& out, const Face& in, const float m[16]);
  // The box face placed at candidate with the body's rotation, raised by 2000.
  void PlaceBoxFace(Face& out, Vector3 candidate) const;
  const Face* BoxFace() const;

  // Combat
  // The tank's firing rule: muzzle at the barrel pivot on the turret, barrel's angles.
  void FireTankGun();

  Face lastFreeFace{};
  void (Tank::*tankStateTable[2])() = {nullptr, nullptr};
  FaceGroup* bodyGroups = nullptr;
  int32_t bodyGroupCount = 0;
  Vector3 travelDir;
  int32_t wheelStripCount = 0;
  Strip* wheelStrips = nullptr;
  MeshVertex* wheelVertices = nullptr;
  int32_t wheelVertexCount = 0;
  void (Tank::*controlTable[3])() = {nullptr, nullptr, nullptr};
  int turretCommand = 19;
  int turretTurnRate = 0;
  Vector3 turretMount;
  int barrelPitch = 0;
  int turretHeading = 0;
  // The odd unit of the gun's last half step, taken with the next frame's.
  int gunCarry = 0;
  // Motion time an enemy has held since it last decided (frames too short for a half step).
  uint32_t heldTime = 0;
  AngleTriple shotAngles;
};

class EnemyTank : public Tank {
 public:
  EnemyTank(int kind, int controlMode, Vector3 position);
  void Start(WorldObject* objects, Ground* ground, ShellList* shells) override;
  void StartValues() override;
};
