#pragma once
// Shows plainly when the open gun is on safe. A pull on safe only clicks, so without this the
// player sees nothing happen. Sits on the rounds panel and shows the text of its `label` while the
// gun's fire-mode selector stands at safe (the rotary gun: while its barrels are stopped); a gun
// with no selector to set, or one made for full automatic only, never shows it.
#include "engine/behaviour.h"

class safe_label : public engine::Behaviour {
 public:
  engine::ObjRef label;  // its text is shown while on safe

  void on_frame() override;

 private:
  // The selector of the gun now under "MasterParent"; looked up again when the gun changes.
  engine::Component* selector();

  engine::ObjRef gun_;
  engine::ObjRef selector_obj_;
  engine::Component* selector_ = nullptr;  // valid while selector_obj_ lives
};

// Whether a selector behaviour stands at its safe position (false for anything else).
bool selector_on_safe(const engine::Component& selector);
