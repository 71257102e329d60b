/*
 * Turns raw input fed between frames into per-frame state with press and release edges. The
 * setters store what arrives; begin_frame() saves the current state as the previous one, takes
 * over the raw state and clears one-shot values, and the queries compare the two. Touches come
 * from the platform's fingers when it has supplied them, otherwise from the pointer plus any extra
 * raw fingers.
 */
#include "engine/input.h"

#include <algorithm>

namespace engine {

// A press from the up state is latched until begin_frame(), so "r" pressed and released between
// two frames still reads as down for one. Repeated down events while the key is held add nothing.
void Input::set_key(std::string_view key, bool down) {
  bool& raw = raw_keys_[std::string(key)];
  if (down && !raw) tapped_keys_.insert(std::string(key));
  raw = down;
}

void Input::set_finger(int id, glm::vec2 position, bool down) {
  if (id < 1) return;
  RawFinger& f = raw_fingers_[id];
  if (down && !f.down) f.tapped = true;
  f.position = position;
  f.down = down;
}

// The extra fingers as touches, phases from their state at the last frame. A press and release
// between two frames still shows as one frame down, as for the pointer.
void Input::add_raw_fingers() {
  for (auto it = raw_fingers_.begin(); it != raw_fingers_.end();) {
    RawFinger& f = it->second;
    bool down = f.down || f.tapped;
    Touch t;
    t.id = it->first;
    t.position = f.position;
    t.delta = f.position - f.last;
    // A fresh entry's last position is the origin, so without clearing the delta a finger landing
    // at (400, 300) would seem to have moved that far.
    if (down && !f.was_down) t.phase = TouchPhase::began, t.delta = {};
    else if (!down && f.was_down) t.phase = TouchPhase::ended;
    else if (down) t.phase = t.delta == glm::vec2(0.0f) ? TouchPhase::stationary : TouchPhase::moved;
    f.tapped = false;
    f.last = f.position;
    f.was_down = down;
    if (down || t.phase == TouchPhase::ended) touches_.push_back(t);
    // A tapped finger survives its began frame because was_down is now set; the next frame reports
    // it as ended and only then erases it.
    if (!down && !f.down) it = raw_fingers_.erase(it);
    else ++it;
  }
}

std::vector<Touch> Input::extra_touches() const {
  std::vector<Touch> out;
  for (const Touch& t : touches_)
    if (t.id != 0) out.push_back(t);
  return out;
}

Input::FingerScope::FingerScope(Input& in, const Touch& t)
    : in_(in), pointer_(in.pointer_), prev_pointer_(in.prev_pointer_) {
  // Only the two positions change, so pointer() and pointer_delta() follow the finger while the
  // button state stays as it was. Nested scopes must end in reverse order.
  in.pointer_ = t.position;
  in.prev_pointer_ = t.position - t.delta;
}

Input::FingerScope::~FingerScope() {
  in_.pointer_ = pointer_;
  in_.prev_pointer_ = prev_pointer_;
}

bool Input::busy() const {
  bool fed = raw_primary_ != primary_ || primary_tapped_ || raw_scroll_ != 0.0f || raw_back_ || !tapped_keys_.empty();
  bool held = primary_ || !keys_.empty() || !touches_.empty() || extra_down_ || has_fingers_;
  bool keys_fed = std::any_of(raw_keys_.begin(), raw_keys_.end(), [&](auto& kv) { return kv.second != keys_.contains(kv.first); });
  return fed || held || keys_fed || !raw_fingers_.empty();
}

void Input::begin_frame() {
  prev_pointer_ = pointer_;
  prev_primary_ = primary_;
  // The lent branch leaves primary_tapped_ set, so a tap made meanwhile is read one frame later.
  if (lent_) {
    pointer_ = lent_->position;
    primary_ = lent_->down;
    lent_.reset();
  } else {
    pointer_ = raw_pointer_;
    primary_ = raw_primary_ || primary_tapped_;
    primary_tapped_ = false;
  }
  scroll_ = raw_scroll_;
  raw_scroll_ = 0.0f;
  back_ = raw_back_;
  raw_back_ = false;
  pointer_used_ = raw_pointer_used_;
  raw_pointer_used_ = false;
  prev_keys_ = keys_;
  for (auto& [k, down] : raw_keys_) {
    if (down || tapped_keys_.contains(k)) keys_.insert(k);
    else keys_.erase(k);
  }
  tapped_keys_.clear();

  pointer_is_finger_ = has_fingers_;
  touch_seen_ = touch_seen_ || has_fingers_;
  prev_extra_down_ = extra_down_;
  if (has_fingers_) {
    // Copied before ended fingers are dropped below, so this frame still sees their last phase.
    touches_ = fingers_;
    extra_down_ = std::any_of(touches_.begin(), touches_.end(), [](const Touch& t) {
      return t.id != 0 && t.phase != TouchPhase::ended && t.phase != TouchPhase::canceled;
    });
    // Ended fingers are reported once.
    std::erase_if(fingers_, [](const Touch& t) {
      return t.phase == TouchPhase::ended || t.phase == TouchPhase::canceled;
    });
    // If no fresh data comes before the next frame, fingers still held must not repeat their last
    // movement.
    for (auto& f : fingers_) f.phase = TouchPhase::stationary, f.delta = {};
    if (fingers_.empty()) has_fingers_ = false;
    return;
  }
  // The pointer is touch 0 while its button is held, so gestures work with a mouse too.
  touches_.clear();
  // Testing prev_primary_ as well gives the release a frame of its own, with an ended touch.
  if (primary_ || prev_primary_) {
    Touch t;
    t.position = pointer_;
    t.delta = pointer_ - prev_pointer_;
    if (primary_ && !prev_primary_) t.phase = TouchPhase::began, t.delta = {};
    else if (!primary_) t.phase = TouchPhase::ended;
    else t.phase = t.delta == glm::vec2(0.0f) ? TouchPhase::stationary : TouchPhase::moved;
    touches_.push_back(t);
  }
  add_raw_fingers();
  // Must follow add_raw_fingers(), which appends the touches counted here.
  extra_down_ = std::any_of(touches_.begin(), touches_.end(), [](const Touch& t) {
    return t.id != 0 && t.phase != TouchPhase::ended && t.phase != TouchPhase::canceled;
  });
}

// Fire1 is held while any finger is down, so a finger on the trigger keeps firing when another
// lifts.
bool Input::button(std::string_view name) const { return name == "Fire1" && (primary_ || extra_down_); }
// The pointer and the extra fingers act as one button: a second finger landing while the first is
// held gives no new press, and the release comes when the last one lifts.
bool Input::button_down(std::string_view name) const {
  return name == "Fire1" && (primary_ || extra_down_) && !(prev_primary_ || prev_extra_down_);
}
bool Input::button_up(std::string_view name) const {
  return name == "Fire1" && !(primary_ || extra_down_) && (prev_primary_ || prev_extra_down_);
}
float Input::axis(std::string_view name) const { return name == "Mouse ScrollWheel" ? scroll_ : 0.0f; }
bool Input::key(std::string_view k) const { return keys_.contains(std::string(k)); }
bool Input::key_down(std::string_view k) const {
  return keys_.contains(std::string(k)) && !prev_keys_.contains(std::string(k));
}
bool Input::key_up(std::string_view k) const {
  return !keys_.contains(std::string(k)) && prev_keys_.contains(std::string(k));
}

}  // namespace engine
