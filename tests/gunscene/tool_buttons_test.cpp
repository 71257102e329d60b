// The tool buttons: what each forwards to its part and when, the fade after the last touch, and
// on the real scene which part of a spawned gun each button works.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/targets.h"
#include "core/save_load_GlobalSettings.h"
#include "core/settings_keys.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "gunscene/tool_buttons.h"
#include "engine/registry.h"
#include "handling/clip_scripts.h"
#include "handling/gizmo.h"
#include "handling/reload_script.h"

namespace {

std::vector<std::string> g_got;
// A gun part that notes the pointer messages it receives.
class tool_target_probe : public engine::Behaviour {
 public:
  void on_press() override { g_got.push_back("press"); }
  void on_release() override { g_got.push_back("release"); }
  void on_hover() override { g_got.push_back("hover"); }
};
SALVO_CLASS(tool_target_probe) {}

// The panel with its nine buttons down the right edge of a 1280x720 screen, each aimed at a
// probe part, as the gun scene does once the gun is spawned.
class ToolButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    w.time().fixed_dt = 1 / 60.f;
    panel = w.create("panel_gun_menu");
    auto* r = panel->add<engine::UiRect>();
    r->anchor_min = {0, 0}, r->anchor_max = {1, 1}, r->size = {0, 0};
    fader = panel->add<main_panel_gun_menu>();
    for (int k = 1; k <= 9; ++k) {
      engine::GameObject* b = w.create("btn_gun_meny_" + std::to_string(k), panel);
      auto* br = b->add<engine::UiRect>();
      br->anchor_min = br->anchor_max = {1, 1};
      br->anchored_position = {-52, -100.0f - 50.0f * float(k - 1)};
      br->size = {46, 46};
      b->add<engine::UiImage>()->color = {0.5f, 0.6f, 0.7f, 1.0f};
      auto* button = b->add<engine::UiButton>();
      button->downs.push_back({"panel_gun_menu", "SET_cekaj_smanji_alpha", {}});
      b->add<_toolScript_ButtonsReflection>();
    }
    part = w.create("part");
    part->add<tool_target_probe>();
    for (int k = 1; k <= 9; ++k) forwarder(k)->button = part;
    w.run_frames(1);
  }
  _toolScript_ButtonsReflection* forwarder(int k) const {
    return panel->find_child("btn_gun_meny_" + std::to_string(k))->get<_toolScript_ButtonsReflection>();
  }
  glm::vec2 centre(int k) const {
    glm::vec2 lo, hi;
    panel->find_child("btn_gun_meny_" + std::to_string(k))->get<engine::UiRect>()->screen_rect(lo, hi);
    return (lo + hi) * 0.5f;
  }
  float alpha(int k) const { return panel->find_child("btn_gun_meny_" + std::to_string(k))->get<engine::UiImage>()->color.a; }
  std::vector<std::string> frames(glm::vec2 at, bool down, int n = 1) {
    g_got.clear();
    w.input().set_pointer(at);
    w.input().set_primary(down);
    w.run_frames(n);
    return g_got;
  }

  engine::World w;
  engine::GameObject* panel = nullptr;
  engine::GameObject* part = nullptr;
  main_panel_gun_menu* fader = nullptr;
};

using Got = std::vector<std::string>;

TEST_F(ToolButtons, TheFireButtonHoldsTheTriggerUntilTheFingerSlidesOffAndReleasesItWhereverItLifts) {
  glm::vec2 off{200, 200};
  frames(off, false);
  Got press = frames(centre(1), true);
  EXPECT_GE(press.size(), 1u);
  for (auto& m : press) EXPECT_EQ(m, "hover");
  EXPECT_EQ(frames(centre(1), true, 10), Got(10, "hover")) << "every frame it is held";
  EXPECT_EQ(frames(off, true, 5), Got{}) << "slid off the button: no more hover";
  EXPECT_EQ(frames(off, false), Got{"release"}) << "lifted outside: the release still arrives";
  EXPECT_EQ(frames(centre(1), false, 3), Got{}) << "resting over it without a finger down";
}

TEST_F(ToolButtons, OtherButtonsSendOnePressAndOneReleasePerTouch) {
  for (int k = 2; k <= 9; ++k) {
    SCOPED_TRACE(k);
    frames({200, 200}, false);
    EXPECT_EQ(frames(centre(k), true), Got{"press"});
    EXPECT_EQ(frames(centre(k), true, 20), Got{});
    EXPECT_EQ(frames(centre(k), false), Got{"release"});
  }
}

TEST_F(ToolButtons, AButtonWithNoPartSendsNothingButStillFollowsTheGameSpeed) {
  forwarder(1)->button = nullptr;
  forwarder(2)->button = nullptr;
  auto* src = part->add<engine::SoundSource>();
  const struct {
    float speed, pitch;
  } cases[] = {{0.3f, 0.5f}, {0.8f, 0.8f}, {1.0f, 1.0f}};
  for (const auto& c : cases) {
    w.time().speed = c.speed;
    for (int k : {1, 2}) {
      EXPECT_EQ(frames(centre(k), true, 3), Got{}) << k;
      EXPECT_EQ(frames(centre(k), false), Got{});
      EXPECT_FLOAT_EQ(src->pitch, c.pitch) << "speed " << c.speed;
    }
  }
}

TEST_F(ToolButtons, TheButtonsFadeAfterTheLastTouchAndEveryTouchBringsThemBack) {
  auto at = [&](float seconds) {
    while (w.time().time + 1e-4f < seconds) w.run_frames(1);
  };
  at(3.9f);
  EXPECT_EQ(alpha(1), 1.0f);
  at(4.1f);
  for (int k = 1; k <= 9; ++k) EXPECT_FLOAT_EQ(alpha(k), 0.2f) << k;
  EXPECT_FLOAT_EQ(panel->find_child("btn_gun_meny_1")->get<engine::UiImage>()->color.r, 0.5f) << "colour kept";

  // A touch restores all nine and restarts the count: they fade again 4 to 5 s later.
  frames(centre(3), true);
  frames(centre(3), false);
  float touched = w.time().time;
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(alpha(k), 1.0f) << k;
  at(touched + 3.0f);
  frames(centre(5), true);  // another touch before the fade puts it off again
  frames(centre(5), false);
  float again = w.time().time;
  at(again + 3.9f);
  EXPECT_EQ(alpha(1), 1.0f);
  at(again + 5.05f);
  EXPECT_FLOAT_EQ(alpha(1), 0.2f);
  EXPECT_EQ(fader->countdown(), 0) << "resting after the fade";
}

// The real gun side with MG4: each shown button works the part its role names.
TEST(ToolButtonTargets, EachButtonOfTheSpawnedGunWorksThePartOfItsRole) {
  engine::LogCapture quiet;
  engine::World w({SALVO_ASSETS_DIR});
  w.set_screen_size({1920, 1080});
  w.time().fixed_dt = 1 / 60.f;
  w.store().set_string("PrviPut", "no");
  settings::write(w.store(), settings::vr_Oruzja, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  w.store().set_int("menu_pozicija", 1);
  ASSERT_TRUE(w.load_scene("main"));
  app::show_gun_side(w);
  w.run_frames(30);
  engine::GameObject* panel = w.find("panel_gun_menu");
  ASSERT_NE(panel, nullptr);
  const char* expected[] = {"trigger", "rel_button", "lock", "clip", "", "", "", "", ""};
  for (int k = 1; k <= 9; ++k) {
    auto* fwd = panel->find_child("btn_gun_meny_" + std::to_string(k))->get<_toolScript_ButtonsReflection>();
    ASSERT_NE(fwd, nullptr) << k;
    EXPECT_EQ(fwd->button ? fwd->button->name() : std::string(), expected[k - 1]) << "button " << k;
  }
  EXPECT_NE(w.find("MG4")->get<_toolScript>(), nullptr) << "the gun's root carries the tool script";
}

// ---- every gun: what is shown works ----------------------------------------------------------

struct GunButtons {
  int weapon;
  const char* name;
  const char* shown;  // the buttons on screen, by number
};

void PrintTo(const GunButtons& g, std::ostream* os) { *os << g.name; }

// The weapon table asks for more: MG3's grenade launcher (5), MG6's front handle (8) and the
// M60's lock (3) have no part on those guns, so they are not shown.
const GunButtons kGunButtons[] = {
    {0, "MG2", "1234"}, {1, "MG4", "1234"},  {2, "MG5", "1234"},  {3, "MG6", "1234"},  {4, "MG7", "12347"},
    {5, "M60", "1247"}, {6, "MG1", "1234"},  {7, "MG3", "12"},    {8, "MG8", "1234"},  {9, "MG9", "1234"},
    {10, "MG10", "1234"}, {11, "MG11", "1234"}, {12, "Volcano", "134"},
};

class EveryGunsButtons : public ::testing::TestWithParam<GunButtons> {
 protected:
  void SetUp() override {
    engine::Registry::instance().reset_class_fields();
    w.set_screen_size({1920, 1080});
    w.time().fixed_dt = 1 / 60.f;
    w.store().set_string("PrviPut", "no");
    settings::write(w.store(), settings::vr_Oruzja, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    w.store().set_int("menu_pozicija", GetParam().weapon);
    ASSERT_TRUE(w.load_scene("main"));
    app::show_gun_side(w);
    w.run_frames(30);
  }
  engine::GameObject* button(int k) { return w.find("btn_gun_meny_" + std::to_string(k)); }
  void tap(int k) { tap(button(k)); }
  void tap(engine::GameObject* o) {
    ASSERT_NE(o, nullptr);
    w.input().set_pointer(app::screen_point_of(w, *o));
    w.input().set_primary(true);
    w.run_frames(1);
    w.input().set_primary(false);
    w.run_frames(10);
  }
  static bool chambered() {
    return gizmo::OnceReloaded || reload_script::OnceReloaded || reload_script_m60::OnceReloaded;
  }
  engine::LogCapture quiet;
  engine::World w{{SALVO_ASSETS_DIR}};
};

TEST_P(EveryGunsButtons, OnlyButtonsWithAPartAreShownAndEachPointsAtIt) {
  std::string shown;
  for (int k = 1; k <= 9; ++k)
    if (engine::GameObject* b = button(k)) {
      shown += char('0' + k);
      auto* fwd = b->get<_toolScript_ButtonsReflection>();
      EXPECT_TRUE(fwd && fwd->button) << "button " << k << " is shown with nothing to work";
    }
  EXPECT_EQ(shown, GetParam().shown);
}

// With the feed seated, the reload button chambers a round in at most two taps (a tap handle
// goes back, then forward), whichever handle the gun has.
TEST_P(EveryGunsButtons, TheReloadButtonChambersARound) {
  if (std::string(GetParam().shown).find('2') == std::string::npos) return;  // the rotary gun has no handle
  tap(w.find("clip"));
  ASSERT_TRUE(clip_script::clip || clip_script_m60::clip || clip_script_vul::clip);
  tap(2);
  if (!chambered()) tap(2);
  EXPECT_TRUE(chambered());
  EXPECT_FALSE(gizmo::prstDole || reload_script::prstDole) << "the button's release lets the handle go";
}

INSTANTIATE_TEST_SUITE_P(Guns, EveryGunsButtons, ::testing::ValuesIn(kGunButtons),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
