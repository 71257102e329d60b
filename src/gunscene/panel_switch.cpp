#include "gunscene/panel_switch.h"

void _panelSwitch::Otvori() {
  // Copies: hiding may deactivate this very button and end its behaviour's part in the frame.
  std::vector<engine::ObjRef> on = show, off = hide;
  for (auto& o : on)
    if (o) o->set_active(true);
  for (auto& o : off)
    if (o) o->set_active(false);
}

SALVO_CLASS(_panelSwitch) {
  c.field("show", &_panelSwitch::show);
  c.field("hide", &_panelSwitch::hide);
  c.op("Otvori", &_panelSwitch::Otvori);
}
