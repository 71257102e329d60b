/*
 * Fires the rotary gun and turns its barrels. The two halves meet in the shared counter
 * `pozicija`: each shot raises it by one, and the cluster eases toward that many steps on its own
 * frames, so a shot never waits for the barrels to arrive. The trigger follows the family's path
 * from `pull` to `Pucaj`. The functions at the end convert between an angle about the world x axis
 * and an object's rotation relative to its parent.
 */
#include "firing/trigger_vul.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/particles.h"
#include "firing/counters.h"
#include "shared/held_control.h"

using engine::part_of;

// ---- the trigger ----------------------------------------------------------------------------

SALVO_CLASS(trigger_script_vul) {
  c.field("fireRate", &trigger_script_vul::fireRate);
  c.field("GunShot", &trigger_script_vul::GunShot);
  c.field("Shells_falls", &trigger_script_vul::Shells_falls);
  c.field("Locked", &trigger_script_vul::Locked);
  c.static_field("pressed", &trigger_script_vul::pressed);
  c.static_field("P", &trigger_script_vul::P);
  c.op("Pucaj", &trigger_script_vul::Pucaj);
  c.op("trigger_back", &trigger_script_vul::trigger_back);
  c.op("trigger_fwd", &trigger_script_vul::trigger_fwd);
}

void trigger_script_vul::on_activate() {
  parts.forget();
  CauraEff = parts.find(*this, "Caure");
  find_gun_root();
  find_own_parts();
}

void trigger_script_vul::on_first_frame() {
  P = 0;
  opalio_cekaj = false;
}

void trigger_script_vul::trigger_back() { trigger_parts::cross_fade_from(anim.get(), "trigger_back", 2.0f); }

void trigger_script_vul::trigger_fwd() { trigger_parts::cross_fade_from(anim.get(), "trigger_back", -2.0f); }

// The switch always stands on one of its two positions, so every pass through the rate gate
// reaches the shot routine, which refuses the shot while the barrels are stopped.
void trigger_script_vul::on_hover() {
  // Tested before `pull`, so a finger working another control neither starts a press nor moves the
  // rate gate.
  if (shared::finger_on_a_control()) return;
  if (!pull(fireRate, [this] {
        trigger_back();
        dry_clicks();
      }))
    return;
  if (shared::lock_script_vul::lock_auto || shared::lock_script_vul::lock_locked) Pucaj();
}

// One click for each reason the gun cannot fire, all at once.
void trigger_script_vul::dry_clicks() {
  click_for_each(Locked, {!shared::clip_script_vul::clip, bullets_vul::Bullets == 0, shared::lock_script_vul::lock_locked});
}

void trigger_script_vul::Pucaj() {
  if (opalio_cekaj) return;
  trigger_parts::GuardScope guard(opalio_cekaj);
  if (shared::lock_script_vul::lock_locked || bullets_vul::Bullets < 1) return;
  if (anim) anim->play("trigger_back");
  if (aud) aud->play_once(GunShot, shot_cue());
  trigger_parts::play_emitter(parts.beside(*this, "eff_pucaj"));
  trigger_parts::shot_feedback(world());
  // Only the target moves here; `vulcan_cyl::on_frame` does the turning and the click.
  vulcan_cyl::pozicija += 1;
  P += 1;
  start_sequence("Shells", Shells(Shells_falls));
  start_sequence("WaitAnim", recoil_and_return("Vulcan_recoil", 1.5f, 0.12f));
  start_sequence("WaitShells", trigger_parts::emit_after(0.022f, CauraEff));
  spend_round<bullets_vul>("bullets_vul");
}

void trigger_script_vul::on_release() {
  trigger_fwd();
  let_go();
}

// ---- the barrel cluster ---------------------------------------------------------------------

SALVO_CLASS(vulcan_cyl) {
  c.static_field("pozicija", &vulcan_cyl::pozicija);
  c.static_field("rotateFloat", &vulcan_cyl::rotateFloat);
  c.static_field("angle", &vulcan_cyl::angle);
}

void vulcan_cyl::on_first_frame() {
  rotateFloat = 0.3f;
  pozicija = 1;
  // Equal to `pozicija`, so no click sounds before the first shot.
  test1 = 1;
  // Starting from the angle the cluster really has makes it ease to position 1 instead of jumping
  // there.
  turned = world_angle_about_x(object());
}

// With `rotateFloat` 0.3, a 1/60 s frame covers 0.3 of the remaining turn and a 1/30 s frame 1 -
// 0.7 * 0.7 = 0.51, the same as two short frames. A zero-length frame gives 0, and the clamp keeps
// the base of the power within 0 to 1.
float vulcan_cyl::share_of_turn(float rotateFloat, float seconds) {
  constexpr float kTunedFrame = 1.0f / 60.0f;
  float keep = std::clamp(1.0f - rotateFloat, 0.0f, 1.0f);
  return 1.0f - std::pow(keep, seconds / kTunedFrame);
}

void vulcan_cyl::on_frame() {
  // One click per frame in which the position changed, however many steps it moved.
  if (test1 != pozicija) {
    test1 = pozicija;
    if (auto* click = part_of<engine::SoundSource>(find("Cylindar"))) click->play();
  }
  // From 51.42 degrees with position 2 (target 102.84), a 1/60 s frame at 0.3 adds 15.43 degrees
  // and reaches 66.85.
  turned += (double(pozicija) * step_degrees - turned) * share_of_turn(rotateFloat, time().delta);
  // Reduced to one turn while still a double: at four million degrees a float can only step by a
  // quarter of a degree, and the barrels would jerk.
  set_world_angle_about_x(object(), float(std::fmod(turned, 360.0)));
  angle = world_angle_about_x(object());
}

void set_world_angle_about_x(engine::GameObject& obj, float degrees) {
  glm::quat world = glm::angleAxis(glm::radians(degrees), glm::vec3(1.0f, 0.0f, 0.0f));
  glm::quat parent = obj.parent() ? obj.parent()->world_rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  // The stored rotation is relative to the parent, so the parent's world rotation is divided out.
  // Without a parent the identity stands in for it.
  obj.rotation = glm::normalize(glm::inverse(parent) * world);
}

void turn_about_world_x(engine::GameObject& obj, float degrees, float factor) {
  glm::quat target = glm::angleAxis(glm::radians(degrees), glm::vec3(1.0f, 0.0f, 0.0f));
  // The blend takes the shortest way round, so a target more than half a turn ahead is approached
  // backwards.
  glm::quat world = glm::slerp(obj.world_rotation(), target, factor);
  glm::quat parent = obj.parent() ? obj.parent()->world_rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  obj.rotation = glm::normalize(glm::inverse(parent) * world);
}

float world_angle_about_x(const engine::GameObject& obj) {
  glm::quat q = obj.world_rotation();
  // For a pure x rotation, x and w are the sine and cosine of half the angle. A quaternion and its
  // negative mean the same rotation but can come out 360 degrees apart; the folding below brings
  // both to one value, for example -90 and 270 to 270.
  float a = glm::degrees(2.0f * std::atan2(q.x, q.w));
  a = std::fmod(a, 360.0f);
  return a < 0.0f ? a + 360.0f : a;
}
