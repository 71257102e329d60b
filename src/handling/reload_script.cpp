#include "handling/reload_script.h"

#include "engine/log.h"
#include "firing/counters.h"
#include "handling/clip_scripts.h"

using engine::part_of;

namespace {
constexpr float kHandStrokeFade = 0.3f;   // a stroke by hand blends in from where the handle is
constexpr float kShotStrokeFade = 0.01f;  // the shots' strokes, under a frame at 60 Hz
}  // namespace

SALVO_CLASS(reload_script) {
  c.field("Gun_Reload_Back", &reload_script::Gun_Reload_Back);
  c.field("Gun_Reload_Fwd", &reload_script::Gun_Reload_Fwd);
  c.static_field("prstDole", &reload_script::prstDole);
  c.static_field("OnceReloaded", &reload_script::OnceReloaded);
  c.static_field("reloaded", &reload_script::reloaded);
  c.op("rel_part_back", &reload_script::rel_part_back);
  c.op("rel_part_fwd", &reload_script::rel_part_fwd);
  c.op("rel_part_backS", &reload_script::rel_part_backS);
  c.op("rel_part_fwdS", &reload_script::rel_part_fwdS);
}

void reload_script::on_first_frame() {
  engine::GameObject* handle = find_or_warn("rel_button");
  anim = part_of<engine::AnimationPlayer>(handle);
  aud = part_of<engine::SoundSource>(handle);
  if (aud) aud->set_pitch(1.2f);
  reloaded = false;
  OnceReloaded = false;
  prstDole = false;
}

// Back unchambers whatever was there; forward chambers only from a seated feed with rounds left.
// No round is thrown out and the count is never touched.
void reload_script::on_press() {
  prstDole = true;
  if (reloaded) {
    rel_part_fwd();
    if (aud) aud->play_once(Gun_Reload_Fwd);
    reloaded = false;
    if (clip_script::clip && bulletsNo::Bullets >= 1) OnceReloaded = true;
  } else {
    rel_part_back();
    if (aud) aud->play_once(Gun_Reload_Back);
    reloaded = true;
    OnceReloaded = false;
  }
}

void reload_script::on_release() { prstDole = false; }

void reload_script::rel_part_back() { stroke(0.0f, 1.0f, kHandStrokeFade); }
void reload_script::rel_part_fwd() { stroke(1.0f, -1.0f, kHandStrokeFade); }
// The shots' strokes last a few hundredths of a second: a fade as long as a hand's stroke takes
// would leave them all but unseen, so they take over almost at once.
void reload_script::rel_part_backS() { stroke(0.0f, 5.4f, kShotStrokeFade); }
void reload_script::rel_part_fwdS() { stroke(1.0f, -2.8f, kShotStrokeFade); }

namespace {

// A stroke started while another plays cross-fades from the pose it reached.
void stroke_of(engine::AnimationPlayer* anim, std::string_view clip, float normalized_time, float speed,
               float fade = kHandStrokeFade) {
  if (!anim) return;
  anim->set_normalized_time(clip, normalized_time);
  anim->set_speed(clip, speed);
  anim->cross_fade(clip, fade);
}

}  // namespace

void reload_script::stroke(float normalized_time, float speed, float fade) {
  stroke_of(anim.get(), "rel_part_back", normalized_time, speed, fade);
}

// ---- the M60's handle ------------------------------------------------------------------------

SALVO_CLASS(reload_script_m60) {
  c.field("Gun_Reload_Back", &reload_script_m60::Gun_Reload_Back);
  c.field("Gun_Reload_Fwd", &reload_script_m60::Gun_Reload_Fwd);
  c.field("Bull_Fall", &reload_script_m60::Bull_Fall);
  c.static_field("OnceReloaded", &reload_script_m60::OnceReloaded);
  c.static_field("reloaded", &reload_script_m60::reloaded);
  c.op("rel_part_back", &reload_script_m60::rel_part_back);
  c.op("rel_part_fwd", &reload_script_m60::rel_part_fwd);
  c.op("rel_panel_back", &reload_script_m60::rel_panel_back);
  c.op("rel_panel_fwd", &reload_script_m60::rel_panel_fwd);
}

void reload_script_m60::on_first_frame() {
  engine::GameObject* handle = find_or_warn("rel_button");
  anim = part_of<engine::AnimationPlayer>(handle);
  aud = part_of<engine::SoundSource>(handle);
  anim2 = part_of<engine::AnimationPlayer>(find_or_warn("rel_panel"));
  if (!round_template) round_template = world().load_template("Prefab/AnimHold_Bullet_Rif");
  reloaded = false;
  OnceReloaded = false;
}

// Pulling back with a round chambered throws it out. A press while the handle is already back
// does nothing, so two quick presses never throw out two rounds.
void reload_script_m60::on_press() {
  if (reloaded) return;
  pull_back();
  if (!OnceReloaded) return;
  start_sequence("WaitCaure", WaitCaure());
  start_sequence("Bullets_Fall", Bullets_Fall());
  if (auto* counter = part_of<bullets_m60>(find("gui_bullets"))) counter->dec_bulets();
  else engine::log_error("reload_script_m60: no bullets_m60 counter on \"gui_bullets\"; the thrown-out round is not counted off");
}

// Forward chambers whatever the feed and the count; the counter and the trigger look at the count.
// The forward stroke and its sound come twice, the second straight over the first.
void reload_script_m60::on_release() {
  if (!reloaded) return;
  send_forward();
  reloaded = false;
  OnceReloaded = true;
  send_forward();
}

void reload_script_m60::pull_back() {
  reloaded = true;
  rel_part_back();
  rel_panel_back();
  if (aud) aud->play_once(Gun_Reload_Back);
}

void reload_script_m60::send_forward() {
  rel_part_fwd();
  rel_panel_fwd();
  if (aud) aud->play_once(Gun_Reload_Fwd);
}

void reload_script_m60::rel_part_back() { stroke_of(anim.get(), "rel_part_back", 0.0f, 2.0f); }
void reload_script_m60::rel_part_fwd() { stroke_of(anim.get(), "rel_part_back", 1.0f, -2.0f); }
void reload_script_m60::rel_panel_back() { stroke_of(anim2.get(), "rel_panel", 0.0f, 2.0f); }
void reload_script_m60::rel_panel_fwd() { stroke_of(anim2.get(), "rel_panel", 1.0f, -2.0f); }

engine::Sequence reload_script_m60::WaitCaure() {
  co_await engine::wait_seconds(0.055f);
  start_sequence("Caure", Caure());
}

// The round appears at "Metkovi" and flies off and removes itself by its own template.
engine::Sequence reload_script_m60::Caure() {
  player = find_or_warn("Metkovi");
  if (engine::GameObject* at = player.get(); at && round_template) {
    if (engine::GameObject* round = world().spawn(round_template, at->world_position(), {1, 0, 0, 0}, at))
      round->scale = glm::vec3(1.0f);
  }
  co_await engine::wait_seconds(0.01f);
}

engine::Sequence reload_script_m60::Bullets_Fall() {
  co_await engine::wait_seconds(0.8f);
  if (aud) aud->play_once(Bull_Fall);
}
