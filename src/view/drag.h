#pragma once
// Dragging the gun around while zoomed. The gesture arrives with the placement gestures; the
// busy flag the triggers read lives here now.
#include "engine/behaviour.h"

class _drag : public engine::Behaviour {
 public:
  static inline bool prstDole = false;  // a finger is down on the gun for a drag
};
