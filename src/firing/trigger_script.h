#pragma once
// The rifle trigger, and the pieces every trigger of the family is built from.
//
// A finger resting on the trigger (or the fire tool button, which forwards hover and release)
// runs the hover pass every frame: with "Fire1" held it waits for the rate gate (`fireRate`, game
// seconds), pulls the trigger and plays one dry click per missing condition on the first pass of
// a press, asks the fire-mode selector, and runs the shot routine `Pucaj`. The routine fires only
// when the gun can fire and spends one round from the family's counter on "gui_bullets".
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/behaviour.h"
#include "engine/particles.h"
#include "engine/time.h"

namespace trigger_parts {

// Finds the gun's parts by name for a shot; a part that is missing is logged once per trigger
// (a shot runs many times a second) and its step of the shot is skipped.
class PartFinder {
 public:
  engine::GameObject* find(const engine::Behaviour& owner, std::string_view name);
  // A child of the trigger object's parent, where the muzzle effects sit.
  engine::GameObject* beside(const engine::Behaviour& owner, std::string_view name);
  // A component of a named object; `what` names the component kind in the report.
  template <class T> T* part(const engine::Behaviour& owner, std::string_view name, std::string_view what) {
    engine::GameObject* o = find(owner, name);
    T* c = o ? o->get<T>() : nullptr;
    if (o && !c) report(owner, std::string(name) + "/" + std::string(what), "has no " + std::string(what));
    return c;
  }
  void forget() { reported_.clear(); }

 private:
  engine::GameObject* report(const engine::Behaviour& owner, std::string_view key, const std::string& problem);
  std::vector<std::string> reported_;
};

// Clears a shot routine's re-entry guard on every way out of the routine.
class GuardScope {
 public:
  explicit GuardScope(bool& guard) : guard_(guard) { guard_ = true; }
  ~GuardScope() { guard_ = false; }
  GuardScope(const GuardScope&) = delete;
  GuardScope& operator=(const GuardScope&) = delete;

 private:
  bool& guard_;
};

// Plays a clip forward from its start at `speed`, or backward from its end when speed < 0.
void cross_fade_from(engine::AnimationPlayer* anim, std::string_view clip, float speed);
// Sets a clip to normalized time `t` at `speed` and plays it at once (no cross-fade).
void play_from(engine::AnimationPlayer* anim, std::string_view clip, float t, float speed);
// The per-shot feedback (lifetime count, vibration, torch) through the gun's own world; its
// failures never stop a shot.
void shot_feedback(engine::World& world);
// Plays the emitter of an object, if it has one.
void play_emitter(engine::GameObject* obj);
// The rate gate of every trigger: passes when the game time is past `nextFire`, then sets the
// next opening one `fireRate` later. `held`: the trigger was already held before this pass.
bool rate_gate(const engine::Time& time, float& nextFire, float fireRate, bool held);

// Emits one particle from an object's emitter after `seconds`: a shell leaving the gun.
engine::Sequence emit_after(float seconds, engine::ObjRef from);

// What every trigger of the family holds and does alike: the trigger object's own animation
// player and sound source, the gun root with its recoil player, the rate gate's next opening,
// the shot routine's re-entry guard, the single-shot latch, and the press of a hover pass.
class Trigger : public engine::Behaviour {
 public:
  // Put away with the finger still on it: nothing stays held for the next gun.
  void on_deactivate() override;
  // The least interval between shots, game seconds: the gun's `fireRate`.
  virtual float shot_interval() const = 0;

 protected:
  // `pressed`: the class-level held flag of the trigger class.
  explicit Trigger(bool& pressed) : pressed_(pressed) {}

  // The finger is off: the held flag and the single-shot latch clear.
  void let_go();

  // "MasterParent" and its recoil player.
  void find_gun_root();
  // The animation player and sound source of "trigger".
  void find_own_parts();
  // The start of every hover pass: "Fire1" held and the rate gate open, else the pass stops
  // (false). The first pass of a press that gets through sets the held flag and runs `press`.
  template <class Press> bool pull(float fireRate, Press press) {
    if (!input().button("Fire1")) return false;
    if (!rate_gate(time(), nextFire, fireRate, pressed_)) return false;
    shotDue_ = nextFire - fireRate;
    if (!pressed_) {
      pressed_ = true;
      press();
    }
    return true;
  }
  // Plays the dry click once for each reason that holds, all at once.
  void click_for_each(const engine::SoundClipPtr& click, std::initializer_list<bool> reasons);
  // The single-shot position of the mode gate: one pass per press, latched until the release.
  bool single_shot();
  // The bolt panel "rel_panel" snaps back and slides home.
  void cycle_bolt_panel();
  // Spends one round from the family's counter on "gui_bullets"; `what` names it in a report.
  template <class Counter> void spend_round(std::string_view what) {
    if (auto* counter = parts.part<Counter>(*this, "gui_bullets", what)) counter->dec_bulets();
  }
  // How the shot's sound starts: the gate passes once a frame, but the shot fell due somewhere
  // inside the frame before; its sound is placed one frame after that moment, so a burst is
  // heard at the gun's own even rate rather than at whole frames.
  engine::Cue shot_cue() const { return cue_after(shotDue_); }
  // Shells landing, `Shells_falls` played 1.3 s after a shot, placed like the shot and left out
  // when the last one landed too short a while before (a fast gun's brass would be a hiss).
  engine::Sequence Shells(engine::SoundClipPtr falls);
  // The gun's recoil on "MasterParent": `clip` forward at `speed`, and after `seconds` back.
  engine::Sequence recoil_and_return(const char* clip, float speed, float seconds);

  float nextFire = 0.0f;
  float shotDue_ = 0.0f;                     // game time the gate's last opening fell due
  bool opalio_cekaj = false;                 // re-entry guard of Pucaj
  bool opalio_single_ne_pucaj_vise = false;  // single-shot latch
  engine::CompRef<engine::AnimationPlayer> anim;
  engine::CompRef<engine::SoundSource> aud;
  engine::ObjRef hg_go;
  engine::CompRef<engine::AnimationPlayer> bta;
  PartFinder parts;

 private:
  // A start one frame after `due` (game time), as a delay from now.
  engine::Cue cue_after(float due) const;
  bool& pressed_;
};

// The machine-gun triggers' common shape, magazine-fed and belt-fed: shells and smoke thrown as
// particles, emitters sized to the screen, a spent-shell sprite kept hidden, and the release.
class MachineGunTrigger : public Trigger {
 public:
  void on_release() override;
  // Sizes the flash and shell emitters for the screen's band, from their designed sizes; run
  // again when the screen changes size (the message "screen_resized").
  void size_shot_emitters();

 protected:
  using Trigger::Trigger;

  // The flash and shell emitters and their designed sizes, sized for the screen.
  void find_shot_emitters();
  // The press of a hover pass: the trigger pulled, then the dry clicks.
  void pull_and_click(const engine::SoundClipPtr& click, std::initializer_list<bool> reasons);
  void show_caura(bool shown);
  void puff_smoke();

  engine::CompRef<engine::ParticleEmitter> fireeff, shellseff;
  engine::ObjRef CauraEff;
  float shellSize = 0.0f, fireSize = 0.0f;
  engine::ObjRef SmokeEff;
  engine::ObjRef cauraGO;
};

}  // namespace trigger_parts

class trigger_script : public trigger_parts::Trigger {
 public:
  static inline bool pressed = false;  // the trigger is held

  float fireRate = 0.12f;  // least interval between shots, game seconds
  float shot_interval() const override { return fireRate; }
  engine::SoundClipPtr GunShot, Shells_falls, Locked;

  trigger_script() : Trigger(pressed) {}

  void on_activate() override;
  void on_first_frame() override;
  void on_hover() override;
  void on_release() override;

  // One shot, if the gun can fire.
  void Pucaj();
  void trigger_back();  // the pull pose
  void trigger_fwd();   // the return pose

 private:
  void dry_clicks();
  engine::Sequence WaitShells();
  engine::Sequence Caure();
  engine::Sequence WaitAnim();

  engine::CompRef<engine::SoundSource> aud2;
  engine::ObjRef player;
  engine::TemplatePtr shell_template;
};
