#include "handling/reload_script.h"

#include "firing/counters.h"
#include "handling/clip_scripts.h"

using engine::part_of;

SALVO_CLASS(reload_script) {
  c.field("Gun_Reload_Back", &reload_script::Gun_Reload_Back);
  c.field("Gun_Reload_Fwd", &reload_script::Gun_Reload_Fwd);
  c.static_field("prstDole", &reload_script::prstDole);
  c.static_field("OnceReloaded", &reload_script::OnceReloaded);
  c.static_field("reloaded", &reload_script::reloaded);
  c.op("rel_part_back", &reload_script::rel_part_back);
  c.op("rel_part_fwd", &reload_script::rel_part_fwd);
  c.op("rel_part_backS", &reload_script::rel_part_backS);
  c.op("rel_part_fwdS", &reload_script::rel_part_fwdS);
}

void reload_script::on_first_frame() {
  engine::GameObject* handle = find_or_warn("rel_button");
  anim = part_of<engine::AnimationPlayer>(handle);
  aud = part_of<engine::SoundSource>(handle);
  if (aud) aud->set_pitch(1.2f);
  reloaded = false;
  OnceReloaded = false;
  prstDole = false;
}

// Back unchambers whatever was there; forward chambers only from a seated feed with rounds left.
// No round is thrown out and the count is never touched.
void reload_script::on_press() {
  prstDole = true;
  if (reloaded) {
    rel_part_fwd();
    if (aud) aud->play_once(Gun_Reload_Fwd);
    reloaded = false;
    if (clip_script::clip && bulletsNo::Bullets >= 1) OnceReloaded = true;
  } else {
    rel_part_back();
    if (aud) aud->play_once(Gun_Reload_Back);
    reloaded = true;
    OnceReloaded = false;
  }
}

void reload_script::on_release() { prstDole = false; }

void reload_script::rel_part_back() { stroke(0.0f, 1.0f); }
void reload_script::rel_part_fwd() { stroke(1.0f, -1.0f); }
void reload_script::rel_part_backS() { stroke(0.0f, 5.4f); }
void reload_script::rel_part_fwdS() { stroke(1.0f, -2.8f); }

// A stroke started while another plays cross-fades from the pose it reached.
void reload_script::stroke(float normalized_time, float speed) {
  if (!anim) return;
  anim->set_normalized_time("rel_part_back", normalized_time);
  anim->set_speed("rel_part_back", speed);
  anim->cross_fade("rel_part_back");
}

SALVO_CLASS(reload_script_m60) {
  c.static_field("OnceReloaded", &reload_script_m60::OnceReloaded);
  c.static_field("reloaded", &reload_script_m60::reloaded);
}
