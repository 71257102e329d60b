/*
 * Registers the drag class and exposes its static flag by name.
 */
#include "view/drag.h"

SALVO_CLASS(_drag) { c.static_field("prstDole", &_drag::prstDole); }
