#pragma once
// Desktop shortcuts beside the mouse. Each key plays a pointer gesture on the gun part it names,
// so it goes through the same press/release/hover paths as a finger:
//   Space (hold) fire: the pointer rests on "trigger" with the button down
//   R  rack the charging handle: drag it back and let go, or tap a tap handle twice
//   M  tap the magazine / belt box
//   L / K  a three-position lever one step down / up; either flips a two-position lever
//   Arrows (and the D-pad off the gun)  move the focus   Enter (A off the gun)  press it
//   Z  taps the zoom button                          X  mirrors the view or turns it back
//   N  mutes every sound or brings it back, on every screen
//   Escape is the back key (the window maps it). A gamepad's buttons arrive as these same keys.
// There is one pointer, so gestures take turns: a key pressed while another gesture runs waits
// for it, and a gesture made while Space is held lets go of the trigger first and pulls it again
// once it is done. The keys borrow the pointer a frame at a time and never change what the
// mouse set, so the mouse keeps its own hold: Space let go while the mouse button holds the
// trigger leaves it firing, and a click made while Space was down lands as a click after it.
#include <deque>

#include <glm/glm.hpp>

#include "engine/ui.h"
#include "engine/world.h"

namespace app {

class KeyboardControls {
 public:
  // Reads the keys of this frame and, while a gesture runs, overrides the pointer. Call after the
  // window has fed the input and before World::step.
  void update(engine::World& world);

 private:
  enum class Part { handle, magazine, selector_down, selector_up, zoom };
  struct Step {
    glm::vec2 pointer;
    bool down;
  };
  void start(engine::World& world, Part part);
  static void flip_mirror(engine::World& world);
  void gesture(engine::World& world, const char* target, glm::vec2 delta, int frames);
  void gesture(engine::World& world, engine::GameObject& o, glm::vec2 delta, int frames);
  void gesture_at(engine::World& world, glm::vec2 at, glm::vec2 delta, int frames);
  void press_for_key(engine::World& world, engine::GameObject& o);
  void navigate(engine::World& world);
  static void step_slider(engine::UiSlider& s, int sign);
  void taps(engine::World& world, const char* target, int count);
  void next_tap(engine::World& world);
  std::deque<Part> waiting_;  // keys pressed while another gesture runs, in order
  std::deque<Step> steps_;
  const char* tap_target_ = nullptr;  // a string literal
  int taps_left_ = 0;
  // Sets the pointer for this frame in place of the mouse's.
  void borrow(engine::Input& in, glm::vec2 at, bool down);
  bool firing_ = false;
  glm::vec2 trigger_at_{0.0f};  // where the fire hold rests the pointer
  bool mouse_down_ = false;      // the mouse's own button, as it stood at the last update
  bool mouse_held_through_fire_ = false;  // held since before Space went down, never let go
};

}  // namespace app
