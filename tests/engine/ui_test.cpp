// Interface widgets driven through the World's pointer dispatch: what buttons, toggles and
// sliders do with pointer down/up/enter/exit/click and drag, and how their bindings fire.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/camera.h"
#include "engine/internal/templates.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "../support/scratch_dir.h"

namespace {

using engine::GameObject;

// Shared by both recorder classes below, so the order of entries shows how bindings and widget
// events interleave. It outlives each test, which is why the fixture clears it in SetUp.
std::vector<std::string> g_calls;

// Receives bindings and records each call with its argument.
class ui_receiver : public engine::Behaviour {
 public:
  void hit() { g_calls.push_back(object().name() + ".hit"); }
  void take(const engine::Value& v) { g_calls.push_back(object().name() + ".take " + engine::to_string(v)); }
};
// Bindings name an operation by string, so only what is registered here can be reached from a
// binding. "hit" ignores any argument; "take" goes through a wrapper that hands the raw Value on,
// so one operation can record ints, bools and floats alike.
SALVO_CLASS(ui_receiver) {
  c.op("hit", &ui_receiver::hit);
  c.op("take", std::function<void(ui_receiver&, const engine::Value&)>([](ui_receiver& r, const engine::Value& v) { r.take(v); }));
}

// Records the widget events its object receives, beside the widget.
class ui_witness : public engine::Behaviour {
 public:
  void on_pointer_down() override { g_calls.push_back("down"); }
  void on_pointer_up() override { g_calls.push_back("up"); }
  void on_pointer_enter() override { g_calls.push_back("enter"); }
  void on_pointer_exit() override { g_calls.push_back("exit"); }
  void on_click() override { g_calls.push_back("click"); }
};
// No operations are registered: this class is reached through its event overrides and is never a
// binding's target.
SALVO_CLASS(ui_witness) {}

// A 1280x720 screen (reference pixels are screen pixels); widgets are 200x100 at the centre.
class Widgets : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    world.time().fixed_dt = 1.0f / 60.0f;
    world.set_screen_size({1280, 720});
    world.create("receiver")->add<ui_receiver>();
  }
  // Adds the rect before the widget and returns the widget; the object stays with the world,
  // reachable through object(). The size must suit the test's pointer positions: 200x100 about the
  // centre covers x 540 to 740 and y 310 to 410.
  template <class W> W* widget(const char* name, glm::vec2 size = {200, 100}) {
    GameObject* o = world.create(name);
    o->add<engine::UiRect>()->size = size;
    return o->add<W>();
  }
  // Sets the pointer state, then runs one frame so that the world dispatches it. Down and up come
  // from the held flag differing between two successive calls; repeating the flag at a new point
  // is a hover or a drag.
  void pointer(glm::vec2 at, bool held) {
    world.input().set_pointer(at);
    world.input().set_primary(held);
    world.run_frames(1);
  }
  const glm::vec2 centre{640, 360}, outside{640, 600};
  engine::World world;
};

TEST_F(Widgets, ButtonClicksOnlyWhenReleasedInsideAfterAPressInside) {
  auto* b = widget<engine::UiButton>("button");
  b->clicks = {{"receiver", "hit", {}}};
  int callbacks = 0;
  b->clicked = [&] { ++callbacks; };
  // Sits on the button's own object, so the expected lists also pin the order between the two: the
  // binding's "receiver.hit" comes before the witness's "click".
  b->object().add<ui_witness>();

  // A press that began inside still gets its "up" after the pointer has left, but no click. A
  // press that began outside gives the button neither "down" nor "up", even when released over it.
  const struct {
    const char* name;
    glm::vec2 press, release;
    std::vector<std::string> calls;
  } cases[] = {
      {"in and in", {640, 360}, {700, 380}, {"enter", "down", "up", "receiver.hit", "click", "exit"}},
      {"in, out", {640, 360}, {640, 600}, {"enter", "down", "exit", "up"}},
      {"out, in", {640, 600}, {640, 360}, {"enter", "exit"}},
  };
  int clicks = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_calls.clear();
    // Hovering for a frame first makes "enter" arrive before "down".
    pointer(c.press, false);
    pointer(c.press, true);
    EXPECT_EQ(b->pressed(), c.press == centre);
    pointer(c.release, true);
    pointer(c.release, false);
    EXPECT_FALSE(b->pressed());
    // Leaves the button with nothing held, so each case starts unhovered. This move gives the
    // closing "exit" in the first and third cases; in the second the pointer is already outside.
    pointer(outside, false);
    EXPECT_FALSE(b->hovered());
    EXPECT_EQ(g_calls, c.calls);
    clicks += std::count(c.calls.begin(), c.calls.end(), "click");
  }
  EXPECT_EQ(callbacks, clicks);
}

TEST_F(Widgets, ButtonTracksHoverAndPressForItsLookAndIgnoresPointerWhenNotInteractable) {
  auto* b = widget<engine::UiButton>("button");
  // The binding carries its own argument, so the click delivers 7.
  b->clicks = {{"receiver", "take", 7}};
  EXPECT_TRUE(b->object().get<engine::UiRect>()->takes_pointer);
  pointer(centre, false);
  EXPECT_TRUE(b->hovered());
  pointer(centre, true);
  EXPECT_TRUE(b->pressed());
  pointer(centre, false);
  EXPECT_EQ(g_calls, std::vector<std::string>{"receiver.take 7"});

  b->interactable = false;
  g_calls.clear();
  pointer(centre, true);
  EXPECT_FALSE(b->pressed());
  pointer(centre, false);
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(Widgets, BindingsReportTargetsThatAreNotThereOrTakeNothing) {
  auto* b = widget<engine::UiButton>("button");
  // Two bindings that fail come ahead of a good one: the last must still run.
  b->clicks = {{"nobody", "hit", {}}, {"button", "hit", {}}, {"receiver", "hit", {}}};
  engine::LogCapture log;
  pointer(centre, true);
  pointer(centre, false);
  EXPECT_TRUE(log.contains("nobody"));
  EXPECT_EQ(log.count(engine::LogLevel::error), 2);  // no such object; the button has no "hit"
  EXPECT_EQ(g_calls, std::vector<std::string>{"receiver.hit"});

  world.find("receiver")->set_active(false);  // bindings look for active objects only
  log.clear();
  pointer(centre, true);
  pointer(centre, false);
  EXPECT_TRUE(log.contains("receiver"));
}

TEST_F(Widgets, ToggleFlipsOnClickAndTellsItsBindingsOnlyOfChanges) {
  GameObject* check = world.create("check");
  auto* t = widget<engine::UiToggle>("toggle");
  t->checkmark = check;
  t->on_value_changed = {{"receiver", "take", {}}};
  // Brings the checkmark into line with the value without calling the bindings; the list checked
  // at the end has no entry for it.
  t->set_without_notify(false);
  EXPECT_FALSE(check->active_self());

  pointer(centre, true);
  pointer(centre, false);
  EXPECT_TRUE(t->is_on);
  EXPECT_TRUE(check->active_self());
  pointer(centre, true);
  pointer(centre, false);
  EXPECT_FALSE(t->is_on);
  // The second click already left the toggle off, so this must add no third entry.
  t->set(false);  // no change, no news
  t->set_without_notify(true);
  EXPECT_TRUE(check->active_self());
  EXPECT_EQ(g_calls, (std::vector<std::string>{"receiver.take true", "receiver.take false"}));
}

TEST_F(Widgets, SliderFollowsThePointerClampsAndTellsEachChange) {
  auto* s = widget<engine::UiSlider>("slider", {400, 40});  // x 440 to 840
  GameObject* fill = world.create("fill", &s->object());
  fill->add<engine::UiRect>();
  GameObject* knob = world.create("knob", &s->object());
  knob->add<engine::UiRect>();
  s->fill = fill;
  s->knob = knob;
  s->min_value = 10.0f;
  s->max_value = 20.0f;
  s->on_value_changed = {{"receiver", "take", {}}};
  std::vector<float> seen;
  s->value_changed = [&](float v) { seen.push_back(v); };

  pointer({540, 360}, false);
  // (540 - 440) / 400 = 0.25, and 10 + 0.25 * (20 - 10) = 12.5. The same fraction places the
  // fill's right anchor and the knob's left one.
  pointer({540, 360}, true);  // a quarter along
  EXPECT_FLOAT_EQ(s->value, 12.5f);
  EXPECT_FLOAT_EQ(fill->get<engine::UiRect>()->anchor_max.x, 0.25f);
  EXPECT_FLOAT_EQ(knob->get<engine::UiRect>()->anchor_min.x, 0.25f);
  // y 500 is above the slider's 340 to 380, yet x still counts: 300 / 400 = 0.75 gives 17.5.
  pointer({740, 500}, true);  // dragging may leave the rect
  EXPECT_FLOAT_EQ(s->value, 17.5f);
  pointer({2000, 500}, true);
  pointer({2100, 500}, true);  // still past the end: no second change
  EXPECT_FLOAT_EQ(s->value, 20.0f);
  pointer({2100, 500}, false);
  // A new press at the left edge jumps straight to the minimum, with no drag needed.
  pointer({440, 360}, true);
  EXPECT_FLOAT_EQ(s->value, 10.0f);
  pointer({440, 360}, false);
  EXPECT_EQ(seen, (std::vector<float>{12.5f, 17.5f, 20.0f, 10.0f}));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"receiver.take 12.5", "receiver.take 17.5", "receiver.take 20",
                                               "receiver.take 10"}));

  // Values set from code are clamped to 10 to 20 as well, and whole numbers round to the nearest:
  // 14.6 becomes 15.
  const struct {
    bool whole;
    float in, out;
  } sets[] = {{false, 14.25f, 14.25f}, {true, 14.6f, 15.0f}, {true, 99.0f, 20.0f}, {false, -5.0f, 10.0f}};
  for (const auto& c : sets) {
    s->whole_numbers = c.whole;
    s->set_without_notify(c.in);
    EXPECT_FLOAT_EQ(s->value, c.out) << c.in;
  }
}

TEST_F(Widgets, WidgetsAndBindingsLoadFromDataAndUnknownOperationsAreLoadErrors) {
  namespace fs = std::filesystem;
  fs::path dir = scratch_dir("salvo-ui");
  fs::create_directories(dir / "templates");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // template is loaded. "typo" is shifted 400 to the side, leaving "ok" at the centre for the
  // click below.
  std::ofstream(dir / "templates/Panel.json") << R"({ "name": "Panel", "children": [
      { "name": "ok", "components": [ { "class": "UiRect", "size": [200, 100] },
          { "class": "UiText", "text": "OK", "align": "left" },
          { "class": "UiButton", "on_click": [ { "target": "receiver", "op": "take", "arg": 0.5 } ] } ] },
      { "name": "typo", "components": [ { "class": "UiRect", "anchored_position": [400, 0] },
          { "class": "UiButton", "on_click": [ { "target": "receiver", "op": "tkae" } ] } ] } ] })";
  engine::World w({dir});
  w.set_screen_size({1280, 720});
  w.create("receiver")->add<ui_receiver>();
  // Starts capturing before the template is loaded, since the bad operation must be reported
  // without any click.
  engine::LogCapture log;
  GameObject* panel = w.instantiate(w.load_template("Panel"));
  ASSERT_TRUE(panel);
  EXPECT_TRUE(log.contains("tkae"));
  EXPECT_TRUE(log.contains("typo"));
  // The good binding adds no error of its own, and the bad one does not stop the panel from being
  // built.
  EXPECT_EQ(log.count(engine::LogLevel::error), 1);
  EXPECT_EQ(panel->find_child("ok")->get<engine::UiText>()->align, engine::UiText::Align::left);
  // This world is separate from the fixture's, so the pointer() helper would not reach it; press
  // and release each get their own frame here.
  w.input().set_pointer(centre);
  w.input().set_primary(true);
  w.run_frames(1);
  w.input().set_primary(false);
  w.run_frames(1);
  EXPECT_EQ(g_calls, std::vector<std::string>{"receiver.take 0.5"});
  fs::remove_all(dir);
}

}  // namespace
