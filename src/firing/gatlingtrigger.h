#pragma once
// The belt-fed machine-gun trigger. Its firing arrives with the belt-fed guns; the shot counter
// the magazine's advert check reads and resets lives here now.
#include "engine/behaviour.h"

class gatlingtrigger : public engine::Behaviour {
 public:
  static inline int P = 0;  // shots since the last magazine advert
};
