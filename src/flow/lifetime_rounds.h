#pragma once
// The information panel's line of the lifetime shot count (`_initScript_globalVar.ukupno_metaka`),
// written each time the panel opens, so it always shows the count as it stands.
#include "engine/behaviour.h"

class _lifetimeRounds : public engine::Behaviour {
 public:
  void on_activate() override;
};
