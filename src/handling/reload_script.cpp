/*
 * Registers both tap-operated handle classes and exposes their static flags by name; there is no
 * handling code here.
 */
#include "handling/reload_script.h"

SALVO_CLASS(reload_script) {
  c.static_field("prstDole", &reload_script::prstDole);
  c.static_field("OnceReloaded", &reload_script::OnceReloaded);
  c.static_field("reloaded", &reload_script::reloaded);
}

SALVO_CLASS(reload_script_m60) {
  c.static_field("OnceReloaded", &reload_script_m60::OnceReloaded);
  c.static_field("reloaded", &reload_script_m60::reloaded);
}
