#pragma once
// A control that only the phone can serve (the torch, the store's rating and games pages): off
// the device it is taken away at creation, so no button on screen does nothing.
#include "engine/behaviour.h"

class device_only : public engine::Behaviour {
 public:
  // Set: it also stays where the program can save pictures (the desktop's share saves one).
  bool or_pictures = false;
  void on_create() override;
};
