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

// Play's pause: while it stands, the world's clock stands too, and on resuming it goes on from
// where it stood, so every timer (reloads, shells, explosions) is shifted by the time paused.
struct PauseClock {
  bool paused = false;
  uint32_t since = 0;     // the real time the pause began
  uint32_t total = 0;     // real time paused so far, left out of the world's clock
  uint32_t lastReal = 0;  // the last frame's real time, for the rate shown

  uint32_t WorldTime(uint32_t real) const { return (paused ? since : real) - total; }
  void Pause(uint32_t real) {
    if (paused) return;
    paused = true;
    since = real;
  }
  void Resume(uint32_t real) {
    if (!paused) return;
    paused = false;
    total += real - since;
  }
  // The frame clock's tick with the world's time; the rate still shows the real frames.
  void Tick(FrameClock& clock, uint32_t real) {
    TickFrameClock(clock, WorldTime(real));
    if (paused) clock.framesPerSecond = 1000.0f / static_cast<float>(real - lastReal);
    lastReal = real;
  }
};
