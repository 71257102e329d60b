#pragma once
// Ammunition feeds, one class per gun family. A press on the feed's hit area toggles it between
// seated and removed: seating refills the family's counter on "gui_bullets", removing empties it
// except for a round still in the chamber. Removal is also when the advert check runs.
//   clip_script      magazines and belt boxes of the machine guns (counter bulletsNo)
//   clip_script_m60  the M60's belt box (counter bullets_m60)
//   clip_script_vul  the rotary gun's ammunition box (counter bullets_vul)
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/behaviour.h"
#include "shared/held_control.h"
#include "shared/state.h"

class clip_script : public shared::HeldControl<shared::clip_script>, public shared::clip_script {
 public:
  engine::SoundClipPtr clip_in, clip_out;
  bool gatling = false;  // the box of a belt-fed gun

  void on_first_frame() override;
  void on_press() override;
  void on_release() override;
  // The advert check: enough shots since the last advert ask the gun scene for one.
  void PozReklamu();

 private:
  void remove_feed();
  void seat_feed();
  void set_count(int n);
  engine::Sequence Shake();

  engine::CompRef<engine::AnimStateMachine> animator;  // of "clip"
  engine::CompRef<engine::SoundSource> aud;            // of "clip"
};

class clip_script_m60 : public engine::Behaviour, public shared::clip_script_m60 {
 public:
  engine::SoundClipPtr clip_in, clip_out;

  void on_activate() override;
  void on_first_frame() override;
  void on_press() override;

 private:
  void set_count(int n);

  engine::CompRef<engine::AnimationPlayer> anim;  // of "clip_full"
  engine::CompRef<engine::SoundSource> aud;
};

class clip_script_vul : public shared::HeldControl<shared::clip_script_vul>, public shared::clip_script_vul {
 public:
  engine::SoundClipPtr clip_in, clip_out;

  void on_first_frame() override;
  void on_press() override;
  void on_release() override;
  // The advert check of the rotary gun, at three magazines' worth of shots.
  void PozReklamu();

 private:
  void set_count(int n);

  engine::CompRef<engine::AnimationPlayer> anim;  // of "clip_full"
  engine::CompRef<engine::SoundSource> aud;
};
