/*
 * Puts a timed text on a label and hides it later, cancelling any pending hide first so an older
 * timer cannot cut a newer text short.
 */
#include "shared/timed_note.h"

#include "engine/scene.h"
#include "engine/ui.h"

namespace shared {

void show_note(engine::Behaviour& owner, engine::GameObject* note, const std::string& text, float seconds,
               const char* hide_op) {
  auto* t = note ? note->get<engine::UiText>() : nullptr;
  if (!t) return;
  t->text = text;
  note->set_active(true);
  owner.cancel_invoke(hide_op);
  owner.invoke(hide_op, seconds);
}

void hide_note(engine::GameObject* note) {
  if (note) note->set_active(false);
}

}  // namespace shared
