#include "world/shell.h"

#include <GL/gl.h>

#include "common/frame_clock.h"
#include "sound/sound_bank.h"
#include "world/ground.h"
#include "world/tuning.h"
#include "world/turret.h"

namespace {
using namespace tuning::shell;

enum ShellPhase { kFlying = 0, kSpent = 1, kExploding = 2 };

// A time lies after another by unsigned difference, so the clock's wrap does no harm.
bool After(uint32_t time, uint32_t than) { return static_cast<int32_t>(time - than) > 0; }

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
  // The clock's end of the flight, kept for reference: the flight ends by `flown`.
  endTime = g_frameClock.currentTime + static_cast<uint32_t>(flightTime);
  flown = 0;
}

int Shell::Step() {
  if (phase < kFlying || phase > kExploding) return phase;
  // Through a copy: the sanitizer misreads an index into an array of member pointers.
  const auto op = phaseOps[phase];
  (this->*op)();
  return phase;
}

void Shell::Fly() {
  // A frame of 0 ms still makes one (motionless) step.
  uint32_t left = g_frameClock.frameTime;
  do {
    const uint32_t piece = left < kLongestPiece ? left : kLongestPiece;
    left -= piece;
    FlightStep(piece);
  } while (left > 0 && phase == kFlying);
  // The flight's end, after the frame's whole flight, by the shell's own time in the air
  // like its arming: frames held to the longest motion still carry it its full range.
  if (phase == kFlying && flown > static_cast<uint32_t>(flightTime)) phase = kSpent;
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
  if (After(g_frameClock.currentTime, endTime)) phase = kSpent;
}

namespace {
// Calls hit(o, foot) for every object whose plane through its aim point, perpendicular to
// the flight, the piece from old to now crossed, with the foot of that point on the line.
template <typename Hit>
void ForEachCrossed(WorldObject* objects, Vector3 direction, Vector3 old, Vector3 now, Hit hit) {
  const double dx = direction.x, dy = direction.y, dz = direction.z;
  const double lengthSquared = dx * dx + dy * dy + dz * dz;
  for (WorldObject* o = objects; o; o = o->next) {
    Vector3 q;
    o->GetPosition(q);
    // Signed distances (times |direction|) of both ends from the plane through q
    // perpendicular to the flight.
    const double t = -(q.x * dx + q.y * dy + q.z * dz);
    const double sOld = old.x * dx + old.y * dy + old.z * dz + t;
    const double sNew = now.x * dx + now.y * dy + now.z * dz + t;
    const bool crossed = (sOld < 0.0 && sNew > 0.0) || (sOld > 0.0 && sNew < 0.0);
    if (!crossed) continue;
    const double back = sNew / lengthSquared;
    const Vector3 foot = {static_cast<float>(now.x - back * dx),
                          static_cast<float>(now.y - back * dy),
                          static_cast<float>(now.z - back * dz)};
    if (!hit(o, foot)) return;
  }
}
}  // namespace

void Shell::MovePiece(uint32_t piece) {
  step = static_cast<float>(piece) * speed;
  flown += piece;
  // Deliberately not normalised: the shell always covers full speed horizontally.
  direction = {g_sinTable[TableIndex(heading)], g_sinTable[TableIndex(pitch)],
               g_cosTable[TableIndex(heading)]};
  position.x += step * direction.x;
  position.y += step * direction.y;
  position.z += step * direction.z;
}

void Shell::FlightStep(uint32_t piece) {
  const Vector3 old = position;
  MovePiece(piece);

  if (ground) GroundTest(old, piece);

  // Until it has been in the air for the arming delay the shell cannot hit its own gun,
  // however long the frame; a ground hit also skips the objects in this step.
  if (phase == kFlying && flown > static_cast<uint32_t>(armingDelay)) {
    ForEachCrossed(objects, direction, old, position, [this](WorldObject* o, Vector3 foot) {
      // Wrecks still stop shells; one step may damage several objects.
      if (o->TakeHit(foot)) StartExplosion();
      return true;
    });
  }
}

bool Shell::DryStep(uint32_t piece, WorldObject** met) {
  *met = nullptr;
  const Vector3 old = position;
  MovePiece(piece);
  Vector3 at;
  if (ground && GroundProbe(old, piece, at)) {
    position = at;
    return true;
  }
  if (flown <= static_cast<uint32_t>(armingDelay)) return false;
  ForEachCrossed(objects, direction, old, position, [met](WorldObject* o, Vector3 foot) {
    if (!o->WouldBeHit(foot)) return true;
    *met = o;
    return false;
  });
  return *met != nullptr;
}

void Shell::GroundTest(Vector3 old, uint32_t piece) {
  Vector3 at;
  if (GroundProbe(old, piece, at)) {
    position = at;
    StartExplosion();
  }
}

bool Shell::GroundProbe(Vector3 old, uint32_t piece, Vector3& at) const {
  // The ground test trusts a face's bounding sphere around the point where a step ends, so
  // a step ending far behind a face near its rim would miss it: the piece is tested in
  // short probes, and a hit stops the shell at the probe that found it.
  const uint32_t probes = piece > kGroundProbe ? (piece + kGroundProbe - 1) / kGroundProbe : 1;
  Vector3 from = old;
  for (uint32_t k = 1; k <= probes; ++k) {
    const float s = k == probes ? step : step * static_cast<float>(k) / static_cast<float>(probes);
    const Vector3 to = k == probes ? position
                                   : Vector3{old.x + s * direction.x, old.y + s * direction.y,
                                             old.z + s * direction.z};
    if (ground->ShellHitsGround(direction, to, from)) {
      at = to;
      return true;
    }
    from = to;
  }
  return false;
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

ShellList::~ShellList() { FreeShells(); }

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
