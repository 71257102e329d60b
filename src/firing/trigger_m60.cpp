#include "firing/trigger_m60.h"

#include "engine/log.h"
#include "engine/particles.h"
#include "firing/counters.h"
#include "shared/state.h"

using engine::part_of;

SALVO_CLASS(trigger_script_m60) {
  c.field("fireRate", &trigger_script_m60::fireRate);
  c.field("GunShot", &trigger_script_m60::GunShot);
  c.field("Shells_falls", &trigger_script_m60::Shells_falls);
  c.field("Locked", &trigger_script_m60::Locked);
  c.static_field("pressed", &trigger_script_m60::pressed);
  c.op("Pucaj", &trigger_script_m60::Pucaj);
  c.op("trigger_back", &trigger_script_m60::trigger_back);
  c.op("trigger_fwd", &trigger_script_m60::trigger_fwd);
}

void trigger_script_m60::on_activate() {
  parts.forget();
  CauraEff = parts.find(*this, "Caure");
  hg_go = parts.find(*this, "MasterParent");
  bta = part_of<engine::AnimationPlayer>(hg_go.get());
  engine::GameObject* trig = parts.find(*this, "trigger");
  anim = part_of<engine::AnimationPlayer>(trig);
  aud = part_of<engine::SoundSource>(trig);
}

void trigger_script_m60::on_first_frame() {
  opalio_cekaj = false;
  if (!GunShot) engine::log_warning("trigger_script_m60 on \"" + object().name() + "\": no GunShot set; the M60 fires silently");
}

void trigger_script_m60::trigger_back() { trigger_parts::cross_fade_from(anim.get(), "trigger_back", 3.0f); }

void trigger_script_m60::trigger_fwd() { trigger_parts::cross_fade_from(anim.get(), "trigger_back", -2.5f); }

// The first pass of a press never fires: the first shot waits a whole `fireRate` for the next.
void trigger_script_m60::on_hover() {
  if (!input().button("Fire1")) return;
  if (!trigger_parts::rate_gate(time(), nextFire, fireRate, pressed)) return;
  if (pressed) {
    Pucaj();
    return;
  }
  pressed = true;
  trigger_back();
  dry_clicks();
}

// One click for each reason the gun cannot fire, all at once.
void trigger_script_m60::dry_clicks() {
  if (!aud) return;
  const bool reasons[] = {!shared::reload_script_m60::OnceReloaded, !shared::clip_script_m60::clip, bullets_m60::Bullets == 0};
  for (bool r : reasons)
    if (r) aud->play_once(Locked);
}

void trigger_script_m60::Pucaj() {
  if (opalio_cekaj) return;
  trigger_parts::GuardScope guard(opalio_cekaj);
  if (!shared::reload_script_m60::OnceReloaded || bullets_m60::Bullets < 1) return;
  if (anim) anim->play("trigger_back");
  trigger_parts::play_emitter(parts.beside(*this, "eff_pucaj"));
  if (aud) aud->play_once(GunShot);
  trigger_parts::shot_feedback(world());
  start_sequence("Shells", Shells());
  start_sequence("WaitAnim", WaitAnim());
  start_sequence("WaitShells", WaitShells());
  if (auto* panel = parts.part<engine::AnimationPlayer>(*this, "rel_panel", "animation player")) {
    // Set off forward and redirected at once: only the snap back and the slide home are seen.
    trigger_parts::cross_fade_from(panel, "rel_panel", 2.0f);
    trigger_parts::cross_fade_from(panel, "rel_panel", -2.0f);
  }
  if (auto* counter = parts.part<bullets_m60>(*this, "gui_bullets", "bullets_m60")) counter->dec_bulets();
}

void trigger_script_m60::on_release() {
  pressed = false;
  trigger_fwd();
}

void trigger_script_m60::on_deactivate() { pressed = false; }

engine::Sequence trigger_script_m60::Shells() {
  co_await engine::wait_seconds(1.3f);
  if (aud) aud->play_once(Shells_falls);
}

engine::Sequence trigger_script_m60::WaitShells() {
  co_await engine::wait_seconds(0.022f);
  if (auto* shells = part_of<engine::ParticleEmitter>(CauraEff.get())) shells->emit(1);
}

engine::Sequence trigger_script_m60::WaitAnim() {
  trigger_parts::play_from(bta.get(), "m60_recoil", 0.0f, 2.3f);
  co_await engine::wait_seconds(0.1f);
  trigger_parts::play_from(bta.get(), "m60_recoil", 1.0f, -1.0f);  // the gun comes back
}
