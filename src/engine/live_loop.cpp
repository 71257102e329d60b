#include "engine/live_loop.h"

#include <algorithm>

#include "engine/world.h"

namespace engine {
namespace {
// A stop signal may reach another thread and leave the window's wait alone: a wait looks at the
// flag this often. So does a hidden window, for a platform that does not say it is shown again.
constexpr double kStopLook = 0.25, kHiddenLook = 1.0;
}  // namespace

void LiveLoop::turn() {
  if (resting_) {
    // A page held in the background wakes late: the game's clocks take only the planned sleep.
    p_.world.rested(std::min(p_.now() - rest_began_, rest_planned_));
    resting_ = false;
  }
  if (!p_.shown()) return wait_while_hidden();
  if (sounds_held_) p_.hold_sounds(false), sounds_held_ = false;
  double began = p_.now();
  bool drew = p_.frame();
  ++frames_;
  if (drew) ++drawn_;
  p_.ticked();
  after_frame(began, drew);
}

void LiveLoop::after_frame(double frame_began, bool drew) {
  // After a drawn frame more may change: the next frame, drawn or not, tells.
  if (drew || p_.stopping()) return;
  NextChange next = p_.world.next_change();
  bool busy = !next.now && p_.busy_elsewhere();
  if (next.now || busy) {
    ++kept_awake_[next.now ? next.why : "the renderer's or the window's own work"];
    // Undrawn, but the next frame may change: it comes at the display's pace, or at once on input.
    // The page's animation frames pace themselves.
    double left = p_.refresh_s - (p_.now() - frame_began);
    if (left > 0.0 && !p_.browser) rest(left, false);
    return;
  }
  if (next.in > 0.0) rest(next.in, true);
}

void LiveLoop::rest(double seconds, bool still) {
  if (still) resting_ = true, rest_began_ = p_.now(), rest_planned_ = seconds, ++rests_;
  if (p_.browser) {
    p_.rest(seconds);  // pauses the page's frames: an event or the time resumes them
    return;
  }
  double until = p_.now() + seconds;
  while (!p_.stopping()) {
    double left = until - p_.now();
    if (left <= 0.0 || p_.rest(std::min(left, kStopLook))) return;
    p_.ticked();
  }
}

void LiveLoop::wait_while_hidden() {
  if (!sounds_held_) p_.hold_sounds(true), sounds_held_ = true;
  if (p_.browser) {
    p_.rest(kHiddenLook);
    return;
  }
  while (!p_.stopping() && !p_.shown()) {
    if (p_.rest(kStopLook)) p_.poll();
    p_.ticked();
  }
}

}  // namespace engine
