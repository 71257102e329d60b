#pragma once
// The gun's tilt follower. Its easing arrives with the placement gestures; handles and magazines
// already write the target it follows.
#include "engine/behaviour.h"

class shakeRotate : public engine::Behaviour {
 public:
  static inline float rotate = 0.0f;       // target tilt of the gun, degrees about the view axis
  static inline float rotateFloat = 0.0f;  // per-frame blend factor toward the target
};
