// The global script: start-up, the per-shot feedback and the camera permission answer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/initScript_globalVar.h"
#include "core/localisation.h"
#include "core/save_load_GlobalSettings.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/store.h"
#include "engine/world.h"
#include "flow/start_init.h"

namespace fs = std::filesystem;

namespace {

// Records what the game asks of the phone; can fail one method the way a broken bridge does.
class RecordingHost : public engine::Host {
 public:
  bool device = true;
  // Left empty, it matches no method name and nothing throws.
  std::string fails;  // a method that throws
  std::vector<std::string> calls;
  bool on_device() const override { return device; }
  void call(const std::string& method, const std::vector<std::string>& args) override {
    // A single empty argument is written out as ("") and other lists by their length, so
    // Vibrate("") differs from Vibrate(0). Recording comes before the throw, so a failing call is
    // still listed.
    calls.push_back(method + (args == std::vector<std::string>{""} ? "(\"\")" : "(" + std::to_string(args.size()) + ")"));
    if (method == fails) throw std::runtime_error(method + " failed");
  }
  bool call_bool(const std::string& method) override {
    calls.push_back(method);
    return false;
  }
};

class GlobalScript : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Registry::instance().reset_class_fields();
    // Must follow the reset, which would otherwise undo it. Tests then switch on just the toggle
    // they need.
    save_load_GlobalSettings::checkKontrole_b.assign(20, false);
    // The process id and test name keep parallel runs apart. A parameterised test's name contains
    // a slash, as in "/0", so the path can be nested and needs create_directories.
    dir = fs::temp_directory_path() / ("salvo-global-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    store = std::make_unique<engine::SettingsStore>(dir / "settings.sqlite3");
    world = std::make_unique<engine::World>(std::vector<fs::path>{SALVO_ASSETS_DIR},
                                            engine::Services{.store = store.get(), .host = &host});
    // Makes time exact for tests that count frames: 60 frames are one second at speed 1.
    world->time().fixed_dt = 1.0f / 60.0f;
    engine::GameObject* m = world->create("_init_menu");
    menu = m->add<start_init>();
    menu->check1 = world->create("check1", m);
    menu->check2 = world->create("check2", m);
    host.calls.clear();  // the menu's own activation asks for its banner
  }
  // The world goes first because it holds raw pointers to the store and host. The store goes
  // before the folder, since its file lies there.
  void TearDown() override {
    world.reset();
    store.reset();
    fs::remove_all(dir);
  }
  // Not part of SetUp, so that tests can also run with the menu controller alone or set the
  // script's fields before it is activated.
  _initScript_globalVar* global_script() {
    return world->create("_initScript")->add<_initScript_globalVar>();
  }

  fs::path dir;
  RecordingHost host;
  std::unique_ptr<engine::SettingsStore> store;
  std::unique_ptr<engine::World> world;
  // Owned by the world, so it must not be used after world.reset().
  start_init* menu = nullptr;
};

struct ShotCase {
  bool vibration;      // toggle 0
  int torch;           // the menu controller's FlashTurnedOn
  bool device;
  std::vector<std::string> calls;
  // Separate from the calls because the log line appears off the device too, where the phone is
  // asked for nothing.
  bool logs_flash;
};

class ShotFeedback : public GlobalScript, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(ShotFeedback, CountsAndAsksThePhoneAsTheSettingsAllow) {
  const ShotCase& c = GetParam();
  save_load_GlobalSettings::checkKontrole_b[0] = c.vibration;
  menu->FlashTurnedOn = c.torch;
  host.device = c.device;
  // Starting from 41 shows that a shot adds one to the count instead of setting it.
  _initScript_globalVar::ukupno_metaka = 41;
  engine::LogCapture log;
  _initScript_globalVar::a_PucajnEfekti(*world);
  EXPECT_EQ(_initScript_globalVar::ukupno_metaka, 42);
  EXPECT_EQ(host.calls, c.calls);
  EXPECT_EQ(log.contains("a_Flash"), c.logs_flash);
}

// The last two rows hold the edge cases: off the device the flash is logged but not requested, and
// a torch value of 2 gives neither log nor blink, so just 1 counts as on.
INSTANTIATE_TEST_SUITE_P(
    Settings, ShotFeedback,
    ::testing::Values(ShotCase{false, 0, true, {}, false},
                      ShotCase{true, 0, true, {"Vibrate(\"\")"}, false},
                      ShotCase{false, 1, true, {"Flash(\"\")"}, true},
                      ShotCase{true, 1, true, {"Vibrate(\"\")", "Flash(\"\")"}, true},
                      ShotCase{true, 1, false, {}, true},
                      ShotCase{true, 2, true, {"Vibrate(\"\")"}, false}));

// The exception reaches the caller. Since the count is raised before the phone is asked and
// vibration comes before the torch, the shot is counted but the torch step is skipped.
TEST_F(GlobalScript, FailingVibrationEndsTheShotsFeedback) {
  save_load_GlobalSettings::checkKontrole_b[0] = true;
  menu->FlashTurnedOn = 1;
  host.fails = "Vibrate";
  engine::LogCapture log;
  EXPECT_THROW(_initScript_globalVar::a_PucajnEfekti(*world), std::runtime_error);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"Vibrate(\"\")"})) << "no torch blink for that shot";
  EXPECT_FALSE(log.contains("a_Flash"));
  EXPECT_EQ(_initScript_globalVar::ukupno_metaka, 1) << "the shot still counts";
}

TEST_F(GlobalScript, ShortOrMissingTogglesMeanNoVibration) {
  save_load_GlobalSettings::checkKontrole_b.clear();
  _initScript_globalVar::a_PucajnEfekti(*world);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(GlobalScript, TriggersReachTheHostWithoutNamingTheWorld) {
  save_load_GlobalSettings::checkKontrole_b[0] = true;
  _initScript_globalVar::a_PucajnEfekti();  // through the menu controller's world
  global_script();
  _initScript_globalVar::a_PucajnEfekti();  // through the global script's
  EXPECT_EQ(host.calls, (std::vector<std::string>{"Vibrate(\"\")", "Vibrate(\"\")"}));
}

TEST_F(GlobalScript, WithoutAnyControllerAShotOnlyCounts) {
  world.reset();  // no menu controller, no global script anywhere
  ASSERT_EQ(start_init::Instance, nullptr);
  // Vibration is switched on so that the empty call list comes from having no world to reach the
  // host through, not from the setting.
  save_load_GlobalSettings::checkKontrole_b[0] = true;
  _initScript_globalVar::a_PucajnEfekti();
  EXPECT_EQ(_initScript_globalVar::ukupno_metaka, 1);
  EXPECT_TRUE(host.calls.empty());
}

struct PermissionCase {
  const char* answer;
  bool granted;
};
class PermissionAnswer : public GlobalScript, public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(PermissionAnswer, GrantTurnsTheTorchOnAndShowsBothMarks) {
  auto* g = global_script();
  menu->FlashTurnedOn = 0;
  store->set_int("FlashUkljucen", 0);
  menu->check1->set_active(false);
  menu->check2->set_active(false);
  // Starts at the opposite of the expected answer, so a refusal has to clear the flag just as a
  // grant has to set it.
  start_init::hasCameraPremission = !GetParam().granted;
  world->send(&g->object(), "GivePremissionToCameraFromAS", engine::Value(std::string(GetParam().answer)));
  bool granted = GetParam().granted;
  EXPECT_EQ(start_init::hasCameraPremission, granted);
  EXPECT_EQ(menu->FlashTurnedOn, granted ? 1 : 0);
  EXPECT_EQ(menu->check1->active_self(), granted);
  EXPECT_EQ(menu->check2->active_self(), granted);
  // The grant is saved at once: another reader of the file sees it.
  engine::SettingsStore reader(dir / "settings.sqlite3");
  // A refusal reads -1, not the 0 set above, because that 0 was set through the other store and
  // not yet saved to the file.
  EXPECT_EQ(reader.get_int("FlashUkljucen", -1), granted ? 1 : -1);
}

INSTANTIATE_TEST_SUITE_P(Texts, PermissionAnswer,
                         ::testing::Values(PermissionCase{"true", true}, PermissionCase{"TRUE", true},
                                           PermissionCase{"  True\n", true}, PermissionCase{"false", false},
                                           PermissionCase{" False ", false}));

TEST_F(GlobalScript, PermissionAnswerThatIsNoBoolChangesNothing) {
  auto* g = global_script();
  // Permission starts true and the torch at 0, so treating a bad text as either false or true
  // would change one of them.
  start_init::hasCameraPremission = true;
  menu->FlashTurnedOn = 0;
  for (const char* bad : {"yes", "", "1", "truee"}) {
    engine::LogCapture log;
    g->GivePremissionToCameraFromAS(bad);
    EXPECT_EQ(log.count(engine::LogLevel::error), 1) << bad;
    EXPECT_TRUE(start_init::hasCameraPremission) << bad;
    EXPECT_EQ(menu->FlashTurnedOn, 0) << bad;
  }
  EXPECT_FALSE(store->has("FlashUkljucen"));
}

TEST_F(GlobalScript, ActivationLoadsTextsAndCountThenSwitchesSettingsObjects) {
  store->set_int("ukupno_metaka", 1234);
  engine::GameObject* s1 = world->create("settings1");
  engine::GameObject* s2 = world->create("settings2");
  s1->set_active(false);
  s2->set_active(false);
  engine::GameObject* o = world->create("_initScript");
  // Kept inactive while the component is added and its fields are filled, because activation is
  // what reads settings1 and settings2.
  o->set_active(false);
  auto* g = o->add<_initScript_globalVar>();
  g->settings1 = s1;
  g->settings2 = s2;
  o->set_active(true);

  EXPECT_EQ(store->get_string("PauzaZaPrviINT", ""), "da");
  EXPECT_EQ(_initScript_globalVar::ukupno_metaka, 1234);
  ASSERT_TRUE(TextManager::textTable);
  EXPECT_EQ(TextManager::GetText("set_title"), "SETTINGS");
  EXPECT_TRUE(s1->active());
  EXPECT_FALSE(s2->active());

  world->run_frames(1);       // the menu controller's first frame sets the game speed to 1
  world->time().speed = 0.5f;  // the wait is in game seconds
  // Game time is now 1/60 + 89/120, about 0.76 s, though 1.5 s of real time has passed. The next
  // 40 frames bring it to about 1.09 s, so the switch falls between the two.
  world->run_frames(89);      // 1.5 s of real time in all
  EXPECT_TRUE(s1->active());
  world->run_frames(40);
  EXPECT_FALSE(s1->active());
  EXPECT_TRUE(s2->active());
}

TEST_F(GlobalScript, ButtonSoundsPlayOverWhatIsPlaying) {
  auto clip = [](int n) {
    auto c = std::make_shared<engine::SoundClip>();
    c->samples.assign(size_t(n), 1000);
    return engine::SoundClipPtr(c);
  };
  engine::GameObject* o = world->create("_initScript");
  auto* src = o->add<engine::SoundSource>();
  auto* g = o->add<_initScript_globalVar>();
  g->audsrc = src;
  g->playshortSnd = clip(4410);
  g->playlongSnd = clip(44100);
  world->send(o, "playShortFun");
  world->send(o, "playShortFun");
  world->send(o, "playLongFun");
  // No frame has run, so no clip has ended. Three voices show that each sound is added to the
  // others; replacing would leave one.
  EXPECT_EQ(src->voices(), 3);
}

}  // namespace
