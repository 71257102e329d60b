// The window's events as the game sees them: pointer in game pixels (origin bottom-left, y up),
// the primary button, the scroll axis, keys by name, the back key, fingers, focus loss, resizes.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/camera.h"
#include "engine/platform/virtual_gamepad.h"
#include "engine/platform/window.h"
#include "engine/world.h"

namespace {

using engine::TouchPhase;

std::vector<std::string> g_moments;
class window_finger_probe : public engine::Behaviour {
 public:
  void on_press() override { g_moments.push_back(object().name() + ".press"); }
  void on_release() override { g_moments.push_back(object().name() + ".release"); }
};
SALVO_CLASS(window_finger_probe) {}

class WindowEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window.open("window test", {320, 240}, true));
    world.set_screen_size(window.size());
    // Opening the window may queue events of its own. Drop them, so that a frame sees only what
    // the test pushes.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void push(SDL_Event e) {
    e.common.timestamp = SDL_GetTicks();
    // SDL copies the event into its queue and returns 1; 0 would mean that an event filter had
    // dropped it.
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  // Takes SDL's coordinates, with the origin at the top left and y down. Motion and button events
  // use different members of the event union, so the type decides which is filled.
  void mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) e.motion.x = x, e.motion.y = y;
    else e.button.x = x, e.button.y = y, e.button.button = button, e.button.state = type == SDL_MOUSEBUTTONDOWN;
    push(e);
  }
  void key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    e.key.state = type == SDL_KEYDOWN;
    push(e);
  }
  // SDL gives finger positions as fractions of the window, from 0 to 1, not in pixels.
  void finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x, e.tfinger.y = y;
    push(e);
  }
  // Plays one frame of input: poll takes the queued events and begin_frame makes them the state
  // the tests read. Events pushed before the same call therefore arrive together. The result is
  // false once the window is to close.
  bool frame() {
    bool open = window.poll(world);
    world.input().begin_frame();
    return open;
  }
  engine::platform::Window window;
  engine::World world;
};

TEST_F(WindowEvents, MouseGivesThePointerWithYUpAndTheLeftButtonIsFire1) {
  mouse(SDL_MOUSEMOTION, 10, 20);
  ASSERT_TRUE(frame());
  // The height is 240, so y 20 from the top becomes 220 from the bottom.
  EXPECT_EQ(world.input().pointer(), glm::vec2(10, 220));
  EXPECT_FALSE(world.input().button("Fire1"));

  mouse(SDL_MOUSEBUTTONDOWN, 300, 230, SDL_BUTTON_RIGHT);  // not the primary button
  frame();
  EXPECT_FALSE(world.input().button("Fire1"));
  mouse(SDL_MOUSEBUTTONDOWN, 300, 230);
  frame();
  EXPECT_TRUE(world.input().button_down("Fire1"));
  // No motion event was sent, so the button event must move the pointer itself, to 240 - 230 = 10.
  EXPECT_EQ(world.input().pointer(), glm::vec2(300, 10));
  mouse(SDL_MOUSEBUTTONUP, 300, 230);
  frame();
  EXPECT_TRUE(world.input().button_up("Fire1"));
}

TEST_F(WindowEvents, WheelKeysAndBack) {
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 2;
  wheel.wheel.preciseY = 2.0f;
  push(wheel);
  key(SDL_KEYDOWN, SDLK_SPACE);
  key(SDL_KEYDOWN, SDLK_r);
  frame();
  // A wheel step counts 0.1 on this axis, so two steps give 0.2. The axis falls back to 0 in the
  // next frame.
  EXPECT_FLOAT_EQ(world.input().axis("Mouse ScrollWheel"), 0.2f);
  EXPECT_TRUE(world.input().key_down("space"));
  EXPECT_TRUE(world.input().key("r"));
  EXPECT_FALSE(world.input().back_down());

  key(SDL_KEYDOWN, SDLK_SPACE, true);  // auto-repeat is no new press
  key(SDL_KEYUP, SDLK_r);
  frame();
  EXPECT_FLOAT_EQ(world.input().axis("Mouse ScrollWheel"), 0.0f);
  EXPECT_TRUE(world.input().key("space"));
  EXPECT_FALSE(world.input().key_down("space"));
  EXPECT_TRUE(world.input().key_up("r"));

  // Both the Escape key and Android's back key count as back, and only in the frame where they go
  // down.
  for (SDL_Keycode back : {SDLK_ESCAPE, SDLK_AC_BACK}) {
    key(SDL_KEYDOWN, back);
    frame();
    EXPECT_TRUE(world.input().back_down()) << back;
    key(SDL_KEYUP, back);
    frame();
    EXPECT_FALSE(world.input().back_down());
  }
}

// A gamepad plays the keyboard's shortcuts; A and the right trigger both hold fire until both let go.
TEST_F(WindowEvents, GamepadButtonsPlayTheKeyboardShortcuts) {
  auto button = [&](Uint8 b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = b;
    push(e);
  };
  auto trigger = [&](Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    e.caxis.value = value;
    push(e);
  };
  button(SDL_CONTROLLER_BUTTON_X, true);
  button(SDL_CONTROLLER_BUTTON_Y, true);
  button(SDL_CONTROLLER_BUTTON_B, true);
  button(SDL_CONTROLLER_BUTTON_A, true);
  button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
  button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
  frame();
  EXPECT_TRUE(world.input().key("k"));
  EXPECT_TRUE(world.input().key("z"));
  EXPECT_TRUE(world.input().key("x"));
  EXPECT_TRUE(world.input().key("r"));
  EXPECT_TRUE(world.input().key("m"));
  EXPECT_TRUE(world.input().key("l"));
  EXPECT_TRUE(world.input().key("space"));

  trigger(30000);
  button(SDL_CONTROLLER_BUTTON_A, false);
  frame();
  EXPECT_TRUE(world.input().key("space")) << "the trigger still holds fire";
  trigger(0);
  frame();
  EXPECT_FALSE(world.input().key("space"));

  button(SDL_CONTROLLER_BUTTON_BACK, true);
  frame();
  EXPECT_TRUE(world.input().back_down());
}

// The test pad arrives through SDL's own controller path: device added, then its buttons.
TEST_F(WindowEvents, TheVirtualGamepadWorksThroughSdlsControllerEvents) {
  engine::platform::VirtualGamepad pad;
  ASSERT_TRUE(pad.attach());
  frame();  // the pad is added and opened
  EXPECT_TRUE(pad.apply("y down"));
  frame();
  EXPECT_TRUE(world.input().key("m"));
  EXPECT_TRUE(pad.apply("y up"));
  EXPECT_TRUE(pad.apply("a down"));
  frame();
  EXPECT_FALSE(world.input().key("m"));
  EXPECT_TRUE(world.input().key("space"));
  for (const char* bad : {"q down", "a sideways", "a down now", "down"}) EXPECT_FALSE(pad.apply(bad)) << bad;
  EXPECT_TRUE(world.input().key("space")) << "a bad line changes nothing";
}

// A press and its release that reach the program within one frame are both seen, one a frame, so a
// quick tap from a loaded test driver is never lost.
TEST_F(WindowEvents, AVirtualTapWithinOneFrameIsPressedThenReleased) {
  int saved = dup(STDIN_FILENO), ends[2];
  ASSERT_EQ(pipe(ends), 0);
  dup2(ends[0], STDIN_FILENO);
  close(ends[0]);
  std::vector<bool> held;
  {
    engine::platform::VirtualGamepad pad;
    ASSERT_TRUE(pad.attach());
    frame();
    const std::string lines = "a down\nx down\na up\nx up\n";
    ASSERT_EQ(write(ends[1], lines.data(), lines.size()), ssize_t(lines.size()));
    for (int i = 0; i < 3; ++i) {
      pad.pump();
      frame();
      held.push_back(world.input().key("space") && world.input().key("r"));
    }
  }
  close(ends[1]);
  dup2(saved, STDIN_FILENO);
  close(saved);
  EXPECT_EQ(held, (std::vector<bool>{true, false, false}));
}

// A pad pulled out mid-burst sends no release: the window lets go of what it held, and keeps what
// another pad still holds. A pad plugged in later works from its first button.
TEST_F(WindowEvents, AnUnpluggedPadLetsGoAndOnePluggedInLaterWorksAtOnce) {
  engine::platform::VirtualGamepad one, two;
  ASSERT_TRUE(one.attach());
  frame();
  ASSERT_TRUE(one.apply("a down"));
  ASSERT_TRUE(one.apply("x down"));
  frame();
  ASSERT_TRUE(world.input().key("space"));
  ASSERT_TRUE(world.input().key("r"));
  ASSERT_TRUE(two.attach());
  frame();
  ASSERT_TRUE(two.apply("x down"));
  frame();
  EXPECT_TRUE(one.apply("unplug"));
  frame();
  EXPECT_FALSE(world.input().key("space")) << "the trigger is let go";
  EXPECT_TRUE(world.input().key("r")) << "the other pad still holds it";
  EXPECT_FALSE(one.apply("a up")) << "an unplugged pad has no buttons";

  EXPECT_TRUE(one.apply("plug"));
  frame();
  EXPECT_TRUE(one.apply("a down"));
  frame();
  EXPECT_TRUE(world.input().key("space")) << "the pad plugged in again fires at once";
}

TEST_F(WindowEvents, FingersBecomeTouchesAndTheFirstIsThePrimaryPointer) {
  finger(SDL_FINGERDOWN, 77, 0.25f, 0.25f);
  frame();
  ASSERT_EQ(world.input().touch_count(), 1);
  EXPECT_EQ(world.input().touches()[0].id, 0);
  EXPECT_EQ(world.input().touches()[0].phase, TouchPhase::began);
  EXPECT_EQ(world.input().touches()[0].position, glm::vec2(80, 180));
  EXPECT_TRUE(world.input().button_down("Fire1"));
  EXPECT_EQ(world.input().pointer(), glm::vec2(80, 180));

  finger(SDL_FINGERDOWN, 78, 0.75f, 0.5f);
  finger(SDL_FINGERMOTION, 77, 0.5f, 0.25f);
  frame();
  ASSERT_EQ(world.input().touch_count(), 2);
  EXPECT_EQ(world.input().touches()[0].phase, TouchPhase::moved);
  EXPECT_EQ(world.input().touches()[1].id, 1);
  EXPECT_EQ(world.input().touches()[1].phase, TouchPhase::began);
  EXPECT_EQ(world.input().pointer(), glm::vec2(160, 180));

  frame();  // nothing new: both rest
  ASSERT_EQ(world.input().touch_count(), 2);
  EXPECT_EQ(world.input().touches()[0].phase, TouchPhase::stationary);

  finger(SDL_FINGERUP, 77, 0.5f, 0.25f);
  frame();
  ASSERT_EQ(world.input().touch_count(), 2);
  EXPECT_EQ(world.input().touches()[0].phase, TouchPhase::ended);
  EXPECT_TRUE(world.input().pointer_went_up());
  EXPECT_TRUE(world.input().button("Fire1")) << "the second finger still holds Fire1";
  frame();
  ASSERT_EQ(world.input().touch_count(), 1);
  EXPECT_EQ(world.input().touches()[0].id, 1);

  finger(SDL_FINGERDOWN, 79, 0.1f, 0.1f);  // the lowest free id comes back
  frame();
  ASSERT_EQ(world.input().touch_count(), 2);
  EXPECT_EQ(world.input().touches()[1].id, 0);
}

// Two fingers straight from SDL's touch events, each pressing and releasing the part under it
// while the other stays down: the touch screen's path through the whole frame.
TEST_F(WindowEvents, TwoFingersAtOnceEachWorkTheirOwnPart) {
  engine::GameObject* cam = world.create("Main Camera");
  cam->tag = "MainCamera";
  cam->add<engine::Camera>()->orthographic_size = 5.0f;
  for (auto [name, x] : {std::pair{"left", -3.0f}, std::pair{"right", 3.0f}}) {
    engine::GameObject* o = world.create(name);
    o->position = {x, 0.0f, 0.0f};
    o->add<engine::HitArea>()->size = {2.0f, 2.0f};
    o->add<window_finger_probe>();
  }
  auto step = [&] {
    g_moments.clear();
    window.poll(world);
    world.step();
    world.end_frame();
    return g_moments;
  };
  using E = std::vector<std::string>;
  // 320x240 shows 13.3 x 10 units: x = -3 and 3 sit at 0.275 and 0.725 of the width.
  finger(SDL_FINGERDOWN, 11, 0.275f, 0.5f);
  EXPECT_EQ(step(), E{"left.press"});
  finger(SDL_FINGERDOWN, 12, 0.725f, 0.5f);
  EXPECT_EQ(step(), E{"right.press"});
  EXPECT_EQ(world.input().touch_count(), 2);
  finger(SDL_FINGERUP, 12, 0.725f, 0.5f);
  EXPECT_EQ(step(), E{"right.release"});
  EXPECT_TRUE(world.input().button("Fire1")) << "the first finger is still down";
  finger(SDL_FINGERUP, 11, 0.275f, 0.5f);
  EXPECT_EQ(step(), E{"left.release"});
  EXPECT_FALSE(world.input().button("Fire1"));
}

TEST_F(WindowEvents, LosingFocusReleasesWhatWasHeld) {
  mouse(SDL_MOUSEBUTTONDOWN, 50, 50);
  key(SDL_KEYDOWN, SDLK_SPACE);
  frame();
  ASSERT_TRUE(world.input().button("Fire1"));
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  // The event must carry this window's id, as a real one would.
  focus.window.windowID = SDL_GetWindowID(window.sdl_window());
  push(focus);
  frame();
  // No release was pushed for the button or the key, so losing focus alone must let go of both.
  EXPECT_FALSE(world.input().button("Fire1"));
  EXPECT_FALSE(world.input().key("space"));
}

TEST_F(WindowEvents, ResizeUpdatesTheScreenSizeAndQuitClosesIt) {
  // SDL reports the new size through its event queue, so the world learns of it when the next
  // frame polls.
  SDL_SetWindowSize(window.sdl_window(), 400, 300);
  EXPECT_TRUE(frame());
  EXPECT_EQ(world.screen_size(), glm::ivec2(400, 300));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push(quit);
  EXPECT_FALSE(frame());
  EXPECT_FALSE(frame());  // stays closed
}

TEST(WindowOpen, HeadlessRunsOffScreenOnOpenGLWithBatching) {
  engine::platform::Window w;
  ASSERT_TRUE(w.open("headless", {64, 48}, true));
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
  EXPECT_EQ(w.backend(), "opengl");
  EXPECT_EQ(w.size(), glm::ivec2(64, 48));
  // A headless window must leave SDL's audio unopened.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_RENDER_BATCHING), "1");
}

}  // namespace

// Nothing else waits for the GL work headless, so the window must: without it llvmpipe queues
// every frame the CPU hands it, and a run's memory grows with its length.
TEST(WindowOpen, PresentKeepsTheDriverAtMostAFrameBehind) {
  using engine::platform::FramePacer;
  engine::platform::Window w;
  ASSERT_TRUE(w.open("frames in flight", {1920, 1080}, true));
  ASSERT_TRUE(w.pacer().fenced()) << "llvmpipe offers GL fences";
  SDL_Renderer* r = w.sdl_renderer();
  for (int frame = 0; frame < 60; ++frame) {
    for (int i = 0; i < 40; ++i) {
      SDL_SetRenderDrawColor(r, Uint8(frame * 4), Uint8(i * 6), 90, 255);
      SDL_Rect rect{i * 7, i * 3, 1920 - i * 14, 1080 - i * 6};
      SDL_RenderFillRect(r, &rect);
    }
    w.present();
    ASSERT_LT(w.pacer().in_flight(), FramePacer::kFramesInFlight) << "after frame " << frame;
  }
}
