/*
 * Registers the class-level shot count and barrel turn state by name.
 */
#include "firing/trigger_vul.h"

SALVO_CLASS(trigger_script_vul) { c.static_field("P", &trigger_script_vul::P); }

SALVO_CLASS(vulcan_cyl) {
  c.static_field("pozicija", &vulcan_cyl::pozicija);
  c.static_field("rotateFloat", &vulcan_cyl::rotateFloat);
}
