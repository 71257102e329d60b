#pragma once
// A line on screen that says something for a few seconds ("Screenshot saved to ...", "No camera
// found"): `owner` puts `text` on the label `note`, shows it and hides it `seconds` later through
// its own op `hide_op`, which calls hide_note. A new text starts the wait again.
#include <string>

#include "engine/behaviour.h"

namespace shared {

void show_note(engine::Behaviour& owner, engine::GameObject* note, const std::string& text, float seconds,
               const char* hide_op);
void hide_note(engine::GameObject* note);

}  // namespace shared
