#pragma once
// Input as the game logic sees it: screen pixels with the origin at the bottom-left, y up.
// The platform (or the script runner) feeds raw state; begin_frame() turns it into edges.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

enum class TouchPhase { began, moved, stationary, ended, canceled };

struct Touch {
  int id = 0;
  glm::vec2 position{0.0f};
  glm::vec2 delta{0.0f};
  TouchPhase phase = TouchPhase::began;
};

class Input {
 public:
  // Fed by the platform between frames.
  void set_pointer(glm::vec2 position) { raw_pointer_ = position; }
  // Mouse button or first finger. A press and release between two frames still shows as one
  // frame down, so a quick tap is never lost.
  void set_primary(bool down) {
    if (down && !raw_primary_) primary_tapped_ = true;
    raw_primary_ = down;
  }
  // The button as the platform last set it, before the next frame reads it.
  bool raw_primary() const { return raw_primary_; }
  // Stands in for the platform's pointer for the next frame only (the desktop keys' gestures):
  // that frame reads this position and button; what the platform set, a quick tap included,
  // is read again from the frame after.
  void lend_pointer(glm::vec2 position, bool down) { lent_ = Lent{position, down}; }
  void add_scroll(float amount) { raw_scroll_ += amount; }
  // A real mouse button or finger went down (not a gesture the keys play): the keyboard's focus
  // ring gives way to the pointer.
  void note_pointer_used() { raw_pointer_used_ = true; }
  bool pointer_used() const { return pointer_used_; }
  void press_back() { raw_back_ = true; }
  void set_key(std::string_view key, bool down);  // "space", "r", "m", ...
  // Real touch screens: the platform's fingers replace the pointer-made touch. Finger 0 also
  // drives the pointer; the others are extra fingers.
  void set_fingers(std::vector<Touch> fingers) { fingers_ = std::move(fingers); has_fingers_ = true; }
  // An extra finger (id 1 and up) beside the pointer, for drivers without a touch screen (the
  // script runner): it joins the touch list with phases made from its state between frames.
  void set_finger(int id, glm::vec2 position, bool down);

  // Called by the World at the start of each frame.
  void begin_frame();

  glm::vec2 pointer() const { return pointer_; }
  glm::vec2 pointer_delta() const { return pointer_ - prev_pointer_; }
  // "Fire1": the primary pointer button, or any finger on the screen (as on a phone).
  bool button(std::string_view name = "Fire1") const;
  bool button_down(std::string_view name = "Fire1") const;
  bool button_up(std::string_view name = "Fire1") const;
  // The pointer's own button (mouse button or finger 0), whatever the other fingers do.
  bool pointer_held() const { return primary_; }
  bool pointer_went_down() const { return primary_ && !prev_primary_; }
  bool pointer_went_up() const { return !primary_ && prev_primary_; }
  // The pointer follows a finger on a touch screen (it rests nowhere once that finger lifts).
  bool pointer_is_finger() const { return pointer_is_finger_; }
  // A finger has touched the screen in this run: it is a touch screen.
  bool touch_seen() const { return touch_seen_; }
  // Touches other than the one that drives the pointer (ids 1 and up).
  std::vector<Touch> extra_touches() const;

  // While alive, the pointer reads as the given finger: the moments of that finger's part see
  // its position and movement. Restores the pointer when it ends.
  class FingerScope {
   public:
    FingerScope(Input& in, const Touch& t);
    ~FingerScope();
    FingerScope(const FingerScope&) = delete;
    FingerScope& operator=(const FingerScope&) = delete;

   private:
    Input& in_;
    glm::vec2 pointer_, prev_pointer_;
  };
  float axis(std::string_view name) const;  // "Mouse ScrollWheel"
  bool back_down() const { return back_; }
  void clear_back() { back_ = false; }  // the back key of this frame was answered already
  bool key(std::string_view key) const;
  bool key_down(std::string_view key) const;
  bool key_up(std::string_view key) const;
  // The touch list: real fingers, or the pointer as touch 0 while the button is held.
  const std::vector<Touch>& touches() const { return touches_; }
  int touch_count() const { return int(touches_.size()); }
  // Something is held down (a button, a key, a finger), or fed and not yet seen by a frame: the
  // next frame has input to work on even if no event comes.
  bool busy() const;

 private:
  glm::vec2 raw_pointer_{0.0f}, pointer_{0.0f}, prev_pointer_{0.0f};
  bool raw_primary_ = false, primary_ = false, prev_primary_ = false, primary_tapped_ = false;
  struct Lent {
    glm::vec2 position;
    bool down;
  };
  std::optional<Lent> lent_;
  float raw_scroll_ = 0.0f, scroll_ = 0.0f;
  bool raw_back_ = false, back_ = false;
  bool raw_pointer_used_ = false, pointer_used_ = false;
  std::unordered_map<std::string, bool> raw_keys_;
  std::unordered_set<std::string> tapped_keys_;  // went down since the last frame
  std::unordered_set<std::string> keys_, prev_keys_;
  std::vector<Touch> fingers_, touches_;
  bool has_fingers_ = false, pointer_is_finger_ = false, touch_seen_ = false;
  struct RawFinger {
    glm::vec2 position{0.0f}, last{0.0f};
    bool down = false, was_down = false, tapped = false;
  };
  std::unordered_map<int, RawFinger> raw_fingers_;  // extra fingers set by set_finger
  bool extra_down_ = false, prev_extra_down_ = false;
  void add_raw_fingers();
};

}  // namespace engine
