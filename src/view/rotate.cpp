#include "view/rotate.h"

SALVO_CLASS(_rotate) {
  c.field("pauzaROT", &_rotate::pauzaROT);
  c.op("rotate", &_rotate::rotate);
}

void _rotate::on_first_frame() {
  vTmp = object().scale;
  invoke_repeating("rotate", 0.0f, pauzaROT);
}

void _rotate::rotate() {
  _Scale += _tmpAdd;
  // A step past either end is taken back and the walk turns round.
  if (_Scale > 1.0f || _Scale < -1.0f) {
    _Scale -= _tmpAdd;
    _tmpAdd = -_tmpAdd;
  }
  vTmp.x = _Scale;
  object().scale = vTmp;
}
