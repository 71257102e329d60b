#include "app/keyboard_controls.h"

#include "app/targets.h"
#include "handling/selectors.h"

namespace app {
namespace {

// What Enter presses: the first of these that is on screen, most pressing first (a dialog over
// the panels, then the panels, the chooser and the menu, then the loading screen).
constexpr const char* kEnterTargets[] = {
    "DeviceAllow", "DeviceAdvertClose", "DeviceVideoFinish", "DeviceVideoClose",  // --device dialogs
    "btn_exit_yes", "btn_info_close", "btn_settings_close",
    "btn_watch_video", "btn_offers_close", "freeOffersButton", "btn_Oruzje", "btn_more_games",
    "btn_weapons", "btn_continue",
};

const char* first_shown(engine::World& world, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (world.find(n)) return n;
  return nullptr;
}

}  // namespace

void KeyboardControls::gesture(engine::World& world, const char* target, glm::vec2 delta, int frames) {
  engine::GameObject* o = resolve_target(world, target);
  if (!o || !steps_.empty()) return;
  glm::vec2 at = screen_point_of(world, *o);
  steps_.push_back({at, true});
  for (int i = 1; i <= frames; ++i) steps_.push_back({at + delta * (float(i) / float(frames)), true});
  steps_.push_back({at + delta, false});
}

void KeyboardControls::update(engine::World& world) {
  auto& in = world.input();
  // Key edges are computed by the World at the start of its step, so look at the raw state here:
  // Input::key() still holds last frame's view, which is what we compare against.
  float px = 0.12f * float(world.screen_size().y);  // a swipe long enough for any selector
  if (in.key_down("r")) gesture(world, "@gizmo", {-0.25f * float(world.screen_size().x), 0.0f}, 12);
  if (in.key_down("m")) {
    if (resolve_target(world, "@clip_script")) gesture(world, "@clip_script", {0, 0}, 1);
    else if (resolve_target(world, "@clip_script_m60")) gesture(world, "@clip_script_m60", {0, 0}, 1);
    else gesture(world, "@clip_script_vul", {0, 0}, 1);
  }
  // The menu side: arrows browse the weapon chooser, Enter presses what the screen offers.
  if (in.key_down("right"))
    if (const char* b = first_shown(world, {"btn_next", "btn_more_next"})) gesture(world, b, {0, 0}, 1);
  if (in.key_down("left"))
    if (const char* b = first_shown(world, {"btn_prev", "btn_more_prev"})) gesture(world, b, {0, 0}, 1);
  if (in.key_down("return") || in.key_down("keypad enter"))
    for (const char* b : kEnterTargets)
      if (world.find(b)) {
        gesture(world, b, {0, 0}, 1);
        break;
      }
  if (in.key_down("l") || in.key_down("k")) {
    bool up = in.key_down("k");
    if (resolve_target(world, "@kalasLock")) gesture(world, "@kalasLock", {0.0f, up ? px : -px}, 8);
    // Up moves the two-position lever to automatic and down to safe, in either view.
    else if (resolve_target(world, "@swipeHoriz")) gesture(world, "@swipeHoriz", {0.0f, swipeHoriz::locked ? px : -px}, 8);
    else if (resolve_target(world, "@lock_script")) gesture(world, "@lock_script", {0, 0}, 1);
    else gesture(world, "@lock_script_vul", {0, 0}, 1);
  }

  if (!steps_.empty()) {
    Step s = steps_.front();
    steps_.pop_front();
    in.set_pointer(s.pointer);
    in.set_primary(s.down);
    return;
  }
  // Fire: the pointer rests on the trigger with the button held, released when Space goes up.
  bool space = in.key("space");
  if (space) {
    if (engine::GameObject* t = world.find("trigger")) {
      in.set_pointer(screen_point_of(world, *t));
      in.set_primary(true);
      firing_ = true;
    }
  } else if (firing_) {
    in.set_primary(false);
    firing_ = false;
  }
}

}  // namespace app
