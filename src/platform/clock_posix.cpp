#include <time.h>

#include "platform/testing.h"
#include "platform/win.h"

namespace {
platform::ClockHook g_clockHook = nullptr;
}

void platform::SetClockHook(ClockHook hook) { g_clockHook = hook; }

DWORD timeGetTime() {
  if (g_clockHook) return g_clockHook();
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Truncation to 32 bits is the point: the count wraps like the Windows clock.
  uint64_t ms =
      static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<DWORD>(ms);
}
