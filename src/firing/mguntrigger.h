#pragma once
// The trigger of the magazine-fed machine guns. It follows the rifle trigger's design and adds:
// silence while a finger works another control, two kinds of fire-mode selector (or none, with
// `lockFree`), a recoil clip chosen by the gun's weapon switch, shells and smoke as particles, a
// bolt panel cycled in two timed halves, smoke after the last round, and the shot count `P` that
// the magazine's advert check reads.
#include "engine/animation.h"
#include "engine/audio.h"
#include "firing/trigger_script.h"
#include "shared/state.h"

class mguntrigger : public trigger_parts::MachineGunTrigger, public shared::mguntrigger {
 public:
  static inline bool pressed = false;  // the trigger is held

  float fireRate = 0.12f;  // least interval between shots, game seconds
  float shot_interval() const override { return fireRate; }
  bool lockFree = false;   // no fire-mode selector: fires automatically
  engine::SoundClipPtr GunShot, Shells_falls, Locked;
  // Weapon switches choosing the recoil clip; the first one set wins.
  bool m60 = false, MG4 = false, MG7 = false, MG10 = false;

  mguntrigger() : MachineGunTrigger(pressed) {}

  void on_activate() override;
  void on_first_frame() override;
  void on_hover() override;

  // One shot, if the gun can fire.
  void Pucaj();

 private:
  void press();
  bool mode_gate();
  void recoil();
  void last_round();
  engine::Sequence WaitShells();
  engine::Sequence WaitAnim();

  engine::ObjRef m16_go;
  engine::CompRef<engine::AnimationPlayer> anim2;
};
