#pragma once
// The folding stock. A tap (its release) folds or unfolds it on "Drska_Levo"; on guns marked
// `m203` unfolding also zooms the view in and folding zooms back out, the camera easing toward
// the stock's target size every late frame (the scroll wheel moves that target too).
#include "engine/behaviour.h"

class gunstock : public engine::Behaviour {
 public:
  static inline bool drska = false;  // the stock is unfolded

  bool m203 = false;  // the stock drives the zoom
  engine::SoundClipPtr cock;
  float zoomSpeed = 1.0f;    // camera size per unit of the scroll axis
  float smoothSpeed = 5.0f;  // camera size change per second
  float minOrtho = 2.0f, maxOrtho = 10.0f;

  void on_first_frame() override;
  void on_release() override;
  void on_late_frame() override;
  // A new screen shape: the folded stock takes the camera size laid out for it, as it took the
  // first one, so the view is not eased back to the old shape's size. Unfolded, its zoom holds.
  void follow_screen();

 private:
  float targetOrtho = 5.0f;   // size the camera moves toward
  float targetOrtho1 = 3.7f;  // unfolded
  float targetOrtho2 = 5.0f;  // folded
};
