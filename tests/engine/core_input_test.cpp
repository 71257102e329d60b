// Input as the game logic reads it, hit testing, and the pointer moments it drives.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/world.h"

namespace {

using engine::TouchPhase;

// Each row is one frame and builds on the row before it: down and up are differences between two
// frames, and "moved" needs a pointer position other than the last one. On release the touch stays
// listed for one more frame as ended, although the button already reads false.
TEST(CoreInput, PointerButtonGivesEdgesAndTheTouchListPhases) {
  const struct {
    glm::vec2 pointer;
    bool held;
    bool button, down, up;
    std::optional<TouchPhase> touch;  // touch 0 made from the pointer, if any
  } frames[] = {
      {{10, 10}, false, false, false, false, std::nullopt},
      {{10, 10}, true, true, true, false, TouchPhase::began},
      {{10, 10}, true, true, false, false, TouchPhase::stationary},
      {{30, 15}, true, true, false, false, TouchPhase::moved},
      {{30, 15}, false, false, false, true, TouchPhase::ended},
      {{30, 15}, false, false, false, false, std::nullopt},
  };
  engine::Input in;
  int i = 0;
  for (const auto& f : frames) {
    SCOPED_TRACE(testing::Message() << "frame " << i++);
    in.set_pointer(f.pointer);
    in.set_primary(f.held);
    // The platform side is set first, then begin_frame turns it into what the game reads for this
    // frame. Setting values after this call would show them one frame late.
    in.begin_frame();
    EXPECT_EQ(in.pointer(), f.pointer);
    EXPECT_EQ(in.button("Fire1"), f.button);
    EXPECT_EQ(in.button_down("Fire1"), f.down);
    EXPECT_EQ(in.button_up("Fire1"), f.up);
    EXPECT_FALSE(in.button("Fire2"));
    // A wrong count must stop the test, because touches()[0] below would read past an empty list.
    ASSERT_EQ(in.touch_count(), f.touch ? 1 : 0);
    if (f.touch) {
      EXPECT_EQ(in.touches()[0].phase, *f.touch);
      EXPECT_EQ(in.touches()[0].position, f.pointer);
    }
  }
}

TEST(CoreInput, FingersReplaceThePointerTouchAndEndedOnesAreReportedOnce) {
  engine::Input in;
  // The first value of each finger is its id, the second its screen position.
  in.set_fingers({{1, {5, 5}, {0, 0}, TouchPhase::began}, {2, {50, 5}, {0, 0}, TouchPhase::began}});
  in.begin_frame();
  ASSERT_EQ(in.touch_count(), 2);
  EXPECT_EQ(in.touches()[1].phase, TouchPhase::began);
  in.begin_frame();  // no news from the platform: the fingers rest
  ASSERT_EQ(in.touch_count(), 2);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::stationary);
  in.set_fingers({{1, {5, 5}, {0, 0}, TouchPhase::stationary}, {2, {50, 5}, {0, 0}, TouchPhase::ended}});
  in.begin_frame();
  ASSERT_EQ(in.touch_count(), 2);
  EXPECT_EQ(in.touches()[1].phase, TouchPhase::ended);
  // Again no new list arrives. Finger 2 has had its end reported and drops out, while finger 1
  // goes on resting, so it alone remains.
  in.begin_frame();
  ASSERT_EQ(in.touch_count(), 1);
  EXPECT_EQ(in.touches()[0].id, 1);
}

TEST(CoreInput, ScrollAndBackLastOneFrameKeysGiveEdges) {
  engine::Input in;
  in.add_scroll(0.5f);
  in.add_scroll(0.25f);  // several wheel events between frames add up
  // Back has no release call: the press counts for the next frame and then lapses. A key instead
  // stays held until set_key says otherwise, so only its edge disappears in the second frame.
  in.press_back();
  in.set_key("space", true);
  in.begin_frame();
  EXPECT_FLOAT_EQ(in.axis("Mouse ScrollWheel"), 0.75f);
  EXPECT_EQ(in.axis("Horizontal"), 0.0f);
  EXPECT_TRUE(in.back_down());
  EXPECT_TRUE(in.key("space"));
  EXPECT_TRUE(in.key_down("space"));
  in.begin_frame();
  EXPECT_EQ(in.axis("Mouse ScrollWheel"), 0.0f);
  EXPECT_FALSE(in.back_down());
  EXPECT_TRUE(in.key("space"));
  EXPECT_FALSE(in.key_down("space"));
  in.set_key("space", false);
  in.begin_frame();
  EXPECT_TRUE(in.key_up("space"));
  EXPECT_FALSE(in.key("space"));
}

// ---- hit testing and pointer moments ------------------------------------------------------

std::vector<std::string> g_events;
std::vector<glm::vec2> g_pointer_at_press;  // what the pointer read in each press and drag

class core_pointer : public engine::Behaviour {
 public:
  void note(const char* what) { g_events.push_back(object().name() + "." + what); }
  void on_press() override { note("press"), g_pointer_at_press.push_back(input().pointer()); }
  void on_release() override { note("release"); }
  void on_hover() override { note("hover"); }
  void on_drag() override { note("drag"), g_pointer_at_press.push_back(input().pointer()); }
  void on_pointer_down() override { note("down"); }
  void on_pointer_up() override { note("up"); }
  void on_pointer_enter() override { note("enter"); }
  void on_pointer_exit() override { note("exit"); }
  void on_click() override { note("click"); }
};
SALVO_CLASS(core_pointer) {}

// A 1280x720 screen; the camera shows 10 units of height (17.8 wide) centred on the origin.
class CoreHitTesting : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::LogCapture quiet;
    world.time().fixed_dt = 1.0f / 60.0f;
    engine::GameObject* cam = world.create("Main Camera");
    cam->tag = "MainCamera";
    camera = cam->add<engine::Camera>();
    camera->orthographic_size = 5.0f;

    // Drawn order decides, not the order in the tree: "high" comes first but sorts on top.
    area("high", {-4, 0}, 3);
    area("low", {-4, 0}, 1);
    area("tie_a", {0, 3}, 2);
    area("tie_b", {0, 3}, 2);  // same order: the later one in the tree is drawn on top
    area("sleeping", {0, 3}, 9)->set_active(false);
    engine::GameObject* turned = area("turned", {4, 0}, 0, {2.0f, 0.5f});
    turned->set_angle(45.0f);
    area("under_ui", {0, 0}, 0);

    // Two canvases; the one with the higher order is on top even though it comes first.
    engine::GameObject* a = canvas("canvasA", 2);
    widget("buttonA", a, {0, 0}, {200, 200}, true);
    widget("decor", a, {-288, 0}, {300, 300}, false);  // over "high", takes no pointer
    engine::GameObject* b = canvas("canvasB", 1);
    widget("buttonB", b, {0, 0}, {400, 100}, true);
  }
  engine::GameObject* area(const char* name, glm::vec2 at, int order, glm::vec2 size = {2, 2}) {
    engine::GameObject* o = world.create(name);
    o->position = glm::vec3(at, 0.0f);
    o->add<engine::HitArea>()->size = size;
    o->add<engine::SpriteRenderer>()->order = order;
    o->add<core_pointer>();
    return o;
  }
  engine::GameObject* canvas(const char* name, int order) {
    engine::GameObject* o = world.create(name);
    auto* r = o->add<engine::UiRect>();
    r->anchor_min = {0, 0};
    r->anchor_max = {1, 1};
    r->size = {0, 0};
    r->order = order;
    return o;
  }
  void widget(const char* name, engine::GameObject* parent, glm::vec2 at, glm::vec2 size, bool takes) {
    engine::GameObject* o = world.create(name, parent);
    auto* r = o->add<engine::UiRect>();
    r->anchored_position = at;
    r->size = size;
    r->takes_pointer = takes;
    o->add<core_pointer>();
  }
  std::string name_at(glm::vec2 screen) const {
    engine::GameObject* o = world.hit_test(screen);
    return o ? o->name() : "(nothing)";
  }
  glm::vec2 screen_of(glm::vec2 world_point) const { return camera->world_to_screen(glm::vec3(world_point, 0)); }
  // One frame with the pointer at a world point (or screen point) and the button held or not.
  std::vector<std::string> frame(glm::vec2 screen, bool held) {
    g_events.clear();
    g_pointer_at_press.clear();
    world.input().set_pointer(screen);
    world.input().set_primary(held);
    world.step();
    world.end_frame();
    return g_events;
  }
  engine::World world;
  engine::Camera* camera = nullptr;
};

TEST_F(CoreHitTesting, InterfaceFirstThenTheTopmostWorldAreaByOrder) {
  const struct {
    const char* where;
    glm::vec2 screen;
    const char* hit;
  } cases[] = {
      {"two areas: the higher order wins", screen_of({-4, 0.5f}), "high"},
      {"a rect that takes no pointer lets it through", screen_of({-4, 0}), "high"},
      {"equal order: later in the tree", screen_of({0, 3}), "tie_b"},
      {"rotated area, along its length", screen_of({4.6f, 0.6f}), "turned"},
      {"rotated area, off its width", screen_of({4.6f, -0.6f}), "(nothing)"},
      {"widget over a world area", screen_of({0, 0}), "buttonA"},
      {"higher canvas order over a later canvas", {640, 360}, "buttonA"},
      {"only the lower canvas there", {800, 360}, "buttonB"},
      {"empty", screen_of({6, -4}), "(nothing)"},
  };
  for (const auto& c : cases) EXPECT_EQ(name_at(c.screen), c.hit) << c.where;
  // The world-only query looks past buttonA, which covers the same spot and wins in hit_test.
  EXPECT_EQ(world.hit_test_world(screen_of({0, 0}))->name(), "under_ui");
  // The widget "decor" covers this point but takes no pointer, so the interface reports nothing at
  // all.
  EXPECT_EQ(world.hit_test_ui(screen_of({-4, 0})), nullptr);
}

// An upright phone (390x844 CSS pixels at 3 screen pixels each): parts drawn smaller than a
// finger take a touch within 48 CSS pixels of their own size; a part under the finger still
// wins, and between two small neighbours the nearer centre does. Widgets that take the pointer
// grow to that size where they are not stretched; a wide screen keeps every size as it is.
TEST_F(CoreHitTesting, NarrowScreensGiveSmallPartsAndButtonsAFingersReach) {
  engine::World w;
  engine::GameObject* cam = w.create("Main Camera");
  cam->tag = "MainCamera";
  auto* c = cam->add<engine::Camera>();
  c->orthographic_size = 4.2f;
  auto small = [&](const char* name, glm::vec2 at, glm::vec2 size) {
    engine::GameObject* o = w.create(name);
    o->position = glm::vec3(at, 0.0f);
    o->add<engine::HitArea>()->size = size;
    o->add<engine::SpriteRenderer>();
    return o;
  };
  small("trigger", {0, 0}, {0.1f, 0.05f});
  small("selector", {0.3f, 0}, {0.1f, 0.1f});
  small("big", {-2.0f, 0}, {1.0f, 1.0f});
  engine::GameObject* frame = small("frame", {0, 0}, {8.0f, 8.0f});
  frame->get<engine::HitArea>()->behind = true;
  engine::GameObject* btn = w.create("button");
  auto* r = btn->add<engine::UiRect>();
  r->size = {20, 20};
  r->takes_pointer = true;
  engine::GameObject* bar = w.create("bar");
  auto* rb = bar->add<engine::UiRect>();
  rb->anchor_min = {0, 0.5f}, rb->anchor_max = {1, 0.5f}, rb->size = {0, 10};
  rb->takes_pointer = true;

  w.set_screen_size({1170, 2532});
  w.set_screen_dpi(288.0f);
  ASSERT_TRUE(w.narrow());
  const float px = w.css_pixel();  // 3
  glm::vec2 trigger = c->world_to_screen({0, 0, 0}), selector = c->world_to_screen({0.3f, 0, 0});
  auto at = [&](glm::vec2 p) {
    engine::GameObject* o = w.hit_test_world(p);
    return o ? o->name() : std::string("(nothing)");
  };
  const struct {
    const char* where;
    glm::vec2 p;
    const char* hit;
  } cases[] = {
      {"on the trigger", trigger, "trigger"},
      {"20 CSS px below the trigger", trigger + glm::vec2(0, -20 * px), "trigger"},
      {"30 CSS px below: past a finger's reach", trigger + glm::vec2(0, -30 * px), "frame"},
      {"between the two, nearer the selector", (trigger + selector) * 0.5f + glm::vec2(5 * px, 0), "selector"},
      {"on the big part's edge", c->world_to_screen({-1.55f, 0.45f, 0}), "big"},
      {"just off the big part: it is finger-sized already", c->world_to_screen({-1.45f, 0.0f, 0}) + glm::vec2(12 * px, 0), "frame"},
  };
  for (const auto& k : cases) EXPECT_EQ(at(k.p), k.hit) << k.where;
  glm::vec2 lo, hi;
  w.touch_box(*w.find("trigger")->get<engine::HitArea>(), lo, hi);
  EXPECT_NEAR(hi.y - lo.y, 48 * px, 0.01f);

  r->screen_rect(lo, hi);
  EXPECT_NEAR(hi.x - lo.x, 48 * px, 0.01f);
  EXPECT_NEAR(hi.y - lo.y, 48 * px, 0.01f);
  rb->screen_rect(lo, hi);
  EXPECT_NEAR(hi.x - lo.x, 1170.0f, 0.01f);  // stretched across: as the screen is
  EXPECT_NEAR(hi.y - lo.y, 48 * px, 0.01f);
  r->takes_pointer = false;
  r->screen_rect(lo, hi);
  EXPECT_NEAR(hi.x - lo.x, 20 * w.ui_scale(), 0.01f);  // decoration keeps its size

  // The same phone on its side is not narrow: sizes and areas are as designed.
  w.set_screen_size({2532, 1170});
  ASSERT_FALSE(w.narrow());
  EXPECT_EQ(at(c->world_to_screen({0, 0, 0}) + glm::vec2(0, -20 * px)), "frame");
  r->takes_pointer = true;
  r->screen_rect(lo, hi);
  EXPECT_NEAR(hi.x - lo.x, 20 * w.ui_scale(), 0.01f);
}

TEST_F(CoreHitTesting, WorldAreasGetPressDragHoverAndReleaseEvenWhenLeftBehind) {
  using E = std::vector<std::string>;
  glm::vec2 on = screen_of({-4, 0.5f}), still_on = screen_of({-3.5f, 0.2f}), off = screen_of({6, -4});
  // Starts from an empty spot with the button up, so the frames below begin without a hovered or
  // pressed area.
  frame(off, false);
  // Hover is sent in every frame that the pointer is over the area, held or not, and comes after
  // press or drag.
  EXPECT_EQ(frame(on, false), E{"high.hover"});
  EXPECT_EQ(frame(on, true), (E{"high.press", "high.hover"}));
  EXPECT_EQ(frame(still_on, true), (E{"high.drag", "high.hover"}));
  EXPECT_EQ(frame(still_on, true), E{"high.hover"});  // held without moving: no drag
  // The pressed area keeps the pointer: it gets the drag even though the pointer is now over
  // nothing, and the hover stops. The release in the next frame goes to it for the same reason.
  EXPECT_EQ(frame(off, true), E{"high.drag"});
  EXPECT_EQ(frame(off, false), E{"high.release"});
  EXPECT_EQ(frame(off, false), E{});
}

TEST_F(CoreHitTesting, WidgetsGetEnterDownUpClickAndExit) {
  using E = std::vector<std::string>;
  // These are pixels. The last point is world (-7.5, -3.6), clear of every widget and area.
  glm::vec2 on_a{640, 360}, on_b{800, 360}, off{100, 100};
  frame(off, false);
  // Widgets get one enter and one exit at the border, not a hover in each frame.
  EXPECT_EQ(frame(on_a, false), E{"buttonA.enter"});
  EXPECT_EQ(frame(on_a, true), E{"buttonA.down"});
  // A click needs the press and the release over the same widget, and follows the up.
  EXPECT_EQ(frame(on_a, false), (E{"buttonA.up", "buttonA.click"}));
  // Pressed on one widget, released over another: up for the pressed one, no click.
  EXPECT_EQ(frame(on_a, true), E{"buttonA.down"});
  // Enter and exit follow the pointer while the drag stays with the pressed widget, so both
  // widgets are told something in one frame.
  EXPECT_EQ(frame(on_b, true), (E{"buttonA.exit", "buttonB.enter", "buttonA.drag"}));
  EXPECT_EQ(frame(on_b, false), E{"buttonA.up"});
  EXPECT_EQ(frame(off, false), E{"buttonB.exit"});
}

TEST_F(CoreHitTesting, ADestroyedOrSwitchedOffTargetGetsNoMoreMoments) {
  using E = std::vector<std::string>;
  glm::vec2 on = screen_of({-4, 0.5f});
  frame(on, true);
  world.find("high")->set_active(false);
  // With "high" gone from the hit test, "low" lies under the pointer. The button was already down,
  // so "low" gets a hover but no press.
  EXPECT_EQ(frame(on, true), E{"low.hover"});
  EXPECT_EQ(frame(on, false), E{"low.hover"});  // the press was on "high": nobody gets its release
  // A new press, this time on "low", which is then destroyed before the button comes up.
  frame(on, true);
  world.destroy(world.find("low"));
  EXPECT_EQ(frame(on, false), E{});
}

// A second finger works what lies under it while the pointer holds another part; inside its
// moments the pointer reads as that finger, and Fire1 stays held while either is down.
TEST_F(CoreHitTesting, ASecondFingerPressesDragsAndReleasesItsOwnPart) {
  using E = std::vector<std::string>;
  glm::vec2 high = screen_of({-4, 0.5f}), tie = screen_of({0, 3}), tie_moved = screen_of({0.3f, 3}), off = screen_of({6, -4});
  auto& in = world.input();
  frame(high, true);
  in.set_finger(1, tie, true);
  EXPECT_EQ(frame(high, true), (E{"high.hover", "tie_b.press", "tie_b.hover"}));
  EXPECT_EQ(g_pointer_at_press, std::vector<glm::vec2>{tie});
  EXPECT_EQ(in.pointer(), high) << "the pointer is the first finger again after the moments";

  in.set_finger(1, tie_moved, true);
  EXPECT_EQ(frame(high, true), (E{"high.hover", "tie_b.drag", "tie_b.hover"}));
  EXPECT_EQ(g_pointer_at_press, std::vector<glm::vec2>{tie_moved});

  // The first finger lifts: Fire1 is still held by the second.
  EXPECT_EQ(frame(high, false), (E{"high.hover", "high.release", "tie_b.hover"}));
  EXPECT_TRUE(in.button("Fire1"));
  EXPECT_FALSE(in.pointer_held());

  in.set_finger(1, off, false);
  EXPECT_EQ(frame(high, false), (E{"high.hover", "tie_b.release"}));
  EXPECT_FALSE(in.button("Fire1"));
  EXPECT_TRUE(in.button_up("Fire1"));
}

TEST_F(CoreHitTesting, ASecondFingerOnAWidgetGetsDownUpAndClick) {
  using E = std::vector<std::string>;
  auto& in = world.input();
  glm::vec2 off{100, 100};
  in.set_finger(1, {640, 360}, true);
  EXPECT_EQ(frame(off, false), (E{"buttonA.enter", "buttonA.down"}));
  in.set_finger(1, {640, 360}, false);
  EXPECT_EQ(frame(off, false), (E{"buttonA.exit", "buttonA.up", "buttonA.click"}));
  // A tap between two frames is still a press and a release.
  in.set_finger(1, {640, 360}, true);
  in.set_finger(1, {640, 360}, false);
  EXPECT_EQ(frame(off, false), (E{"buttonA.enter", "buttonA.down"}));
  EXPECT_EQ(frame(off, false), (E{"buttonA.exit", "buttonA.up", "buttonA.click"}));
}

// On a touch screen the pointer is finger 0: a tap on a widget clicks it, and once the finger
// lifts nothing stays hovered.
TEST_F(CoreHitTesting, AFingerTapOnAWidgetClicksItAndLeavesNothingHovered) {
  using E = std::vector<std::string>;
  auto& in = world.input();
  auto touch = [&](engine::TouchPhase phase) {
    g_events.clear();
    in.set_pointer({640, 360});
    in.set_primary(phase != TouchPhase::ended);
    in.set_fingers({{0, {640, 360}, {0, 0}, phase}});
    world.step();
    world.end_frame();
    return g_events;
  };
  EXPECT_EQ(touch(TouchPhase::began), (E{"buttonA.enter", "buttonA.down"}));
  EXPECT_EQ(touch(TouchPhase::ended), (E{"buttonA.exit", "buttonA.up", "buttonA.click"}));
}

TEST_F(CoreHitTesting, AFingerThatVanishesWithoutLiftingStillLetsGo) {
  using E = std::vector<std::string>;
  auto& in = world.input();
  in.set_fingers({{1, screen_of({0, 3}), {0, 0}, TouchPhase::began}});
  EXPECT_EQ(frame({100, 100}, false), (E{"tie_b.press", "tie_b.hover"}));
  in.set_fingers({});
  EXPECT_EQ(frame({100, 100}, false), E{"tie_b.release"});
}

// An area behind the others (a frame grabbed around its parts) takes the pointer only where no
// other area does, whatever its drawing order.
TEST_F(CoreHitTesting, AnAreaBehindTakesThePointerOnlyWhereNothingElseDoes) {
  engine::GameObject* frame_area = area("frame", {0, 0}, 50, {16, 9});
  frame_area->get<engine::HitArea>()->behind = true;
  EXPECT_EQ(name_at(screen_of({-4, 0.5f})), "high");
  EXPECT_EQ(name_at(screen_of({-6.5f, -3})), "frame");
  EXPECT_EQ(name_at(screen_of({8.5f, 0})), "(nothing)");
}

}  // namespace
