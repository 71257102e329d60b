#pragma once
// The M60's trigger: automatic only, with no fire-mode selector. The first pass of a press only
// pulls the trigger and plays the dry clicks; holding it on fires one shot per pass through the
// rate gate, spending rounds from `bullets_m60`. It needs a round chambered by the M60 handle and
// throws its shells as particles from "Caure".
//
// The trigger's own sound source plays the report of every shot (`GunShot`), as the other
// triggers do: the gun has no other source that sounds once per shot.
#include "engine/audio.h"
#include "firing/trigger_script.h"

class trigger_script_m60 : public trigger_parts::Trigger {
 public:
  static inline bool pressed = false;  // the trigger is held

  float fireRate = 0.12f;  // least interval between shots, game seconds
  float shot_interval() const override { return fireRate; }
  engine::SoundClipPtr GunShot, Shells_falls, Locked;

  trigger_script_m60() : Trigger(pressed) {}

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

  engine::ObjRef CauraEff;  // "Caure", the shell emitter
};
