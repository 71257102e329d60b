#pragma once
// Game time (scaled by the game speed), frame time and real time.
namespace engine {

struct Time {
  float time = 0.0f;        // game seconds since start, scaled by speed
  float delta = 0.0f;       // game seconds of this frame
  float real_time = 0.0f;   // unscaled seconds since start
  float real_delta = 0.0f;  // unscaled seconds of this frame
  float speed = 1.0f;       // the game speed; 1 is normal
  long frame = 0;           // frames stepped so far
  float fixed_dt = 0.0f;    // > 0: every frame lasts exactly this long (headless, tests)
};

}  // namespace engine
