#include "firing/gatlingtrigger.h"

#include <string>

#include "engine/log.h"
#include "engine/render.h"
#include "firing/counters.h"
#include "shared/held_control.h"
#include "shared/state.h"

using engine::part_of;

SALVO_CLASS(gatlingtrigger) {
  c.field("shortRed", &gatlingtrigger::shortRed);
  c.field("fireRate", &gatlingtrigger::fireRate);
  c.field("doubleBarrel", &gatlingtrigger::doubleBarrel);
  c.field("GunShot", &gatlingtrigger::GunShot);
  c.field("Shells_falls", &gatlingtrigger::Shells_falls);
  c.field("Locked", &gatlingtrigger::Locked);
  c.field("MG1", &gatlingtrigger::MG1);
  c.field("MG2", &gatlingtrigger::MG2);
  c.field("MG3", &gatlingtrigger::MG3);
  c.field("MG5", &gatlingtrigger::MG5);
  c.field("MG8", &gatlingtrigger::MG8);
  c.field("MG9", &gatlingtrigger::MG9);
  c.field("MG11", &gatlingtrigger::MG11);
  c.static_field("pressed", &gatlingtrigger::pressed);
  c.static_field("P", &gatlingtrigger::P);
  c.op("Pucaj", &gatlingtrigger::Pucaj);
  c.op("screen_resized", &gatlingtrigger::size_shot_emitters);
  c.op("RedDelay", &gatlingtrigger::RedDelay);
  c.op("redenikOn", &gatlingtrigger::redenikOn);
  c.op("redenikOff", &gatlingtrigger::redenikOff);
  c.op("shortROFF", &gatlingtrigger::shortROFF);
  c.op("shortRON", &gatlingtrigger::shortRON);
}

namespace {

// The gap a short belt never shows (rounds 14 to 23) and the wider span its switches cover.
constexpr int kGapFirst = 14, kGapLast = 23, kSwitchFirst = 13;

}  // namespace

void gatlingtrigger::on_activate() {
  parts.forget();
  SmokeEff = parts.find(*this, "Smoke");
  clipHold = parts.find(*this, "clipGO");
  beltLinks = parts.find(*this, "Links");
  int missing = 0;
  for (int i = 0; i < kBeltRounds; ++i) {
    engine::GameObject* round = find("MetakR" + std::to_string(i + 1));
    missing += round == nullptr;
    MetakR[size_t(i)] = part_of<engine::SpriteRenderer>(round);
  }
  if (missing)
    engine::log_error("gatlingtrigger on \"" + object().name() + "\": " + std::to_string(missing) +
                      " of the belt's round sprites \"MetakR1\" to \"MetakR50\" are missing; they are not drawn");
  cauraGO = parts.find(*this, "Caura");
  find_gun_root();
  find_own_parts();
}

void gatlingtrigger::on_first_frame() {
  P = 0;
  opalio_cekaj = false;
  show_caura(false);
  shortROFF();
  redenikOn();
  find_shot_emitters();
}

// The round one past the count goes: from 49 left the far end shortens by one round a shot. A
// count that jumps hides only the round matching the new count.
void gatlingtrigger::on_frame() {
  int n = bulletsNo::Bullets;
  if (n >= 1 && n < kBeltRounds) show_round(n + 1, false);
}

void gatlingtrigger::on_hover() {
  if (shared::finger_on_a_control()) return;
  if (!pull(fireRate, [this] { press(); })) return;
  if (mode_gate()) Pucaj();
}

// The trigger pulled and one click per reason, all at once. A gun has only one of the two
// handles, so the other's flag clicks on every press; so does the safe flag the two-position
// lever keeps on the other lever.
void gatlingtrigger::press() {
  pull_and_click(Locked, {!shared::gizmo::OnceReloaded, !shared::reload_script::OnceReloaded, !shared::clip_script::clip,
                          bulletsNo::Bullets == 0, shared::swipeHoriz::locked || shared::kalasLock::locked});
}

// Single shot wins over automatic; with neither, nothing fires.
bool gatlingtrigger::mode_gate() {
  if (shared::kalasLock::semi) return single_shot();
  return shared::swipeHoriz::auto_ || shared::kalasLock::auto_;
}

void gatlingtrigger::Pucaj() {
  if (opalio_cekaj) return;
  trigger_parts::GuardScope guard(opalio_cekaj);
  bool chambered = shared::gizmo::OnceReloaded || shared::reload_script::OnceReloaded;
  if (!chambered || bulletsNo::Bullets < 1 || shared::swipeHoriz::locked) return;
  if (aud) aud->play_once(GunShot, shot_cue());
  P += 1;
  recoil();
  puff_smoke();
  if (fireeff) fireeff->play();
  if (doubleBarrel) trigger_parts::play_emitter(parts.beside(*this, "eff_pucaj1"));
  trigger_parts::shot_feedback(world());
  start_sequence("Shells", Shells(Shells_falls));
  show_caura(true);
  start_sequence("WaitShells", WaitShells());
  start_sequence("WaitAnim", WaitAnim());
  last_round();
  if (bulletsNo::Bullets <= 1) {
    shared::gizmo::OnceReloaded = false;
    shared::reload_script::OnceReloaded = false;
  }
  jolt_box(true);
  spend_round<bulletsNo>("bulletsNo");
}

void gatlingtrigger::recoil() {
  const char* clip = "recoil";
  // The MG9's deeper and the MG11's higher report stay on every later sound of the trigger.
  if (MG9) {
    clip = "mg9recoil";
    if (aud) aud->set_pitch(0.8f);
  } else if (MG3) clip = "mg3recoil";
  else if (MG5) clip = "mg5recoil";
  else if (MG11) {
    clip = "mg11recoil";
    if (aud) aud->set_pitch(1.3f);
  } else if (MG1) clip = "mg1recoil";
  else if (MG2) clip = "mg2recoil";
  else if (MG8) clip = "mg8recoil";
  trigger_parts::cross_fade_from(bta.get(), clip, 1.0f);
}

// The last round: the belt's first round goes, the box drops open, and the belt comes back full.
void gatlingtrigger::last_round() {
  if (bulletsNo::Bullets != 1) return;
  show_round(1, false);
  if (auto* box = parts.part<engine::AnimStateMachine>(*this, "clip", "animation state machine")) box->play("clip_down");
  shared::clip_script::clip = false;
  start_sequence("PozReklamu", PozReklamu());
  start_sequence("ShowRed", ShowRed());
  if (doubleBarrel) {
    work_handle("rel_part_backS");
    trigger_parts::play_emitter(parts.beside(*this, "smoke1"));
  } else {
    trigger_parts::play_emitter(parts.beside(*this, "smoke"));
  }
}

void gatlingtrigger::RedDelay() { start_sequence("ShowRed", ShowRed()); }

void gatlingtrigger::redenikOn() {
  for (int n = 1; n <= kBeltRounds; ++n)
    if (!shortRed || n < kGapFirst || n > kGapLast) show_round(n, true);
}

void gatlingtrigger::redenikOff() {
  for (int n = 1; n <= kBeltRounds; ++n) show_round(n, false);
}

void gatlingtrigger::shortROFF() {
  for (int n = kSwitchFirst; n <= kGapLast; ++n) show_round(n, false);
}

void gatlingtrigger::shortRON() {
  for (int n = kSwitchFirst; n <= kGapLast; ++n) show_round(n, true);
}

void gatlingtrigger::show_round(int n, bool shown) {
  if (auto* r = MetakR[size_t(n - 1)].get()) r->shown = shown;
}

void gatlingtrigger::jolt_box(bool out) {
  if (engine::GameObject* box = clipHold.get()) box->position = out ? glm::vec3(-0.074f, 0.03f, 0.0f) : glm::vec3(0.0f);
}

void gatlingtrigger::work_handle(const char* stroke) {
  world().send(parts.find(*this, "rel_button"), stroke);
}

engine::Sequence gatlingtrigger::WaitShells() {
  co_await engine::wait_seconds(0.003f);
  if (shellseff) shellseff->emit(1);
  if (auto* links = part_of<engine::ParticleEmitter>(beltLinks.get())) links->emit(1);
}

engine::Sequence gatlingtrigger::WaitAnim() {
  show_caura(false);
  co_await engine::wait_seconds(0.055f);
  jolt_box(false);
  if (doubleBarrel) work_handle("rel_part_fwdS");
}

engine::Sequence gatlingtrigger::ShowRed() {
  co_await engine::wait_seconds(0.75f);
  redenikOn();
}

engine::Sequence gatlingtrigger::PozReklamu() {
  co_await engine::wait_seconds(0.74f);
  if (P >= 4 * bulletsNo::max_bullets) {
    world().send(parts.find(*this, "_init"), "SarzerReklama");
    P = 0;
    engine::log_debug("Gatling P = " + std::to_string(P));
  }
}
