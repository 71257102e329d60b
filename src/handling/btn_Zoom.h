#pragma once
// The zoom button. Its zooming arrives later; the zoom step that the gun scene resets and the
// gestures read lives here now.
#include "engine/behaviour.h"

class btn_Zoom : public engine::Behaviour {
 public:
  static inline int zoom_ratio = 0;  // zoom step, 0 to 2
};
