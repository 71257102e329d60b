/*
 * Runs the firing of the gun family: steps shared by its triggers, then the rifle trigger built
 * from them. A hover pass goes through `pull` and the rate gate, and if the mode allows, on to
 * `Pucaj`, which rechecks the gun, plays the effects, starts the delayed sequences for shell,
 * recoil and landing sound, and spends a round. The gate records when the shot fell due, and the
 * sound cues are computed from that moment. Parts are looked up on activation, and steps whose
 * part is absent are skipped.
 */
#include "firing/trigger_script.h"

#include <algorithm>
#include <exception>

#include "core/initScript_globalVar.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/render.h"
#include "firing/counters.h"
#include "firing/gun_record.h"
#include "shared/state.h"

// ---- shared pieces of the trigger family ----------------------------------------------------

namespace trigger_parts {

engine::GameObject* PartFinder::find(const engine::Behaviour& owner, std::string_view name) {
  if (engine::GameObject* o = owner.find(name)) return o;
  return report(owner, name, "is missing");
}

engine::GameObject* PartFinder::beside(const engine::Behaviour& owner, std::string_view name) {
  engine::GameObject* parent = owner.object().parent();
  if (engine::GameObject* o = parent ? parent->find_child(name) : nullptr) return o;
  return report(owner, name, "is missing beside the trigger");
}

// Returns null in every case, so the lookups can return its result directly. The key decides what
// counts as already reported: a missing "rel_panel" and a "rel_panel/animation player" are two
// separate entries, and the part from the slash on is cut off before the name goes into the
// message.
engine::GameObject* PartFinder::report(const engine::Behaviour& owner, std::string_view key, const std::string& problem) {
  if (std::find(reported_.begin(), reported_.end(), key) == reported_.end()) {
    reported_.emplace_back(key);
    std::string name(key.substr(0, key.find('/')));
    engine::log_error(owner.class_name() + " on \"" + owner.object().name() + "\": the gun's object \"" + name +
                      "\" " + problem + "; its part of the shot is skipped");
  }
  return nullptr;
}

void cross_fade_from(engine::AnimationPlayer* anim, std::string_view clip, float speed) {
  if (!anim) return;
  // A backward clip has to begin at its end (1.0), since from 0 it would have nothing left to
  // play. Speed 0 counts as forward.
  anim->set_normalized_time(clip, speed >= 0.0f ? 0.0f : 1.0f);
  anim->set_speed(clip, speed);
  anim->cross_fade(clip);
}

void play_from(engine::AnimationPlayer* anim, std::string_view clip, float t, float speed) {
  if (!anim) return;
  anim->set_normalized_time(clip, t);
  anim->set_speed(clip, speed);
  anim->play(clip);
}

void shot_feedback(engine::World& world) {
  // Recorded before the try block, so the shot's time stands even when the effects below throw.
  gun_record::fired(world.time().time);
  try {
    _initScript_globalVar::a_PucajnEfekti(world);
  } catch (const std::exception& e) {
    engine::log_warning(std::string("shot feedback failed: ") + e.what());
  } catch (...) {
    engine::log_warning("shot feedback failed");
  }
}

void play_emitter(engine::GameObject* obj) {
  if (auto* e = obj ? obj->get<engine::ParticleEmitter>() : nullptr) e->play();
}

// The comparison is strict, so a pass exactly at `nextFire` is still refused. A refused pass
// leaves `nextFire` untouched.
bool rate_gate(const engine::Time& time, float& nextFire, float fireRate, bool held) {
  if (!(time.time > nextFire)) return false;
  // Passes come once a frame, so this one is late by up to a frame. While the trigger is held
  // through the opening, the next one counts from when this one fell due; counting from the
  // late pass would round every interval up to whole frames and tie the rate to the frame
  // rate. A new press, or a gate that stood open while another control was worked, counts from
  // now, so no burst catches up.
  bool carry = held && time.time - nextFire <= time.delta * 1.01f;  // slack for rounding
  // With `fireRate` 0.12 and 1/60 s frames, a gate due at 1.000 and passed at 1.010 while held
  // opens next at 1.120, not 1.130. If the pass came at 1.500, the lateness exceeds one frame and
  // the next opening is 1.620.
  nextFire = (carry ? nextFire : time.time) + fireRate;
  return true;
}

// The reference is taken by value because the sequence outlives the call that starts it. The
// emitter is looked up only after the wait, when the shell is due.
engine::Sequence emit_after(float seconds, engine::ObjRef from) {
  co_await engine::wait_seconds(seconds);
  if (auto* e = engine::part_of<engine::ParticleEmitter>(from.get())) e->emit(1);
}

// ---- the family's common members and steps --------------------------------------------------

// The engine drops a press whose object goes away, so no release would ever come.
void Trigger::on_deactivate() { let_go(); }

// `nextFire` is deliberately not reset here: quick tapping still has to wait out the interval of
// the last shot.
void Trigger::let_go() {
  gun_record::let_go(world().store());
  pressed_ = false;
  opalio_single_ne_pucaj_vise = false;
}

void Trigger::find_gun_root() {
  hg_go = parts.find(*this, "MasterParent");
  bta = engine::part_of<engine::AnimationPlayer>(hg_go.get());
}

void Trigger::find_own_parts() {
  engine::GameObject* trig = parts.find(*this, "trigger");
  anim = engine::part_of<engine::AnimationPlayer>(trig);
  aud = engine::part_of<engine::SoundSource>(trig);
}

void Trigger::click_for_each(const engine::SoundClipPtr& click, std::initializer_list<bool> reasons) {
  if (!aud) return;
  for (bool r : reasons)
    if (r) aud->play_once(click);
}

// True once, then false until `let_go` clears the latch.
bool Trigger::single_shot() {
  if (opalio_single_ne_pucaj_vise) return false;
  opalio_single_ne_pucaj_vise = true;
  return true;
}

void Trigger::cycle_bolt_panel() {
  if (auto* panel = parts.part<engine::AnimationPlayer>(*this, "rel_panel", "animation player")) {
    // Set off forward and redirected at once: only the snap back and the slide home are seen.
    cross_fade_from(panel, "rel_panel", 2.0f);
    // The negative speed puts the clip at its end and runs it backward, replacing the start and
    // speed set by the call above.
    cross_fade_from(panel, "rel_panel", -2.0f);
  }
}

// Lateness is measured in game time and divided by the game speed to give real seconds, the unit
// of the delay. With a 0.016 s frame at speed 0.5, a pass 0.005 game seconds late is 0.010 real
// seconds late, so the sound waits 0.006. A pass more than a frame late plays at once, and a speed
// of zero or below is treated as 1 to avoid dividing by it.
engine::Cue Trigger::cue_after(float due) const {
  const engine::Time& t = time();
  const float speed = t.speed > 0.0f ? t.speed : 1.0f;
  const float frame = t.real_delta;
  engine::Cue cue;
  cue.delay = std::clamp(frame - (t.time - due) / speed, 0.0f, frame);
  return cue;
}

engine::Sequence Trigger::Shells(engine::SoundClipPtr falls) {
  constexpr float kFall = 1.3f;
  constexpr float kShortestGap = 0.09f;
  // Copied before the wait: at a 0.12 s interval about ten more shots can overwrite `shotDue_`
  // during the 1.3 s fall, and this shell must keep the time of its own shot.
  const float due = shotDue_ + kFall;
  co_await engine::wait_seconds(kFall);
  engine::Cue cue = cue_after(due);
  cue.min_gap = kShortestGap;
  if (aud) aud->play_once(falls, cue);
}

// The sequence keeps only the pointer to the clip name across the wait, so the text must outlive
// it; string literals do. The return starts from the clip's end at normal speed, wherever the
// forward run had got to.
engine::Sequence Trigger::recoil_and_return(const char* clip, float speed, float seconds) {
  play_from(bta.get(), clip, 0.0f, speed);
  co_await engine::wait_seconds(seconds);
  play_from(bta.get(), clip, 1.0f, -1.0f);
}

// ---- the machine-gun triggers' common shape -------------------------------------------------

void MachineGunTrigger::on_release() {
  let_go();
  if (anim) anim->play("trigger_idle");
}

void MachineGunTrigger::find_shot_emitters() {
  fireeff = engine::part_of<engine::ParticleEmitter>(parts.beside(*this, "eff_pucaj"));
  // The designed size must be read before `size_shot_emitters` below changes `start_size`.
  if (fireeff) fireSize = fireeff->start_size;
  CauraEff = parts.find(*this, "Caure");
  shellseff = engine::part_of<engine::ParticleEmitter>(CauraEff.get());
  if (shellseff) shellSize = shellseff->start_size;
  size_shot_emitters();
}

void MachineGunTrigger::size_shot_emitters() {
  // Narrow screens show the gun larger, so its shells and flash are drawn smaller to match.
  bool narrow = engine::view_aspect(world()) < 1.58f;
  // Scaled from the stored size rather than the current one, so repeated screen changes do not
  // compound. A 4:3 view (1.33) draws shells at 70 percent, and a 16:9 view (1.78) restores the
  // full size.
  if (shellseff) shellseff->start_size = narrow ? shellSize * 0.7f : shellSize;
  if (fireeff) fireeff->start_size = narrow ? fireSize * 0.75f : fireSize;
}

void MachineGunTrigger::pull_and_click(const engine::SoundClipPtr& click, std::initializer_list<bool> reasons) {
  if (anim) anim->play("trigger_back");
  click_for_each(click, reasons);
}

// Only the sprite is switched; the object itself stays active, so its other components are
// unaffected.
void MachineGunTrigger::show_caura(bool shown) {
  if (auto* r = engine::part_of<engine::SpriteRenderer>(cauraGO.get())) r->shown = shown;
}

void MachineGunTrigger::puff_smoke() {
  if (auto* smoke = engine::part_of<engine::ParticleEmitter>(SmokeEff.get())) smoke->emit(1);
}

}  // namespace trigger_parts

// ---- the rifle trigger ----------------------------------------------------------------------

namespace {
using engine::part_of;
}  // namespace

SALVO_CLASS(trigger_script) {
  c.field("fireRate", &trigger_script::fireRate);
  c.field("GunShot", &trigger_script::GunShot);
  c.field("Shells_falls", &trigger_script::Shells_falls);
  c.field("Locked", &trigger_script::Locked);
  c.static_field("pressed", &trigger_script::pressed);
  c.op("Pucaj", &trigger_script::Pucaj);
  c.op("trigger_back", &trigger_script::trigger_back);
  c.op("trigger_fwd", &trigger_script::trigger_fwd);
}

void trigger_script::on_activate() {
  // Forgetting earlier reports lets a part that is still missing be logged again on each
  // activation.
  parts.forget();
  find_gun_root();
  find_own_parts();
  aud2 = part_of<engine::SoundSource>(parts.find(*this, "SoundObj"));
  // Loaded on the first activation and kept for later ones.
  if (!shell_template) shell_template = world().load_template("Prefab/ShellAnimHold");
}

void trigger_script::on_first_frame() {
  opalio_cekaj = false;
  if (aud2) aud2->set_pitch(0.9f);
}

void trigger_script::trigger_back() { trigger_parts::cross_fade_from(anim.get(), "trigger_back", 3.0f); }

// Plays the pull clip backward from its end; no separate return clip is used.
void trigger_script::trigger_fwd() { trigger_parts::cross_fade_from(anim.get(), "trigger_back", -3.0f); }

void trigger_script::on_hover() {
  if (!pull(fireRate, [this] {
        trigger_back();
        dry_clicks();
      }))
    return;
  // Tested after `pull`, so with `lock_auto` off a press still moves the trigger, plays its dry
  // clicks and uses up the gate's interval, but fires nothing.
  if (!shared::lock_script::lock_auto) return;
  Pucaj();
}

// One click for each reason the gun cannot fire, all at once.
void trigger_script::dry_clicks() {
  // An uncocked gun with no clip and no rounds gives three clicks; the lock adds a fourth.
  click_for_each(Locked, {!shared::reload_script::OnceReloaded, shared::lock_script::lock_locked, !shared::clip_script::clip,
                          bulletSS::Bullets == 0});
}

// The conditions are checked here again because the dry clicks only report them and do not stop
// the pass, and because `Pucaj` is also registered as an operation of its own.
void trigger_script::Pucaj() {
  if (opalio_cekaj) return;
  engine::log_debug("Pucaj !!!");
  // Created only after the test above: a refused re-entry must not clear the flag of the call
  // still running when it leaves.
  trigger_parts::GuardScope guard(opalio_cekaj);
  if (shared::lock_script::lock_locked || !shared::reload_script::OnceReloaded || bulletSS::Bullets < 1) return;
  if (anim) anim->play("trigger_back");
  trigger_parts::play_emitter(parts.beside(*this, "eff_pucaj"));
  trigger_parts::shot_feedback(world());
  if (aud) aud->play_once(GunShot, shot_cue());
  start_sequence("Shells", Shells(Shells_falls));
  start_sequence("WaitShells", WaitShells());
  start_sequence("WaitAnim", WaitAnim());
  cycle_bolt_panel();
  spend_round<bulletSS>("bulletSS");
}

void trigger_script::on_release() {
  trigger_fwd();
  let_go();
}

engine::Sequence trigger_script::WaitShells() {
  co_await engine::wait_seconds(0.022f);
  start_sequence("Caure", Caure());
}

engine::Sequence trigger_script::Caure() {
  player = parts.find(*this, "Caure");
  if (engine::GameObject* at = player.get()) {
    if (shell_template) {
      // Reset after the spawn so the shell is at unit local scale whatever scale the template
      // carries.
      if (engine::GameObject* shell = world().spawn(shell_template, at->world_position(), {1, 0, 0, 0}, at))
        shell->scale = glm::vec3(1.0f);
    }
    int n = world().random().range(1, 6);
    engine::log_debug(std::to_string(n));
    // The number picks the clip, so 3 plays "m16_shell_anim_3". It runs on "Caure" itself, not on
    // the spawned shell.
    if (auto* a = at->get<engine::AnimationPlayer>()) a->play("m16_shell_anim_" + std::to_string(n));
  }
  co_await engine::wait_seconds(0.01f);
}

// Not a coroutine itself: the log lines run at the call, and the sequence handed back is the one
// made by `recoil_and_return`.
engine::Sequence trigger_script::WaitAnim() {
  engine::log_debug((hg_go ? hg_go->name() : std::string()) + "!!!");
  engine::log_debug("recoil_back");
  return recoil_and_return("remington_recoil", 2.3f, 0.09f);
}
