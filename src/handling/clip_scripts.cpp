/*
 * Handles pressing the ammunition feed of three gun families. Each press flips the class-level
 * clip flag: removal plays the down animation and empties the counter, seating plays the up
 * animation and refills it. All counts go through set_counter to the counter on "gui_bullets", and
 * refill looks at the count that removal left. The magazine and rotary versions also ask main_init
 * for an advert on removal once enough shots have been counted.
 */
#include "handling/clip_scripts.h"

#include "engine/log.h"
#include "engine/render.h"
#include "firing/counters.h"
#include "firing/gatlingtrigger.h"
#include "firing/mguntrigger.h"
#include "firing/trigger_vul.h"
#include "handling/gizmo.h"
#include "handling/reload_script.h"
#include "view/shakeRotate.h"

namespace {

using engine::part_of;

// The family's counter; every count change goes through it for its side effects on the handle.
template <class Counter> void set_counter(engine::Behaviour& feed, int n) {
  if (auto* counter = part_of<Counter>(feed.find("gui_bullets"))) {
    counter->set_bulets(n);
    return;
  }
  engine::log_error(feed.class_name() + ": no round counter on \"gui_bullets\"; the count stays " +
                    std::to_string(Counter::Bullets));
}

// Count 0 becomes a full feed; then the round left in the chamber on removal rides on top of one.
template <class Counter> void refill(engine::Behaviour& feed, int full) {
  // With full at 50, an empty gun gets 50 and a gun holding one round gets 51. Any other count is
  // left alone, so a partly used feed is not topped up.
  if (Counter::Bullets == 0) set_counter<Counter>(feed, full);
  if (Counter::Bullets == 1) set_counter<Counter>(feed, full + 1);
}

void ask_for_advert(engine::Behaviour& feed) {
  feed.world().send(feed.find("_init"), "SarzerReklama");
}

}  // namespace

// ---- magazines and belt boxes of the machine guns -------------------------------------------

SALVO_CLASS(clip_script) {
  c.field("clip_in", &clip_script::clip_in);
  c.field("clip_out", &clip_script::clip_out);
  c.field("gatling", &clip_script::gatling);
  c.static_field("clip", &clip_script::clip);
  c.static_field("prstDole", &clip_script::prstDole);
  c.op("PozReklamu", &clip_script::PozReklamu);
}

void clip_script::on_first_frame() {
  // The flags are class-level and outlive the object, so a newly spawned gun has to clear what the
  // last one left.
  prstDole = false;
  engine::GameObject* feed = find_or_warn("clip");
  animator = part_of<engine::AnimStateMachine>(feed);
  clip = false;
  aud = part_of<engine::SoundSource>(feed);
}

void clip_script::on_press() {
  prstDole = true;
  if (clip) remove_feed();
  else seat_feed();
}

void clip_script::on_release() { prstDole = false; }

void clip_script::remove_feed() {
  clip = false;
  if (animator) animator->play("clip_down");
  // Adverts are asked for only as the feed comes out, not while firing.
  PozReklamu();
  if (gatling) {
    world().send(find("trigger"), "RedDelay");
    set_count(0);
    // Cleared before the chamber test further down, so a belt-fed gun ends at 0 while a
    // magazine-fed one can end at 1.
    gizmo::OnceReloaded = false;
  }
  if (aud) aud->play_once(clip_out);
  gizmo::reloaded = false;
  set_count(0);
  // A round stays in the chamber of a magazine-fed gun.
  if (gizmo::OnceReloaded) {
    set_count(1);
    if (auto* round = part_of<engine::SpriteRenderer>(find("MetakR2"))) round->shown = true;
  }
}

void clip_script::seat_feed() {
  clip = true;
  if (animator) animator->play("clip_up");
  if (aud) aud->play_once(clip_in);
  reload_script::OnceReloaded = false;
  // Only the magazine-fed guns get the jolt.
  if (!gatling) start_sequence("Shake", Shake());
  refill<bulletsNo>(*this, bulletsNo::max_bullets);
}

void clip_script::set_count(int n) { set_counter<bulletsNo>(*this, n); }

void clip_script::PozReklamu() {
  // With max_bullets at 50 the threshold is 200. Either trigger's count can reach it, and both are
  // then cleared so that the next request needs a full run again.
  int threshold = 4 * bulletsNo::max_bullets;
  if (gatlingtrigger::P >= threshold || mguntrigger::P >= threshold) {
    ask_for_advert(*this);
    gatlingtrigger::P = 0;
    mguntrigger::P = 0;
  }
}

// The jolt of a magazine slammed home.
engine::Sequence clip_script::Shake() {
  // The half second lets the upward animation play first. The jolt then lasts 0.08 s before the
  // rotation target returns to 0.
  co_await engine::wait_seconds(0.5f);
  shakeRotate::rotate = -1.0f;
  shakeRotate::rotateFloat = 0.05f;
  co_await engine::wait_seconds(0.08f);
  shakeRotate::rotateFloat = 0.04f;
  shakeRotate::rotate = 0.0f;
}

// ---- the M60's belt box -------------------------------------------------------------------

SALVO_CLASS(clip_script_m60) {
  c.field("clip_in", &clip_script_m60::clip_in);
  c.field("clip_out", &clip_script_m60::clip_out);
  c.static_field("clip", &clip_script_m60::clip);
}

void clip_script_m60::on_activate() {
  // Looked up at every activation, while the clip flag is cleared only on the first frame.
  engine::GameObject* box = find_or_warn("clip_full");
  anim = part_of<engine::AnimationPlayer>(box);
  aud = part_of<engine::SoundSource>(box);
}

void clip_script_m60::on_first_frame() { clip = false; }

void clip_script_m60::on_press() {
  if (clip) {
    clip = false;
    if (anim) anim->play("clip_down");
    if (aud) aud->play_once(clip_out);
    set_count(0);
    // The count goes to 0 first and then back to 1 if a round is chambered, so the next refill
    // gives 101, not 100.
    if (reload_script_m60::OnceReloaded) set_count(1);
    return;
  }
  clip = true;
  if (anim) {
    // Rewound first so that seating starts from the beginning, whatever point the clip had
    // reached.
    anim->set_normalized_time("clip_up", 0.0f);
    anim->set_speed("clip_up", 1.8f);
    anim->cross_fade("clip_up");
  }
  if (aud) aud->play_once(clip_in);
  refill<bullets_m60>(*this, 100);
}

void clip_script_m60::set_count(int n) { set_counter<bullets_m60>(*this, n); }

// ---- the rotary gun's ammunition box --------------------------------------------------------

SALVO_CLASS(clip_script_vul) {
  c.field("clip_in", &clip_script_vul::clip_in);
  c.field("clip_out", &clip_script_vul::clip_out);
  c.static_field("clip", &clip_script_vul::clip);
  c.static_field("prstDole", &clip_script_vul::prstDole);
  c.op("PozReklamu", &clip_script_vul::PozReklamu);
}

void clip_script_vul::on_first_frame() {
  engine::GameObject* box = find_or_warn("clip_full");
  anim = part_of<engine::AnimationPlayer>(box);
  aud = part_of<engine::SoundSource>(box);
  prstDole = false;
  clip = false;
}

void clip_script_vul::on_press() {
  prstDole = true;
  if (clip) {
    clip = false;
    if (anim) anim->play("clip_down");
    if (aud) aud->play_once(clip_out);
    PozReklamu();
    // No chambered round is kept here, so removal ends at 0 and the next box gives exactly 50.
    set_count(0);
    return;
  }
  clip = true;
  if (anim) anim->play("clip_up");
  if (aud) aud->play_once(clip_in);
  refill<bullets_vul>(*this, 50);
}

void clip_script_vul::on_release() { prstDole = false; }

void clip_script_vul::PozReklamu() {
  // Three feeds here, against four for the machine guns: with max_bullets at 50 the request comes
  // at 150 shots, and the count starts over.
  if (trigger_script_vul::P >= 3 * bullets_vul::max_bullets) {
    ask_for_advert(*this);
    trigger_script_vul::P = 0;
  }
}

void clip_script_vul::set_count(int n) { set_counter<bullets_vul>(*this, n); }
