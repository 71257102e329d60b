/*
 * Turns raw input gathered between frames into a steady per-frame state. The setters touch only
 * raw values; begin_frame() moves the current state to the previous one, then takes in the raw
 * one, and the down and up queries compare the two. It must therefore run once per frame, before
 * the queries.
 */
#include "engine/input.h"

namespace engine {

void Input::set_key(std::string_view key, bool down) {
  bool& raw = raw_keys_[std::string(key)];
  // A repeated down while the key is held is not a new tap.
  if (down && !raw) tapped_keys_.insert(std::string(key));
  raw = down;
}

void Input::begin_frame() {
  prev_pointer_ = pointer_;
  pointer_ = raw_pointer_;
  prev_primary_ = primary_;
  // A press and release between frames counts as held for this frame, then released in the next,
  // so both edges appear.
  primary_ = raw_primary_ || primary_tapped_;
  primary_tapped_ = false;
  scroll_ = raw_scroll_;
  raw_scroll_ = 0.0f;
  back_ = raw_back_;
  raw_back_ = false;
  prev_keys_ = keys_;
  for (auto& [k, down] : raw_keys_) {
    if (down || tapped_keys_.contains(k)) keys_.insert(k);
    else keys_.erase(k);
  }
  tapped_keys_.clear();

  if (has_fingers_) {
    touches_ = fingers_;
    // Ended fingers are reported once.
    std::erase_if(fingers_, [](const Touch& t) {
      return t.phase == TouchPhase::ended || t.phase == TouchPhase::canceled;
    });
    // Until the platform sends new fingers, the held ones must not repeat a began phase or an old
    // movement.
    for (auto& f : fingers_) f.phase = TouchPhase::stationary, f.delta = {};
    if (fingers_.empty()) has_fingers_ = false;
    return;
  }
  // The pointer is touch 0 while its button is held, so gestures work with a mouse too.
  touches_.clear();
  // The previous state keeps the touch for one more frame, to report its end.
  if (primary_ || prev_primary_) {
    Touch t;
    t.position = pointer_;
    t.delta = pointer_ - prev_pointer_;
    // The pointer may have jumped to the new spot, which is not a drag.
    if (primary_ && !prev_primary_) t.phase = TouchPhase::began, t.delta = {};
    else if (!primary_) t.phase = TouchPhase::ended;
    else t.phase = t.delta == glm::vec2(0.0f) ? TouchPhase::stationary : TouchPhase::moved;
    touches_.push_back(t);
  }
}

bool Input::button(std::string_view name) const { return name == "Fire1" && primary_; }
bool Input::button_down(std::string_view name) const { return name == "Fire1" && primary_ && !prev_primary_; }
bool Input::button_up(std::string_view name) const { return name == "Fire1" && !primary_ && prev_primary_; }
float Input::axis(std::string_view name) const { return name == "Mouse ScrollWheel" ? scroll_ : 0.0f; }
bool Input::key(std::string_view k) const { return keys_.contains(std::string(k)); }
bool Input::key_down(std::string_view k) const {
  return keys_.contains(std::string(k)) && !prev_keys_.contains(std::string(k));
}
bool Input::key_up(std::string_view k) const {
  return !keys_.contains(std::string(k)) && prev_keys_.contains(std::string(k));
}

}  // namespace engine
