#pragma once
// Swipe measurement on touch 0. `_swipe` keeps the signed length of the last finished swipe for
// the weapon chooser (shared/state.h holds it, so the menu reads it without reaching up here);
// `swipe_detection` only writes the direction of each swipe to the log.
#include <glm/glm.hpp>

#include "engine/behaviour.h"
#include "shared/state.h"

class _swipe : public engine::Behaviour, public shared::_swipe {
 public:
  bool SW = false;  // the touch has moved since it began or last stood still
  glm::vec3 startpos{0.0f}, endpos{0.0f}, final{0.0f};  // (x, 0, y) in screen pixels

  void on_frame() override;
};

class swipe_detection : public engine::Behaviour {
 public:
  float minSwipeDistX = 0.0f, minSwipeDistY = 0.0f;  // pixels a swipe must exceed to be logged
  glm::vec2 startPos{0.0f};

  void on_frame() override;
};
