/*
 * Starts, runs and draws a tank. Start sets the values, loads the models and then attaches the
 * tank to its scene; from then on RunFrame chooses by state between the active and the wreck
 * routine, and the active one chooses a control routine by controlMode. Drawing reads the hull and
 * turret angles that the control routines change. Those are integers in fractions of a degree,
 * shifted down to whole degrees for GL.
 */
#include "world/tank.h"

#include <GL/gl.h>

#include <cstdio>

#include "assets/textures.h"
#include "common/file_faults.h"
#include "common/frame_clock.h"
#include "world/tuning.h"

namespace {
using namespace tuning::tank;
}  // namespace

Tank::Tank(int kindCode, int mode, Vector3 where) : Turret(kindCode, mode, where) {
  // These two routines are virtual, so a call through the table still reaches an override in a
  // derived class.
  tankStateTable[0] = &Tank::TankActiveFrame;
  tankStateTable[1] = &Tank::TankWreckFrame;
  bodyGroups = nullptr;
  bodyGroupCount = 0;
  position = where;  // a tank's origin is its foot: no turret rise
  controlTable[0] = &Tank::EnemyFrame;
  controlTable[1] = &Tank::PlayerFrame;
  controlTable[2] = &Tank::ShowFrame;
}

// The models belong to the scene's cache (or the object's own, which goes with it).
Tank::~Tank() { delete[] lastFreeFace.vertices; }

void Tank::RunFrame() {
  // The index is used as it is, so state has to be 0 (active) or 1 (wreck).
  const auto frame = tankStateTable[state];
  (this->*frame)();
}

void Tank::Start(WorldObject* objectList, Ground* sceneGround, ShellList* shellList) {
  // Virtual, so an EnemyTank gets its own numbers here. Attach has to come last: it places the
  // collision box, which needs the angles set here and the corners allocated here.
  StartValues();
  LoadModels();
  Attach(objectList, sceneGround, shellList);
}

void Tank::StartValues() {
  StartTank(kPlayerHitPoints, kPlayerReloadTime, kPlayerTurretTurnRate, kPlayerSpeed);
}

// May run again on the same tank: the corners are allocated only when absent, so a restart reuses
// them and a start after FreeModels gets new ones.
void Tank::StartTank(int startHitPoints, int startReloadTime, int startTurretTurnRate,
                     float startSpeed) {
  hitPoints = startHitPoints;
  reloadTime = startReloadTime;
  lastShotTry = 0;
  nextShotTime = 0;
  // The collision probe of the last free placement owns its four corners.
  if (!lastFreeFace.vertices) lastFreeFace.vertices = new MeshVertex[4]();
  lastFreeFace.vertexCount = 4;
  viewRange = kTankRange;
  turretMount = kTurretMount;
  barrelPivot = kTankBarrelPivot;
  barrelPitch = 0;
  turretHeading = 0;
  shotAngles = {0, 0, 0};
  turretTurnRate = startTurretTurnRate;
  speed = startSpeed;
  turnRate = kTankTurnRate;
  step = static_cast<float>(g_frameClock.frameTime) * speed;
  turnStep = static_cast<int>(g_frameClock.frameTime);
  travelDir = {0.0f, 0.0f, 0.0f};
  baseYaw = pitch = heading = 0;
  turretCommand = CmdStopTurret;
}

void Tank::Attach(WorldObject* objectList, Ground* sceneGround, ShellList* shellList) {
  objects = objectList;
  ground = sceneGround;
  shells = shellList;
  PlaceBoxFace(lastFreeFace, position);
}

// The heading handed out is the gun's, not the hull's; the other two angles are the hull's.
void Tank::GetAngles(AngleTriple& out) { out = {baseYaw, pitch, GunHeading()}; }

void Tank::HaltCommands() {
  Turret::HaltCommands();
  turretCommand = CmdStopTurret;
}

// The remainder keeps the sign of the sum: heading 30 with turretHeading -50 gives -20. Table
// lookups therefore need a whole turn added first, as MoveStep does for the hull.
int Tank::GunHeading() const { return (heading + turretHeading) % unitsPerTurn; }

void Tank::GunAimLine(Vector3 p) { AimLine(p, kGunAimLineLength, GunHeading(), barrelPitch); }

// Fills target and distance in both cases. A distance of exactly viewRange still counts as in
// view.
bool Tank::OutOfView(Vector3& target, float& distance) {
  distance = DistanceToFirst(target);
  if (distance <= viewRange) return false;
  // Not moving, so nothing counts as ahead of it either.
  travelDir.x = travelDir.z = 0.0f;
  return true;
}

void Tank::LoadModels() {
  LoadTurretModel("obj/tank/stank/turret1_v1.txt", "obj/tank/stank/turret1_o1.txt",
                  "obj/tank/stank/turret1_e1.txt", "obj/tank/stank/barrel1_e1.txt");
  const char* const hull = "obj/tank/stank/tank1.txt";
  ModelCache& cache = SceneModels();
  const FaceModel& body = cache.Faces(hull);
  bodyGroups = body.groups;
  bodyGroupCount = body.groupCount;
  const FaceModel& box = cache.Faces("obj/tank/stank/tank1box.txt");
  boxGroups = box.groups;
  boxGroupCount = box.groupCount;
  // Only the hull is tested for null here; null wheel data just makes DrawTankModel leave the
  // wheels out.
  if (!bodyGroups) {
    EndOnFileFault(hull, "car/Tank1.txt", "화일 읽기 실패");
  }
  const Mesh& wheels =
      cache.Strips("obj/tank/stank/wheel_v.txt", "obj/tank/stank/wheel_o.txt", [](int32_t i) {
        // Sized for any int, so no strip number can overrun the name.
        char name[64];
        // Strip 3, for example, is read from wheel_e3.txt.
        std::snprintf(name, sizeof name, "obj/tank/stank/wheel_e%d.txt", static_cast<int>(i));
        return std::string(name);
      });
  wheelVertices = wheels.vertices;
  wheelVertexCount = wheels.vertexCount;
  wheelStrips = wheels.strips;
  wheelStripCount = wheels.stripCount;
}

// Model pointers are only dropped, since the tank does not own them, but the box corners are its
// own and are deleted. Nulling that pointer keeps the destructor from deleting them twice.
void Tank::FreeModels() {
  Turret::FreeModels();
  bodyGroups = nullptr;
  bodyGroupCount = 0;
  wheelStrips = nullptr;
  wheelStripCount = 0;
  wheelVertices = nullptr;
  wheelVertexCount = 0;
  delete[] lastFreeFace.vertices;
  lastFreeFace.vertices = nullptr;
  lastFreeFace.vertexCount = 0;
}

void Tank::TankActiveFrame() {
  // With a mode outside the table the tank does nothing this frame and is not drawn either.
  if (controlMode < 0 || controlMode >= kControlModes) return;
  const auto control = controlTable[controlMode];
  (this->*control)();
}

// Takes no commands and moves nothing; of the hull's angles only heading is applied.
void Tank::ShowFrame() {
  glPushMatrix();
  glTranslatef(position.x, position.y, position.z);
  glRotatef(static_cast<float>(heading >> degreeShift), 0.0f, 1.0f, 0.0f);
  DrawTankModel();
  glPopMatrix();
}

// Leaves the current matrix moved to the barrel, because DrawTankTurret does not restore it.
// Callers wrap this in a push and pop, and the turret has to be drawn last.
void Tank::DrawTankModel() {
  UseTexture(TextureTable::wheel);
  if (wheelVertices && wheelStrips) {
    DrawStrips(GL_TRIANGLE_STRIP, wheelVertices, wheelVertexCount, wheelStrips, wheelStripCount);
  }
  UseTexture(TextureTable::body);
  // Only the first group of the body file is drawn; later groups are read and kept.
  if (bodyGroups && bodyGroupCount > 0) DrawFaces(bodyGroups[0].faces, bodyGroups[0].faceCount);
  DrawTankTurret(0.0f);
}

void Tank::DrawTankTurret(float rise) {
  // Stride 0 means tightly packed vertices: 2 texture, 3 normal and 3 position floats, 32 bytes
  // each. Set again on each call because the hull and wheels are drawn before it.
  if (turretVertices) glInterleavedArrays(GL_T2F_N3F_V3F, 0, turretVertices);
  glTranslatef(turretMount.x, turretMount.y + rise, turretMount.z);
  glRotatef(static_cast<float>(turretHeading >> degreeShift), 0.0f, 1.0f, 0.0f);
  UseTexture(TextureTable::body);
  DrawTurretStrip(0);
  // Applied after the turret's rotation, so the pivot swings round with the turret.
  glTranslatef(barrelPivot.x, barrelPivot.y, barrelPivot.z);
  // A positive GL turn about x would dip the barrel's +z direction, so the sign is flipped:
  // positive barrelPitch raises it, as it does a shell's path.
  glRotatef(static_cast<float>(-(barrelPitch >> degreeShift)), 1.0f, 0.0f, 0.0f);
  UseTexture(TextureTable::barrel);
  DrawTurretStrip(1);
}

void Tank::TankWreckFrame() {
  Vector3 t;
  float d = 0.0f;
  // A wreck beyond viewRange is not drawn at all; t and d serve only this test.
  if (OutOfView(t, d)) return;
  glPushMatrix();
  glTranslatef(position.x, position.y, position.z);
  glRotatef(static_cast<float>(heading >> degreeShift), 0.0f, 1.0f, 0.0f);
  // The hull keeps its own paint rather than whatever texture was left current.
  UseTexture(TextureTable::body);
  if (bodyGroups && bodyGroupCount > 0) DrawFaces(bodyGroups[0].faces, bodyGroups[0].faceCount);
  DrawTankTurret(kWreckTurretRise);
  glPopMatrix();
}

EnemyTank::EnemyTank(int kindCode, int mode, Vector3 where) : Tank(kindCode, mode, where) {}

// Tank::Start calls the virtual StartValues, which is how the numbers below replace the player's.
void EnemyTank::Start(WorldObject* objectList, Ground* sceneGround, ShellList* shellList) {
  tankStateTable[0] = &Tank::TankActiveFrame;
  tankStateTable[1] = &Tank::TankWreckFrame;
  Tank::Start(objectList, sceneGround, shellList);
}

void EnemyTank::StartValues() {
  StartTank(kEnemyHitPoints, kEnemyReloadTime, kEnemyTurretTurnRate, kEnemySpeed);
}
