/*
 * Lets a finger drag the reload handle along x and turns full strokes into chambering or throwing
 * out a round. A press records where the finger holds the handle, drags move it and test it
 * against the two limits, and the frame step clamps it afterwards. Progress is kept in static
 * flags: reloaded is set by a full pull with rounds left, and the release turns it into
 * OnceReloaded. pull_back makes the same stroke without a drag.
 */
#include "handling/gizmo.h"

#include <algorithm>

#include "engine/camera.h"
#include "engine/log.h"
#include "engine/render.h"
#include "firing/counters.h"
#include "view/shakeRotate.h"

namespace {

using engine::part_of;
using engine::view_aspect;

void tilt(float rotate, float rotateFloat) {
  shakeRotate::rotate = rotate;
  shakeRotate::rotateFloat = rotateFloat;
}

}  // namespace

SALVO_CLASS(gizmo) {
  c.field("gatling", &gizmo::gatling);
  c.field("XlockMin", &gizmo::XlockMin);
  c.field("XlockMax", &gizmo::XlockMax);
  c.field("metakCev", &gizmo::metakCev);
  c.field("Gun_Reload_Back", &gizmo::Gun_Reload_Back);
  c.field("Gun_Reload_Fwd", &gizmo::Gun_Reload_Fwd);
  c.field("Bull_Fall", &gizmo::Bull_Fall);
  c.static_field("isOn", &gizmo::isOn);
  c.static_field("reloaded", &gizmo::reloaded);
  c.static_field("OnceReloaded", &gizmo::OnceReloaded);
  c.static_field("prstDole", &gizmo::prstDole);
  c.op("BulletsAnim", &gizmo::BulletsAnim);
  c.op("pull_back", &gizmo::pull_back);
  c.op("screen_resized", &gizmo::size_round_emitter);
}

void gizmo::on_first_frame() {
  MetakEff = find_or_warn("Meci");
  bulleff = part_of<engine::ParticleEmitter>(MetakEff.get());
  if (bulleff) bullSize = bulleff->start_size;
  size_round_emitter();
  prstDole = false;
  if (!metakCev) engine::log_error("gizmo on \"" + object().name() + "\": metakCev is not set");
  show_chamber_round(false);
  engine::GameObject* rel = find_or_warn("rel_button");
  repetA = part_of<engine::AnimStateMachine>(rel);
  aud = part_of<engine::SoundSource>(rel);
  if (aud) aud->set_pitch(1.2f);
  // The flags are static and outlive any one handle, so they are cleared here for a fresh start.
  reloaded = false;
  OnceReloaded = false;
}

void gizmo::size_round_emitter() {
  // Computed from the saved bullSize, not the current size, so repeated resizes do not shrink it
  // further: a size of 1 gives 0.7 on a narrow screen each time.
  if (bulleff) bulleff->start_size = view_aspect(world()) >= 1.58f ? bullSize : bullSize * 0.7f;
}

void gizmo::on_frame() {
  // Pulling back lowers x, so XlockMax is the smaller limit and XlockMin the larger.
  float x = std::clamp(object().position.x, XlockMax, XlockMin);
  object().position = glm::vec3(x, 0.0f, 0.0f);
  if (bulletsNo::Bullets == 0) show_chamber_round(false);
}

void gizmo::on_press() {
  isOn = true;
  prstDole = true;
  if (repetA) repetA->speed = 0.0f;
  if (auto* own = object().get<engine::AnimStateMachine>()) own->enabled = false;
  lockedYPosition = 0.0f;
  engine::Camera* cam = world().main_camera();
  if (!cam) return;
  glm::vec3 wp = object().world_position();
  screenPoint = glm::vec3(cam->world_to_screen(wp), wp.z);
  // Keeps the handle from jumping to the finger: handle at 0 and finger at 2 give -2, so a finger
  // at 1.5 puts it at -0.5. lockedYPosition and screenPoint must be set first, as finger_in_parent
  // reads them.
  offset = object().position - finger_in_parent();
}

void gizmo::on_drag() {
  prstDole = true;
  if (!world().main_camera()) return;
  object().position = finger_in_parent() + offset;
  // The frame step limits the position later; these tests see where the finger put it.
  float x = object().position.x;
  // full_pull clears isOn, so one stroke counts once however many drag events follow; a new press
  // or passing XlockMin arms it again.
  if (isOn && x < XlockMax) full_pull();
  if (x > XlockMin) past_rest();
}

void gizmo::on_release() {
  prstDole = false;
  if (auto* own = object().get<engine::AnimStateMachine>()) own->enabled = true;
  if (bulletsNo::Bullets >= 1 && reloaded) {
    OnceReloaded = true;
    reloaded = false;
  }
  if (object().position.x < XlockMax) {
    tilt(0.0f, 0.11f);
    if (repetA) {
      repetA->speed = 1.0f;
      repetA->play("rel_part_fwd");
    }
  }
  if (aud) aud->play_once(Gun_Reload_Fwd);
  tilt(0.0f, 0.1f);
}

void gizmo::pull_back() {
  on_press();
  object().position.x = XlockMax;
  full_pull();
}

void gizmo::BulletsAnim() {
  if (bulleff) bulleff->emit(1);
}

// The finger on screen at the press's height, at the handle's depth.
glm::vec3 gizmo::finger_world_point() const {
  glm::vec3 p = world().main_camera()->screen_to_world({input().pointer().x, lockedYPosition});
  p.z = screenPoint.z;
  return p;
}

// The finger's point in the space the handle's local position lives in: the gun is scaled to
// the screen, and a world distance added to a local position would slip under the finger.
glm::vec3 gizmo::finger_in_parent() const {
  glm::vec3 p = finger_world_point();
  engine::GameObject* parent = object().parent();
  if (!parent) return p;
  // The 1.0 makes the parent's translation count. Under a parent scaled by 2, a finger moving 1
  // world unit moves the handle by 0.5.
  return glm::vec3(glm::inverse(parent->world_matrix()) * glm::vec4(p, 1.0f));
}

void gizmo::full_pull() {
  tilt(0.9f, 0.12f);
  bool rounds = bulletsNo::Bullets >= 1;
  // With rounds left, the first pull sets reloaded and shows the round; OnceReloaded is still
  // false, so nothing is thrown out. After the release, the next pull on a gatling gun also ejects
  // and counts off a round.
  if (rounds && !reloaded) {
    reloaded = true;
    show_chamber_round(true);
  } else {
    show_chamber_round(false);
  }
  if (rounds && OnceReloaded && gatling) {
    // Both sequences begin with a wait, so count_off_one has run before WaitCaure reads the
    // counter.
    start_sequence("WaitCaure", WaitCaure());
    start_sequence("Bullets_Fall", Bullets_Fall());
    count_off_one();
  }
  isOn = false;
  if (aud) aud->play_once(Gun_Reload_Back);
}

void gizmo::past_rest() {
  tilt(0.0f, 0.11f);
  isOn = true;
  if (bulletsNo::Bullets >= 1 && reloaded) OnceReloaded = true;
}

// The thrown-out round; a last single round goes with it even when ammunition is unlimited.
void gizmo::count_off_one() {
  if (auto* counter = part_of<bulletsNo>(find_or_warn("gui_bullets"))) counter->dec_bulets();
  if (bulletsNo::Bullets <= 1) bulletsNo::Bullets = 0;
}

void gizmo::show_chamber_round(bool shown) {
  if (auto* r = part_of<engine::SpriteRenderer>(metakCev.get())) r->shown = shown;
}

engine::Sequence gizmo::WaitCaure() {
  co_await engine::wait_seconds(0.01f);
  BulletsAnim();
  show_chamber_round(false);
  // With the feed empty, the next ammunition has to be chambered by a fresh pull before one can be
  // thrown out.
  if (bulletsNo::Bullets == 0) {
    reloaded = false;
    OnceReloaded = false;
  }
  co_await engine::wait_seconds(0.05f);
  if (bulletsNo::Bullets >= 1) show_chamber_round(true);
}

engine::Sequence gizmo::Bullets_Fall() {
  co_await engine::wait_seconds(0.8f);
  if (aud) aud->play_once(Bull_Fall);
}
