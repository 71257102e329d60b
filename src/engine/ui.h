#pragma once
// Interface widgets on UiRect objects: image, text label, button, toggle, slider.
// Click bindings come from scene data: { "target": "object name", "op": "operation", "arg": ... }
// and call the operation by name on the named active object when the widget fires.
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets.h"
#include "engine/camera.h"
#include "engine/field_codec.h"
#include "engine/scene.h"
#include "engine/value.h"

namespace engine {

struct Binding {
  std::string target;  // object name, found among active objects when fired
  std::string op;
  Value arg;           // {} for none; a slider passes its value, a toggle its state, when empty
};

class UiImage : public Component {
 public:
  SpritePtr sprite;
  glm::vec4 color{1.0f};
  float fill_amount = 1.0f;   // 0..1, horizontal fill from the left
  bool keep_aspect = false;   // fit the sprite inside the rect without stretching
  bool shown = true;
  // Pictures it may show next (a carousel's neighbours): the renderer readies them at this
  // image's size ahead, so the frame that shows one does not make it.
  std::vector<SpritePtr> upcoming;
};

class UiText : public Component {
 public:
  std::string text;
  float font_size = 24.0f;  // reference pixels
  float narrow_font_size = std::numeric_limits<float>::quiet_NaN();  // on a narrow screen, where set
  glm::vec4 color{1.0f};
  enum class Align { left, center, right } align = Align::center;
  bool shown = true;
  std::vector<std::string> upcoming;  // texts it may show next, readied ahead as for UiImage
  float used_font_size() const;       // the one in use on this screen
};

class UiButton : public Component {
 public:
  UiButton();
  std::vector<Binding> clicks;  // the "on_click" bindings of scene data
  std::vector<Binding> downs;   // the "on_down" bindings: fired as the pointer goes down on it
  bool interactable = true;
  bool focusable = true;  // false: the keys reach it another way (a carousel's own arrows)
  glm::vec4 pressed_tint{0.8f, 0.8f, 0.8f, 1.0f};
  std::function<void()> clicked;  // for code that builds buttons itself
  bool pressed() const { return down_; }
  bool hovered() const { return inside_; }
  void on_create() override;
  void on_pointer_down() override;
  void on_pointer_up() override;
  void on_pointer_enter() override;
  void on_pointer_exit() override;
  void on_click() override;

 private:
  bool down_ = false, inside_ = false;
};

class UiToggle : public Component {
 public:
  bool is_on = false;
  std::vector<Binding> on_value_changed;  // fired with the new state
  ObjRef checkmark;                       // shown while on
  SpritePtr on_sprite, off_sprite;        // optional: the UiImage beside it shows the state
  void set(bool on);                      // fires when the state changes
  void set_without_notify(bool on);
  void on_create() override;
  void on_click() override;

 private:
  void show_state();
};

class UiSlider : public Component {
 public:
  float min_value = 0.0f, max_value = 1.0f, value = 0.0f;
  bool whole_numbers = false;
  std::vector<Binding> on_value_changed;  // fired with the new value
  std::function<void(float)> value_changed;
  ObjRef fill, knob;
  void set(float v);  // clamps, fires when the value changes
  void set_without_notify(float v);
  void on_create() override;
  void on_pointer_down() override;
  void on_drag() override;

 private:
  void from_pointer();
  void layout();
};

// A dialog or panel over the rest of the interface. While it is up, what lies behind it is dimmed,
// takes no pointer anywhere on the screen and cannot take the keyboard focus; the last active one
// in the tree is the one on top. Opening it puts the focus on `first_focus` (its default answer)
// and closing it gives the focus back to where it was.
class UiModal : public Component {
 public:
  glm::vec4 dim{0.0f, 0.0f, 0.0f, 0.62f};  // laid over the whole screen under the dialog
  ObjRef first_focus;
  // Set: the back key, while this is on top, goes here and no further.
  std::function<void()> on_back;
  void on_activate() override;
  void on_deactivate() override;

 private:
  ObjRef return_focus_;
};

// A label that tells the keys: it hides once a finger has touched the screen, where no
// keyboard is to be had.
class UiKeyHint : public Component {
 public:
  UiKeyHint();
  void on_engine_step(float game_dt, float real_dt) override;
};

// Closes up the rows of its children: the shown members of a row (children with the same anchors
// and height) stand evenly spaced around the row's centre, at the row's own spacing, so a
// button taken away leaves no gap. Laid out again whenever a member is shown or hidden.
class UiRow : public Component {
 public:
  UiRow();
  void on_engine_step(float game_dt, float real_dt) override;

 private:
  struct Member {
    ObjRef object;
    glm::vec2 anchor, at;  // where the data put it
  };
  std::vector<Member> members_;
  std::vector<bool> shown_;  // as last laid out
  bool recorded_ = false;
  void layout();
};

// A carousel: Left and Right anywhere inside it (outside a dialog of its own) press the first
// shown of its `left` / `right` buttons instead of moving the focus. After a step the focus goes
// to the first of `home` that can take it (the picture, or what stands for it on that page).
class UiSteer : public Component {
 public:
  std::vector<ObjRef> left, right, home;
};

// Keyboard and gamepad focus among the widgets (buttons, toggles, sliders) a pointer could press
// now: active, on the screen, not covered by another widget, and inside the top dialog if one is
// up. The World keeps the focused widget; these work it.
namespace focus {
bool is_widget(const GameObject& o);  // a button that can be pressed, a toggle or a slider
GameObject* top_modal(World& world);          // null: no dialog is up
std::vector<GameObject*> widgets(World& world);  // in tree order
// The focused widget, or the default one when the focus was lost (its widget went away): the top
// dialog's first_focus, else the first widget. Null when nothing can be focused.
GameObject* current(World& world);
GameObject* peek(World& world);  // the same, leaving the focus where it is (for drawing)
// Moves toward the nearest widget in a direction (screen axes, y up); false when there is none.
bool move(World& world, glm::vec2 direction);
void set(World& world, GameObject* widget);
// Lets go of the focus: the next use of the keys finds it again (a carousel's home first).
void lose(World& world);
// The carousel a focused widget is part of, if any (not across a dialog).
UiSteer* steer_of(GameObject* widget);
// The focus ring shows once the keyboard or a gamepad is used, and goes when the pointer is.
bool shown(const World& world);
void show(World& world, bool on);
}  // namespace focus

// Fires a binding list (shared by the widgets): each binding's own argument, else `value`.
// A target that is not an active object, or that has no such operation, is logged.
void fire(World& world, const std::vector<Binding>& bindings, const Value& value);

// Bindings in data: { "target": "name", "op": "operation", "arg": true | 3 | 0.5 | "text" }.
// The operation must be one some class registered; the target is found when the binding fires.
template <> struct FieldCodec<Binding> {
  static const char* type_name() { return "binding"; }
  static bool load(Binding& f, const FieldData& j, LoadContext& ctx, std::string& err);
  static std::string show(const Binding& b);
};

template <> struct EnumNames<UiText::Align> {
  static constexpr std::pair<UiText::Align, const char*> names[] = {
      {UiText::Align::left, "left"}, {UiText::Align::center, "center"}, {UiText::Align::right, "right"}};
};

}  // namespace engine
