/*
 * Registers the tilt target and blend factor as static fields.
 */
#include "view/shakeRotate.h"

SALVO_CLASS(shakeRotate) {
  c.static_field("rotate", &shakeRotate::rotate);
  c.static_field("rotateFloat", &shakeRotate::rotateFloat);
}
