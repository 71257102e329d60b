#include "flow/start_init.h"

#include "engine/registry.h"

// Only the state other subsystems share with the menu controller is registered so far. Those
// fields sit on its shared part, so their type is named for the field table.
SALVO_CLASS(start_init) {
  c.field<int>("FlashTurnedOn", &start_init::FlashTurnedOn);
  c.field<engine::ObjRef>("check1", &start_init::check1);
  c.field<engine::ObjRef>("check2", &start_init::check2);
  c.field<engine::ObjRef>("PanelMenu2", &start_init::PanelMenu2);
  c.static_field("hasCameraPremission", &start_init::hasCameraPremission);
  c.static_field("Instance", &start_init::Instance,
                 [] { return start_init::Instance ? start_init::Instance->object().name() : std::string("null"); });
}
