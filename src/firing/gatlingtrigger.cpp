/*
 * Registers the gatlingtrigger class with its shared shot count P.
 */
#include "firing/gatlingtrigger.h"

SALVO_CLASS(gatlingtrigger) { c.static_field("P", &gatlingtrigger::P); }
