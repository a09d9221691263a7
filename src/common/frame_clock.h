// The frame clock: ticked once near the start of every frame; all motion
// is per millisecond times frameTime, all timers compare against currentTime.
#pragma once

#include <cstdint>

// The most time one frame moves the world by. A longer frame (a stall, a suspended process,
// a very slow renderer) plays as this much, so that no step can carry a tank or a shell
// through a wall; the clock itself, and with it every timer, keeps the real time.
constexpr uint32_t kMaxFrameMotion = 100;

struct FrameClock {
  uint32_t currentTime = 0;
  // This frame's motion time: currentTime - previousTime, unsigned so the wrap does no harm,
  // at most kMaxFrameMotion.
  uint32_t frameTime = 0;
  uint32_t previousTime = 0;
  float framesPerSecond = 0.0f;  // from the frame's real length
};

extern FrameClock g_frameClock;

// The one place the clock is ticked, with the time just read.
inline void TickFrameClock(FrameClock& clock, uint32_t now) {
  const uint32_t real = now - clock.previousTime;
  clock.frameTime = real < kMaxFrameMotion ? real : kMaxFrameMotion;
  clock.currentTime = now;
  clock.previousTime = now;
  // Two ticks in one millisecond give an infinite rate, printed as such.
  clock.framesPerSecond = 1000.0f / static_cast<float>(real);
}
