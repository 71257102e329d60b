#pragma once
// The rifle trigger, and the pieces every trigger of the family is built from.
//
// A finger resting on the trigger (or the fire tool button, which forwards hover and release)
// runs the hover pass every frame: with "Fire1" held it waits for the rate gate (`fireRate`, game
// seconds), pulls the trigger and plays one dry click per missing condition on the first pass of
// a press, asks the fire-mode selector, and runs the shot routine `Pucaj`. The routine fires only
// when the gun can fire and spends one round from the family's counter on "gui_bullets".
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

}  // namespace trigger_parts

class trigger_script : public engine::Behaviour {
 public:
  static inline bool pressed = false;  // the trigger is held

  float fireRate = 0.12f;  // least interval between shots, game seconds
  engine::SoundClipPtr GunShot, Shells_falls, Locked;

  void on_activate() override;
  void on_first_frame() override;
  void on_hover() override;
  void on_release() override;
  // Put away with the finger still on it: nothing stays held for the next gun.
  void on_deactivate() override;

  // One shot, if the gun can fire.
  void Pucaj();
  void trigger_back();  // the pull pose
  void trigger_fwd();   // the return pose

 private:
  void dry_clicks();
  engine::Sequence Shells();
  engine::Sequence WaitShells();
  engine::Sequence Caure();
  engine::Sequence WaitAnim();

  float nextFire = 0.0f;
  bool opalio_cekaj = false;                 // re-entry guard of Pucaj
  bool opalio_single_ne_pucaj_vise = false;  // single-shot latch; this trigger only clears it
  engine::CompRef<engine::AnimationPlayer> anim;
  engine::CompRef<engine::SoundSource> aud, aud2;
  engine::ObjRef hg_go;
  engine::CompRef<engine::AnimationPlayer> bta;
  engine::ObjRef player;
  engine::TemplatePtr shell_template;
  trigger_parts::PartFinder parts;
};
