#pragma once
// A button's way to show and hide parts of the scene: panels, the gun, a whole side. Bound to a
// button's click as { "target": <this button's name>, "op": "Otvori" }; it holds its objects by
// reference, so it reaches panels that are hidden (a name lookup would not find them).
#include <vector>

#include "engine/behaviour.h"

class _panelSwitch : public engine::Behaviour {
 public:
  std::vector<engine::ObjRef> show;  // activated, in order
  std::vector<engine::ObjRef> hide;  // then deactivated, in order

  void Otvori();
};
