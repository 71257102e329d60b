/*
 * Sets the label's visibility each frame from the fire-mode flags. selector() finds and caches the
 * current gun's selector, and selector_on_safe uses that object's class to pick which class-level
 * flag to read.
 */
#include "handling/safe_label.h"

#include "engine/ui.h"
#include "handling/selectors.h"

SALVO_CLASS(safe_label) { c.field("label", &safe_label::label); }

namespace {

engine::Component* find_selector(engine::GameObject& o) {
  // An object's own components are tried before its children, depth first, and the first match
  // wins.
  for (auto& c : o.components())
    if (dynamic_cast<kalasLock*>(c.get()) || dynamic_cast<swipeHoriz*>(c.get()) || dynamic_cast<lock_script*>(c.get()) ||
        dynamic_cast<lock_script_vul*>(c.get()))
      return c.get();
  for (engine::GameObject* child : o.children())
    if (engine::Component* s = find_selector(*child)) return s;
  return nullptr;
}

}  // namespace

bool selector_on_safe(const engine::Component& s) {
  if (dynamic_cast<const kalasLock*>(&s)) return kalasLock::locked;
  // The two-position lever keeps the other lever's safe flag set, so only its own counts.
  if (dynamic_cast<const swipeHoriz*>(&s)) return swipeHoriz::locked;
  if (dynamic_cast<const lock_script*>(&s)) return lock_script::lock_locked;
  if (dynamic_cast<const lock_script_vul*>(&s)) return lock_script_vul::lock_locked;
  return false;
}

engine::Component* safe_label::selector() {
  engine::GameObject* holder = find("MasterParent");
  engine::GameObject* gun = holder ? holder->child(0) : nullptr;
  // The tree is searched only when the gun changes. `selector_` is a raw pointer, so
  // `selector_obj_` guards it; once that object is gone the result is null until a different gun
  // appears.
  if (gun != gun_.get()) {
    gun_ = engine::ObjRef(gun);
    selector_ = gun ? find_selector(*gun) : nullptr;
    selector_obj_ = engine::ObjRef(selector_ ? &selector_->object() : nullptr);
  }
  return selector_obj_ ? selector_ : nullptr;
}

void safe_label::on_frame() {
  auto* text = engine::part_of<engine::UiText>(label.get());
  if (!text) return;
  engine::Component* s = selector();
  text->shown = s && selector_on_safe(*s);
}
