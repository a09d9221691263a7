#include "world/turret.h"

#include <GL/gl.h>

#include "assets/textures.h"
#include "common/file_faults.h"
#include "common/frame_clock.h"
#include "world/shell.h"
#include "world/tuning.h"

namespace {
using namespace tuning::turret;
}  // namespace

Turret::Turret(int kindCode, int mode, Vector3 where) {
  position = {where.x, where.y + kFootToOrigin, where.z};
  next = nullptr;
  kind = kindCode;
  controlMode = mode;
  state = 0;
}

void Turret::RunFrame() {
  Vector3 t;
  const float d = DistanceToFirst(t);
  if (d < viewRange) (this->*stateTable[state])(d);
}

float Turret::DistanceToFirst(Vector3& target) {
  objects->GetPosition(target);
  return Distance2D(position.x, position.z, target.x, target.z);
}

int Turret::ElevationStep(int angle, int elevation, int full) {
  if (angle > elevation + full) return angle - full;
  if (angle < elevation - full) return angle + full;
  return elevation;
}

void Turret::Start(WorldObject* objectList, Ground* sceneGround, ShellList* shellList) {
  hitPoints = kTurretHitPoints;
  reloadTime = kTurretReloadTime;
  lastShotTry = 0;
  nextShotTime = 0;
  barrelPivot = {0.0f, kTurretBarrelPivotY, 0.0f};
  attackRange = kTurretRange;
  viewRange = kTurretRange;
  speed = kTurretSpeed;
  turnRate = kTurretTurnRate;
  step = static_cast<float>(g_frameClock.frameTime) * speed;
  turnStep = static_cast<int>(g_frameClock.frameTime);
  baseYaw = pitch = heading = 0;
  stateTable[0] = &Turret::ActiveFrame;
  stateTable[1] = &Turret::WreckFrame;
  LoadModels();
  objects = objectList;
  ground = sceneGround;
  shells = shellList;
}

void Turret::GetPosition(Vector3& out) {
  out = {position.x, position.y + kAimPointRise, position.z};
}

void Turret::GetAngles(AngleTriple& out) { out = {baseYaw, pitch, heading}; }

void Turret::LoadModels() {
  LoadTurretModel("obj/turret/turret1_v1.txt", "obj/turret/turret1_o1.txt",
                  "obj/turret/turret1_e1.txt", "obj/turret/barrel1_e1.txt");
}

void Turret::FreeModels() {
  // The arrays belong to the models' cache: the scene frees its own once, for all objects.
  turretStrips = nullptr;
  turretStripCount = 0;
  turretVertices = nullptr;
  turretVertexCount = 0;
  boxGroups = nullptr;
  boxGroupCount = 0;
  models = nullptr;
  ownModels.reset();
}

ModelCache& Turret::SceneModels() {
  if (!models) {
    ownModels = std::make_unique<ModelCache>();
    models = ownModels.get();
  }
  return *models;
}

void Turret::LoadTurretModel(const char* vertexPath, const char* orderPath, const char* turretPath,
                             const char* barrelPath) {
  // Only the body and the barrel exist, whatever the order file declares; an order file
  // with fewer lines leaves the missing strips out instead of writing past its array.
  const char* elementPaths[2] = {turretPath, barrelPath};
  const Mesh& model = SceneModels().Strips(vertexPath, orderPath, [&](int32_t i) {
    return i < 2 ? std::string(elementPaths[i]) : std::string();
  });
  turretVertices = model.vertices;
  turretVertexCount = model.vertexCount;
  turretStrips = model.strips;
  turretStripCount = model.stripCount;
}

void Turret::ActiveFrame(float distance) {
  MoveTurret(distance);
  DrawTurretModel(position);
}

void Turret::WreckFrame(float distance) {
  DrawTurretModel({position.x, position.y + kWreckRise, position.z});
}

void Turret::HaltCommands() {
  ClearQueue();
  moveCommand = CmdStopMove;
  turnCommand = CmdStopTurn;
  pitchCommand = CmdStopPitch;
}
bool Turret::WouldBeHit(Vector3 point) const { return Distance3D(point, position) < kHitRadius; }

bool Turret::TakeHit(Vector3 point) {
  if (WouldBeHit(point)) {
    --hitPoints;
    if (hitPoints <= 0) state = 1;
    return true;
  }
  return false;
}

void Turret::MoveTurret(float distance) {
  const int full = turnRate * static_cast<int>(g_frameClock.frameTime);
  const Vector3 p = {position.x, position.y + barrelPivot.y, position.z};
  Vector3 t;
  objects->GetPosition(t);
  if (distance < kNearLimit || distance > attackRange) return;

  // Frames too short for a whole half step gather time instead of deciding on a sector
  // of no width; the heading then turns, or snaps, as soon as a unit has gathered.
  const int half = HalfStep(full, halfCarry);
  if (half != 0) {
    switch (SectorTest(heading, half, p, t)) {
      case kSectorBeyondPlus:
        heading += half;
        break;
      case kSectorBeyondMinus:
        heading -= half;
        break;
      case kSectorInside:
        heading = BearingTo(p, t);  // within half a step: snap onto the target
        break;
      default:
        EndOnInternalFault("error", "대포 클래스 MoveTurret");
    }
    heading %= unitsPerTurn;
  }

  // An elevation lies within a quarter turn, so only a stepped pitch can need reducing.
  pitch = ElevationStep(pitch, ElevationTo(distance, p.y, t.y), full) % unitsPerTurn;

  AimLine(p, kAimLineLength, heading, pitch);
  FireAttempt(p, {baseYaw, pitch, heading});
}

void Turret::AimLine(Vector3 from, float length, int h, int a) {
  const float ca = g_cosTable[unitsPerTurn + a];
  const float sa = g_sinTable[unitsPerTurn + a];
  const Vector3 e = {from.x + length * ca * g_sinTable[unitsPerTurn + h], from.y + length * sa,
                     from.z + length * ca * g_cosTable[unitsPerTurn + h]};
  glColor3ub(255, 255, 0);
  glLineWidth(5.0f);
  glLineStipple(50, 0x00FF);
  glEnable(GL_LINE_STIPPLE);
  glBegin(GL_LINES);
  glVertex3f(from.x, from.y, from.z);
  glVertex3f(e.x, e.y, e.z);
  glEnd();
  glLineWidth(1.0f);
  glDisable(GL_LINE_STIPPLE);
  glColor3ub(255, 255, 255);
}

void Turret::FireAttempt(Vector3 start, AngleTriple angles) {
  lastShotTry = g_frameClock.currentTime;
  if (Reloaded(lastShotTry)) {
    nextShotTime = lastShotTry + static_cast<uint32_t>(reloadTime);
    // A scene without a shell list (the title) has nothing to launch into.
    if (shells) shells->Fire(start, angles);
  }
}

bool Turret::Reloaded(uint32_t now) const {
  // The time since the shot by unsigned difference, so the clock's wrap does no harm; read
  // this way a fresh gun's 0, or a gun silent for weeks, is reloaded at any clock value.
  const uint32_t reload = static_cast<uint32_t>(reloadTime);
  return now - (nextShotTime - reload) > reload;
}

void Turret::DrawTurretStrip(int i) const {
  if (!turretVertices || !turretStrips || i >= turretStripCount) return;
  DrawStrip(GL_TRIANGLE_STRIP, turretStrips[i], turretVertexCount);
}

void Turret::DrawTurretModel(Vector3 p) {
  glPushMatrix();
  if (turretVertices) glInterleavedArrays(GL_T2F_N3F_V3F, 0, turretVertices);
  glTranslatef(p.x, p.y, p.z);
  glRotatef(static_cast<float>(heading >> degreeShift), 0.0f, 1.0f, 0.0f);
  UseTexture(TextureTable::body);
  DrawTurretStrip(0);
  glTranslatef(barrelPivot.x, barrelPivot.y, barrelPivot.z);
  glRotatef(static_cast<float>(-(pitch >> degreeShift)), 1.0f, 0.0f, 0.0f);
  UseTexture(TextureTable::barrel);
  DrawTurretStrip(1);
  glPopMatrix();
}
