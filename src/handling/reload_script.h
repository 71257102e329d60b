#pragma once
// The tap-operated charging handles.
//   reload_script      two taps: the first pulls the handle back and unchambers, the second sends
//                      it forward and chambers a round when the feed is seated and rounds are
//                      left. Double-barrelled belt guns also work it by message while they fire
//                      ("rel_part_backS", "rel_part_fwdS" to "rel_button"), which changes no flag.
//   reload_script_m60  the M60's handle, worked by press and release: the press pulls it back and
//                      throws out a chambered round ("Prefab/AnimHold_Bullet_Rif" at "Metkovi",
//                      one count off `bullets_m60`), the release sends it forward and chambers.
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/behaviour.h"
#include "shared/held_control.h"
#include "shared/state.h"

class reload_script : public shared::HeldControl<shared::reload_script>, public shared::reload_script {
 public:
  engine::SoundClipPtr Gun_Reload_Back, Gun_Reload_Fwd;

  void on_first_frame() override;
  void on_press() override;
  void on_release() override;

  // Strokes of the handle clip "rel_part_back" on "rel_button": by hand, and the fast ones the
  // shots of a double-barrelled gun ask for.
  void rel_part_back();
  void rel_part_fwd();
  void rel_part_backS();
  void rel_part_fwdS();

 private:
  void stroke(float normalized_time, float speed, float fade);

  engine::CompRef<engine::AnimationPlayer> anim;  // of "rel_button"
  engine::CompRef<engine::SoundSource> aud;       // of "rel_button"
};

class reload_script_m60 : public engine::Behaviour, public shared::reload_script_m60 {
 public:
  engine::SoundClipPtr Gun_Reload_Back, Gun_Reload_Fwd;
  engine::SoundClipPtr Bull_Fall;  // a thrown-out round hitting the ground

  void on_first_frame() override;
  void on_press() override;
  void on_release() override;

  // The handle clip "rel_part_back" on "rel_button" and the bolt carrier's "rel_panel".
  void rel_part_back();
  void rel_part_fwd();
  void rel_panel_back();
  void rel_panel_fwd();

 private:
  void pull_back();
  void send_forward();
  engine::Sequence WaitCaure();
  engine::Sequence Caure();
  engine::Sequence Bullets_Fall();

  engine::CompRef<engine::AnimationPlayer> anim;   // of "rel_button"
  engine::CompRef<engine::AnimationPlayer> anim2;  // of "rel_panel"
  engine::CompRef<engine::SoundSource> aud;        // of "rel_button"
  engine::ObjRef player;                           // "Metkovi": where thrown-out rounds appear
  engine::TemplatePtr round_template;
};
