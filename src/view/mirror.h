#pragma once
// The mirrored view: on the camera that draws the gun scene, it rebuilds the camera's projection
// every frame before the camera culls, with view-space x negated while `mirorBool` is set
// (shared/state.h; written by the gun scene from its control toggle, read by the swipe lever).
// Nothing in the scene moves; the interface is drawn in screen space and stays readable, and hit
// tests go through the same projection, so a tap lands on the part shown under the finger.
#include "engine/behaviour.h"
#include "engine/camera.h"
#include "shared/state.h"

class mirror : public engine::Behaviour, public shared::mirror {
 public:
  engine::Camera* camera = nullptr;  // the camera on this object, taken at the first frame
  int mir = 1;                       // x factor of the projection: -1 mirrored, 1 not

  void on_first_frame() override;
  void on_pre_cull() override;
  void on_pre_render() override;
  void on_post_render() override;
};
