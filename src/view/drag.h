#pragma once
// Dragging the gun around while the view is zoomed in. Sits on the gun's drag frame
// ("MasterParent_drag"), whose hit area lies behind the gun's parts, so a finger on the gun
// outside its controls takes hold of the whole gun. Activation clears the shells and rounds
// still lying about. The busy flag the triggers read is in shared/state.h.
#include <glm/glm.hpp>

#include "engine/behaviour.h"
#include "shared/held_control.h"
#include "shared/state.h"

class _drag : public shared::HeldControl<shared::_drag>, public shared::_drag {
 public:
  glm::vec3 screenPoint{0.0f};  // the object on screen at the press; its depth is kept
  glm::vec3 offset{0.0f};       // object world position minus the finger's world point at the press

  void on_activate() override;
  void on_first_frame() override;
  void on_press() override;
  void on_drag() override;
  void on_release() override;

 private:
  glm::vec3 finger_world_point() const;
  glm::vec3 kept_on_screen(glm::vec3 p) const;
};
