#include "firing/mguntrigger.h"

#include "engine/camera.h"
#include "engine/render.h"
#include "firing/counters.h"
#include "shared/state.h"

using engine::part_of;
using engine::view_aspect;

SALVO_CLASS(mguntrigger) {
  c.field("fireRate", &mguntrigger::fireRate);
  c.field("lockFree", &mguntrigger::lockFree);
  c.field("GunShot", &mguntrigger::GunShot);
  c.field("Shells_falls", &mguntrigger::Shells_falls);
  c.field("Locked", &mguntrigger::Locked);
  c.field("m60", &mguntrigger::m60);
  c.field("MG4", &mguntrigger::MG4);
  c.field("MG7", &mguntrigger::MG7);
  c.field("MG10", &mguntrigger::MG10);
  c.static_field("pressed", &mguntrigger::pressed);
  c.static_field("P", &mguntrigger::P);
  c.op("Pucaj", &mguntrigger::Pucaj);
}

void mguntrigger::on_activate() {
  if (lockFree) {
    shared::swipeHoriz::locked = false;
    shared::kalasLock::semi = false;
    shared::kalasLock::locked = false;
  }
  parts.forget();
  SmokeEff = parts.find(*this, "Smoke");
  hg_go = parts.find(*this, "MasterParent");
  bta = part_of<engine::AnimationPlayer>(hg_go.get());
  m16_go = parts.find(*this, "rel_panel");
  anim2 = part_of<engine::AnimationPlayer>(m16_go.get());
  cauraGO = parts.find(*this, "Caura");
  engine::GameObject* trig = parts.find(*this, "trigger");
  anim = part_of<engine::AnimationPlayer>(trig);
  aud = part_of<engine::SoundSource>(trig);
}

void mguntrigger::on_first_frame() {
  P = 0;
  opalio_cekaj = false;
  show_caura(false);
  fireeff = part_of<engine::ParticleEmitter>(parts.beside(*this, "eff_pucaj"));
  if (fireeff) fireSize = fireeff->start_size;
  CauraEff = parts.find(*this, "Caure");
  shellseff = part_of<engine::ParticleEmitter>(CauraEff.get());
  if (shellseff) shellSize = shellseff->start_size;
  // Narrow screens show the gun larger, so its shells and flash are drawn smaller to match.
  if (view_aspect(world()) < 1.58f) {
    if (shellseff) shellseff->start_size = shellSize * 0.7f;
    if (fireeff) fireeff->start_size = fireSize * 0.75f;
  }
}

bool mguntrigger::finger_busy() {
  return shared::gizmo::prstDole || shared::reload_script::prstDole || shared::clip_script::prstDole || shared::kalasLock::prstDole ||
         shared::swipeHoriz::prstDole || shared::_drag::prstDole;
}

void mguntrigger::on_hover() {
  if (finger_busy()) return;
  if (!input().button("Fire1")) return;
  if (!trigger_parts::rate_gate(time(), nextFire, fireRate, pressed)) return;
  if (!pressed) {
    pressed = true;
    if (anim) anim->play("trigger_back");
    dry_clicks();
  }
  if (!mode_gate()) return;
  Pucaj();
}

// One click for each reason the gun cannot fire, all at once. With a selector on the gun the
// other selector's safe flag stays set, so such a gun always clicks at least once.
void mguntrigger::dry_clicks() {
  if (!aud) return;
  const bool reasons[] = {!shared::gizmo::OnceReloaded, !shared::clip_script::clip, bulletsNo::Bullets == 0, shared::swipeHoriz::locked,
                          shared::kalasLock::locked};
  for (bool r : reasons)
    if (r) aud->play_once(Locked);
}

// Single shot wins over the automatic flags: one pass per press, latched until the release.
bool mguntrigger::mode_gate() {
  if (shared::kalasLock::semi) {
    if (opalio_single_ne_pucaj_vise) return false;
    opalio_single_ne_pucaj_vise = true;
    return true;
  }
  return shared::swipeHoriz::auto_ || shared::kalasLock::auto_ || lockFree;
}

void mguntrigger::Pucaj() {
  if (opalio_cekaj) return;
  trigger_parts::GuardScope guard(opalio_cekaj);
  bool both_safe = shared::swipeHoriz::locked && shared::kalasLock::locked;
  if (!shared::gizmo::OnceReloaded || bulletsNo::Bullets < 1 || both_safe) return;
  if (anim) anim->play("trigger_back");
  if (aud) aud->play_once(GunShot);
  if (fireeff) fireeff->play();
  if (auto* smoke = part_of<engine::ParticleEmitter>(SmokeEff.get())) smoke->emit(1);
  P += 1;
  recoil();
  trigger_parts::shot_feedback(world());
  start_sequence("Shells", Shells());
  show_caura(true);
  start_sequence("WaitShells", WaitShells());
  start_sequence("WaitAnim", WaitAnim());
  trigger_parts::cross_fade_from(anim2.get(), "rel_panel", 3.3f);
  last_round();
  if (auto* counter = parts.part<bulletsNo>(*this, "gui_bullets", "bulletsNo")) counter->dec_bulets();
}

void mguntrigger::recoil() {
  const char* clip = "recoil";
  if (m60) clip = "m60recoil";
  else if (MG4) clip = "mg4recoil";
  else if (MG7) clip = "mg7recoil";
  else if (MG10) {
    clip = "mg10recoil";
    // The MG10's higher report stays on every later sound of the trigger.
    if (aud) aud->set_pitch(1.3f);
  }
  if (!bta) return;
  bta->set_normalized_time(clip, 0.0f);
  bta->set_speed(clip, 1.0f);
  bta->play(clip);
}

// The last round puffs smoke from the muzzle and leaves the gun uncocked.
void mguntrigger::last_round() {
  if (bulletsNo::Bullets == 1) trigger_parts::play_emitter(parts.beside(*this, "smoke"));
  if (bulletsNo::Bullets <= 1) {
    shared::gizmo::OnceReloaded = false;
    bulletsNo::Bullets = 0;
  }
}

void mguntrigger::on_release() {
  pressed = false;
  if (anim) anim->play("trigger_idle");
  opalio_single_ne_pucaj_vise = false;
}

// The engine drops a press whose object goes away, so no release would ever come.
void mguntrigger::on_deactivate() {
  pressed = false;
  opalio_single_ne_pucaj_vise = false;
}

void mguntrigger::show_caura(bool shown) {
  if (auto* r = part_of<engine::SpriteRenderer>(cauraGO.get())) r->shown = shown;
}

engine::Sequence mguntrigger::Shells() {
  co_await engine::wait_seconds(1.3f);
  if (aud) aud->play_once(Shells_falls);
}

engine::Sequence mguntrigger::WaitShells() {
  co_await engine::wait_seconds(0.033f);
  if (shellseff) shellseff->emit(1);
  co_await engine::wait_seconds(0.028f);
  trigger_parts::cross_fade_from(anim2.get(), "rel_panel", -2.5f);
}

engine::Sequence mguntrigger::WaitAnim() {
  show_caura(false);
  co_await engine::wait_seconds(0.08f);
}
