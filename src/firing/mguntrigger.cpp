/*
 * Fires the gun while the trigger is held. Each hover pass goes through the finger check, the
 * pacing by `fireRate`, the fire-mode gate and then the shot, which tests the gun's state, plays
 * its effects, starts the timed sequences and spends a round. Whether the gun can fire is held in
 * shared static flags and the static round count, which the handle, the selectors and the counter
 * also use.
 */
#include "firing/mguntrigger.h"

#include "firing/counters.h"
#include "shared/held_control.h"
#include "shared/state.h"

using engine::part_of;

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
  c.op("screen_resized", &mguntrigger::size_shot_emitters);
}

void mguntrigger::on_activate() {
  // The selector flags are static and outlast a gun. A gun without a selector has no means to undo
  // a safe or single-shot setting left behind, so it clears them here; `lockFree` itself then
  // passes the mode gate.
  if (lockFree) {
    shared::swipeHoriz::locked = false;
    shared::kalasLock::semi = false;
    shared::kalasLock::locked = false;
  }
  parts.forget();
  SmokeEff = parts.find(*this, "Smoke");
  find_gun_root();
  m16_go = parts.find(*this, "rel_panel");
  anim2 = part_of<engine::AnimationPlayer>(m16_go.get());
  cauraGO = parts.find(*this, "Caura");
  find_own_parts();
}

void mguntrigger::on_first_frame() {
  P = 0;
  // Pucaj returns at once while this flag is set, so a new gun must start with it down.
  opalio_cekaj = false;
  show_caura(false);
  find_shot_emitters();
}

void mguntrigger::on_hover() {
  if (shared::finger_on_a_control()) return;
  if (!pull(fireRate, [this] { press(); })) return;
  // Pucaj is also registered as an op, and a call by that route skips the pacing and this gate.
  // That is why it tests the chamber, the count and the safeties itself.
  if (mode_gate()) Pucaj();
}

// The trigger pulled and one click for each reason the gun cannot fire, all at once. With a
// selector on the gun the other selector's safe flag stays set, so such a gun always clicks.
void mguntrigger::press() {
  pull_and_click(Locked, {!shared::gizmo::OnceReloaded, !shared::clip_script::clip, bulletsNo::Bullets == 0, shared::swipeHoriz::locked,
                          shared::kalasLock::locked});
}

// Single shot wins over the automatic flags.
bool mguntrigger::mode_gate() {
  if (shared::kalasLock::semi) return single_shot();
  return shared::swipeHoriz::auto_ || shared::kalasLock::auto_ || lockFree;
}

void mguntrigger::Pucaj() {
  if (opalio_cekaj) return;
  trigger_parts::GuardScope guard(opalio_cekaj);
  // Both flags are needed to block a shot: a gun with one selector keeps the other's flag set, so
  // testing for either would stop it from ever firing.
  bool both_safe = shared::swipeHoriz::locked && shared::kalasLock::locked;
  if (!shared::gizmo::OnceReloaded || bulletsNo::Bullets < 1 || both_safe) return;
  if (anim) anim->play("trigger_back");
  if (aud) aud->play_once(GunShot, shot_cue());
  if (fireeff) fireeff->play();
  puff_smoke();
  // Counted after the tests above, so refused pulls do not add to the shot count.
  P += 1;
  recoil();
  trigger_parts::shot_feedback(world());
  start_sequence("Shells", Shells(Shells_falls));
  show_caura(true);
  start_sequence("WaitShells", WaitShells());
  start_sequence("WaitAnim", WaitAnim());
  trigger_parts::cross_fade_from(anim2.get(), "rel_panel", 3.3f);
  // Must run before the round is spent, as it reads the count with this shot still in it. In the
  // other order a count of 2 would drop to 1, be taken for the last round and be set to 0, losing
  // a round.
  last_round();
  spend_round<bulletsNo>("bulletsNo");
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
  trigger_parts::play_from(bta.get(), clip, 0.0f, 1.0f);
}

// The last round puffs smoke from the muzzle and leaves the gun uncocked.
void mguntrigger::last_round() {
  if (bulletsNo::Bullets == 1) trigger_parts::play_emitter(parts.beside(*this, "smoke"));
  if (bulletsNo::Bullets <= 1) {
    shared::gizmo::OnceReloaded = false;
    // Written directly and not through dec_bulets, so a count of 1 goes to 0 even while ammunition
    // is unlimited.
    bulletsNo::Bullets = 0;
  }
}

// The waits add up: the shell leaves 0.033 s after the shot and the panel starts back at 0.061 s,
// within the default interval of 0.12 s. The negative speed runs the same clip backwards.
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
