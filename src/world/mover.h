// Base of every moving thing: angle constants, orientation, position,
// speeds with their per-frame steps, command state words and command queue.
#pragma once

#include "world/vector.h"

// Command codes pushed into a Mover's queue, consumed one per frame.
enum Command : int {
  CmdNone = 5,
  CmdSpare = 6,
  CmdForward = 7,
  CmdBackward = 8,
  CmdLower = 9,
  CmdRaise = 10,
  CmdSlideRight = 11,
  CmdSlideLeft = 12,
  CmdStopMove = 13,
  CmdTurnRight = 14,
  CmdTurnLeft = 15,
  CmdStopTurn = 16,
  CmdTurretRight = 17,
  CmdTurretLeft = 18,
  CmdStopTurret = 19,
  CmdPitchPlus = 20,
  CmdPitchMinus = 21,
  CmdStopPitch = 22,
  CmdFire = 25,
  // Turns the turret back in line with the hull at its own rate.
  CmdTurretCentre = 26,
};

struct CommandNode {
  int code;
  CommandNode* next;
};

// 2881 entries each: index 1440 + angle for angle -1440 ... +1440.
extern float* g_sinTable;
extern float* g_cosTable;
constexpr int kTrigTableSize = 2 * 1440 + 1;

class Mover {
 public:
  Mover();
  ~Mover();

  void Enqueue(int code);
  int Dequeue();
  // Drops every queued command.
  void ClearQueue();
  void ApplyCommand(int code);
  void Steer();
  void Move();

  float* BuildCosTable() const;
  float* BuildSinTable() const;

  // Pitch by this frame's turnStep according to pitchCommand (part of Steer).
  void SteerPitch();

  // What SectorTest reports: the target lies beyond a + b (turn by increasing the angle),
  // inside the sector a - b ... a + b (edges included), or beyond a - b.
  enum SectorSide { kSectorBeyondPlus = 0, kSectorInside = 1, kSectorBeyondMinus = 2 };
  int SectorTest(int a, int b, Vector3 from, Vector3 target) const;
  int ElevationTo(float d, float y0, float y1) const;
  // Half of a turning step, arithmetic like a right shift, with the odd unit carried to the
  // next call: over any run of frames the halves add up to half the summed steps.
  static int HalfStep(int full, int& carry);
  int BearingTo(Vector3 from, Vector3 target) const;

  double radPerUnit;
  double pi;
  int unitsPerTurn;
  int halfTurn;
  int degreeShift;
  int baseYaw = 0;
  int pitch = 0;
  int heading = 0;
  Vector3 position;
  float step = 0.0f;
  int turnStep = 0;
  float speed = 0.0f;
  int turnRate = 0;
  int phase = 0;
  int moveCommand;
  int turnCommand;
  int pitchCommand;
  CommandNode* queueHead;
  CommandNode* queueTail;
};

float Distance2D(float x1, float z1, float x2, float z2);
float Distance3D(Vector3 p, Vector3 q);
float Hypot(float a, float b);
