#pragma once
// The parts of a gun a finger holds down besides the trigger: the feed, the handles, the
// selectors and the gun body under a drag. Each such control class derives from
// `HeldControl<its shared fields>`, which enters its class-level `prstDole` ("finger down") flag
// in one list at start-up. The triggers stand still while any entered flag is set
// (`finger_on_a_control`), so every trigger asks the same question and a new control is asked
// about without touching a trigger.
//
// A control that is put away with the finger still on it (the gun side left, the gun destroyed,
// the part hidden) lets go at its deactivation: the press it will never see released holds
// nothing on the next gun.
#include "engine/behaviour.h"

namespace shared {

// A finger is down on one of the controls, on the gun that is open.
bool finger_on_a_control();

namespace held_detail {
// Enters a control class's "finger down" flag; returns true.
bool enter(bool& prstDole);
}  // namespace held_detail

template <class Shared> class HeldControl : public engine::Behaviour {
 public:
  void on_deactivate() override { Shared::prstDole = false; }

 protected:
  // Naming the entry here makes every control class that is linked in enter its flag at start-up,
  // whether or not one of its objects is ever made.
  HeldControl() { (void)entered_; }

 private:
  static const bool entered_;
};

template <class Shared> const bool HeldControl<Shared>::entered_ = held_detail::enter(Shared::prstDole);

}  // namespace shared
