/*
 * Queues command codes, turns them into motion, and works out the angles for aiming at a target. A
 * code taken from Dequeue and given to ApplyCommand becomes a lasting state, which Steer applies
 * to heading and pitch and Move to position. Angles are whole units, 1440 to a turn. Move and
 * SectorTest read the two shared tables without a null check, so these must point at built arrays
 * first.
 */
#include "world/mover.h"

#include <cmath>

#include "common/frame_clock.h"

float* g_sinTable = nullptr;
float* g_cosTable = nullptr;

namespace {
constexpr double kUnitsPerRadian = 229.18311805237258;  // 720 / pi
}

// Four units make a degree, hence the shift of 2: 360 >> 2 = 90. unitsPerTurn must agree with
// kTrigTableSize, which sizes the arrays the builders fill.
Mover::Mover()
    : radPerUnit(3.14159265358979323846 / 720.0),
      pi(3.14159265358979323846),
      unitsPerTurn(1440),
      halfTurn(720),
      degreeShift(2),
      moveCommand(CmdStopMove),
      turnCommand(CmdStopTurn),
      pitchCommand(CmdStopPitch),
      queueHead(nullptr),
      queueTail(nullptr) {}

// Commands still queued are released: no mover holding them is destroyed in play,
// but tests and a closing game should not leak them.
Mover::~Mover() { ClearQueue(); }

void Mover::ClearQueue() {
  while (queueHead) {
    CommandNode* next = queueHead->next;
    delete queueHead;
    queueHead = next;
  }
  queueTail = nullptr;
}

void Mover::Enqueue(int code) {
  if (code == CmdNone) return;
  if (!queueHead) {
    queueHead = queueTail = new CommandNode{code, nullptr};
    return;
  }
  // Never twice in a row: absorbs the keyboard's auto-repeat.
  if (code == queueTail->code) return;
  queueTail->next = new CommandNode{code, nullptr};
  queueTail = queueTail->next;
}

// Taking the last node leaves queueTail stale, so the tail counts only while queueHead is set;
// Enqueue tests the head first.
int Mover::Dequeue() {
  if (!queueHead) return CmdNone;
  CommandNode* node = queueHead;
  int code = node->code;
  queueHead = node->next;
  delete node;
  return code;
}

// Relies on the numeric order of the enum. Codes outside the three ranges, such as CmdFire, change
// nothing here.
void Mover::ApplyCommand(int code) {
  if (code >= CmdForward && code <= CmdStopMove) {
    moveCommand = code;
  } else if (code >= CmdTurnRight && code <= CmdStopTurn) {
    turnCommand = code;
  } else if (code >= CmdPitchPlus && code <= CmdStopPitch) {
    pitchCommand = code;
  }
}

void Mover::Steer() {
  // Set even when not turning, because SteerPitch uses the same step.
  turnStep = turnRate * static_cast<int>(g_frameClock.frameTime);
  if (turnCommand == CmdTurnRight) {
    // The remainder keeps its sign, so heading stays within -1439 to 1439, which the tables can
    // index: 1430 + 20 gives 10, -1430 - 20 gives -10.
    heading = (heading + turnStep) % unitsPerTurn;
  } else if (turnCommand == CmdTurnLeft) {
    heading = (heading - turnStep) % unitsPerTurn;
  }
  SteerPitch();
}

void Mover::SteerPitch() {
  if (pitchCommand == CmdPitchPlus) {
    pitch = (pitch + turnStep) % unitsPerTurn;
  } else if (pitchCommand == CmdPitchMinus) {
    pitch = (pitch - turnStep) % unitsPerTurn;
  }
}

void Mover::Move() {
  step = static_cast<float>(g_frameClock.frameTime) * speed;
  const float s = step;
  const float S = g_sinTable[unitsPerTurn + heading];
  const float C = g_cosTable[unitsPerTurn + heading];
  switch (moveCommand) {
    case CmdForward:
      position.x -= s * S;
      position.z += s * C;
      break;
    case CmdBackward:
      position.x += s * S;
      position.z -= s * C;
      break;
    case CmdLower:
      position.y -= s;
      break;
    case CmdRaise:
      position.y += s;
      break;
    case CmdSlideRight:
      position.x -= s * C;
      position.z -= s * S;
      break;
    case CmdSlideLeft:
      position.x += s * C;
      position.z += s * S;
      break;
    default:
      break;
  }
}

// The caller owns the array. Its negative half lets a signed angle be looked up without wrapping.
float* Mover::BuildCosTable() const {
  float* table = new float[kTrigTableSize];
  for (int i = -unitsPerTurn; i <= unitsPerTurn; ++i) {
    table[i + unitsPerTurn] = static_cast<float>(std::cos(i * radPerUnit));
  }
  return table;
}

float* Mover::BuildSinTable() const {
  float* table = new float[kTrigTableSize];
  for (int i = -unitsPerTurn; i <= unitsPerTurn; ++i) {
    table[i + unitsPerTurn] = static_cast<float>(std::sin(i * radPerUnit));
  }
  return table;
}

// Checks the target against the two edge lines by the sign of a cross product. With a = 0 and b =
// 180, a target due +x lies beyond plus. One straight behind fails both tests, and plus wins
// because it comes first. The edges bound the sector properly only for b up to 360.
int Mover::SectorTest(int a, int b, Vector3 from, Vector3 target) const {
  const int iA = unitsPerTurn + ((a - b) % unitsPerTurn);
  const int iB = unitsPerTurn + ((a + b) % unitsPerTurn);
  const float ax = from.x + 1000.0f * g_sinTable[iA];
  const float az = from.z + 1000.0f * g_cosTable[iA];
  const float bx = from.x + 1000.0f * g_sinTable[iB];
  const float bz = from.z + 1000.0f * g_cosTable[iB];
  const float sideB = (from.z - bz) * (target.x - bx) + (bx - from.x) * (target.z - bz);
  const float sideA = (az - from.z) * (target.x - from.x) - (ax - from.x) * (target.z - from.z);
  if (sideB < 0) return kSectorBeyondPlus;
  if (sideA < 0) return kSectorBeyondMinus;
  return kSectorInside;
}

int Mover::HalfStep(int full, int& carry) {
  const int gathered = full + carry;
  const int half = gathered >> 1;
  // Always 0 or 1, as the shift rounds down: steps of 3 and 3 give halves 1 and 2, steps of -3 and
  // -3 give -2 and -1.
  carry = gathered - half * 2;
  return half;
}

// Both in double: in single precision the truncated angle comes out a unit low for an
// exact diagonal and now and then elsewhere.
int Mover::ElevationTo(float d, float y0, float y1) const {
  const double delta = static_cast<double>(y1) - y0;
  const double len = std::sqrt(static_cast<double>(d) * d + delta * delta);
  if (len == 0.0) return 0;  // coincident points: no elevation
  double c = d / len;
  if (c > 1.0) c = 1.0;
  const int r = static_cast<int>(std::acos(c) * kUnitsPerRadian);
  // acos gives only the size of the angle; the height difference supplies the sign.
  return delta >= 0 ? r : -r;
}

int Mover::BearingTo(Vector3 from, Vector3 target) const {
  const double dx = static_cast<double>(target.x) - from.x;
  const double dz = static_cast<double>(target.z) - from.z;
  const double len = std::sqrt(dx * dx + dz * dz);
  if (len == 0.0) return 0;  // coincident points: no bearing
  double c = dz / len;
  // Rounding can push the ratio a hair outside acos's domain.
  if (c > 1.0) c = 1.0;
  if (c < -1.0) c = -1.0;
  const int r = static_cast<int>(std::acos(c) * kUnitsPerRadian);
  // Zero points along +z and positive angles turn towards +x. With equal x the negative branch is
  // taken, so a target straight behind gets a negative bearing.
  return target.x > from.x ? r : -r;
}

float Distance2D(float x1, float z1, float x2, float z2) {
  return std::sqrt((x1 - x2) * (x1 - x2) + (z1 - z2) * (z1 - z2));
}

float Distance3D(Vector3 p, Vector3 q) {
  return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) +
                   (p.z - q.z) * (p.z - q.z));
}

float Hypot(float a, float b) { return std::sqrt(a * a + b * b); }
