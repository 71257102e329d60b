#pragma once
// Removes its own object a moment after it appears: ejected shells and rounds clean up after
// their flight instead of piling up under the gun.
#include "engine/behaviour.h"

class Unisti : public engine::Behaviour {
 public:
  void on_first_frame() override;

 private:
  engine::Sequence UnistiGO();
};
