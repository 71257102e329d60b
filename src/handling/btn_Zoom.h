#pragma once
// The zoom button: each click steps the main camera through three sizes, widest first; coming
// back to the widest puts a dragged gun back where the gun scene placed it. The zoom step the
// gun scene resets and the gun drag reads is in shared/state.h.
#include "engine/assets.h"
#include "engine/behaviour.h"
#include "shared/state.h"

class btn_Zoom : public engine::Behaviour, public shared::btn_Zoom {
 public:
  engine::SpritePtr Z0, Z1, Z2;  // the button's picture at steps 0, 1, 2

  void on_activate() override { widest(); }
  void on_first_frame() override { widest(); }
  // The button's click (bound in the scene).
  void klik_zoom();

 private:
  void widest();  // camera at the widest size, picture Z0; the step is left alone
  void show(const engine::SpritePtr& picture);
};
