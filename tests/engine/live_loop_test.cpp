// The window's frame loop on a still screen, with the window's waits played by the test: the
// loop's clock moves only when it rests, and input arrives during a rest as it would from the
// window. Frames drawn, frames stepped and wake-ups are counted; nothing is timed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "engine/live_loop.h"
#include "engine/behaviour.h"
#include "engine/camera.h"
#include "engine/platform/renderer.h"
#include "engine/platform/window.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace {

class loop_bell : public engine::Behaviour {
 public:
  static inline std::vector<long> rung_in_frame;
  void ring() { rung_in_frame.push_back(time().frame); }
};
SALVO_CLASS(loop_bell) { c.op("ring", &loop_bell::ring); }

// A 320x240 off-screen window showing one button in the middle (360x180 reference pixels).
class StillLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    loop_bell::rung_in_frame.clear();
    ASSERT_TRUE(window.open("still loop", {320, 240}, true));
    renderer = std::make_unique<engine::platform::Renderer>(window);
    world.set_screen_size(window.size());
    engine::GameObject* cam = world.create("Main Camera");
    cam->tag = "MainCamera";
    cam->add<engine::Camera>()->background = {0, 0, 0, 1};
    engine::GameObject* b = world.create("button");
    b->add<engine::UiRect>()->size = {360, 180};
    b->add<engine::UiImage>()->color = {1, 1, 1, 1};
    button = b->add<engine::UiButton>();
    bell = world.create("bell")->add<loop_bell>();
  }
  engine::LiveLoopParts parts() {
    return {world,
            [this] {
              world.step();
              bool drew = renderer->draw(world, true);
              world.end_frame();
              if (drew) window.present();
              return drew;
            },
            [this] { return renderer->busy(); },
            [this](double seconds) {
              asked.push_back(seconds);
              if (during_rest) return during_rest(seconds);
              // By default the time passes; a spell with nothing due ends with an event after
              // two seconds (a mouse moved), so that a loop left to itself goes on.
              clock += seconds;
              if (seconds < 0.25) return idle = 0, false;
              return ++idle % 8 == 0;
            },
            [this] { return shown; },
            [] { return false; },
            [this](bool held) { sounds_held.push_back(held); },
            [this] { shown = true; },
            [this] { return clock; }};
  }
  // Turns the loop until it sleeps a still spell; false if it never does within `turns`.
  bool until_still(engine::LiveLoop& loop, int turns = 20) {
    long before = loop.rests();
    for (int i = 0; i < turns && loop.rests() == before; ++i) loop.turn();
    return loop.rests() > before;
  }
  uint32_t centre_pixel() { return renderer->read_frame()->pixel(160, 120); }

  engine::platform::Window window;
  engine::World world;
  std::unique_ptr<engine::platform::Renderer> renderer;
  engine::UiButton* button = nullptr;
  loop_bell* bell = nullptr;
  double clock = 1000.0;
  bool shown = true;
  std::vector<double> asked;               // each rest the loop asked the window for
  std::function<bool(double)> during_rest;  // what happens while it rests; default: the time passes
  std::vector<bool> sounds_held;
  int idle = 0;
};

TEST_F(StillLoop, AStillScreenStopsDrawingAndThePressThatEndsTheSpellIsDrawnInTheNextFrame) {
  engine::LiveLoop loop(parts());
  // The first frame is drawn, the second shows the same and is not, and the loop sleeps with
  // nothing due: until input comes.
  int slices = 0;
  during_rest = [&](double seconds) {
    clock += seconds;
    if (++slices < 12) return false;  // three seconds of stillness, in the loop's slices
    world.input().set_pointer({160, 120});
    world.input().set_primary(true);
    return true;  // the press is waiting
  };
  ASSERT_TRUE(until_still(loop));
  EXPECT_EQ(loop.frames(), 2);
  EXPECT_EQ(loop.drawn(), 1);
  // The whole spell went by inside one turn, in the slices that look for a stop signal: no
  // frame was stepped.
  EXPECT_EQ(slices, 12);
  EXPECT_EQ(asked, std::vector<double>(12, 0.25));
  EXPECT_EQ(world.time().frame, 2);
  uint32_t before = centre_pixel();

  // The very next frame steps the press and draws it.
  loop.turn();
  EXPECT_EQ(loop.frames(), 3);
  EXPECT_EQ(loop.drawn(), 2);
  EXPECT_TRUE(button->pressed());
  EXPECT_NE(centre_pixel(), before);
  // The spell's length reached the game's clock.
  EXPECT_GE(world.time().real_time, 2.9f);

  // Held, the button keeps the loop stepping (not drawing): the hold is input to work on.
  during_rest = nullptr;
  long rests = loop.rests();
  for (int i = 0; i < 5; ++i) loop.turn();
  EXPECT_EQ(loop.rests(), rests);
  EXPECT_EQ(loop.drawn(), 2);
  EXPECT_EQ(loop.frames(), 8);
  // Let go: the release is drawn, then the screen is still again.
  world.input().set_primary(false);
  loop.turn();
  EXPECT_EQ(loop.drawn(), 3);
  EXPECT_TRUE(until_still(loop));
  EXPECT_EQ(loop.drawn(), 3);
}

TEST_F(StillLoop, ADelayedCallWakesTheLoopWhenItIsDueAtTheGameSpeed) {
  const struct {
    float speed, delay;
    double sleep_from, sleep_to;
  } cases[] = {{1.0f, 1.5f, 1.4, 1.5}, {2.0f, 1.5f, 0.7, 0.75}, {0.5f, 0.5f, 0.9, 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    loop_bell::rung_in_frame.clear();
    asked.clear();
    world.time().speed = c.speed;
    engine::LiveLoop loop(parts());
    ASSERT_TRUE(until_still(loop));
    // Something drawn sets the call going, as a press would.
    button->object().get<engine::UiImage>()->color = {c.speed / 2, 1, 0, 1};
    loop.turn();
    bell->invoke("ring", c.delay);
    asked.clear();
    ASSERT_TRUE(until_still(loop));
    // One sleep to the due time, however long: no wake-ups before it.
    double slept = 0;
    for (double a : asked) slept += a;
    EXPECT_EQ(asked.size(), size_t(std::ceil(slept / 0.25 - 1e-9)));
    EXPECT_TRUE(slept >= c.sleep_from && slept <= c.sleep_to) << slept;
    EXPECT_TRUE(loop_bell::rung_in_frame.empty());
    long frame = world.time().frame;
    loop.turn();
    ASSERT_EQ(loop_bell::rung_in_frame.size(), 1u);
    EXPECT_EQ(loop_bell::rung_in_frame[0], frame + 1);  // in the first frame after the sleep
  }
}

TEST_F(StillLoop, AHiddenWindowStepsNothingHoldsTheSoundsAndStopsTheGameClock) {
  engine::LiveLoop loop(parts());
  ASSERT_TRUE(until_still(loop));
  button->object().get<engine::UiImage>()->color = {0, 1, 0, 1};
  loop.turn();  // drawn: the still spell is on the clocks, and no other begins
  long frames = loop.frames();
  float game_time = world.time().time;
  shown = false;
  int looks = 0;
  during_rest = [&](double seconds) {
    clock += seconds;
    return ++looks == 40;  // ten seconds of looks, then the window is shown again (an event)
  };
  loop.turn();
  EXPECT_EQ(loop.frames(), frames);
  EXPECT_EQ(looks, 40);
  EXPECT_EQ(sounds_held, std::vector<bool>{true});
  during_rest = nullptr;
  loop.turn();  // shown: the sounds carry on and the frame is stepped, as after a short stall
  EXPECT_EQ(sounds_held, (std::vector<bool>{true, false}));
  EXPECT_EQ(loop.frames(), frames + 1);
  EXPECT_LT(world.time().time - game_time, 0.2f);
}

}  // namespace
