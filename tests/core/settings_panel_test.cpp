// The settings panel template with its load and store steps, and the speed label.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/prefs_array.h"
#include "core/save_load_GlobalSettings.h"
#include "core/sound_settings.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "shared/weapon_tables.h"

namespace {

// Stands in for the menu and gun controllers: counts the panel's closing message.
class core_settings_listener : public engine::Behaviour {
 public:
  int heard = 0;
  void init_obj_after_settings() { ++heard; }
};
// Makes the method reachable by name, because the panel's closing message is sent by name and not
// as a typed call.
SALVO_CLASS(core_settings_listener) {
  c.op("init_obj_after_settings", &core_settings_listener::init_obj_after_settings);
}

// Holds a closed panel over an in-memory store. Opening reads the store and picks the controller
// to notify; closing writes the toggles back and sends the message. Stored values and controllers
// must therefore be in place before a test opens the panel.
class SettingsPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    // checkKontrole_b and vr_Oruzja are static and would otherwise carry over from the test
    // before.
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
    // The panel is switched off while its parent is still inactive. In the opposite order,
    // activating side would open the panel and run its load step before the test has asked for it.
    panel->set_active(false);
    side->set_active(true);
    return panel;
  }
  save_load_GlobalSettings& logic() { return *panel->get<save_load_GlobalSettings>(); }
  // Valid only for an index that shown() accepts; the other slots hold an empty reference.
  engine::UiToggle& toggle(int i) { return *logic().checkKontrole[size_t(i)].get(); }
  // The toggles nothing reads keep their place in the store but have no control.
  static bool shown(int i) { return i != 1 && i != 2 && i != 4 && i != 13 && i != 17 && i != 19; }
  sound_settings& sound() { return *panel->find_path("sound_row")->get<sound_settings>(); }
  engine::UiSlider& slider() { return *logic().slider.get(); }
  std::string speed_text() { return panel->find_path("speed/txt_speed_value")->get<engine::UiText>()->text; }
  // The object's name decides its role: the panel looks for "_init_menu" and "_init".
  core_settings_listener* controller(const char* name) {
    return world.create(name)->add<core_settings_listener>();
  }

  // Declared before world, which keeps a pointer to it: members are built in this order and
  // destroyed in reverse, so the store outlives the world.
  engine::SettingsStore store;
  engine::World world{{SALVO_ASSETS_DIR}, {.store = &store}};
  engine::GameObject* panel = nullptr;
};

// The list keeps 20 slots although six have no control, so that a slot's index is also its
// position in the stored array. The slider's range of 1 to 20 corresponds to 5% to 100% on the
// speed label.
TEST_F(SettingsPanel, TemplateShowsTheTogglesThatWorkAndTheSliders) {
  build_closed();
  ASSERT_EQ(logic().checkKontrole.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(bool(logic().checkKontrole[size_t(i)]), shown(i)) << "toggle " << i;
    if (!shown(i)) continue;
    auto* label = toggle(i).object().find_child("label");
    ASSERT_NE(label, nullptr) << "toggle " << i;
    EXPECT_FALSE(label->get<engine::UiText>()->text.empty()) << "toggle " << i;
  }
  ASSERT_TRUE(logic().slider);
  EXPECT_EQ(slider().min_value, 1.0f);
  EXPECT_EQ(slider().max_value, 20.0f);
  ASSERT_TRUE(sound().volume_slider && sound().volume_label && sound().mute_toggle);
  EXPECT_EQ(sound().volume_slider->min_value, 0.0f);
  EXPECT_EQ(sound().volume_slider->max_value, 100.0f);
}

TEST_F(SettingsPanel, OpeningShowsTheStoredSettings) {
  std::vector<bool> stored(20, false);
  // Element 19 has no control, so checkKontrole_b is where its loading can be seen.
  stored[3] = stored[16] = stored[19] = true;
  core::write_bool_array(store, "checkKontrole", stored);
  store.set_float("slider", 10.0f);
  build_closed()->set_active(true);
  for (int i = 0; i < 20; ++i)
    if (shown(i)) EXPECT_EQ(toggle(i).is_on, stored[size_t(i)]) << "toggle " << i;
  EXPECT_EQ(save_load_GlobalSettings::checkKontrole_b, stored);
  EXPECT_EQ(slider().value, 10.0f);
  EXPECT_EQ(speed_text(), "50%");
  EXPECT_EQ(save_load_GlobalSettings::vr_Oruzja.size(), size_t(weapon_tables::kWeapons)) << "opening runs the first-run set-up";
}

// Closing takes an element from its control where there is one and from the loaded values
// elsewhere. Writing the controls alone would lose elements 2 and 19, which are on in the store
// but not on the panel.
TEST_F(SettingsPanel, ClosingStoresWhatTheUserSetAndKeepsTheUnshownToggles) {
  std::vector<bool> stored(20, false);
  stored[2] = stored[19] = true;  // no control shows these: closing leaves them as they were
  core::write_bool_array(store, "checkKontrole", stored);
  build_closed()->set_active(true);
  toggle(0).set(true);
  toggle(7).set(true);
  slider().set(4.0f);
  panel->set_active(false);
  std::vector<bool> want = stored;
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
  for (int i = 0; i < 20; ++i)
    if (shown(i)) EXPECT_FALSE(toggle(i).is_on) << "toggle " << i;
  panel->set_active(false);
  // The default passed here is true, so twenty false values can only come from an array that
  // closing has written.
  EXPECT_EQ(core::read_bool_array(store, "checkKontrole", true, 20), std::vector<bool>(20, false));
}

// Only one controller hears the message: with both active, the menu's is preferred and the gun's
// stays at 0.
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

// The choice is made at opening and kept. The menu controller is inactive at that moment, so
// activating it before the close does not bring it back into play.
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
  // This one is active at opening and would be preferred, but it is gone by the time the panel
  // closes, so the message must go to the gun controller.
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

// The panel is still open when the key is checked, so the value must have been stored by the drag
// itself and not by the closing step.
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

// The sound row: what is stored shows at opening; the slider and the switch store and apply at
// once, and the mute key is seen on an open panel.
TEST_F(SettingsPanel, VolumeAndMuteStoreAndApplyAtOnce) {
  store.set_float("volume", 40.0f);
  build_closed()->set_active(true);
  world.run_frames(1);
  engine::UiSlider& volume = *sound().volume_slider.get();
  EXPECT_EQ(volume.value, 40.0f);
  EXPECT_EQ(sound().volume_label->text, "40%");
  EXPECT_FALSE(sound().mute_toggle->is_on);

  volume.set(75.0f);
  EXPECT_EQ(store.get_float("volume", 0.0f), 75.0f);
  EXPECT_EQ(sound().volume_label->text, "75%");
  EXPECT_FLOAT_EQ(world.audio().master_volume(), 0.75f);

  // Muting silences the output but leaves the stored volume alone, which is why the level returns
  // to 0.75 once the mute is lifted.
  sound().mute_toggle->set(true);
  EXPECT_EQ(store.get_int("mute", 0), 1);
  EXPECT_EQ(world.audio().master_volume(), 0.0f);

  // This changes the setting from outside the panel, and the open panel's switch must follow
  // without being reopened.
  core::toggle_mute(world);  // the N key
  // The default 1 differs from the expected 0, so a missing key would fail here.
  EXPECT_EQ(store.get_int("mute", 1), 0);
  EXPECT_FALSE(sound().mute_toggle->is_on);
  EXPECT_FLOAT_EQ(world.audio().master_volume(), 0.75f);
}

// The level is volume / 100 held within 0 to 1, so 40 gives 0.4, 250 gives 1 and -5 gives 0. A
// value that is not a number counts as full volume, and mute overrides the volume.
TEST(SoundSettings, StoredValuesBecomeTheOutputLevel) {
  struct Case {
    float volume;
    int mute;
    float level;
  } cases[] = {{100, 0, 1.0f}, {40, 0, 0.4f}, {0, 0, 0.0f}, {40, 1, 0.0f},
               {250, 0, 1.0f}, {-5, 0, 0.0f}, {NAN, 0, 1.0f}};  // damaged values stay in range
  for (const Case& c : cases) {
    engine::SettingsStore store;
    engine::World world({}, {.store = &store});
    store.set_float("volume", c.volume);
    store.set_int("mute", c.mute);
    core::apply_sound_settings(world);
    EXPECT_FLOAT_EQ(world.audio().master_volume(), c.level) << c.volume << " " << c.mute;
  }
  engine::SettingsStore store;  // nothing stored: full volume
  engine::World world({}, {.store = &store});
  // Moves the level away from 1 first, so that the final check proves the call set it.
  world.audio().set_master_volume(0.2f);
  core::apply_sound_settings(world);
  EXPECT_EQ(world.audio().master_volume(), 1.0f);
}

// Halves round up: 0.5 * 5 = 2.5 shows as 3%, where rounding to even would give 2%. 19.96 * 5 =
// 99.8 shows as 100%, and negative zero must not print a minus sign.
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
  // 25 lies above the panel slider's maximum of 20, yet the label and the stored value take it
  // unclamped: 25 * 5 = 125%.
  tools->sli_calc_text(25.0f);
  EXPECT_EQ(text->text, "125%");
  EXPECT_EQ(store.get_float("slider", 0.0f), 25.0f);
}

}  // namespace
