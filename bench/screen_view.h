// What a person sees of the play screen, and nothing more: the radar's dots, rim arrow and
// turret tick at the pixels they are drawn on, the aim marker's colour, the red hit frame,
// the words near the centre and the heads-up numbers, all read through the functions the
// drawing pass uses. No world position, wall or route goes through here.
#pragma once

#include <cmath>
#include <vector>

#include "app/game_app.h"
#include "app/hud_view.h"
#include "common/frame_clock.h"
#include "world/turret.h"

namespace screen {

struct View {
  struct Dot {
    int right = 0, ahead = 0;  // pixels from the radar's centre: right of it and above it
    bool live = false;         // red; otherwise a wreck's grey
  };
  std::vector<Dot> dots;
  bool arrow = false;
  float arrowAngle = 0.0f;   // radians clockwise from the hull's heading, as the rim shows it
  float turretAngle = 0.0f;  // the tick, radians clockwise from the hull's heading
  bool marker = false;       // the aim marker is drawn
  bool markerGreen = false;  // and says a live enemy is what the shell meets first
  bool hitFrame = false;
  hud::Message message = hud::Message::kNone;
  int hitPoints = 0;  // the heads-up line
  int enemiesLeft = 0;
};

// A point drawn at (x, y) lands on the pixel that holds it.
inline int Pixel(float v) { return static_cast<int>(std::floor(v)); }

// The angle from the radar's centre to a drawn point, after it has landed on a pixel.
inline float DrawnAngle(float x, float y) {
  const float dx = static_cast<float>(Pixel(x)) + 0.5f - hud::kRadarCentreX;
  const float dy = hud::kRadarCentreY - (static_cast<float>(Pixel(y)) + 0.5f);
  return std::atan2(dx, dy);
}

// The play screen as the last frame drew it (the radar is the one that frame drew).
inline View Look() {
  View v;
  WorldObject* objects = g_app ? g_app->playObjects : nullptr;
  if (!objects) return v;
  const hud::RadarView& radar = g_app->radarView;
  v.dots.reserve(radar.dots.size());
  for (const hud::RadarDot& d : radar.dots) {
    v.dots.push_back(
        {Pixel(d.x) - Pixel(hud::kRadarCentreX), Pixel(hud::kRadarCentreY) - Pixel(d.y), d.live});
  }
  v.arrow = radar.arrow;
  if (radar.arrow) v.arrowAngle = DrawnAngle(radar.arrowX, radar.arrowY);
  v.turretAngle = DrawnAngle(radar.tickX, radar.tickY);
  const hud::AimView aim = hud::ComputeAim(objects, g_app->playGround);
  v.marker = aim.found;
  v.markerGreen = aim.found && aim.liveEnemy;
  const uint32_t now = g_frameClock.currentTime;
  v.hitFrame = hud::HitFrameShowing(g_app->hudEvents, now);
  v.message = hud::MessageShowing(g_app->hudEvents, now);
  v.hitPoints = objects->hitPoints;
  v.enemiesLeft = hud::EnemiesLeft(objects);
  return v;
}

}  // namespace screen
