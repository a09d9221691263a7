// The frame clock: ticked once near the start of every frame; all motion
// is per millisecond times frameTime, all timers compare against currentTime.
#pragma once

#include <cstdint>

struct FrameClock {
  uint32_t currentTime = 0;
  uint32_t frameTime = 0;  // currentTime - previousTime, unsigned, so the wrap does no harm
  uint32_t previousTime = 0;
  float framesPerSecond = 0.0f;
};

extern FrameClock g_frameClock;
