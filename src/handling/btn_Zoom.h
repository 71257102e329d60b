#pragma once
// The zoom button, on a button image of the gun scene's interface. Each click (`klik_zoom`)
// steps the camera through three sizes that depend on the screen band (aspect 1.58 and wider,
// or narrower); coming back to the widest step puts a dragged gun back in place.
#include "engine/behaviour.h"
#include "shared/state.h"

class btn_Zoom : public engine::Behaviour, public shared::btn_Zoom {
 public:
  engine::SpritePtr Z0, Z1, Z2;  // the button's picture at steps 0, 1, 2

  void on_activate() override;
  void on_first_frame() override;
  void klik_zoom();

  // The camera size of a zoom step on a screen of this aspect.
  static float camera_size(int step, float aspect);

 private:
  void show_step(int step);
};
