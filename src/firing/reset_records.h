#pragma once
// The settings panel's RESET RECORDS button: it asks first, in a dialog of its own, and only a
// yes clears every gun's record (rounds, bursts, longest burst, measured rate). Unlocks, the
// weapon order, the settings and the lifetime count stay as they are.
#include "engine/behaviour.h"

class _resetRecords : public engine::Behaviour {
 public:
  engine::ObjRef confirm;  // the dialog that asks; hidden until the button is pressed

  void on_activate() override;
  void ask();    // shows the dialog
  void clear();  // the dialog's yes: every gun's record goes
  void keep();   // the dialog's no, or the back key
};
