#pragma once

// World units; y is up.
struct Vector3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

// Angles in quarters of a degree (1440 to a turn).
struct AngleTriple {
  int baseYaw = 0, pitch = 0, heading = 0;
};
