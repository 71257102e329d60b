#pragma once
// The trigger of the belt-fed machine guns. It shares the magazine-fed trigger's shape (busy
// check, selectors, recoil by weapon switch, particle shells and smoke, the advert shot count `P`)
// and adds its own:
//   - the belt on screen, "MetakR1" (at the gun) to "MetakR50" (the far end): every frame the
//     round one past the count is hidden, so below 50 the belt shortens by one round per shot;
//     hidden rounds return only when the belt is shown full again (`redenikOn`);
//   - a belt link thrown with every shell and a jolt of the belt box "clipGO" at every shot;
//   - double-barrelled guns: a second flash, and the charging handle on "rel_button" worked by
//     the shots;
//   - the last round drops the box open, uncocks the gun, shows the belt full again 0.75 s later
//     (`ShowRed`, also started by the box's "RedDelay") and runs the advert check 0.74 s later.
// A round counts as chambered by either handle: the drag handle or the tap handle.
#include <array>

#include "engine/audio.h"
#include "engine/render.h"
#include "firing/trigger_script.h"
#include "shared/state.h"

class gatlingtrigger : public trigger_parts::MachineGunTrigger, public shared::gatlingtrigger {
 public:
  static constexpr int kBeltRounds = 50;
  static inline bool pressed = false;  // the trigger is held

  bool shortRed = false;  // short belt: rounds 14 to 23 are never shown
  float fireRate = 0.12f;  // least interval between shots, game seconds
  float shot_interval() const override { return fireRate; }
  bool doubleBarrel = false;
  engine::SoundClipPtr GunShot, Shells_falls, Locked;
  // Weapon switches choosing the recoil clip; the first one set, in the order of `recoil`, wins.
  bool MG1 = false, MG2 = false, MG3 = false, MG5 = false, MG8 = false, MG9 = false, MG11 = false;

  gatlingtrigger() : MachineGunTrigger(pressed) {}

  void on_activate() override;
  void on_first_frame() override;
  void on_frame() override;
  void on_hover() override;

  // One shot, if the gun can fire.
  void Pucaj();
  // The belt box was taken off: the belt is shown full again shortly.
  void RedDelay();
  // The belt's vocabulary: show it full (short belts keep their gap), hide it all, hide or show
  // the gap of a short belt (rounds 13 to 23).
  void redenikOn();
  void redenikOff();
  void shortROFF();
  void shortRON();

 private:
  void press();
  bool mode_gate();
  void recoil();
  void last_round();
  void show_round(int n, bool shown);  // n counts from 1, at the gun
  void jolt_box(bool out);
  void work_handle(const char* stroke);
  engine::Sequence WaitShells();
  engine::Sequence WaitAnim();
  engine::Sequence ShowRed();
  engine::Sequence PozReklamu();

  std::array<engine::CompRef<engine::SpriteRenderer>, kBeltRounds> MetakR;  // MetakR[0] is "MetakR1"
  engine::ObjRef clipHold;   // "clipGO", the belt box holder
  engine::ObjRef beltLinks;  // "Links"
};
