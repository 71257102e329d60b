/*
 * Registers the zoom step, which main_init's Init sets to zero.
 */
#include "handling/btn_Zoom.h"

SALVO_CLASS(btn_Zoom) { c.static_field("zoom_ratio", &btn_Zoom::zoom_ratio); }
