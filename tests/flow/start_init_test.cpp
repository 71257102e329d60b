// The menu controller: music with its first-run toggle, the rating request once per run, the
// torch switch and camera permission, the back key on each panel, and what activation stores.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/initScript_globalVar.h"
#include "core/prefs_array.h"
#include "core/save_load_GlobalSettings.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/web.h"
#include "engine/store.h"
#include "engine/world.h"
#include "flow/Panel_Main_Menu2.h"
#include "flow/start_init.h"
#include "recording_host.h"

using flow_test::RecordingHost;

namespace {

// Records the chooser's two messages from the back key.
class chooser_probe : public engine::Behaviour {
 public:
  // Kept in order of arrival, since the back key test compares the sequence as well as the names.
  std::vector<std::string> got;
};

}  // namespace

// Registers both messages by name so that the probe can stand in for the real chooser. Each
// handler ignores the value it is sent and appends its own name to the list.
SALVO_CLASS(chooser_probe) {
  c.op("sakri_Menu2", std::function<void(chooser_probe&, const engine::Value&)>(
                          [](chooser_probe& p, const engine::Value&) { p.got.push_back("sakri_Menu2"); }));
  c.op("prikazi_Menu1", std::function<void(chooser_probe&, const engine::Value&)>(
                            [](chooser_probe& p, const engine::Value&) { p.got.push_back("prikazi_Menu1"); }));
}

namespace {

class MenuController : public ::testing::Test {
 protected:
  void SetUp() override {
    // These are static and outlive each test's world. The rating test, for example, leaves
    // RateOnBackCalled true, and without this reset a later test in the same process would never
    // see the request.
    start_init::RateOnBackCalled = false;
    start_init::hasCameraPremission = false;
    shared::main_init::advOnStart = false;
    _initScript_globalVar::ukupno_metaka = 0;
    save_load_GlobalSettings::checkKontrole_b.clear();
    w.time().fixed_dt = 1.0f / 60.0f;
  }
  // The menu side: "_init_menu" with its music under InitMenu, and its panels, all closed.
  void build(bool first_run = true) {
    // An unset "PrviPut" means a first run. Storing "no" beforehand makes the controller skip its
    // first-run set-up, which is what writes "no" otherwise.
    if (!first_run) w.store().set_string("PrviPut", "no");
    side = w.create("InitMenu");
    // The side stays hidden while it is put together, so the controller is not activated before
    // its panel fields are set. Showing it at the end is the first activation, and the tests count
    // from there.
    side->set_active(false);
    engine::GameObject* o = w.create("_init_menu", side);
    music = o->add<engine::SoundSource>();
    music->clip = w.assets().sound("menu_music");
    music->loop = true;
    for (const char* name : {"PanelEXIT", "PanelINFO", "PanelMediaMenu", "PanelSettings", "check1", "check2"})
      w.create(name, side)->set_active(false);
    engine::GameObject* chooser = w.create("Panel_main-menu2", side);
    chooser->set_active(false);
    // The probe sits on the chooser panel itself, the object handed over as PanelMenu2, because
    // that is where the back key's messages are sent.
    probe = chooser->add<chooser_probe>();
    ctrl = o->add<start_init>();
    ctrl->PanelEXIT = side->find_child("PanelEXIT");
    ctrl->PanelINFO = side->find_child("PanelINFO");
    ctrl->PanelMediaMenu = side->find_child("PanelMediaMenu");
    ctrl->PanelSettings = side->find_child("PanelSettings");
    ctrl->check1 = side->find_child("check1");
    ctrl->check2 = side->find_child("check2");
    ctrl->PanelMenu2 = chooser;
    side->set_active(true);
    // The first-run set-up happens in this frame and not on activation alone, so tests may rely on
    // its results as soon as build() returns.
    w.run_frames(1);
  }
  void back() {
    // The key press is only noted here; the controller reacts to it during the frame that follows.
    w.input().press_back();
    w.run_frames(1);
  }
  // Leaves the menu for the gun side and comes back.
  void go_and_return() {
    // Each round trip gives the controller exactly one more activation. The one in build() comes
    // on top, so the first return is the second activation.
    side->set_active(false);
    w.run_frames(1);
    side->set_active(true);
    w.run_frames(1);
  }
  // Reads the panel's own flag, whatever its parents' state. The name has to be one that build()
  // created under the side.
  bool shown(const char* name) const { return side->find_child(name)->active_self(); }

  // The world keeps a pointer to the host, so the host is declared first and destroyed last.
  RecordingHost host;
  engine::World w{{SALVO_ASSETS_DIR}, {.host = &host}};
  engine::GameObject* side = nullptr;
  engine::SoundSource* music = nullptr;
  start_init* ctrl = nullptr;
  chooser_probe* probe = nullptr;
};

TEST_F(MenuController, OnTheFirstRunTheMusicPlaysAndItsToggleIsStoredOn) {
  build(true);
  EXPECT_EQ(start_init::Instance, ctrl);
  EXPECT_TRUE(music->is_playing());
  // The fallback value is false, so a true at index 16, the music toggle, can only have come from
  // the store.
  std::vector<bool> toggles = core::read_bool_array(w.store(), "checkKontrole", false, 20);
  ASSERT_EQ(toggles.size(), 20u);
  EXPECT_TRUE(toggles[16]);
  EXPECT_EQ(w.store().get_string("PrviPut", ""), "no") << "the first frame ran the first-run set-up";
}

TEST_F(MenuController, WithTheMusicToggleOffTheMusicStopsAtTheNextSettingsChange) {
  build(true);
  ASSERT_TRUE(music->is_playing());
  std::vector<bool> off(20, false);
  core::write_bool_array(w.store(), "checkKontrole", off);
  // Writing the store does not reach the controller by itself; this message makes it read the
  // toggles again. The round trip afterwards checks that a new activation does not restart the
  // music.
  w.send(&ctrl->object(), "init_obj_after_settings");
  EXPECT_FALSE(music->is_playing());
  go_and_return();
  EXPECT_FALSE(music->is_playing());
}

TEST_F(MenuController, TheRatingIsAskedForOnceAtTheFourthReturn) {
  build(false);
  for (int ret = 1; ret <= 6; ++ret) {
    SCOPED_TRACE("return " + std::to_string(ret));
    go_and_return();
    // Returns 1 to 3 expect 0 and returns 4 to 6 expect 1, so the fifth and sixth must not ask
    // again. count() compares whole entries, so the FlurryCall line that also contains
    // "RateOnBack" is not counted here.
    EXPECT_EQ(host.count("RateOnBack"), ret >= 4 ? 1 : 0);
    EXPECT_EQ(host.count("FlurryCall \"RateOnBack\""), ret >= 4 ? 1 : 0);
  }
  EXPECT_TRUE(start_init::RateOnBackCalled);
}

TEST_F(MenuController, ActivationStoresTheShotCountAndAsksForTheAdvertOnlyAfterTheGunSide) {
  build(false);
  // SetUp cleared advOnStart, so the activation in build() asks for the banner but not for the
  // advert.
  EXPECT_EQ(host.count("ShowBanner \"\""), 1);
  EXPECT_EQ(host.count("Vantrix_Reklame \"\""), 0);
  // The count lives in a static while the gun side is in use; the next activation of the menu is
  // what copies it to the store.
  _initScript_globalVar::ukupno_metaka = 77;
  shared::main_init::advOnStart = true;
  go_and_return();
  EXPECT_EQ(w.store().get_int("ukupno_metaka", 0), 77);
  EXPECT_EQ(host.count("Vantrix_Reklame \"\""), 1);
}

TEST_F(MenuController, AFailingAdvertCallEndsTheActivationSteps) {
  build(false);
  host.fails = "Vantrix_Reklame";
  shared::main_init::advOnStart = true;
  _initScript_globalVar::ukupno_metaka = 5;
  side->set_active(false);
  // Activation runs inside set_active, so the host's exception arrives here without a frame being
  // run. The count of 5 never reaches the store and the read falls back to 0.
  EXPECT_THROW(side->set_active(true), std::runtime_error);
  EXPECT_EQ(w.store().get_int("ukupno_metaka", 0), 0) << "the shot count write comes after the advert";
}

// ---- back key ----------------------------------------------------------------------------------

struct BackCase {
  // Becomes part of the generated test's name, so it may hold only letters, digits and underscores
  // and must differ between cases.
  const char* name;
  std::vector<const char*> open;  // panels open before the key
  // Compared for the four ordinary panels only. The chooser is judged by the messages it was told,
  // not by whether it is still shown.
  std::vector<const char*> open_after;
  bool chooser_told;  // "sakri_Menu2" then "prikazi_Menu1"
  bool exit_dialog;   // the host's exit dialog
};

// Joins the fixture to the case table, so each case gets a fresh world, host and probe.
class MenuBackKey : public MenuController, public ::testing::WithParamInterface<BackCase> {};

TEST_P(MenuBackKey, ClosesTheTopmostPanelOrAsksTheHostToLeave) {
  const BackCase& c = GetParam();
  build(false);
  for (const char* p : c.open) side->find_child(p)->set_active(true);
  // Drops what the activation in build() recorded, leaving only what the key press causes.
  host.calls.clear();
  back();
  for (const char* p : {"PanelEXIT", "PanelINFO", "PanelMediaMenu", "PanelSettings"}) {
    // The names are compared as strings; comparing two const char* would compare addresses, which
    // may differ for equal text.
    bool want = std::find_if(c.open_after.begin(), c.open_after.end(), [&](const char* q) { return std::string(q) == p; }) !=
                c.open_after.end();
    EXPECT_EQ(shown(p), want) << p;
  }
  const std::vector<std::string> told{"sakri_Menu2", "prikazi_Menu1"};
  EXPECT_EQ(probe->got, c.chooser_told ? told : std::vector<std::string>());
  EXPECT_EQ(host.count("show_custom_exit \"str\""), c.exit_dialog ? 1 : 0);
}

// The order of precedence shows in the pairs: information and exit close on the same press, while
// an open media panel closes alone and leaves the settings for the next press. The host is asked
// to leave only when nothing is open.
INSTANTIATE_TEST_SUITE_P(
    Panels, MenuBackKey,
    ::testing::Values(BackCase{"info_and_exit_close_together", {"PanelINFO", "PanelEXIT"}, {}, false, false},
                      BackCase{"info", {"PanelINFO"}, {}, false, false},
                      BackCase{"media_first", {"PanelMediaMenu", "PanelSettings"}, {"PanelSettings"}, false, false},
                      BackCase{"settings", {"PanelSettings"}, {}, false, false},
                      BackCase{"chooser", {"Panel_main-menu2"}, {}, true, false},
                      BackCase{"bare_menu", {}, {}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuController, OffTheDeviceTheBareMenusBackKeyOpensTheExitPanel) {
  // Off the device the controller uses its own exit panel instead of the host's dialog. The second
  // press then finds that panel open and closes it.
  host.device = false;
  build(false);
  back();
  EXPECT_TRUE(shown("PanelEXIT"));
  back();
  EXPECT_FALSE(shown("PanelEXIT"));
}

TEST_F(MenuController, OtvoriUrlOpensOnlyHttpsAddresses) {
  build(false);
  std::vector<std::string> opened;
  // Replaces the real opener, so the test launches no browser and can compare the exact list of
  // addresses let through.
  w.web().set_opener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  engine::LogCapture log;
  ctrl->Otvori_URL("https://example.org/salvo");
  ctrl->Otvori_URL("http://example.org/salvo");
  ctrl->Otvori_URL("file:///etc/passwd");
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/salvo"});
  EXPECT_TRUE(log.contains("http://example.org/salvo"));
}

// ---- torch switch --------------------------------------------------------------------------------

TEST_F(MenuController, WithoutThePermissionTheTorchIsOffAndTheSwitchOnlyAsks) {
  // The torch is stored as on but the host refuses the permission, so the check has to overrule
  // the stored value, both in the field and in the store.
  w.store().set_int("FlashUkljucen", 1);
  build(false);
  w.run_frames(61);  // the check a second after creation
  EXPECT_FALSE(start_init::hasCameraPremission);
  EXPECT_EQ(ctrl->FlashTurnedOn, 0);
  EXPECT_EQ(w.store().get_int("FlashUkljucen", -1), 0);
  EXPECT_FALSE(shown("check1"));

  ctrl->AskForCameraPremission();
  EXPECT_EQ(host.count("RequestCameraPremission"), 1);
  EXPECT_EQ(ctrl->FlashTurnedOn, 0) << "nothing changes here until the host answers";
  EXPECT_FALSE(shown("check1"));

  // The request now throws inside the host. The controller catches it and logs the text, so
  // nothing reaches the test as an exception.
  host.fails = "RequestCameraPremission";
  engine::LogCapture log;
  start_init::hasCameraPremission = false;
  ctrl->AskForCameraPremission();
  EXPECT_TRUE(log.contains("RequestCameraPremission failed"));
}

TEST_F(MenuController, WithThePermissionTheStoredTorchShowsAndTheSwitchTogglesIt) {
  // Set before build() because the check asks the host about a second after creation; at 60 frames
  // a second, the 61 frames below carry the world past it.
  host.permission = true;
  w.store().set_int("FlashUkljucen", 1);
  build(false);
  w.run_frames(61);
  EXPECT_TRUE(start_init::hasCameraPremission);
  EXPECT_EQ(ctrl->FlashTurnedOn, 1);
  EXPECT_TRUE(shown("check1") && shown("check2"));

  // With the permission held, the switch flips the torch directly: 1 to 0 here, then back to 1 on
  // the second call. Both check marks follow, and the host gets no request.
  ctrl->AskForCameraPremission();
  EXPECT_EQ(ctrl->FlashTurnedOn, 0);
  EXPECT_EQ(w.store().get_int("FlashUkljucen", -1), 0);
  EXPECT_FALSE(shown("check1") || shown("check2"));
  ctrl->AskForCameraPremission();
  EXPECT_EQ(ctrl->FlashTurnedOn, 1);
  EXPECT_TRUE(shown("check1") && shown("check2"));
  EXPECT_EQ(host.count("RequestCameraPremission"), 0);
}

TEST_F(MenuController, AGrantFromTheHostTurnsTheTorchOnForEveryShot) {
  build(false);
  engine::GameObject* g = w.create("_initScript");
  g->add<_initScript_globalVar>();
  // The host's answer goes to the global script, yet the menu controller's torch must change as
  // well. The answer is text, sent once as "True" and later as "false".
  w.send(g, "GivePremissionToCameraFromAS", engine::Value(std::string("True")));
  EXPECT_TRUE(start_init::hasCameraPremission);
  EXPECT_EQ(ctrl->FlashTurnedOn, 1);
  // Cleared so that the Flash counted below belongs to this one shot.
  host.calls.clear();
  _initScript_globalVar::a_PucajnEfekti(w);
  EXPECT_EQ(host.count("Flash \"\""), 1);
  w.send(g, "GivePremissionToCameraFromAS", engine::Value(std::string("false")));
  EXPECT_FALSE(start_init::hasCameraPremission);
}

}  // namespace
