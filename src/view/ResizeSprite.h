#pragma once
// Fits a background sprite to the screen: one proportionally narrower than the screen is scaled
// up, evenly, until it spans the screen's width; any other keeps its own size. It fits again
// when the screen changes size (the message "screen_resized").
#include "engine/behaviour.h"

class _ResizeSprite : public engine::Behaviour {
 public:
  void on_first_frame() override { Resize(); }
  void Resize();
};
