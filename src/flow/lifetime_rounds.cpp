/*
 * Copies the shared shot total into its own object's text on activation, with no per-frame
 * refresh.
 */
#include "flow/lifetime_rounds.h"

#include <string>

#include "core/initScript_globalVar.h"
#include "engine/ui.h"

void _lifetimeRounds::on_activate() {
  // An object without a text component is skipped.
  if (auto* label = object().get<engine::UiText>())
    label->text = "ROUNDS FIRED, ALL GUNS: " + std::to_string(_initScript_globalVar::ukupno_metaka);
}

SALVO_CLASS(_lifetimeRounds) {}
