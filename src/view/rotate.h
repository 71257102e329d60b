#pragma once
// A slow left-right flip: the object's x scale walks between 1 and -1 and back in small steps,
// one step every `pauzaROT` seconds, so the picture seems to turn about its upright axis.
#include <glm/glm.hpp>

#include "engine/behaviour.h"

class _rotate : public engine::Behaviour {
 public:
  float pauzaROT = 0.3f;  // seconds between steps
  float _Scale = 1.0f;    // current x scale
  float _tmpAdd = 0.03f;  // current step; its sign is the direction
  glm::vec3 vTmp{1.0f};   // the scale written each step

  void on_first_frame() override;
  void rotate();
};
