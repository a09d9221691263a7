#include "world/shell.h"

#include <GL/gl.h>

#include "common/frame_clock.h"
#include "sound/sound_bank.h"
#include "world/ground.h"
#include "world/turret.h"

namespace {
constexpr float kShellSpeed = 40.0f;  // world units per millisecond
constexpr float kLaunchHeight = 2000.0f;
constexpr int kSoundFire = 1;
constexpr int kSoundExplosion = 2;
constexpr double kShellRadius = 100.0;
constexpr double kShellLength = 500.0;
constexpr double kExplosionRadius = 2500.0;

enum ShellPhase { kFlying = 0, kSpent = 1, kExploding = 2 };

// Angles handed in by guns are meant to lie within a turn; reducing them first keeps
// an unreduced barrel angle inside the tables without changing any in-range value.
int TableIndex(int angle) { return 1440 + angle % 1440; }
}  // namespace

void PlayShellSound(int id) {
  if (g_soundBank) g_soundBank->Play(id);
}

Shell::Shell() {
  position = {0.0f, kLaunchHeight, 0.0f};
  baseYaw = pitch = heading = 0;
  speed = kShellSpeed;
  step = static_cast<float>(g_frameClock.frameTime) * kShellSpeed;
  turnRate = 1;
  turnStep = static_cast<int>(g_frameClock.frameTime);
  phase = kFlying;
  phaseOps[kFlying] = &Shell::Fly;
  phaseOps[kSpent] = &Shell::Spent;
  phaseOps[kExploding] = &Shell::Explode;
}

void Shell::SetWorld(Ground* sceneGround, WorldObject* objectList) {
  ground = sceneGround;
  objects = objectList;
}

void Shell::Launch(Vector3 muzzle, AngleTriple angles) {
  baseYaw = angles.baseYaw;
  pitch = angles.pitch;
  heading = angles.heading;
  position = muzzle;
  startTime = g_frameClock.currentTime;
  endTime = g_frameClock.currentTime + static_cast<uint32_t>(flightTime);
}

int Shell::Step() {
  if (phase < kFlying || phase > kExploding) return phase;
  // Through a copy: the sanitizer misreads an index into an array of member pointers.
  const auto op = phaseOps[phase];
  (this->*op)();
  return phase;
}

void Shell::Fly() {
  step = static_cast<float>(g_frameClock.frameTime) * speed;
  FlightStep();
  // Drawn even when this step ended the flight.
  glPushMatrix();
  glTranslatef(position.x, position.y, position.z);
  glRotatef(static_cast<float>(heading >> degreeShift), 0.0f, 1.0f, 0.0f);
  glColor3f(0.0f, 1.0f, 1.0f);
  glPushMatrix();
  glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
  SolidCylinder(kShellRadius, kShellLength);
  glPopMatrix();
  glPopMatrix();
}

void Shell::Spent() {}

void Shell::Explode() {
  glPushMatrix();
  glTranslatef(position.x, position.y, position.z);
  glPushMatrix();
  SolidSphere(kExplosionRadius);
  glPopMatrix();
  glPopMatrix();
  if (endTime < g_frameClock.currentTime) phase = kSpent;
}

void Shell::FlightStep() {
  // Deliberately not normalised: the shell always covers full speed horizontally.
  direction = {g_sinTable[TableIndex(heading)], g_sinTable[TableIndex(pitch)],
               g_cosTable[TableIndex(heading)]};
  const Vector3 old = position;
  position.x += step * direction.x;
  position.y += step * direction.y;
  position.z += step * direction.z;

  if (ground && ground->ShellHitsGround(direction, position, old)) StartExplosion();

  // Until armed the shell cannot hit its own gun; a ground hit restarts the clock
  // and so also skips the objects in this step.
  if (startTime + static_cast<uint32_t>(armingDelay) < g_frameClock.currentTime) {
    const double dx = direction.x, dy = direction.y, dz = direction.z;
    const double lengthSquared = dx * dx + dy * dy + dz * dz;
    for (WorldObject* o = objects; o; o = o->next) {
      Vector3 q;
      o->GetPosition(q);
      // Signed distances (times |direction|) of both ends from the plane through q
      // perpendicular to the flight.
      const double t = -(q.x * dx + q.y * dy + q.z * dz);
      const double sOld = old.x * dx + old.y * dy + old.z * dz + t;
      const double sNew = position.x * dx + position.y * dy + position.z * dz + t;
      const bool crossed = (sOld < 0.0 && sNew > 0.0) || (sOld > 0.0 && sNew < 0.0);
      if (!crossed) continue;
      const double back = sNew / lengthSquared;
      const Vector3 foot = {static_cast<float>(position.x - back * dx),
                            static_cast<float>(position.y - back * dy),
                            static_cast<float>(position.z - back * dz)};
      // Wrecks still stop shells; one step may damage several objects.
      if (o->TakeHit(foot)) StartExplosion();
    }
  }

  if (phase == kFlying && endTime < g_frameClock.currentTime) phase = kSpent;
}

void Shell::StartExplosion() {
  PlayShellSound(kSoundExplosion);
  phase = kExploding;
  startTime = g_frameClock.currentTime;
  endTime = g_frameClock.currentTime + static_cast<uint32_t>(explosionTime);
}

void ShellList::SetWorld(Ground* sceneGround, WorldObject* objectList) {
  ground = sceneGround;
  objects = objectList;
}

void ShellList::Fire(Vector3 muzzle, AngleTriple angles) {
  Shell* shell = new Shell();
  shell->SetWorld(ground, objects);
  shell->Launch(muzzle, angles);
  shell->next = head;
  head = shell;
  PlayShellSound(kSoundFire);
}

void ShellList::FreeShells() {
  while (head) {
    Shell* next = head->next;
    delete head;
    head = next;
  }
  spentRun = nullptr;
}

void ShellList::Update() {
  // Spent is final and draws nothing, so the all-spent tail that a long fight leaves
  // behind is not walked again.
  Shell* lastLive = nullptr;
  for (Shell* s = head; s && s != spentRun; s = s->next) {
    if (s->Step() != kSpent) lastLive = s;
  }
  spentRun = lastLive ? lastLive->next : head;
}
