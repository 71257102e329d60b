// The guns as the player gets them, magazine-fed and belt-fed: each opens in the real scene
// without a load error, every part a finger works takes its own presses (no neighbour's hit area
// covers it, seated or with the feed out), and every sound it names was synthesised.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/targets.h"
#include "core/save_load_GlobalSettings.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "firing/counters.h"
#include "firing/gatlingtrigger.h"
#include "firing/mguntrigger.h"
#include "gunscene/gun_reach.h"
#include "handling/clip_scripts.h"
#include "handling/gizmo.h"
#include "handling/reload_script.h"
#include "handling/selectors.h"
#include "shared/weapon_tables.h"

namespace {

struct Gun {
  int weapon;           // weapon index, also its menu position with the identity order
  const char* name;
  int capacity;
  const char* selector;  // the selector class on "lock"
};

void PrintTo(const Gun& g, std::ostream* os) { *os << g.name; }

const Gun kGuns[] = {
    {1, "MG4", 50, "swipeHoriz"},
    {3, "MG6", 30, "kalasLock"},
    {4, "MG7", 30, "kalasLock"},
    {10, "MG10", 30, "swipeHoriz"},
};

// Opens the gun at `weapon` in the real "main" scene.
template <class Param>
class OpenedGunTest : public ::testing::TestWithParam<Param> {
 protected:
  void SetUp() override {
    engine::Registry::instance().reset_class_fields();
    for (int i = 0; i < weapon_tables::kWeapons; ++i) save_load_GlobalSettings::vr_Oruzja.push_back(i);
    w.set_screen_size({1920, 1080});
    w.time().fixed_dt = 1 / 60.f;
    w.store().set_int("menu_pozicija", this->GetParam().weapon);
  }

  // Loads "main" and lets the set-up spawn the gun; returns the errors logged on the way.
  std::vector<std::string> open_gun() {
    engine::LogCapture log;
    EXPECT_TRUE(w.load_scene("main"));
    app::show_gun_side(w);
    w.run_frames(30);
    std::vector<std::string> errors;
    for (const auto& l : log.lines())
      if (l.level == engine::LogLevel::error) errors.push_back(l.text);
    return errors;
  }

  // The object a press at the centre of `part`'s hit area lands on.
  std::string pressed_at(const char* part) {
    engine::GameObject* o = w.find(part);
    if (!o) return std::string("(no ") + part + ")";
    engine::GameObject* hit = w.hit_test(app::screen_point_of(w, *o));
    return hit ? hit->name() : "(nothing)";
  }

  bool made(const engine::SoundClipPtr& c) const { return c && !c->silent_placeholder && !c->samples.empty(); }

  engine::World w{{SALVO_ASSETS_DIR}};
};

using GunTemplateTest = OpenedGunTest<Gun>;

TEST_P(GunTemplateTest, OpensCleanlyWithItsCounterAndParts) {
  for (const auto& e : open_gun()) ADD_FAILURE() << e;
  engine::GameObject* holder = w.find("MasterParent");
  ASSERT_NE(holder, nullptr);
  ASSERT_NE(holder->child(0), nullptr);
  EXPECT_EQ(holder->child(0)->name(), GetParam().name);
  EXPECT_EQ(bulletsNo::max_bullets, GetParam().capacity);
  EXPECT_EQ(w.components_of(GetParam().selector).size(), 1u);
  for (const char* part : {"trigger", "rel_button", "clip", "lock", "rel_panel", "eff_pucaj", "smoke", "Smoke",
                           "Caure", "Caura", "Meci", "gui_bullets"})
    EXPECT_NE(w.find(part), nullptr) << part;
}

TEST_P(GunTemplateTest, EveryWorkedPartTakesItsOwnPresses) {
  open_gun();
  for (const char* part : {"trigger", "rel_button", "clip", "lock"}) EXPECT_EQ(pressed_at(part), part);
  // Seated, the magazine sits between the trigger and the well: both still answer.
  w.find("clip")->get<clip_script>()->on_press();
  w.find("clip")->get<clip_script>()->on_release();
  w.run_frames(30);
  ASSERT_TRUE(clip_script::clip);
  for (const char* part : {"trigger", "clip", "lock"}) EXPECT_EQ(pressed_at(part), part);
}

TEST_P(GunTemplateTest, EverySoundItNamesWasMade) {
  open_gun();
  auto* trig = w.find("trigger")->get<mguntrigger>();
  EXPECT_TRUE(made(trig->GunShot) && made(trig->Shells_falls) && made(trig->Locked));
  auto* handle = w.find("rel_button")->get<gizmo>();
  EXPECT_TRUE(made(handle->Gun_Reload_Back) && made(handle->Gun_Reload_Fwd) && made(handle->Bull_Fall));
  auto* feed = w.find("clip")->get<clip_script>();
  EXPECT_TRUE(made(feed->clip_in) && made(feed->clip_out));
  if (auto* lever = w.find("lock")->get<swipeHoriz>()) {
    EXPECT_TRUE(made(lever->on) && made(lever->off));
  }
  if (auto* lever = w.find("lock")->get<kalasLock>()) {
    EXPECT_TRUE(made(lever->on) && made(lever->off));
  }
}

INSTANTIATE_TEST_SUITE_P(MagazineGuns, GunTemplateTest, ::testing::ValuesIn(kGuns),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- belt-fed guns ---------------------------------------------------------------------------

struct BeltGun {
  int weapon;
  const char* name;
  int capacity;
  bool tap_handle;  // reload_script on "rel_button" rather than the dragged gizmo
  bool lever;       // a selector a finger works (full-automatic-only guns have none)
};

void PrintTo(const BeltGun& g, std::ostream* os) { *os << g.name; }

const BeltGun kBeltGuns[] = {
    {0, "MG2", 50, false, true},  {2, "MG5", 50, false, true}, {6, "MG1", 100, true, true},
    {7, "MG3", 50, false, false}, {8, "MG8", 50, false, true}, {9, "MG9", 50, false, true},
    {11, "MG11", 50, true, true},
};

using BeltGunTemplateTest = OpenedGunTest<BeltGun>;

TEST_P(BeltGunTemplateTest, OpensCleanlyWithItsBeltAndParts) {
  for (const auto& e : open_gun()) ADD_FAILURE() << e;
  ASSERT_NE(w.find("MasterParent")->child(0), nullptr);
  EXPECT_EQ(w.find("MasterParent")->child(0)->name(), GetParam().name);
  EXPECT_EQ(bulletsNo::max_bullets, GetParam().capacity);
  EXPECT_EQ(w.components_of("gatlingtrigger").size(), 1u);
  EXPECT_EQ(w.components_of(GetParam().tap_handle ? "reload_script" : "gizmo").size(), 1u);
  for (int i = 1; i <= gatlingtrigger::kBeltRounds; ++i) EXPECT_NE(w.find("MetakR" + std::to_string(i)), nullptr) << i;
  EXPECT_EQ(w.find("MetakR51"), nullptr) << "the belt on screen is 50 rounds, whatever the box holds";
  for (const char* part : {"trigger", "rel_button", "clipGO", "clip", "lock", "eff_pucaj", "smoke", "Smoke", "Caure",
                           "Caura", "Links", "Meci", "gui_bullets"})
    EXPECT_NE(w.find(part), nullptr) << part;
  auto* trig = w.find("trigger")->get<gatlingtrigger>();
  if (trig->doubleBarrel) {
    for (const char* part : {"eff_pucaj1", "smoke1"}) EXPECT_NE(w.find(part), nullptr) << part;
  }
}

TEST_P(BeltGunTemplateTest, EveryWorkedPartTakesItsOwnPresses) {
  open_gun();
  std::vector<const char*> parts = {"trigger", "rel_button", "clip"};
  if (GetParam().lever) parts.push_back("lock");
  for (const char* part : parts) EXPECT_EQ(pressed_at(part), part) << "box open";
  w.find("clip")->get<clip_script>()->on_press();
  w.find("clip")->get<clip_script>()->on_release();
  w.run_frames(30);
  ASSERT_TRUE(clip_script::clip);
  for (const char* part : parts) EXPECT_EQ(pressed_at(part), part) << "box closed";
}

TEST_P(BeltGunTemplateTest, EverySoundItNamesWasMade) {
  open_gun();
  auto* trig = w.find("trigger")->get<gatlingtrigger>();
  EXPECT_TRUE(made(trig->GunShot) && made(trig->Shells_falls) && made(trig->Locked));
  if (auto* handle = w.find("rel_button")->get<gizmo>()) {
    EXPECT_TRUE(made(handle->Gun_Reload_Back) && made(handle->Gun_Reload_Fwd) && made(handle->Bull_Fall));
  }
  if (auto* handle = w.find("rel_button")->get<reload_script>()) {
    EXPECT_TRUE(made(handle->Gun_Reload_Back) && made(handle->Gun_Reload_Fwd));
  }
  auto* feed = w.find("clip")->get<clip_script>();
  EXPECT_TRUE(made(feed->clip_in) && made(feed->clip_out));
  auto* lever = w.find("lock")->get<swipeHoriz>();
  ASSERT_NE(lever, nullptr);
  EXPECT_TRUE(made(lever->on) && made(lever->off));
}

// The belt as shown with the box seated reads as one belt: no two neighbouring rounds on screen
// lie much farther apart than the belt's usual spacing (a short belt's never-shown rounds leave
// no gap in mid-air).
TEST_P(BeltGunTemplateTest, TheRoundsShownReadAsOneBelt) {
  open_gun();
  w.find("clip")->get<clip_script>()->on_press();
  w.find("clip")->get<clip_script>()->on_release();
  w.run_frames(40);
  std::vector<glm::vec3> shown;
  for (int i = 1; i <= gatlingtrigger::kBeltRounds; ++i) {
    engine::GameObject* r = w.find("MetakR" + std::to_string(i));
    ASSERT_NE(r, nullptr);
    if (r->get<engine::SpriteRenderer>()->shown) shown.push_back(r->world_position());
  }
  ASSERT_GE(shown.size(), 40u);
  std::vector<float> gaps;
  for (size_t i = 1; i < shown.size(); ++i) gaps.push_back(glm::distance(glm::vec2(shown[i]), glm::vec2(shown[i - 1])));
  std::vector<float> sorted = gaps;
  std::sort(sorted.begin(), sorted.end());
  float usual = sorted[sorted.size() / 2];
  for (size_t i = 0; i < gaps.size(); ++i) EXPECT_LT(gaps[i], 2.5f * usual) << "after the " << i + 1 << "th round shown";
}

INSTANTIATE_TEST_SUITE_P(BeltGuns, BeltGunTemplateTest, ::testing::ValuesIn(kBeltGuns),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- every feed answers where it is drawn ----------------------------------------------------

struct Feed {
  int weapon;
  const char* name;
};

void PrintTo(const Feed& g, std::ostream* os) { *os << g.name; }

const Feed kFeeds[] = {{0, "MG2"}, {1, "MG4"},  {2, "MG5"},  {3, "MG6"},  {4, "MG7"},   {5, "M60"},    {6, "MG1"},
                       {7, "MG3"}, {8, "MG8"}, {9, "MG9"}, {10, "MG10"}, {11, "MG11"}, {12, "Volcano"}};

template <class Param>
class FeedTest : public OpenedGunTest<Param> {
 protected:
  using OpenedGunTest<Param>::w;
  // The middle of what shows of the feed's picture, in screen pixels.
  glm::vec2 picture_point() {
    auto* picture = w.find("clip")->template get_in_children<engine::SpriteRenderer>();
    if (!picture) return {};
    glm::vec2 lo, hi;
    picture->bounds(lo, hi);
    engine::Camera* cam = w.main_camera();
    glm::vec2 a = cam->world_to_screen({lo, 0.0f}), b = cam->world_to_screen({hi, 0.0f});
    glm::vec2 screen(w.screen_size());
    a = glm::clamp(glm::min(a, b), glm::vec2(0.0f), screen), b = glm::clamp(glm::max(a, b), glm::vec2(0.0f), screen);
    return (a + b) * 0.5f;
  }
  std::string pressed_at_picture() {
    engine::GameObject* hit = w.hit_test(picture_point());
    return hit ? hit->name() : "(nothing)";
  }
  // A click on the drawn feed, as the mouse gives it.
  void click_picture() {
    w.input().set_pointer(picture_point());
    w.input().set_primary(true);
    w.run_frames(1);
    w.input().set_primary(false);
    w.run_frames(1);
  }
  bool seated() const { return clip_script::clip || clip_script_m60::clip || clip_script_vul::clip; }
};

using FeedPressTest = FeedTest<Feed>;

// Out, on its way in, seated and on its way out again: a click on the picture works the feed.
TEST_P(FeedPressTest, AClickOnTheDrawnFeedWorksItWhereverItHangsOrMoves) {
  open_gun();
  ASSERT_FALSE(seated());
  EXPECT_EQ(pressed_at_picture(), "clip") << "feed out";
  click_picture();
  ASSERT_TRUE(seated()) << "a click on the hanging feed seats it";
  w.run_frames(4);
  EXPECT_EQ(pressed_at_picture(), "clip") << "on its way in";
  w.run_frames(30);
  EXPECT_EQ(pressed_at_picture(), "clip") << "seated";
  click_picture();
  EXPECT_FALSE(seated()) << "a click on the seated feed removes it";
  w.run_frames(6);
  EXPECT_EQ(pressed_at_picture(), "clip") << "on its way out";
}

INSTANTIATE_TEST_SUITE_P(EveryGun, FeedPressTest, ::testing::ValuesIn(kFeeds),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- MG11: the handle the shots work ---------------------------------------------------------

using ShotWorkedHandleTest = OpenedGunTest<Feed>;

// At the gun's 10 shots a second each shot's forward stroke (from the rear, home in 0.043 s) is
// seen: well back on a frame, and home again before the next shot.
TEST_P(ShotWorkedHandleTest, EachShotVisiblyWorksTheHandle) {
  open_gun();
  engine::GameObject* handle = w.find("rel_button");
  auto press = [&](engine::GameObject* o, int hold_frames) {
    w.input().set_pointer(app::screen_point_of(w, *o));
    w.input().set_primary(true);
    w.run_frames(hold_frames);
    w.input().set_primary(false);
    w.run_frames(1);
  };
  press(w.find("clip"), 1);
  press(handle, 1);  // back: the handle's full travel
  w.run_frames(30);
  float travel = std::abs(handle->position.x);
  ASSERT_GT(travel, 0.1f);
  press(handle, 1);  // forward: a round chambered
  w.run_frames(30);
  swipeHoriz::locked = false, swipeHoriz::auto_ = true;  // the lever on automatic
  ASSERT_TRUE(reload_script::OnceReloaded);

  w.input().set_pointer(app::screen_point_of(w, *w.find("trigger")));
  w.input().set_primary(true);
  std::vector<float> back;  // how far back, a share of the travel, frame by frame
  for (int i = 0; i < 60; ++i) {
    w.run_frames(1);
    back.push_back(std::abs(handle->position.x) / travel);
  }
  w.input().set_primary(false);
  ASSERT_GE(gatlingtrigger::P, 5);
  // Every 0.1 s (6 frames) of fire, the handle shows well back and comes home.
  for (size_t from = 6; from + 6 <= back.size(); from += 6) {
    auto span = std::minmax_element(back.begin() + long(from), back.begin() + long(from + 6));
    EXPECT_GT(*span.second, 0.5f) << "frames " << from << " on";
    EXPECT_LT(*span.first, 0.3f) << "frames " << from << " on";
  }
}

INSTANTIATE_TEST_SUITE_P(DoubleBarrel, ShotWorkedHandleTest, ::testing::Values(Feed{11, "MG11"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- safe is shown -----------------------------------------------------------------------------

using SafeShownTest = OpenedGunTest<Feed>;

// Every gun with a selector opens on safe and says so; the M60 and MG3 fire on automatic only.
// Moved off safe (the rotary gun's switch on), the word goes.
TEST_P(SafeShownTest, TheRoundsPanelSaysSafeWhileTheSelectorIsOnSafe) {
  open_gun();
  auto* text = w.find("txt_safe")->get<engine::UiText>();
  ASSERT_NE(text, nullptr);
  std::string name = GetParam().name;
  bool has_selector = name != "M60" && name != "MG3";
  EXPECT_EQ(text->shown, has_selector);
  if (!has_selector) return;
  swipeHoriz::locked = false, kalasLock::locked = false, lock_script_vul::lock_locked = false;
  w.run_frames(1);
  EXPECT_FALSE(text->shown);
}

INSTANTIATE_TEST_SUITE_P(EveryGun, SafeShownTest, ::testing::ValuesIn(kFeeds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// ---- the whole gun on every screen shape -------------------------------------------------------

namespace {

struct Screen {
  const char* name;
  glm::ivec2 size;
  float dpi;
};

struct GunOnScreen : Feed {
  Screen screen;
};

void PrintTo(const GunOnScreen& g, std::ostream* os) { *os << g.name << " at " << g.screen.name; }

std::vector<GunOnScreen> every_gun_on(std::initializer_list<Screen> screens) {
  std::vector<GunOnScreen> all;
  for (const Feed& f : kFeeds)
    for (const Screen& s : screens) all.push_back({f, s});
  return all;
}

// A screen rectangle in pixels, y up.
struct Box {
  glm::vec2 lo{0.0f}, hi{0.0f};
  bool inside(const Box& b, float slack = 1.0f) const {
    return lo.x >= b.lo.x - slack && lo.y >= b.lo.y - slack && hi.x <= b.hi.x + slack && hi.y <= b.hi.y + slack;
  }
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.lo.x << ", " << b.lo.y << ")..(" << b.hi.x << ", " << b.hi.y << ")";
}

class WholeGunTest : public FeedTest<GunOnScreen> {
 protected:
  void SetUp() override {
    FeedTest<GunOnScreen>::SetUp();
    w.set_screen_size(GetParam().screen.size);
    w.set_screen_dpi(GetParam().screen.dpi);
  }
  Box on_screen(glm::vec2 lo, glm::vec2 hi) const {
    engine::Camera* cam = w.main_camera();
    glm::vec2 a = cam->world_to_screen({lo, 0.0f}), b = cam->world_to_screen({hi, 0.0f});
    return {glm::min(a, b), glm::max(a, b)};
  }
  // What the gun draws, feed and belt included.
  Box gun() const {
    glm::vec2 lo{0.0f}, hi{0.0f};
    EXPECT_TRUE(gunscene::drawn_bounds(*w.find("MasterParent"), lo, hi));
    return on_screen(lo, hi);
  }
  // The lowest edge of the row of buttons along the top.
  float top_row() const {
    float lowest = float(w.screen_size().y);
    for (const char* n : {"btn_back", "btn_media", "btn_settings"}) {
      glm::vec2 lo, hi;
      w.find(n)->get<engine::UiRect>()->screen_rect(lo, hi);
      lowest = std::min(lowest, lo.y);
    }
    return lowest;
  }
  void check(const char* state) {
    SCOPED_TRACE(state);
    Box screen{{0.0f, 0.0f}, glm::vec2(w.screen_size())};
    Box below_the_buttons{{0.0f, 0.0f}, {screen.hi.x, top_row()}};
    EXPECT_TRUE(gun().inside(below_the_buttons)) << "the gun draws over " << gun() << " on " << screen;
    Box touch;
    w.touch_box(*w.find("clip")->get<engine::HitArea>(), touch.lo, touch.hi);
    EXPECT_TRUE(touch.inside(screen)) << "the feed is taken over " << touch << ", not all of it on " << screen;
    EXPECT_EQ(pressed_at_picture(), "clip") << "a finger on the feed's picture takes it";
    for (const char* part : {"trigger", "rel_button", "clip"})
      if (w.find(part)) EXPECT_EQ(pressed_at(part), part);  // the rotary gun has no handle
  }
};

// On every screen shape, from 4:3 to a phone on its side and a low desktop window, the whole gun
// shows below the top row of buttons with its feed hanging out and seated, the feed's touch area
// is all on screen and a finger on its picture takes it, and no control covers the parts a finger
// works.
TEST_P(WholeGunTest, TheWholeGunShowsWithItsFeedOutAndSeated) {
  open_gun();
  ASSERT_FALSE(seated());
  check("feed out");
  click_picture();
  w.run_frames(40);
  ASSERT_TRUE(seated());
  check("seated");
}

// Opened upright, then turned onto its side or made wide (a phone turned, a window resized): the
// gun at home fits the new screen as one opened there does; one the player dragged stays put.
TEST_P(WholeGunTest, ResizedOnceOpenTheGunAtHomeFitsAndADraggedOneStays) {
  glm::ivec2 target = GetParam().screen.size;
  float dpi = GetParam().screen.dpi;
  w.set_screen_size({1080, 1920});
  open_gun();
  w.set_screen_size(target), w.set_screen_dpi(dpi);
  w.run_frames(2);
  check("feed out");
  click_picture();
  w.run_frames(40);
  ASSERT_TRUE(seated());
  check("seated");

  engine::GameObject* drag = w.find("MasterParent_drag");
  glm::vec3 put{1.5f, -2.0f, 1.0f};
  drag->set_world_position(put);
  w.set_screen_size({1920, 1080}), w.set_screen_dpi(96);
  w.run_frames(2);
  EXPECT_EQ(drag->world_position(), put);
}

INSTANTIATE_TEST_SUITE_P(EveryGun, WholeGunTest,
                         ::testing::ValuesIn(every_gun_on({{"wide", {1920, 1080}, 96},
                                                           {"classic", {800, 600}, 96},
                                                           {"laptop", {1728, 1080}, 96},
                                                           {"low_window", {1280, 500}, 96},
                                                           {"phone_on_its_side", {2532, 1170}, 288}})),
                         [](const auto& info) { return std::string(info.param.name) + "_" + info.param.screen.name; });

}  // namespace
