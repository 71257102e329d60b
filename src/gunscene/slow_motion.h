#pragma once
// Slow motion for the ear: sounds follow a slowed game down, but never below half pitch.
#include "engine/world.h"

namespace gunscene {

class SlowMotionPitch {
 public:
  // Gives every sound source the pitch for the game's speed, when the speed differs from the one
  // last applied through this.
  void follow(engine::World& world);
  // The next follow applies the pitch at any speed: for sound sources made since the last one.
  void forget() { applied_speed_ = 0.0f; }

 private:
  float applied_speed_ = 0.0f;
};

}  // namespace gunscene
