// The reload rules of the three guns (turret, enemy tank, player's tank) at 20 ms frames
// while the 32-bit millisecond clock wraps: never faster than the reload, never silent.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/frame_clock.h"
#include "fixtures/world/world_setup.h"
#include "world/shell.h"
#include "world/tank.h"
#include "world/turret.h"

namespace {

using world_setup::CountShells;

constexpr uint64_t kWrap = uint64_t{1} << 32;
constexpr uint32_t kFrame = 20;

enum Gun { kTurretGun, kEnemyGun, kPlayerGun };

// Where the gun stands; the player's tank is the list's head at the origin.
constexpr Vector3 kTurretFoot = {0.0f, 0.0f, 20000.0f};
constexpr Vector3 kEnemyPlace = {0.0f, 0.0f, 50000.0f};
// The player's tank far from both guns: neither sees it, so neither tries to fire.
constexpr Vector3 kPlayerAway = {0.0f, 0.0f, -400000.0f};

// Time windows, in ms on a 64-bit time line (the clock reads it cut to 32 bits), in which
// the gun is given a target; between them it has none.
struct Window {
  uint64_t from, to;
};

class GunReloadTest : public world_setup::GameDirTest {
 protected:
  // Builds the gun at the clock's `start`, then plays 20 ms frames through the windows;
  // returns the time of every shot.
  std::vector<uint64_t> Play(Gun gun, uint64_t start, const std::vector<Window>& windows) {
    ShellList shells;
    Tank player{0, 1, {0.0f, 0.0f, 0.0f}};
    std::unique_ptr<Turret> shooter;
    if (gun == kTurretGun) shooter = std::make_unique<Turret>(2, 0, kTurretFoot);
    if (gun == kEnemyGun) shooter = std::make_unique<EnemyTank>(1, 0, kEnemyPlace);
    WorldObject* list = &player;
    if (shooter) player.next = shooter.get();
    shells.SetWorld(nullptr, list);
    // The clock as the frames tick it, read from a time line that does not wrap.
    g_frameClock.previousTime = static_cast<uint32_t>(start - kFrame);
    TickFrameClock(g_frameClock, static_cast<uint32_t>(start - kFrame));
    for (WorldObject* o = list; o; o = o->next) o->Start(list, nullptr, &shells);

    std::vector<uint64_t> shots;
    for (uint64_t t = start; t <= windows.back().to; t += kFrame) {
      bool aimed = false;
      for (const Window& w : windows) aimed = aimed || (t >= w.from && t <= w.to);
      TickFrameClock(g_frameClock, static_cast<uint32_t>(t));
      const int before = CountShells(shells);
      if (gun == kPlayerGun) {
        if (aimed) player.Enqueue(CmdFire);
        player.RunFrame();
      } else {
        player.position = aimed ? Vector3{0.0f, 0.0f, 0.0f} : kPlayerAway;
        shooter->RunFrame();
      }
      if (CountShells(shells) > before) shots.push_back(t);
    }
    shells.FreeShells();
    player.FreeModels();
    if (shooter) shooter->FreeModels();
    return shots;
  }
};

// Each window opens more than a reload after the last shot, so its first frame fires, and
// then every first frame strictly after a reload; "" when the shots are just that.
std::string FirstFault(const std::vector<uint64_t>& shots, const std::vector<Window>& windows,
                       uint64_t reload) {
  const uint64_t gap = (reload / kFrame + 1) * kFrame;
  size_t k = 0;
  for (const Window& w : windows) {
    if (k == shots.size() || shots[k] != w.from) {
      return "no shot in the first frame of the window from " + std::to_string(w.from);
    }
    uint64_t expected = w.from;
    for (++k; k < shots.size() && shots[k] <= w.to; ++k) {
      expected += gap;
      if (shots[k] != expected) {
        return "shot " + std::to_string(k) + " at " + std::to_string(shots[k]) + ", expected " +
               std::to_string(expected);
      }
    }
    if (expected + gap <= w.to) return "silent from " + std::to_string(expected + gap);
  }
  return k == shots.size() ? "" : "a shot outside the windows at " + std::to_string(shots[k]);
}

TEST_F(GunReloadTest, EveryGunKeepsItsReloadAcrossTheClockWrap) {
  struct GunCase {
    const char* name;
    Gun gun;
    uint64_t reload;
  } guns[] = {
      {"turret", kTurretGun, 1500}, {"enemy", kEnemyGun, 4000}, {"player", kPlayerGun, 2000}};
  struct Scene {
    const char* what;
    uint64_t start;
    std::vector<Window> windows;
  };
  const Scene scenes[] = {
      // Firing all the time: before the fix the last reload before the wrap fired every frame.
      {"firing through the wrap", kWrap - 30000, {{kWrap - 30000, kWrap + 30000}}},
      // Last shot well before the wrap, the next chance after it: before the fix it stayed
      // silent until the clock came round again.
      {"quiet over the wrap",
       kWrap - 30000,
       {{kWrap - 30000, kWrap - 10000}, {kWrap + 1000, kWrap + 20000}}},
      // A gun that has not fired yet is reloaded at any clock value.
      {"fresh in the clock's upper half", 0x90000000u, {{0x90000000u, 0x90000000u + 10000}}},
      {"fresh after the wrap", kWrap + 40, {{kWrap + 40, kWrap + 10000}}},
  };
  for (const GunCase& g : guns) {
    for (const Scene& s : scenes) {
      SCOPED_TRACE(std::string(g.name) + ", " + s.what);
      EXPECT_EQ(FirstFault(Play(g.gun, s.start, s.windows), s.windows, g.reload), "");
    }
  }
}

}  // namespace
