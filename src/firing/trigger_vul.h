#pragma once
// The rotary-barrel gun's trigger and its barrel cluster.
//   trigger_script_vul  fires while the spin switch is on (`lock_script_vul`), needs no cocking,
//                       spends rounds from `bullets_vul`, turns the cluster one position per shot
//                       and counts shots (`P`) for the drum's advert check.
//   vulcan_cyl          on the cluster's pivot: eases it to the angle of its position about the
//                       world x axis (the barrels' own axis) and clicks "Cylindar" at each new
//                       position. The angle it reached is published each frame in
//                       `vulcan_cyl::angle` for the barrel view (`barrel_ring`) that draws it.
#include "engine/audio.h"
#include "firing/trigger_script.h"
#include "shared/state.h"

class trigger_script_vul : public trigger_parts::Trigger, public shared::trigger_script_vul {
 public:
  static inline bool pressed = false;  // the trigger is held

  float fireRate = 0.15f;  // least interval between shots, game seconds
  float shot_interval() const override { return fireRate; }
  engine::SoundClipPtr GunShot, Shells_falls, Locked;

  trigger_script_vul() : Trigger(pressed) {}

  void on_activate() override;
  void on_first_frame() override;
  void on_hover() override;
  void on_release() override;

  // One shot, if the switch is on and rounds are left.
  void Pucaj();
  void trigger_back();  // the pull pose
  void trigger_fwd();   // the return pose

 private:
  void dry_clicks();

  engine::ObjRef CauraEff;  // "Caure", the shell emitter
};

class vulcan_cyl : public engine::Behaviour, public shared::vulcan_cyl {
 public:
  // Degrees per position: 51.42 exactly, so seven steps turn 359.94 degrees, not a full turn.
  static constexpr float step_degrees = 51.42f;

  void on_first_frame() override;
  void on_frame() override;

  // The share of the remaining turn done in a frame of `seconds`: `rotateFloat` is the share of a
  // 1/60 s frame, compounded over longer frames and split over shorter ones, so the cluster
  // eases alike at any frame rate.
  static float share_of_turn(float rotateFloat, float seconds);

 private:
  // The turn as drawn, counted on past full turns. Positions only ever increase, so blending
  // this number (rather than the rotation, whose shortest way round turns backwards once the
  // target is more than half a turn ahead) always turns the barrels one way.
  double turned = 0.0;  // kept in double: hours of fire run it into the millions
  int test1 = 1;  // last position for which the click sounded
};

// Blends an object's world rotation toward `degrees` about the world x axis by `factor` of the
// remaining turn.
void turn_about_world_x(engine::GameObject& obj, float degrees, float factor);
// Sets an object's world rotation to `degrees` about the world x axis.
void set_world_angle_about_x(engine::GameObject& obj, float degrees);
// The angle of an object's world rotation about the world x axis, 0 to 360 degrees.
float world_angle_about_x(const engine::GameObject& obj);
