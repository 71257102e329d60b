// Two fingers on MG4 through the window's own touch events: one finger holds the trigger while
// the other works the magazine and the handle. SDL has no way to make a touch screen from the
// outside, so the fingers are pushed into SDL's event queue, which the window reads as it would
// a touch screen's. Off screen by default; SALVO_TEST_WINDOW=1 opens a real window (under Xvfb,
// for instance) so the same events travel through that video driver.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <memory>

#include "app/targets.h"
#include "core/settings_keys.h"
#include "engine/log.h"
#include "engine/platform/window.h"
#include "engine/store.h"
#include "engine/world.h"
#include "firing/counters.h"
#include "firing/mguntrigger.h"
#include "handling/clip_scripts.h"
#include "handling/gizmo.h"
#include "handling/selectors.h"

namespace {

class TwoFingersInTheWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* real = std::getenv("SALVO_TEST_WINDOW");
    bool shown = real && std::string(real) == "1";
    ASSERT_TRUE(window.open("two fingers", {1280, 720}, !shown));
    if (shown) {
      EXPECT_STRNE(SDL_GetCurrentVideoDriver(), "offscreen") << "a real window was asked for";
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    w.set_screen_size(window.size());
    w.time().fixed_dt = 1 / 60.f;
    w.store().set_string("PrviPut", "no");
    settings::write(w.store(), settings::vr_Oruzja, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    w.store().set_int("menu_pozicija", 1);
    ASSERT_TRUE(w.load_scene("main"));
    app::show_gun_side(w);
    frames(30);
  }
  // A finger event at a game point (pixels, y up), as a touch screen reports it.
  void finger(Uint32 type, SDL_FingerID id, glm::vec2 at) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = at.x / float(w.screen_size().x);
    e.tfinger.y = 1.0f - at.y / float(w.screen_size().y);
    e.common.timestamp = SDL_GetTicks();
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      window.poll(w);
      w.step();
      w.end_frame();
    }
  }
  glm::vec2 at(const char* name) { return app::screen_point_of(w, *w.find(name)); }
  // One finger's swipe from a part, over n frames, then lifted.
  void swipe(SDL_FingerID id, const char* name, glm::vec2 by, int n) {
    glm::vec2 from = at(name);
    finger(SDL_FINGERDOWN, id, from);
    frames(1);
    for (int i = 1; i <= n; ++i) {
      finger(SDL_FINGERMOTION, id, from + by * (float(i) / float(n)));
      frames(1);
    }
    finger(SDL_FINGERUP, id, from + by);
    frames(1);
  }

  engine::LogCapture quiet;
  engine::platform::Window window;
  engine::World w{{SALVO_ASSETS_DIR}};
};

TEST_F(TwoFingersInTheWindow, TheTriggerHeldByOneFingerIsSilentWhileTheOtherWorksTheGun) {
  swipe(7, "clip", {0, 0}, 1);
  frames(20);
  ASSERT_TRUE(clip_script::clip);
  swipe(7, "rel_button", {-400, 0}, 12);
  swipe(7, "lock", {-250, 0}, 8);
  frames(20);
  ASSERT_TRUE(gizmo::OnceReloaded);
  ASSERT_TRUE(swipeHoriz::auto_);

  // The first finger rests on the trigger: it fires.
  glm::vec2 trigger = at("trigger");
  finger(SDL_FINGERDOWN, 7, trigger);
  frames(30);
  int fired = mguntrigger::P;
  EXPECT_GT(fired, 0);

  // The second finger takes the magazine out: silent while it is down, the chambered round
  // goes as soon as it lifts.
  finger(SDL_FINGERDOWN, 8, at("clip"));
  frames(30);
  EXPECT_FALSE(clip_script::clip);
  EXPECT_TRUE(clip_script::prstDole);
  EXPECT_EQ(mguntrigger::P, fired);
  EXPECT_EQ(bulletsNo::Bullets, 1);
  finger(SDL_FINGERUP, 8, at("clip"));
  frames(20);
  EXPECT_EQ(mguntrigger::P, fired + 1);

  // A fresh magazine and the handle racked by the second finger: the held trigger fires again
  // once that finger lifts.
  swipe(8, "clip", {0, 0}, 1);
  frames(10);
  EXPECT_EQ(bulletsNo::Bullets, 50);
  swipe(8, "rel_button", {-400, 0}, 12);
  EXPECT_EQ(bulletsNo::Bullets, 50) << "silent while the handle's finger was down";
  frames(30);
  EXPECT_GT(mguntrigger::P, fired + 1);
  EXPECT_LT(bulletsNo::Bullets, 50);
  finger(SDL_FINGERUP, 7, trigger);
  frames(2);
}

}  // namespace
