#pragma once
// The mirrored view. The mirroring itself arrives later; the flag set by the gun scene and read by
// the swipe selector lives here now.
#include "engine/behaviour.h"

class mirror : public engine::Behaviour {
 public:
  static inline bool mirorBool = false;  // the gun scene is shown mirrored left-right
};
