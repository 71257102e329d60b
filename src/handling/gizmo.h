#pragma once
// The drag-to-cock charging handle of the machine guns. The handle slides along its local x
// between a forward rest limit (`XlockMin`) and a rear limit (`XlockMax`, the smaller number);
// only the finger's horizontal travel moves it. A full pull with rounds available opens the bolt,
// bringing it forward or letting go chambers a round. On a belt-fed gun a pull with a round
// already chambered throws that round out of the "Meci" emitter and counts it off.
#include <glm/glm.hpp>

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/behaviour.h"
#include "shared/held_control.h"
#include "shared/state.h"
#include "engine/particles.h"

class gizmo : public shared::HeldControl<shared::gizmo>, public shared::gizmo {
 public:
  bool gatling = false;  // belt-fed: racking a chambered round throws it out
  float XlockMin = 0.0f;
  float XlockMax = 0.0f;
  engine::ObjRef metakCev;  // the round seen in the chamber
  engine::SoundClipPtr Gun_Reload_Back, Gun_Reload_Fwd, Bull_Fall;

  glm::vec3 screenPoint{0.0f};  // the handle on screen at the press; only its depth is used
  glm::vec3 offset{0.0f};       // handle local position minus the finger's world point
  float lockedYPosition = 0.0f;

  void on_first_frame() override;
  void on_frame() override;
  void on_press() override;
  void on_drag() override;
  void on_release() override;
  // The handle pulled fully back at once, as a finger dragging it to the rear limit would: what
  // the reload tool button does on its press; its release lets the handle go.
  void pull_back();
  // Throws one round out of the "Meci" emitter.
  void BulletsAnim();
  // Sizes the "Meci" emitter for the screen's band; run again when the screen changes size.
  void size_round_emitter();

 private:
  glm::vec3 finger_world_point() const;
  glm::vec3 finger_in_parent() const;  // finger_world_point in the parent's space
  void full_pull();
  void past_rest();
  void show_chamber_round(bool shown);
  void count_off_one();
  engine::Sequence WaitCaure();
  engine::Sequence Bullets_Fall();

  engine::ObjRef MetakEff;
  engine::CompRef<engine::ParticleEmitter> bulleff;
  float bullSize = 0.0f;
  engine::CompRef<engine::AnimStateMachine> repetA;
  engine::CompRef<engine::SoundSource> aud;
};
