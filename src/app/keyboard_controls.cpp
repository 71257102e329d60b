#include "app/keyboard_controls.h"

#include "app/targets.h"

#include <algorithm>
#include <cmath>

#include "engine/ui.h"
#include "core/settings_keys.h"
#include "core/sound_settings.h"
#include "handling/selectors.h"
#include "view/mirror.h"

namespace app {
namespace {

// The two-position lever is judged against the side its picture stands on, which follows a move
// 0.2 s later; a flip made before then would be refused.
bool lever_settling(engine::World& world) {
  engine::GameObject* o = resolve_target(world, "@swipeHoriz");
  swipeHoriz* lever = o ? o->get<swipeHoriz>() : nullptr;
  return lever && lever->settling();
}

}  // namespace

void KeyboardControls::gesture(engine::World& world, const char* target, glm::vec2 delta, int frames) {
  if (engine::GameObject* o = resolve_target(world, target)) gesture(world, *o, delta, frames);
}

void KeyboardControls::gesture(engine::World& world, engine::GameObject& o, glm::vec2 delta, int frames) {
  gesture_at(world, screen_point_of(world, o), delta, frames);
}

// A key that presses a menu button leaves the pointer where the player's mouse is, so nothing
// stays lit up under a pointer nobody moved.
void KeyboardControls::press_for_key(engine::World& world, engine::GameObject& o) {
  glm::vec2 rest = steps_.empty() ? world.input().pointer() : steps_.back().pointer;
  gesture(world, o, {0, 0}, 1);
  steps_.push_back({rest, false});
}

void KeyboardControls::gesture_at(engine::World& world, glm::vec2 at, glm::vec2 delta, int frames) {
  // The held trigger lets go first, so the gesture starts with a press of its own.
  if (firing_) {
    steps_.push_back({trigger_at_, false});
    firing_ = false;
  }
  steps_.push_back({at, true});
  for (int i = 1; i <= frames; ++i) steps_.push_back({at + delta * (float(i) / float(frames)), true});
  steps_.push_back({at + delta, false});
}

// The arrows move the focus among the widgets on screen and Enter presses the focused one, as a
// tap on it would; a gamepad's D-pad and A do the same wherever they are not gun controls.
// Left and Right step a focused slider and press a carousel's own arrows. The first arrow only
// shows where the focus is, so the ring never jumps from somewhere the player has not seen.
void KeyboardControls::navigate(engine::World& world) {
  auto& in = world.input();
  bool pad = !world.find("_init") || engine::focus::top_modal(world);  // off the gun's controls
  auto pressed = [&](const char* key, const char* pad_key) { return in.key_down(key) || (pad && in.key_down(pad_key)); };
  glm::vec2 dir{0.0f};
  if (pressed("left", "pad left")) dir = {-1, 0};
  else if (pressed("right", "pad right")) dir = {1, 0};
  else if (pressed("up", "pad up")) dir = {0, 1};
  else if (pressed("down", "pad down")) dir = {0, -1};
  bool enter = in.key_down("return") || in.key_down("keypad enter") || (pad && in.key_down("pad a"));
  if (dir == glm::vec2(0.0f) && !enter) return;
  engine::GameObject* f = engine::focus::current(world);
  if (!f) return;
  bool was_shown = engine::focus::shown(world);
  engine::focus::show(world, true);
  if (enter) {
    if (!f->get<engine::UiSlider>()) press_for_key(world, *f);
    return;
  }
  if (dir.y == 0.0f) {
    if (auto* slider = f->get<engine::UiSlider>()) return step_slider(*slider, int(dir.x));
    if (auto* steer = engine::focus::steer_of(f))
      for (const engine::ObjRef& ref : dir.x < 0 ? steer->left : steer->right)
        if (engine::GameObject* b = ref.get(); b && b->active()) {
          engine::focus::lose(world);  // the page it steps to has its own home
          return press_for_key(world, *b);
        }
  }
  if (was_shown) engine::focus::move(world, dir);
}

// A twentieth of the range a key press, at least one whole step.
void KeyboardControls::step_slider(engine::UiSlider& s, int sign) {
  float step = (s.max_value - s.min_value) / 20.0f;
  if (s.whole_numbers) step = std::max(1.0f, std::round(step));
  s.set(s.value + float(sign) * step);
}

// Builds the pointer steps of a key's gesture from the gun's state when it starts, so a key that
// waited behind another sees what that one did.
void KeyboardControls::start(engine::World& world, Part part) {
  float px = 0.12f * float(world.screen_size().y);  // a swipe long enough for any selector
  switch (part) {
    case Part::handle: {
      // A tap handle racks in two taps, back and forward; the M60's is pressed back and let go
      // where it is; the drag handle is pulled back toward the stock, which the mirrored view
      // shows on the right, and let go.
      float back = mirror::mirorBool ? 0.25f : -0.25f;
      if (resolve_target(world, "@reload_script")) taps(world, "@reload_script", 2);
      else if (resolve_target(world, "@reload_script_m60")) gesture(world, "@reload_script_m60", {0, 0}, 6);
      else gesture(world, "@gizmo", {back * float(world.screen_size().x), 0.0f}, 12);
      break;
    }
    case Part::magazine:
      if (resolve_target(world, "@clip_script")) gesture(world, "@clip_script", {0, 0}, 1);
      else if (resolve_target(world, "@clip_script_m60")) gesture(world, "@clip_script_m60", {0, 0}, 1);
      else gesture(world, "@clip_script_vul", {0, 0}, 1);
      break;
    case Part::zoom: gesture(world, "@btn_Zoom", {0, 0}, 1); break;
    case Part::selector_down:
    case Part::selector_up: {
      bool up = part == Part::selector_up;
      if (resolve_target(world, "@kalasLock")) gesture(world, "@kalasLock", {0.0f, up ? px : -px}, 8);
      // Either key flips the two-position lever: up moves it to automatic and down to safe, in
      // either view, judged by the side its picture stands on.
      else if (engine::GameObject* o = resolve_target(world, "@swipeHoriz"))
        gesture(world, "@swipeHoriz", {0.0f, o->get<swipeHoriz>()->done ? -px : px}, 8);
      else if (resolve_target(world, "@lock_script")) gesture(world, "@lock_script", {0, 0}, 1);
      else gesture(world, "@lock_script_vul", {0, 0}, 1);
      break;
    }
  }
}

void KeyboardControls::taps(engine::World& world, const char* target, int count) {
  if (!resolve_target(world, target)) return;
  tap_target_ = target;
  taps_left_ = count;
}

// The next of the queued taps, aimed where the part is now: a tapped handle moves with its hit area.
void KeyboardControls::next_tap(engine::World& world) {
  --taps_left_;
  engine::GameObject* o = resolve_target(world, tap_target_);
  if (!o) return;
  glm::vec2 at = screen_point_of(world, *o);
  // The held trigger lets go first, as for any other gesture.
  if (firing_) {
    steps_.push_back({trigger_at_, false});
    firing_ = false;
  }
  steps_.push_back({at, true});
  // A few frames up after it, so each tap is a press and a release of its own.
  for (int k = 0; k < 6; ++k) steps_.push_back({at, false});
}

// The mirror has no button of its own: the key flips the control toggle the settings show, and
// the view follows it at once. Only on the gun side, where the toggle applies.
void KeyboardControls::flip_mirror(engine::World& world) {
  if (!world.find("_init")) return;
  std::vector<bool> toggles = settings::read(world.store(), settings::checkKontrole);
  size_t i = size_t(settings::Toggle::mirror);
  if (i >= toggles.size()) return;
  toggles[i] = !toggles[i];
  settings::write(world.store(), settings::checkKontrole, toggles);
  mirror::mirorBool = toggles[i];
}

void KeyboardControls::borrow(engine::Input& in, glm::vec2 at, bool down) { in.lend_pointer(at, down); }

void KeyboardControls::update(engine::World& world) {
  auto& in = world.input();
  if (firing_ && !in.raw_primary()) mouse_held_through_fire_ = false;
  mouse_down_ = in.raw_primary();
  // Key edges are computed by the World at the start of its step, so look at the raw state here:
  // Input::key() still holds last frame's view, which is what we compare against.
  navigate(world);
  if (in.key_down("n")) core::toggle_mute(world);
  if (in.key_down("r")) waiting_.push_back(Part::handle);
  if (in.key_down("m")) waiting_.push_back(Part::magazine);
  if (in.key_down("l")) waiting_.push_back(Part::selector_down);
  if (in.key_down("k")) waiting_.push_back(Part::selector_up);
  if (in.key_down("z") && resolve_target(world, "@btn_Zoom")) waiting_.push_back(Part::zoom);
  if (in.key_down("x")) flip_mirror(world);
  bool selector_next = !waiting_.empty() && (waiting_.front() == Part::selector_down || waiting_.front() == Part::selector_up);
  if (steps_.empty() && taps_left_ == 0 && !waiting_.empty() && !(selector_next && lever_settling(world))) {
    Part next = waiting_.front();
    waiting_.pop_front();
    start(world, next);
  }

  if (steps_.empty() && taps_left_ > 0) next_tap(world);
  if (!steps_.empty()) {
    Step s = steps_.front();
    steps_.pop_front();
    borrow(in, s.pointer, s.down);
    return;
  }
  // Fire: the pointer rests on the trigger with the button held while Space is down.
  bool space = in.key("space");
  if (space) {
    if (engine::GameObject* t = world.find("trigger")) {
      trigger_at_ = screen_point_of(world, *t);
      if (!firing_) mouse_held_through_fire_ = mouse_down_;
      borrow(in, trigger_at_, true);
      firing_ = true;
    }
  } else if (firing_) {
    firing_ = false;
    // The mouse takes the pointer back. A hold it had before Space goes on as it was; otherwise
    // the trigger is let go for a frame first, so that a press or a click the mouse made
    // meanwhile lands as a press of its own.
    if (mouse_down_ && mouse_held_through_fire_) return;
    borrow(in, trigger_at_, false);
  }
}

}  // namespace app
