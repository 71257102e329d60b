#pragma once
// Desktop shortcuts beside the mouse. Each key plays a pointer gesture on the gun part it names,
// so it goes through the same press/release/hover paths as a finger:
//   Space (hold) fire: the pointer rests on "trigger" with the button down
//   R  drag the charging handle back and let go      M  tap the magazine / belt box
//   L  selector one step down (a two-position lever toggles)   K  selector one step up
//   Left / Right  previous / next weapon in the chooser   Enter  the button the screen offers
//   Escape is the back key (the window maps it). A gamepad's buttons arrive as these same keys.
#include <deque>
#include <optional>

#include <glm/glm.hpp>

#include "engine/world.h"

namespace app {

class KeyboardControls {
 public:
  // Reads the keys of this frame and, while a gesture runs, overrides the pointer. Call after the
  // window has fed the input and before World::step.
  void update(engine::World& world);
  bool active() const { return !steps_.empty() || firing_; }

 private:
  struct Step {
    glm::vec2 pointer;
    bool down;
  };
  void gesture(engine::World& world, const char* target, glm::vec2 delta, int frames);
  std::deque<Step> steps_;
  bool firing_ = false;
};

}  // namespace app
