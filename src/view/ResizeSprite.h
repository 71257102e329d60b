#pragma once
// Fits a background sprite to the screen: one proportionally narrower than the screen is scaled
// up, evenly, until it spans the screen's width; any other keeps its own size.
#include "engine/behaviour.h"

class _ResizeSprite : public engine::Behaviour {
 public:
  void on_first_frame() override { Resize(); }
  void Resize();
};
