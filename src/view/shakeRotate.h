#pragma once
// The gun's tilt follower: every frame its object turns part of the remaining way toward the
// target tilt about the view axis, so a written target reads as a jolt and an easing back.
// Handles and magazines write the target (shared/state.h). Idle outside the gun scene.
#include "engine/behaviour.h"
#include "shared/state.h"

class shakeRotate : public engine::Behaviour, public shared::shakeRotate {
 public:
  engine::ObjRef initGO;  // the gun scene's controller ("_init"); no tilt while it is missing

  void on_activate() override;
  void on_frame() override;
};
