/*
 * Registers the widgets' settings for scene data and turns pointer moments into state changes and
 * calls on other objects. World sends a press, drag or click to the widget, the widget updates
 * itself, and fire looks up each binding's target by name and sends it the operation. A toggle or
 * slider has two ways in: set tells its listeners when the value changes, while set_without_notify
 * only stores and draws it. Creation takes the quiet way, so building a scene calls no bindings.
 */
#include "engine/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/internal/json_field.h"
#include "engine/internal/json_text.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/world.h"

namespace engine {

SALVO_CLASS(UiImage) {
  c.field("sprite", &UiImage::sprite);
  c.field("color", &UiImage::color);
  c.field("fill_amount", &UiImage::fill_amount);
  c.field("keep_aspect", &UiImage::keep_aspect);
  c.field("shown", &UiImage::shown);
}

SALVO_CLASS(UiText) {
  c.field("text", &UiText::text);
  c.field("font_size", &UiText::font_size);
  c.field("narrow_font_size", &UiText::narrow_font_size);
  c.field("color", &UiText::color);
  c.field("align", &UiText::align);
  c.field("shown", &UiText::shown);
  // Takes any kind of value, so a slider or toggle can be bound straight to a label and have its
  // number or state shown as text.
  c.op("set_text", std::function<void(UiText&, const Value&)>([](UiText& t, const Value& v) { t.text = to_string(v); }));
}

SALVO_CLASS(UiButton) {
  c.field("on_click", &UiButton::clicks);
  c.field("on_down", &UiButton::downs);
  c.field("interactable", &UiButton::interactable);
  c.field("focusable", &UiButton::focusable);
  c.field("pressed_tint", &UiButton::pressed_tint);
}

SALVO_CLASS(UiToggle) {
  c.field("is_on", &UiToggle::is_on);
  c.field("on_value_changed", &UiToggle::on_value_changed);
  c.field("checkmark", &UiToggle::checkmark);
  c.field("on_sprite", &UiToggle::on_sprite);
  c.field("off_sprite", &UiToggle::off_sprite);
  c.op("set", &UiToggle::set);
}

SALVO_CLASS(UiSlider) {
  c.field("min_value", &UiSlider::min_value);
  c.field("max_value", &UiSlider::max_value);
  c.field("value", &UiSlider::value);
  c.field("whole_numbers", &UiSlider::whole_numbers);
  c.field("on_value_changed", &UiSlider::on_value_changed);
  c.field("fill", &UiSlider::fill);
  c.field("knob", &UiSlider::knob);
  c.op("set", &UiSlider::set);
}

// ---- bindings ------------------------------------------------------------------------------

void fire(World& world, const std::vector<Binding>& bindings, const Value& value) {
  // Each target is looked up just before its call, so an earlier binding in the list may switch on
  // the object a later one names.
  for (const Binding& b : bindings) {
    GameObject* target = world.find(b.target);
    if (!target) {
      log_error("binding " + b.target + "." + b.op + ": no active object named \"" + b.target + "\"");
      continue;
    }
    // A stored false, 0 or empty text still counts as an argument and replaces the widget's value;
    // a binding without one passes the value on.
    bool has_arg = !std::holds_alternative<std::monostate>(b.arg);
    world.send(target, b.op, has_arg ? b.arg : value, Receiver::required);
  }
}

bool FieldCodec<Binding>::load(Binding& f, const FieldData& data, LoadContext&, std::string& err) {
  const nlohmann::json& j = JsonField::json(data);
  if (!j.is_object()) return err = "expected { \"target\": name, \"op\": operation }", false;
  // Unknown keys are refused so that a misspelt "arg" is reported instead of silently dropped.
  for (auto& [key, v] : j.items())
    if (key != "target" && key != "op" && key != "arg") return err = "unknown binding setting \"" + key + "\"", false;
  if (!j.contains("target") || !j["target"].is_string() || j["target"].get<std::string>().empty())
    return err = "a binding needs a \"target\" object name", false;
  if (!j.contains("op") || !j["op"].is_string()) return err = "a binding needs an \"op\" name", false;
  f.target = j["target"].get<std::string>();
  f.op = j["op"].get<std::string>();
  f.arg = {};
  if (j.contains("arg")) {
    const auto& a = j["arg"];
    int i = 0;
    float x = 0.0f;
    // The integer tests come before is_number, which is true for integers too: 3 is kept as an
    // int, 0.5 as a float.
    if (a.is_boolean()) f.arg = a.get<bool>();
    else if (a.is_number_integer() && !json_int(a, i)) return err = "arg: integer out of range", false;
    else if (a.is_number_integer()) f.arg = i;
    else if (a.is_number() && !json_float(a, x)) return err = "arg: number out of range", false;
    else if (a.is_number()) f.arg = x;
    else if (a.is_string()) f.arg = a.get<std::string>();
    else if (!a.is_null()) return err = "arg: expected true/false, a number or a text", false;
  }
  // The target is only known when the binding fires; the operation's name can be checked now.
  auto classes = Registry::instance().all();
  // Some class having the operation is enough here; a target that lacks it shows up as a logged
  // error when the binding fires.
  if (std::none_of(classes.begin(), classes.end(), [&](const ClassInfo* c) { return c->op(f.op) != nullptr; }))
    return err = "no class has an operation \"" + f.op + "\"", false;
  return true;
}

std::string FieldCodec<Binding>::show(const Binding& b) {
  std::string s = b.target + "." + b.op;
  if (!std::holds_alternative<std::monostate>(b.arg)) s += "(" + to_string(b.arg) + ")";
  return s;
}

// ---- widgets -------------------------------------------------------------------------------

namespace {
// Widgets that react take the pointer; without a rect nothing can reach them.
void take_pointer(Component& c) {
  // hit_test_ui passes over a rect without this flag unless it belongs to a dialog. In code that
  // adds components to an active object the rect must come first, since attach runs on_create at
  // once.
  if (auto* r = c.object().get<UiRect>()) r->takes_pointer = true;
  else log_warning(c.class_name() + " on \"" + c.object().name() + "\" has no UiRect: the pointer cannot reach it");
}
}  // namespace

UiButton::UiButton() = default;

float UiText::used_font_size() const {
  // NaN marks the narrow size as not set, and it needs isnan because NaN equals nothing, itself
  // included.
  return world().narrow() && !std::isnan(narrow_font_size) ? narrow_font_size : font_size;
}

void UiButton::on_create() { take_pointer(*this); }

void UiButton::on_pointer_down() {
  if (!interactable) return;
  down_ = true;
  fire(world(), downs, {});
}

// Does not ask interactable, so a button disabled while held is still let go. World calls this
// before on_click, so pressed() is already false in a click's operations.
void UiButton::on_pointer_up() { down_ = false; }
void UiButton::on_pointer_enter() { inside_ = true; }
void UiButton::on_pointer_exit() { inside_ = false; }

void UiButton::on_click() {
  if (!interactable) return;
  fire(world(), clicks, {});
  if (clicked) clicked();
}

void UiToggle::on_create() {
  take_pointer(*this);
  show_state();
}

void UiToggle::on_click() { set(!is_on); }

void UiToggle::set(bool on) {
  // Also ends a loop between two toggles bound to each other: the second call finds the state
  // already stored and returns.
  if (on == is_on) return;
  set_without_notify(on);
  fire(world(), on_value_changed, Value(on));
}

void UiToggle::set_without_notify(bool on) {
  is_on = on;
  show_state();
}

void UiToggle::show_state() {
  if (checkmark) checkmark->set_active(is_on);
  const SpritePtr& s = is_on ? on_sprite : off_sprite;
  // A state with no sprite of its own leaves the image as it was.
  if (s)
    if (auto* img = object().get<UiImage>()) img->sprite = s;
}

void UiSlider::on_create() {
  take_pointer(*this);
  // Brings the value from the data into the range and places the fill and knob to match.
  set_without_notify(value);
}

void UiSlider::on_pointer_down() { from_pointer(); }
void UiSlider::on_drag() { from_pointer(); }

void UiSlider::from_pointer() {
  auto* r = object().get<UiRect>();
  if (!r) return;
  glm::vec2 lo, hi;
  r->screen_rect(lo, hi);
  if (hi.x <= lo.x) return;
  // With a rect from x 100 to 300, a pointer at 150 gives t = 0.25, which is 2 on a range of 0 to
  // 8. The clamp holds a drag beyond either end at that end.
  float t = std::clamp((world().input().pointer().x - lo.x) / (hi.x - lo.x), 0.0f, 1.0f);
  set(min_value + t * (max_value - min_value));
}

namespace {
float settle(float v, float lo, float hi, bool whole) {
  if (lo > hi) std::swap(lo, hi);
  // NaN would pass through clamp and then differ from every stored value, so set would fire each
  // time.
  if (!std::isfinite(v)) v = lo;
  v = std::clamp(v, lo, hi);
  // Whole numbers stay inside the range: in 0.5 to 3.5, 3.5 rounds to 4 and is clamped back to 3.
  // A range such as 0.2 to 0.8 holds no whole number, so the value is left unrounded.
  if (!whole || std::ceil(lo) > std::floor(hi)) return v;
  return std::clamp(std::round(v), std::ceil(lo), std::floor(hi));
}
}  // namespace

void UiSlider::set(float v) {
  v = settle(v, min_value, max_value, whole_numbers);
  // Compared after settling, so a drag within one whole-number step fires nothing.
  if (v == value) return;
  value = v;
  layout();
  fire(world(), on_value_changed, Value(value));
  // Reads the member again: if a binding just moved the slider, the callback gets the newer value.
  if (value_changed) value_changed(value);
}

void UiSlider::set_without_notify(float v) {
  value = settle(v, min_value, max_value, whole_numbers);
  layout();
}

void UiSlider::layout() {
  float span = max_value - min_value;
  // Works for a reversed range too: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25. An empty
  // range puts the knob at the start.
  float t = span != 0.0f ? std::clamp((value - min_value) / span, 0.0f, 1.0f) : 0.0f;
  if (fill)
    if (auto* r = fill->get<UiRect>()) r->anchor_max.x = t;
  if (knob)
    if (auto* r = knob->get<UiRect>()) r->anchor_min.x = r->anchor_max.x = t;
}

}  // namespace engine
