/*
 * Registers the mirror class and exposes its static flag by name.
 */
#include "view/mirror.h"

SALVO_CLASS(mirror) { c.static_field("mirorBool", &mirror::mirorBool); }
