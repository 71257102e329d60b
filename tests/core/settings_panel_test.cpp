// The settings panel template with its load and store steps, and the speed label.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/prefs_array.h"
#include "core/save_load_GlobalSettings.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace {

// Stands in for the menu and gun controllers: counts the panel's closing message.
class core_settings_listener : public engine::Behaviour {
 public:
  int heard = 0;
  void init_obj_after_settings() { ++heard; }
};
SALVO_CLASS(core_settings_listener) {
  c.op("init_obj_after_settings", &core_settings_listener::init_obj_after_settings);
}

class SettingsPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Registry::instance().reset_class_fields();
    world.set_screen_size({1280, 720});
    world.time().fixed_dt = 1.0f / 60.0f;
    world.calendar().fix({2025, 5, 5});
    store.set_string("PrviPut", "no");  // the order is not what these tests look at
  }

  // The panel as a scene holds it: built closed, opened later.
  engine::GameObject* build_closed() {
    engine::LogCapture log;
    engine::GameObject* side = world.create("side");
    side->set_active(false);
    panel = world.instantiate(world.load_template("Prefab/SettingsPanel"), side);
    EXPECT_NE(panel, nullptr);
    EXPECT_EQ(log.count(engine::LogLevel::error), 0) << (log.lines().empty() ? "" : log.lines().front().text);
    panel->set_active(false);
    side->set_active(true);
    return panel;
  }
  save_load_GlobalSettings& logic() { return *panel->get<save_load_GlobalSettings>(); }
  engine::UiToggle& toggle(int i) { return *logic().checkKontrole[size_t(i)].get(); }
  engine::UiSlider& slider() { return *logic().slider.get(); }
  std::string speed_text() { return panel->find_path("speed/txt_speed_value")->get<engine::UiText>()->text; }
  core_settings_listener* controller(const char* name) {
    return world.create(name)->add<core_settings_listener>();
  }

  engine::SettingsStore store;
  engine::World world{{SALVO_ASSETS_DIR}, {.store = &store}};
  engine::GameObject* panel = nullptr;
};

TEST_F(SettingsPanel, TemplateHasTwentyLabelledTogglesAndTheSpeedSlider) {
  build_closed();
  ASSERT_EQ(logic().checkKontrole.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(logic().checkKontrole[size_t(i)]) << "toggle " << i;
    auto* label = toggle(i).object().find_child("label");
    ASSERT_NE(label, nullptr) << "toggle " << i;
    EXPECT_FALSE(label->get<engine::UiText>()->text.empty()) << "toggle " << i;
  }
  ASSERT_TRUE(logic().slider);
  EXPECT_EQ(slider().min_value, 1.0f);
  EXPECT_EQ(slider().max_value, 20.0f);
}

TEST_F(SettingsPanel, OpeningShowsTheStoredSettings) {
  std::vector<bool> stored(20, false);
  stored[3] = stored[16] = stored[19] = true;
  core::write_bool_array(store, "checkKontrole", stored);
  store.set_float("slider", 10.0f);
  build_closed()->set_active(true);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(toggle(i).is_on, stored[size_t(i)]) << "toggle " << i;
  EXPECT_EQ(save_load_GlobalSettings::checkKontrole_b, stored);
  EXPECT_EQ(slider().value, 10.0f);
  EXPECT_EQ(speed_text(), "50%");
  EXPECT_EQ(save_load_GlobalSettings::vr_Oruzja.size(), 13u) << "opening runs the first-run set-up";
}

TEST_F(SettingsPanel, ClosingStoresWhatTheUserSet) {
  build_closed()->set_active(true);
  toggle(0).set(true);
  toggle(7).set(true);
  slider().set(4.0f);
  panel->set_active(false);
  std::vector<bool> want(20, false);
  want[0] = want[7] = true;
  EXPECT_EQ(core::read_bool_array(store, "checkKontrole", false, 20), want);
  EXPECT_EQ(save_load_GlobalSettings::checkKontrole_b, want);
  EXPECT_EQ(store.get_float("slider", 0.0f), 4.0f);
  EXPECT_EQ(speed_text(), "20%");
}

TEST_F(SettingsPanel, DamagedTogglesShowOffAndAreRepairedOnClose) {
  store.set_string("checkKontrole", "AQAAAAA=");  // an int array where bools belong
  engine::LogCapture log;
  build_closed()->set_active(true);
  EXPECT_TRUE(log.contains("checkKontrole is not a boolean array"));
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(toggle(i).is_on) << "toggle " << i;
  panel->set_active(false);
  EXPECT_EQ(core::read_bool_array(store, "checkKontrole", true, 20), std::vector<bool>(20, false));
}

TEST_F(SettingsPanel, ClosingTellsTheMenuControllerFirst) {
  auto* menu = controller("_init_menu");
  auto* gun = controller("_init");
  build_closed()->set_active(true);
  panel->set_active(false);
  EXPECT_EQ(menu->heard, 1);
  EXPECT_EQ(gun->heard, 0);
}

TEST_F(SettingsPanel, ClosingTellsTheGunControllerWithoutAMenu) {
  auto* gun = controller("_init");
  build_closed()->set_active(true);
  panel->set_active(false);
  EXPECT_EQ(gun->heard, 1);
}

TEST_F(SettingsPanel, ControllersAreThoseActiveWhenThePanelOpened) {
  auto* menu = controller("_init_menu");
  menu->object().set_active(false);  // the menu side is hidden while the gun side shows
  auto* gun = controller("_init");
  build_closed()->set_active(true);
  menu->object().set_active(true);
  panel->set_active(false);
  EXPECT_EQ(menu->heard, 0);
  EXPECT_EQ(gun->heard, 1);

  // A controller kept at opening and destroyed since gives way to the other one.
  world.destroy(&menu->object());
  gun->heard = 0;
  auto* menu2 = controller("_init_menu");
  panel->set_active(true);
  world.destroy(&menu2->object());
  panel->set_active(false);
  EXPECT_EQ(gun->heard, 1);
}

TEST_F(SettingsPanel, CloseButtonClosesThePanel) {
  build_closed()->set_active(true);
  world.run_frames(1);
  engine::GameObject* close = panel->find_child("btn_settings_close");
  ASSERT_NE(close, nullptr);
  close->get<engine::UiButton>()->on_click();
  EXPECT_FALSE(panel->active());
}

TEST_F(SettingsPanel, DraggingTheSliderUpdatesTheLabelAndTheKey) {
  build_closed()->set_active(true);
  world.run_frames(1);
  glm::vec2 lo, hi;
  slider().object().get<engine::UiRect>()->screen_rect(lo, hi);
  world.input().set_pointer({lo.x + 1.0f, (lo.y + hi.y) * 0.5f});  // the far left: the slowest
  world.input().set_primary(true);
  world.run_frames(2);
  world.input().set_primary(false);
  world.run_frames(1);
  EXPECT_EQ(slider().value, 1.0f);
  EXPECT_EQ(speed_text(), "5%");
  EXPECT_EQ(store.get_float("slider", 0.0f), 1.0f);
}

TEST(SpeedLabel, ValueTimesFiveRoundedToWholePercent) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {{20, "100%"}, {10, "50%"}, {1, "5%"}, {100, "500%"}, {0, "0%"},
               {0.5f, "3%"}, {0.3f, "2%"}, {19.96f, "100%"}, {-0.0f, "0%"}};
  for (const Case& c : cases) EXPECT_EQ(sli_slow_tools::label_text(c.value), c.text) << c.value;
}

TEST(SpeedLabel, ChangeShowsTheLabelAndStoresTheValue) {
  engine::SettingsStore store;
  engine::World world({}, {.store = &store});
  engine::GameObject* label = world.create("txt_speed_value");
  auto* text = label->add<engine::UiText>();
  auto* tools = label->add<sli_slow_tools>();
  world.send(label, "sli_calc_text", engine::Value(12.0f));
  EXPECT_EQ(text->text, "60%");
  EXPECT_EQ(store.get_float("slider", 0.0f), 12.0f);
  tools->sli_calc_text(25.0f);
  EXPECT_EQ(text->text, "125%");
  EXPECT_EQ(store.get_float("slider", 0.0f), 25.0f);
}

}  // namespace
