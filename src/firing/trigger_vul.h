#pragma once
// The rotary-barrel gun's trigger and barrel cluster. Their behaviour arrives with the rotary gun;
// the state its ammunition box and spin switch already share with them lives here now.
#include "engine/behaviour.h"

class trigger_script_vul : public engine::Behaviour {
 public:
  static inline int P = 0;  // shots since the last advert
};

class vulcan_cyl : public engine::Behaviour {
 public:
  static inline int pozicija = 0;          // barrel step counter: each step turns to the next barrel
  static inline float rotateFloat = 0.0f;  // per-frame blend factor of that turn
};
