/*
 * Turns taps and swipes on four kinds of selector into class-level mode flags, with a matching
 * picture and sound. The swipe levers store the pointer at the press and compare it at the
 * release: travel() yields a unit vector or zero, swipe_is names its direction, and the lever's
 * present position decides between a step and a refusal. On their first frame these two levers
 * also set each other's flags. The rotary switch instead runs sequences that advance the barrel
 * position, while its sound passes from spin-up to loop to spin-down.
 */
#include "handling/selectors.h"

#include "firing/trigger_vul.h"
#include "view/mirror.h"

namespace {

using engine::part_of;

void play_once(const engine::CompRef<engine::SoundSource>& src, const engine::SoundClipPtr& clip) {
  if (src) src->play_once(clip);
}

void play(const engine::CompRef<engine::AnimationPlayer>& anim, const char* clip) {
  if (anim) anim->play(clip);
}

// Plays a clip forward from its start (speed > 0) or backward from its end (speed < 0).
void cross_fade_from(const engine::CompRef<engine::AnimationPlayer>& anim, const char* clip, float speed) {
  if (!anim) return;
  anim->set_normalized_time(clip, speed >= 0.0f ? 0.0f : 1.0f);
  anim->set_speed(clip, speed);
  anim->cross_fade(clip);
}

// The pointer's travel since the press, as the levers judge it.
glm::vec2 travel(const engine::Behaviour& lever, glm::vec2 from, glm::vec2 to) {
  return swipe_vector(from, to, least_swipe_pixels(lever.world().screen_dpi()));
}

}  // namespace

float least_swipe_pixels(float dpi) {
  constexpr float kLeastMillimetres = 3.0f;
  // Millimetres to inches to pixels: at 96 dpi this gives 3 / 25.4 * 96, about 11.3 pixels; at 400
  // dpi about 47.
  return kLeastMillimetres / 25.4f * (dpi > 0.0f ? dpi : 96.0f);
}

glm::vec2 swipe_vector(glm::vec2 from, glm::vec2 to, float least) {
  glm::vec2 d = to - from;
  float len = glm::length(d);
  // The test for a length above zero matters when `least` is 0: without it a tap would divide by
  // zero.
  return len > 0.0f && len >= least ? d / len : glm::vec2(0.0f);
}

bool swipe_is(glm::vec2 s, SwipeDir dir) {
  // On a unit vector, a cross component below 0.5 means within 30 degrees of the axis. So (0.3,
  // 0.95) is up, while (0.71, 0.71) fails every case; the zero vector fails too, because the main
  // component must be strictly non-zero.
  switch (dir) {
    case SwipeDir::up: return s.y > 0.0f && s.x > -0.5f && s.x < 0.5f;
    case SwipeDir::down: return s.y < 0.0f && s.x > -0.5f && s.x < 0.5f;
    case SwipeDir::right: return s.x > 0.0f && s.y > -0.5f && s.y < 0.5f;
    case SwipeDir::left: return s.x < 0.0f && s.y > -0.5f && s.y < 0.5f;
    case SwipeDir::none: break;
  }
  return false;
}

// ---- tap selector ---------------------------------------------------------------------------

SALVO_CLASS(lock_script) {
  c.field("cock", &lock_script::cock);
  c.static_field("lock_locked", &lock_script::lock_locked);
  c.static_field("lock_auto", &lock_script::lock_auto);
}

void lock_script::on_first_frame() {
  lock_locked = true;
  engine::GameObject* lock = find_or_warn("lock");
  anim = part_of<engine::AnimationPlayer>(lock);
  aud = part_of<engine::SoundSource>(lock);
}

void lock_script::on_release() {
  if (lock_locked) {
    lock_locked = false;
    lock_auto = true;
    play(anim, "locked_auto");
  } else if (lock_auto) {
    lock_locked = true;
    lock_auto = false;
    play(anim, "auto_locked");
  } else {
    // With neither flag set there is no position to leave, so the tap changes nothing and makes no
    // sound.
    return;
  }
  play_once(aud, cock);
}

// ---- three-position lever -------------------------------------------------------------------

SALVO_CLASS(kalasLock) {
  c.field("lockFree", &kalasLock::lockFree);
  c.field("on", &kalasLock::on);
  c.field("off", &kalasLock::off);
  c.static_field("locked", &kalasLock::locked);
  c.static_field("semi", &kalasLock::semi);
  c.static_field("auto", &kalasLock::auto_);
  c.static_field("down", &kalasLock::down);
  c.static_field("prstDole", &kalasLock::prstDole);
}

void kalasLock::on_activate() { zvuk = part_of<engine::SoundSource>(find_or_warn("lock")); }

void kalasLock::on_first_frame() {
  // The flags belong to the class, not to this lever, so values left by an earlier one must be
  // overwritten here.
  locked = true;
  semi = false;
  if (lockFree) {
    locked = false;
    auto_ = true;
  }
  down = false;
  prstDole = false;
  // The two-position lever is not on this gun: its safe flag stays set, so the shot depends on
  // this lever alone.
  swipeHoriz::locked = true;
}

void kalasLock::on_press() {
  firstPressPos = input().pointer();
  down = true;
  prstDole = true;
}

void kalasLock::on_release() {
  prstDole = false;
  secondPressPos = input().pointer();
  currentSwipe = travel(*this, firstPressPos, secondPressPos);
  // step_to and refuse clear `down`, so one press gives at most one step or refusal; a further
  // release without a new press moves nothing.
  if (!down) return;
  if (swipe_is(currentSwipe, SwipeDir::up)) swipe_up();
  else if (swipe_is(currentSwipe, SwipeDir::down)) swipe_down();
}

// Up moves one step back along safe, auto, single; the rows are tried safe, single, auto.
void kalasLock::swipe_up() {
  // The else-if chain limits a swipe to one step: from single the first swipe up reaches auto, the
  // second safe, and a third is refused. Separate ifs would let the flag just set trigger the next
  // step too.
  if (locked) {
    refuse();
  } else if (semi) {
    semi = false;
    auto_ = true;
    step_to("semi_auto");
  } else if (auto_) {
    auto_ = false;
    locked = true;
    step_to("auto_locked");
  }
}

// Down moves one step forward; the rows are tried safe, auto, single.
void kalasLock::swipe_down() {
  if (locked) {
    locked = false;
    auto_ = true;
    step_to("locked_auto");
  } else if (auto_) {
    auto_ = false;
    semi = true;
    step_to("auto_semi");
  } else if (semi) {
    refuse();
  }
}

void kalasLock::step_to(const char* state) {
  down = false;
  // Callers change the mode flags before this runs, so without a state machine on "Kocnica" the
  // mode has still changed and the step still sounds; only the picture stays behind.
  if (auto* lever = part_of<engine::AnimStateMachine>(find_or_warn("Kocnica"))) {
    lever->speed = 0.7f;
    lever->play(state);
  }
  play_once(zvuk, on);
}

void kalasLock::refuse() {
  down = false;
  play_once(zvuk, off);
}

// ---- two-position swipe lever ---------------------------------------------------------------

SALVO_CLASS(swipeHoriz) {
  c.field("on", &swipeHoriz::on);
  c.field("off", &swipeHoriz::off);
  c.field("lockFree", &swipeHoriz::lockFree);
  c.field("vertical", &swipeHoriz::vertical);
  c.static_field("locked", &swipeHoriz::locked);
  c.static_field("auto", &swipeHoriz::auto_);
  c.static_field("prstDole", &swipeHoriz::prstDole);
}

void swipeHoriz::on_activate() {
  engine::GameObject* lock = find_or_warn("lock");
  anim = part_of<engine::AnimationPlayer>(lock);
  aud = part_of<engine::SoundSource>(lock);
}

void swipeHoriz::on_first_frame() {
  // The three-position lever is not on this gun: its safe flag follows this lever's, so the
  // shot depends on this lever alone.
  locked = !lockFree;
  auto_ = lockFree;
  kalasLock::locked = !lockFree;
  kalasLock::semi = false;
  if (!lockFree) kalasLock::auto_ = false;
  prstDole = false;
  done = false;
}

// Refreshed every frame so that judge follows a change of the mirrored view made while the gun is
// open.
void swipeHoriz::on_frame() { invert = !mirror::mirorBool; }

void swipeHoriz::on_press() {
  firstPressPos = input().pointer();
  prstDole = true;
}

void swipeHoriz::on_release() {
  prstDole = false;
  secondPressPos = input().pointer();
  currentSwipe = travel(*this, firstPressPos, secondPressPos);
  switch (judge(currentSwipe)) {
    case Move::to_auto: to_auto(); break;
    case Move::to_safe: to_safe(); break;
    case Move::refuse: play_once(aud, off); break;
    case Move::nothing: break;
  }
}

// `done` is the side the picture stands on, so a move away from that side is the only one allowed.
swipeHoriz::Move swipeHoriz::judge(glm::vec2 s) const {
  // Unmirrored (`invert` true), left leads to auto and right to safe; mirrored, the two swap, and
  // `vertical` then mutes the moves but not the refusals. For example, with `invert` true and
  // `done` false, (-1, 0) gives to_auto and (1, 0) gives refuse. Up and down mean auto and safe in
  // either view.
  if (swipe_is(s, SwipeDir::right)) {
    if (invert) return done ? Move::to_safe : Move::refuse;
    if (done) return Move::refuse;
    return vertical ? Move::nothing : Move::to_auto;
  }
  if (swipe_is(s, SwipeDir::left)) {
    if (invert) return done ? Move::refuse : Move::to_auto;
    if (!done) return Move::refuse;
    return vertical ? Move::nothing : Move::to_safe;
  }
  if (swipe_is(s, SwipeDir::up)) return done ? Move::refuse : Move::to_auto;
  if (swipe_is(s, SwipeDir::down)) return done ? Move::to_safe : Move::refuse;
  return Move::nothing;
}

void swipeHoriz::to_auto() {
  cross_fade_from(anim, "locked_auto", 1.0f);
  locked = false;
  auto_ = true;
  play_once(aud, on);
  // The flags the triggers read have already changed; only `done` waits 0.2 s. Until it follows,
  // settling() is true and judge still works from the old side.
  start_sequence("DoneTrue", DoneTrue());
}

void swipeHoriz::to_safe() {
  cross_fade_from(anim, "locked_auto", -1.0f);
  locked = true;
  auto_ = false;
  play_once(aud, on);
  start_sequence("DoneFalse", DoneFalse());
}

engine::Sequence swipeHoriz::DoneTrue() {
  co_await engine::wait_seconds(0.2f);
  done = true;
}

engine::Sequence swipeHoriz::DoneFalse() {
  co_await engine::wait_seconds(0.2f);
  done = false;
}

// ---- rotary spin switch ---------------------------------------------------------------------

SALVO_CLASS(lock_script_vul) {
  c.field("start_gun", &lock_script_vul::start_gun);
  c.field("minigun_end", &lock_script_vul::minigun_end);
  c.field("minigun_loop", &lock_script_vul::minigun_loop);
  c.static_field("lock_locked", &lock_script_vul::lock_locked);
  c.static_field("lock_auto", &lock_script_vul::lock_auto);
  c.static_field("prstDole", &lock_script_vul::prstDole);
}

void lock_script_vul::on_first_frame() {
  lock_locked = true;
  paliBool = false;
  prstDole = false;
}

void lock_script_vul::on_activate() {
  engine::GameObject* lock = find_or_warn("lock");
  anim = part_of<engine::AnimationPlayer>(lock);
  aud = part_of<engine::SoundSource>(lock);
  // Deactivation ended the spin; it picks up again where the switch still stands on.
  if (paliBool) start_sequence("Mode", Mode());
}

void lock_script_vul::on_press() {
  paliBool = !paliBool;
  prstDole = true;
  // Ends a Mode still in its 0.3 s wait and whichever barrel sequence is running. Otherwise quick
  // on-off-on presses could leave two Radi loops, both advancing `pozicija`.
  stop_all_sequences();
  // The spin-up belongs to switching on; switching off is the spin-down alone (in Mode).
  if (paliBool) motor_on(true);
  start_sequence("Mode", Mode());
}

void lock_script_vul::motor_on(bool from_rest) {
  if (!aud) return;
  // The loop comes in under the spin-up's last few milliseconds, as it fades out.
  constexpr float kOverlap = 0.04f;
  float wait = 0.0f;
  if (from_rest && start_gun) {
    spinUpVoice_ = aud->play_once(start_gun);
    // A spin-up of 1.0 s delays the loop by 0.96 s; a clip shorter than the overlap would give a
    // negative delay, so it is held at 0.
    wait = std::max(0.0f, start_gun->length() - kOverlap);
  }
  // Mode calls this again after on_press has; a loop voice that is already playing is kept, so a
  // second one is not laid over it.
  if (aud->voice_playing(loopVoice_)) return;
  engine::Cue loop;
  loop.loop = true;
  loop.delay = wait;
  loopVoice_ = aud->play_once(minigun_loop, loop);
}

void lock_script_vul::motor_off() {
  if (!aud) return;
  aud->fade_voice(spinUpVoice_, 0.03f);
  aud->fade_voice(loopVoice_, 0.05f);
  // Clearing the handles makes the next motor_on start with no voice of its own from the previous
  // spin.
  spinUpVoice_ = loopVoice_ = 0;
}

void lock_script_vul::on_release() { prstDole = false; }

engine::Sequence lock_script_vul::Mode() {
  if (paliBool) {
    lock_locked = false;
    lock_auto = true;
    play(anim, "locked_auto");
    motor_on(false);  // already turning when the gun comes back: the loop, no spin-up
    // The flags already read full auto during this wait; only the barrels' turning begins 0.3 s
    // later.
    co_await engine::wait_seconds(0.3f);
    start_sequence("Radi", Radi());
    stop_sequence("neRadi");
  } else {
    motor_off();
    play_once(aud, minigun_end);
    lock_locked = true;
    lock_auto = false;
    play(anim, "auto_locked");
    start_sequence("neRadi", neRadi());
  }
}

engine::Sequence lock_script_vul::Radi() {
  while (paliBool) {
    // One step each 0.12 s, a little over eight a second, for as long as the spin is wanted.
    co_await engine::wait_seconds(0.12f);
    vulcan_cyl::rotateFloat = 0.2f;
    vulcan_cyl::pozicija += 1;
  }
}

engine::Sequence lock_script_vul::neRadi() {
  vulcan_cyl::rotateFloat = 0.04f;
  // Runs down by a fixed four steps, at about 0, 0.105, 0.21 and 0.315 s, stepping before each
  // wait so the barrels move on without a pause.
  for (int i = 0; i < 4; ++i) {
    vulcan_cyl::pozicija += 1;
    co_await engine::wait_seconds(0.105f);
  }
}
