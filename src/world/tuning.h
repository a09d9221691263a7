// The world's numbers, one block per class, where the game, its tests, the scripted players
// and the data checker all read them: a number changed here changes them all.
#pragma once

#include <cstdint>

#include "world/vector.h"

namespace tuning {

// Tanks (tank.cpp, enemy.cpp, player.cpp, collision.cpp).
namespace tank {
constexpr float kTankRange = 100000.0f;
constexpr Vector3 kTurretMount = {0.0f, 2000.0f, 0.0f};
constexpr Vector3 kTankBarrelPivot = {0.0f, 750.0f, 0.0f};
// Where a tank's shells leave, above its position.
constexpr float kMuzzleRise = kTurretMount.y + kTankBarrelPivot.y;
constexpr float kWreckTurretRise = 2000.0f;  // the turret is blown off the hull
constexpr float kGunAimLineLength = 30000.0f;
constexpr int kTankTurnRate = 1;

constexpr int kPlayerHitPoints = 20;
constexpr int kPlayerReloadTime = 2000;
constexpr int kPlayerTurretTurnRate = 2;
constexpr float kPlayerSpeed = 5.0f;

constexpr int kEnemyHitPoints = 3;
constexpr int kEnemyReloadTime = 4000;
constexpr int kEnemyTurretTurnRate = 4;
constexpr float kEnemySpeed = 7.0f;

constexpr int kControlModes = 3;

constexpr float kHoldDistance = 30000.0f;  // the computer's tank stops this near to shoot
constexpr int kGunSector = 40;             // 10 degrees either side, whatever the turning step

constexpr float kTargetLimit = 999000.0f;

constexpr float kBoxRise = 2000.0f;
constexpr float kObstacleDistance = 7000.0f;
constexpr int kHeadOnLimit =
    100;  // within 25 degrees of the wall's reference the tank stays facing it
constexpr int kBoxCorners = 4;
// A turn that swings the box into walls may slide the hull off them, at most this many times
// and this far each time (further than any corner swings in one bounded frame); past that,
// or off a face too flat to slide along, the turn is held.
constexpr int kTurnPushes = 3;
constexpr float kMostPush = 1200.0f;
constexpr float kLeastAcross = 0.2f;
constexpr float kPushClearance = 2.0f;  // off the plane, so rounding cannot leave it touching
}  // namespace tank

// Turrets, and what every world object shares with them (turret.cpp).
namespace turret {
constexpr float kFootToOrigin = 4000.0f;  // the file gives the foot; the model's origin is higher
constexpr float kAimPointRise = 2000.0f;  // GetPosition: the point others aim at
constexpr float kWreckRise = 2000.0f;
constexpr float kHitRadius = 4000.0f;
constexpr float kNearLimit = 3000.0f;  // closer than this the turret cannot depress its gun
constexpr float kAimLineLength = 20000.0f;

constexpr int kTurretHitPoints = 5;
constexpr int kTurretReloadTime = 1500;
constexpr float kTurretBarrelPivotY = 1500.0f;
constexpr float kTurretRange = 100000.0f;
constexpr float kTurretSpeed = 5.0f;
constexpr int kTurretTurnRate = 1;
}  // namespace turret

// Shells (shell.cpp).
namespace shell {
constexpr float kShellSpeed = 40.0f;  // world units per millisecond
constexpr float kLaunchHeight = 2000.0f;
constexpr int kSoundFire = 1;
constexpr int kSoundExplosion = 2;
constexpr double kShellRadius = 100.0;
constexpr double kShellLength = 500.0;
constexpr double kExplosionRadius = 2500.0;

// The longest piece a shell flies in one go: a 20 ms frame's step. Longer frames fly in
// pieces, each tested on its own, so that no step jumps a wall or an object's plane.
constexpr uint32_t kLongestPiece = 20;
// The longest stretch of a piece that one ground test covers.
constexpr uint32_t kGroundProbe = 5;
}  // namespace shell

// The camera (camera.cpp).
namespace camera {
constexpr float kCameraSpeed = 40.0f;  // units per ms, free view
constexpr int kCameraTurnRate = 2;     // angle units per ms
constexpr float kStartHeight = -2000.0f;
constexpr float kEyeHeight = 5000.0f;    // modes 0 and 1
constexpr float kOrbitHeight = 4000.0f;  // modes 3 and 4
constexpr float kChaseDistance = -13000.0f;
constexpr float kOrbitDistance = -15000.0f;
constexpr unsigned kOrbitSlowdown = 20;  // the orbit turns a twentieth of the free turn rate
}  // namespace camera

}  // namespace tuning
