/*
 * Waits 0.65 seconds from the first frame, then destroys its own object.
 */
#include "handling/shell_anim.h"

SALVO_CLASS(Unisti) {}

void Unisti::on_first_frame() { start_sequence("UnistiGO", UnistiGO()); }

engine::Sequence Unisti::UnistiGO() {
  co_await engine::wait_seconds(0.65f);
  world().destroy(&object());
}
