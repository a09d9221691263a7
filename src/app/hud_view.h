// What the heads-up additions show (radar, aim marker, hit and kill feedback, enemies
// left), worked out from the play scene without drawing anything, so that the drawing
// pass and a scripted player read the same answers.
#pragma once

#include <cstdint>
#include <vector>

#include "world/vector.h"

class Ground;
class ShellList;
class Shell;
class Turret;
typedef Turret WorldObject;
class Tank;

namespace hud {

// Window pixels, x from the left, y from the top, of the 800 x 600 window.
constexpr float kRadarCentreX = 728.0f;
constexpr float kRadarCentreY = 84.0f;
constexpr float kRadarRadius = 60.0f;
constexpr float kRadarRange = 100000.0f;  // world units at the rim: the view range
constexpr float kTurretTickLength = 14.0f;

constexpr uint32_t kHitFrameTime = 300;      // ms the red edge shows after the player is hit
constexpr uint32_t kHitMessageTime = 1000;   // "명중 / HIT"
constexpr uint32_t kKillMessageTime = 2000;  // "격파 / DESTROYED"

struct RadarDot {
  float x = 0.0f, y = 0.0f;  // window pixels, inside the radar's disc
  bool live = false;         // otherwise a wreck
  const WorldObject* object = nullptr;
};

struct RadarView {
  std::vector<RadarDot> dots;  // enemies within kRadarRange, in list order
  // The nearest live enemy beyond kRadarRange, as a direction on the rim.
  bool arrow = false;
  float arrowAngle = 0.0f;             // radians clockwise from the radar's up (the hull's heading)
  float arrowX = 0.0f, arrowY = 0.0f;  // the arrow's tip on the rim, window pixels
  const WorldObject* arrowTarget = nullptr;
  // Where the turret points, relative to the hull: radians clockwise from up.
  float turretAngle = 0.0f;
  float tickX = 0.0f, tickY = 0.0f;  // the tick's outer end, window pixels
};

// The radar for the player (the list's head, a tank); `out` keeps its storage from frame
// to frame. With no player the view is empty.
void ComputeRadar(WorldObject* objects, RadarView& out);
RadarView ComputeRadar(WorldObject* objects);

struct AimView {
  bool found = false;                   // the shell meets ground or an object within its flight
  Vector3 point;                        // world coordinates of the first meeting
  bool liveEnemy = false;               // the first thing met is a live enemy
  const WorldObject* object = nullptr;  // the object met first, or null for ground
};

// Where a shell fired now by the player's gun first meets ground or an object: the shell's
// own flight pieces and tests, with nothing hit, no sound and no shell in the list.
AimView ComputeAim(WorldObject* objects, Ground* ground);

// What the feedback needs remembered between frames: watched once a frame after the
// frame's own steps. Times are the frame clock's.
struct Events {
  bool playerHit = false;
  uint32_t playerHitTime = 0;
  bool enemyHit = false;  // by a shell of the player's
  uint32_t enemyHitTime = 0;
  bool kill = false;
  uint32_t killTime = 0;
  // Last frame's hit points and states of the list, in list order.
  std::vector<int> hitPoints;
  std::vector<int> states;
  // The player's shells still flying, and the list head last seen.
  std::vector<const Shell*> playerShells;
  const Shell* lastHead = nullptr;
  uint32_t lastShotTime = 0;
};

// Forgets everything: a fresh play scene.
void ResetEvents(Events& events, WorldObject* objects);
// After a frame's steps: notes who was hit and destroyed since the last call.
void WatchFrame(Events& events, WorldObject* objects, const ShellList* shells, uint32_t now);
// Moves every remembered time later by `by` ms (a pause that stopped the clock of play).
void ShiftTimes(Events& events, uint32_t by);

bool HitFrameShowing(const Events& events, uint32_t now);
enum class Message { kNone, kHit, kDestroyed };
// The message near the centre; a kill shows over a hit.
Message MessageShowing(const Events& events, uint32_t now);
const char* MessageKorean(Message m);
const char* MessageEnglish(Message m);

// Live enemies of the list (every object after the player's).
int EnemiesLeft(WorldObject* objects);

}  // namespace hud
