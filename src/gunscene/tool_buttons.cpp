/*
 * Passes touches on the panel's buttons to parts of the gun and dims the buttons when they are
 * left alone. aim_tool_buttons has to run for a gun before its buttons reach it: it searches the
 * gun's tree by component class name and stores the part and an optional operation in each
 * forwarder. The pointer handlers then send straight to that part without searching again. The
 * fader works apart from this, on a countdown that a touch restarts.
 */
#include "gunscene/tool_buttons.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/log.h"
#include "engine/ui.h"

SALVO_CLASS(_toolScript) {
  c.op("FIRE", &_toolScript::FIRE);
  c.op("RELOAD", &_toolScript::RELOAD);
  c.op("LOCK", &_toolScript::LOCK);
  c.op("CLIP", &_toolScript::CLIP);
  c.op("AttGrenade", &_toolScript::AttGrenade);
  c.op("Silencer", &_toolScript::Silencer);
  c.op("GunStock", &_toolScript::GunStock);
  c.op("FrontHandle", &_toolScript::FrontHandle);
  c.op("FireGranade", &_toolScript::FireGranade);
}

SALVO_CLASS(_toolScript_ButtonsReflection) { c.field("button", &_toolScript_ButtonsReflection::button); }

SALVO_CLASS(main_panel_gun_menu) {
  c.op("SET_cekaj_smanji_alpha", std::function<void(main_panel_gun_menu&, const engine::Value&)>(
                                     [](main_panel_gun_menu& p, const engine::Value& v) { p.SET_cekaj_smanji_alpha(v); }));
}

namespace {
constexpr const char* kButtonPrefix = "btn_gun_meny_";
constexpr const char* kFireButton = "btn_gun_meny_1";
constexpr int kButtons = 9;
}  // namespace

// ---- the forwarder ---------------------------------------------------------------------------

bool _toolScript_ButtonsReflection::is_fire_button() const { return object().name() == kFireButton; }

// follow returns at once while the speed is the one last applied, so calling this on every held
// frame stays cheap.
void _toolScript_ButtonsReflection::slowdown() { pitch_.follow(world()); }

void _toolScript_ButtonsReflection::on_pointer_down() {
  slowdown();
  if (!button) return;
  // Tested before press_op, so the fire button sends hover whatever operation is stored.
  if (is_fire_button()) {
    world().send(button.get(), engine::msg::hover, {}, engine::Receiver::required);
    engine::log_debug("fire button: hover to \"" + button->name() + "\"");
  } else if (!press_op.empty()) {
    world().send(button.get(), press_op, {}, engine::Receiver::required);
  } else {
    world().send(button.get(), engine::msg::press, {}, engine::Receiver::optional);
  }
}

void _toolScript_ButtonsReflection::on_pointer_up() {
  slowdown();
  if (button) world().send(button.get(), engine::msg::release, {}, engine::Receiver::optional);
}

// A finger resting on the fire button rests on the trigger: the hover message every frame.
void _toolScript_ButtonsReflection::on_frame() {
  // Needs the pointer over the button and Fire1 held, so sliding off ends the hover messages even
  // with the finger still down.
  if (!isInside || !input().button("Fire1")) return;
  slowdown();
  if (button && is_fire_button()) world().send(button.get(), engine::msg::hover, {}, engine::Receiver::required);
}

// ---- the fader -------------------------------------------------------------------------------

void main_panel_gun_menu::on_first_frame() { start_sequence("RepeatingFunction", RepeatingFunction()); }

engine::Sequence main_panel_gun_menu::RepeatingFunction() {
  for (;;) {
    // Tested before the decrement: from 5, the ticks at 0, 1, 2 and 3 seconds bring the count to
    // 1, and the tick at 4 seconds dims the buttons and leaves 0. It then rests until a touch.
    if (cekaj_smanji_alpha == 1) set_alpha(0.2f);
    if (cekaj_smanji_alpha > 0) --cekaj_smanji_alpha;
    co_await engine::wait_seconds(1.0f);
  }
}

void main_panel_gun_menu::SET_cekaj_smanji_alpha(const engine::Value&) {
  cekaj_smanji_alpha = 5;
  set_alpha(1.0f);
}

// Hidden buttons too: they are found whether active or not.
void main_panel_gun_menu::set_alpha(float a) {
  for (int i = 1; i <= kButtons; ++i) {
    engine::GameObject* b = object().find_child(kButtonPrefix + std::to_string(i));
    if (!b) {
      engine::log_warning("main_panel_gun_menu: no button \"" + std::string(kButtonPrefix) + std::to_string(i) + "\"");
      continue;
    }
    if (auto* img = b->get<engine::UiImage>()) img->color.a = a;
  }
}

// ---- which part each button works ------------------------------------------------------------

namespace gunscene {

namespace {
// A class that answers a button's role, and what the press sends it (null: the press message).
struct Answer {
  const char* cls;
  const char* press_op = nullptr;
};

// The classes that answer each button's role, in button order (1 to 9).
const std::array<std::vector<Answer>, 9>& tool_roles() {
  // Static because callers keep pointers to its entries after the search returns. An empty list
  // matches nothing, so that button gets no part.
  static const std::array<std::vector<Answer>, 9> roles = {{
      {{"trigger_script"}, {"trigger_script_m60"}, {"trigger_script_vul"}, {"mguntrigger"}, {"gatlingtrigger"}},
      // The drag handle works only by a pull: the button's press pulls it to the rear limit.
      {{"reload_script"}, {"reload_script_m60"}, {"gizmo", "pull_back"}},
      {{"lock_script"}, {"kalasLock"}, {"lock_script_vul"}, {"swipeHoriz"}},
      {{"clip_script"}, {"clip_script_m60"}, {"clip_script_vul"}},
      {},  // attached grenade launcher
      {},  // silencer
      {{"gunstock"}},
      {},  // front handle
      {},  // grenade fire
  }};
  return roles;
}

// Depth first, an object before its children; the first match in that order wins. which is written
// only on a match, so callers start it at null.
engine::GameObject* part_for(engine::GameObject& root, const std::vector<Answer>& answers, const Answer** which) {
  for (auto& c : root.components())
    for (const Answer& a : answers)
      if (c->class_name() == a.cls) return *which = &a, &root;
  for (engine::GameObject* child : root.children())
    if (engine::GameObject* found = part_for(*child, answers, which)) return found;
  return nullptr;
}

engine::GameObject* role_part(engine::GameObject* gun, int k, const Answer** which) {
  // Button 9 reads entry 8; a k outside 1 to 9 stops here, before the table is indexed.
  if (!gun || k < 1 || k > kButtons) return nullptr;
  return part_for(*gun, tool_roles()[size_t(k - 1)], which);
}
}  // namespace

engine::GameObject* tool_part(engine::GameObject* gun, int k) {
  const Answer* which = nullptr;
  return role_part(gun, k, &which);
}

void aim_tool_buttons(engine::GameObject& panel, engine::GameObject* gun) {
  for (int k = 1; k <= kButtons; ++k) {
    engine::GameObject* b = panel.find_child(kButtonPrefix + std::to_string(k));
    auto* fwd = b ? b->get<_toolScript_ButtonsReflection>() : nullptr;
    if (!fwd) continue;
    const Answer* which = nullptr;
    engine::GameObject* part = role_part(gun, k, &which);
    // Both fields are written even when no part is found, so nothing of the previous gun stays
    // behind. A reload role answered by gizmo stores pull_back; one answered by reload_script
    // stores an empty string and gets the press message.
    fwd->button = part ? engine::ObjRef(part) : engine::ObjRef();
    fwd->press_op = part && which->press_op ? which->press_op : "";
  }
}

}  // namespace gunscene
