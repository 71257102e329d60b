// The real scene "main" on its gun side: it loads cleanly, its controller is wired to its
// objects, and a player can open a gun, switch on the media effects and find the way back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/targets.h"
#include "core/save_load_GlobalSettings.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "engine/web.h"
#include "engine/world.h"
#include "firing/counters.h"
#include "flow/Panel_Main_Menu2.h"
#include "gunscene/main_init.h"
#include "shared/state.h"
#include "shared/weapon_tables.h"

namespace {

class MainSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w.set_screen_size({1920, 1080});
    w.time().fixed_dt = 1 / 60.f;
    engine::Registry::instance().reset_class_fields();
    for (int i = 0; i < weapon_tables::kWeapons; ++i) save_load_GlobalSettings::vr_Oruzja.push_back(i);
    // No banner server: nothing here may depend on one running on this machine.
    w.store().set_string("bannerUrl", "http://127.0.0.1:9");
    w.web().set_opener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  void TearDown() override { engine::Registry::instance().reset_class_fields(); }

  // Loads "main" with every weapon opening the tiny test gun, except `missing`.
  void load(int menu_position = 1, int missing = -1) {
    w.store().set_int("menu_pozicija", menu_position);
    ASSERT_TRUE(w.load_scene("main"));
    app::show_gun_side(w);
    ctrl = w.find("_init")->get<main_init>();
    ASSERT_NE(ctrl, nullptr);
    // The `missing` weapon points at a template that is not there, whatever guns are built.
    for (size_t i = 0; i < ctrl->oruzja.size(); ++i)
      ctrl->oruzja[i] = int(i) != missing ? "Test/TinyGun" : "Guns/NotBuiltYet";
  }

  // A click as the player makes it: down and up over the widget's centre.
  void click(const char* name) {
    engine::GameObject* o = w.find(name);
    ASSERT_NE(o, nullptr) << name;
    glm::vec2 lo, hi;
    o->get<engine::UiRect>()->screen_rect(lo, hi);
    w.input().set_pointer((lo + hi) * 0.5f);
    w.input().set_primary(true);
    // A frame has to pass between down and up, or the interface would never see the pointer
    // pressed. A click therefore costs two frames.
    w.run_frames(1);
    w.input().set_primary(false);
    w.run_frames(1);
  }

  engine::World w{{SALVO_ASSETS_DIR}};
  main_init* ctrl = nullptr;
  std::vector<std::string> opened;  // what the link opener was given
};

TEST_F(MainSceneTest, LoadsWithoutErrorsAndTheControllerIsWiredToItsObjects) {
  engine::LogCapture log;
  load();
  for (const auto& l : log.lines())
    if (l.level == engine::LogLevel::error) ADD_FAILURE() << l.text;

  EXPECT_EQ(ctrl->oruzja.size(), size_t(weapon_tables::kWeapons));
  EXPECT_EQ(ctrl->Sound_Effects.size(), 5u);
  for (auto& clip : ctrl->Sound_Effects) EXPECT_TRUE(clip);
  ASSERT_EQ(ctrl->Particle_Media_Effect.size(), 3u);
  for (auto& fx : ctrl->Particle_Media_Effect) EXPECT_TRUE(fx);
  EXPECT_TRUE(ctrl->Init1 && ctrl->InitMenu && ctrl->InitMain && ctrl->InitMenuMain);
  EXPECT_TRUE(ctrl->PanelSettings && ctrl->PanelMediaMenu && ctrl->MasterParentDrag);
  EXPECT_FALSE(ctrl->Init1->active_self());
  EXPECT_FALSE(ctrl->InitMenu->active_self());

  engine::GameObject* cam = w.find("Main Camera");
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->tag, "MainCamera");
  EXPECT_EQ(w.main_camera(), cam->get<engine::Camera>());
  ASSERT_NE(cam->child(0), nullptr);
  EXPECT_NE(cam->child(0)->get<engine::SpriteRenderer>(), nullptr);

  engine::GameObject* panel = w.find("panel_gun_menu");
  ASSERT_NE(panel, nullptr);
  for (int k = 1; k <= 9; ++k) {
    engine::GameObject* b = panel->find_child("btn_gun_meny_" + std::to_string(k));
    ASSERT_NE(b, nullptr) << k;
    EXPECT_TRUE(b->get<engine::UiRect>() && b->get<engine::UiImage>() && b->get<engine::UiButton>()) << k;
  }
  EXPECT_NE(panel->find_child("txt_gun_name"), nullptr);
  EXPECT_NE(w.find("MasterParent"), nullptr);
  EXPECT_NE(w.find("MasterParent_drag"), nullptr);
  ASSERT_NE(w.find("txt_bullets_num"), nullptr);
  EXPECT_NE(w.find("txt_bullets_num")->get<engine::UiText>(), nullptr);
}

TEST_F(MainSceneTest, OpensTheGunWithItsNameButtonsAndRoundDisplay) {
  load(1);
  engine::LogCapture log;
  w.run_frames(60);
  EXPECT_EQ(log.count(engine::LogLevel::error), 0);
  engine::GameObject* master = w.find("MasterParent");
  ASSERT_NE(master->child(0), nullptr);
  EXPECT_EQ(master->child(0)->name(), "TinyGun");
  EXPECT_EQ(w.find("txt_gun_name")->get<engine::UiText>()->text, "MG4");
  EXPECT_EQ(w.find("txt_bullets_num")->get<engine::UiText>()->text, "0/30");
  // The stand-in gun has no working parts, so no tool button has anything to work.
  EXPECT_EQ(w.find("btn_gun_meny_1"), nullptr);
  EXPECT_EQ(w.find("btn_gun_meny_4"), nullptr);
  EXPECT_FALSE(ctrl->PanelSettings->active_self()) << "opened and closed once to load the settings";
}

// The gun's name stays clear of the top-left buttons and the tool column on every screen from
// 800x600 up, narrow and tall ones included, and its rect holds the drawn text.
struct NameCase {
  glm::ivec2 screen;
  int menu_position;
  const char* name;
  float em;  // the name's width in DejaVu Sans, from the font's advance widths
};

class GunNameLayout : public MainSceneTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(GunNameLayout, NothingOverlapsTheName) {
  const NameCase& c = GetParam();
  w.set_screen_size(c.screen);
  load(c.menu_position);
  w.run_frames(2);
  engine::GameObject* label = w.find("txt_gun_name");
  ASSERT_EQ(label->get<engine::UiText>()->text, c.name);
  glm::vec2 lo, hi;
  label->get<engine::UiRect>()->screen_rect(lo, hi);
  float font_px = label->get<engine::UiText>()->font_size * w.ui_scale();
  EXPECT_GE(hi.x - lo.x, c.em * font_px) << "the text is wider than its rect";
  EXPECT_GE(font_px, 0.6f * 36.0f * w.ui_scale()) << "still readable";
  std::vector<std::string> others = {"btn_back", "btn_media", "btn_settings"};
  for (int k = 1; k <= 9; ++k) others.push_back("btn_gun_meny_" + std::to_string(k));
  for (const std::string& n : others) {
    engine::GameObject* o = w.find(n);
    if (!o) continue;
    glm::vec2 olo, ohi;
    o->get<engine::UiRect>()->screen_rect(olo, ohi);
    bool meet = lo.x < ohi.x && olo.x < hi.x && lo.y < ohi.y && olo.y < hi.y;
    EXPECT_FALSE(meet) << n << " overlaps the name at " << c.screen.x << "x" << c.screen.y;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, GunNameLayout,
    ::testing::Values(NameCase{{800, 600}, 12, "Volcano", 3.98f}, NameCase{{800, 720}, 12, "Volcano", 3.98f},
                      NameCase{{800, 720}, 10, "MG10", 2.91f}, NameCase{{1024, 768}, 1, "MG4", 2.27f},
                      NameCase{{800, 1080}, 12, "Volcano", 3.98f}, NameCase{{800, 1280}, 1, "MG4", 2.27f},
                      NameCase{{1280, 720}, 12, "Volcano", 3.98f}, NameCase{{1920, 1080}, 1, "MG4", 2.27f}));

TEST_F(MainSceneTest, AGunNotBuiltYetIsNamedOnScreen) {
  // Opens position 0 and leaves weapon 0 on the scene's own path, which is the one entry load()
  // does not replace.
  load(0, 0);
  w.run_frames(2);
  engine::GameObject* notice = w.find("txt_not_built");
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->get<engine::UiText>()->text, "MG2 is not built yet");
  EXPECT_EQ(w.find("MasterParent")->child(0), nullptr);
}

TEST_F(MainSceneTest, MediaEffectsFillTheViewWhenSwitchedOnAndKeepGoing) {
  load();
  w.run_frames(2);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("effect " + std::to_string(i));
    engine::GameObject* fx = ctrl->Particle_Media_Effect[i].get();
    ASSERT_FALSE(fx->active_self());
    fx->set_active(true);
    w.run_frames(1);
    // Adds up the live particles over all children of the effect. Each child must carry an
    // emitter, since the pointer is used unchecked.
    auto count = [&] {
      int alive = 0;
      for (auto* e : fx->children()) alive += e->get<engine::ParticleEmitter>()->alive();
      return alive;
    };
    // Measured one frame after switching on, so the effect has to start with a burst or already
    // filled; a slow build-up from nothing would fail.
    EXPECT_GE(count(), 8) << "something to see at once";
    // 1200 frames. An effect that plays once and runs out would have dropped below 8 by then.
    w.run_frames(60 * 20);
    EXPECT_GE(count(), 8) << "still going after twenty seconds";
    fx->set_active(false);
  }
}

TEST_F(MainSceneTest, BackButtonLeavesAndTheChooserOpensTheGunAgain) {
  load();
  w.run_frames(30);
  click("btn_back");
  EXPECT_FALSE(ctrl->InitMain->active_self());
  EXPECT_TRUE(ctrl->InitMenu->active_self());
  EXPECT_EQ(w.find("MasterParent"), nullptr);

  click("btn_Oruzje");  // the chooser, where the way back leads, opens the gun again
  w.run_frames(30);
  EXPECT_TRUE(ctrl->InitMain->active_self());
  EXPECT_FALSE(ctrl->InitMenu->active_self());
  w.run_frames(2);
  ASSERT_NE(w.find("MasterParent")->child(0), nullptr);
  EXPECT_EQ(w.find("MasterParent")->children().size(), 1u);
}

TEST_F(MainSceneTest, MediaPanelOpensAndTheBackKeyClosesItFirst) {
  load();
  w.run_frames(30);
  click("btn_media");
  ASSERT_TRUE(ctrl->PanelMediaMenu->active());
  w.input().press_back();
  w.run_frames(1);
  EXPECT_FALSE(ctrl->PanelMediaMenu->active_self());
  EXPECT_TRUE(ctrl->InitMain->active_self());

  // The same check for the settings panel: the back key closes it and the gun side stays open, so
  // a single press never does both.
  click("btn_settings");
  ASSERT_TRUE(ctrl->PanelSettings->active());
  w.input().press_back();
  w.run_frames(1);
  EXPECT_FALSE(ctrl->PanelSettings->active_self());
  EXPECT_TRUE(ctrl->InitMain->active_self());
}

TEST_F(MainSceneTest, RateThisAppLeavesForTheMenuAndTheStorePageEveryTime) {
  load();
  for (int time = 1; time <= 2; ++time) {
    w.run_frames(30);
    click("btn_media");
    click("btn_media_rate");
    w.run_frames(2);
    EXPECT_TRUE(ctrl->InitMenu->active_self()) << time;
    EXPECT_FALSE(ctrl->InitMain->active_self()) << time;
    ASSERT_EQ(opened.size(), size_t(time));
    EXPECT_EQ(opened.back(), "https://play.google.com/store/apps/details?id=org.salvo.firingsimulator");
    click("btn_Oruzje");
    w.run_frames(30);
    ASSERT_TRUE(ctrl->InitMain->active_self()) << "the gun opens again";
    EXPECT_FALSE(w.find("PanelMediaMenu")) << "the media panel closed on the way";
    EXPECT_EQ(opened.size(), size_t(time)) << "coming back opens nothing by itself";
  }
}

TEST_F(MainSceneTest, TheChoosersPicturesAreEachWeaponsOwn) {
  ASSERT_TRUE(w.load_scene("main"));
  auto* chooser = w.find("InitMenu")->find_path("Panel_main-menu2")->get<Panel_Main_Menu2>();
  ASSERT_EQ(chooser->Menu_Oruzja.size(), size_t(weapon_tables::kWeapons));
  for (int i = 0; i < weapon_tables::kWeapons; ++i)
    EXPECT_EQ(chooser->Menu_Oruzja[size_t(i)], w.assets().sprite("chooser/" + shared::main_init::oruzja_podaci[size_t(i)][0]))
        << "weapon " << i;
}

// Every gun description is a weapon the player reaches: a position of a fresh install's order
// within the chooser's reach shows it, with its picture, and opening it spawns its template.
TEST_F(MainSceneTest, EveryGunDescriptionIsReachableFromTheMenu) {
  std::vector<std::string> guns;
  for (const auto& f : std::filesystem::directory_iterator(SALVO_SOURCE_DIR "/data/kit/guns"))
    if (f.path().extension() == ".gun") guns.push_back(f.path().stem().string());
  EXPECT_EQ(guns.size(), size_t(weapon_tables::kWeapons)) << "one weapon per description";
  save_load_GlobalSettings::vr_Oruzja.clear();
  save_load_GlobalSettings::cold_Init(w);  // a first run
  const auto& order = save_load_GlobalSettings::vr_Oruzja;
  ASSERT_TRUE(w.load_scene("main"));
  auto* chooser = w.find("InitMenu")->find_path("Panel_main-menu2")->get<Panel_Main_Menu2>();
  main_init* gun_side = nullptr;
  for (engine::GameObject* o : w.all_objects())
    if (o->name() == "_init") gun_side = o->get<main_init>();
  ASSERT_TRUE(chooser && gun_side);
  for (const std::string& gun : guns) {
    SCOPED_TRACE(gun);
    int weapon = -1;
    for (int i = 0; i < weapon_tables::kWeapons; ++i)
      if (shared::main_init::oruzja_podaci[size_t(i)][0] == gun) weapon = i;
    ASSERT_GE(weapon, 0) << "not in the weapon tables";
    auto at = std::find(order.begin(), order.end(), weapon);
    ASSERT_NE(at, order.end()) << "no menu position shows it";
    EXPECT_LE(at - order.begin(), save_load_GlobalSettings::br_dostupnih_oruzja) << "past the chooser's reach";
    ASSERT_LT(size_t(weapon), gun_side->oruzja.size());
    EXPECT_EQ(gun_side->oruzja[size_t(weapon)], "Guns/" + gun);
    EXPECT_TRUE(w.load_template("Guns/" + gun)) << "its template was not built";
    ASSERT_LT(size_t(weapon), chooser->Menu_Oruzja.size());
    EXPECT_EQ(chooser->Menu_Oruzja[size_t(weapon)], w.assets().sprite("chooser/" + gun));
    EXPECT_TRUE(chooser->Menu_Oruzja[size_t(weapon)]) << "no chooser picture";
  }
}

// With the offer panel over the chooser, back closes the offer only; the chooser never comes
// back with an offer open.
TEST_F(MainSceneTest, BackClosesTheChoosersOfferAlone) {
  load();
  w.run_frames(30);
  click("btn_back");
  auto* chooser = w.find("Panel_main-menu2")->get<Panel_Main_Menu2>();
  engine::GameObject* offers = chooser->freeOffers.get();
  offers->set_active(true);
  w.input().press_back();
  w.run_frames(1);
  EXPECT_FALSE(offers->active_self());
  EXPECT_TRUE(chooser->object().active_self());

  // The offer is a dialog: the chooser's own back button behind it takes no click.
  offers->set_active(true);
  click("btn_menu2_back");
  w.run_frames(10);
  EXPECT_TRUE(chooser->object().active_self());
  EXPECT_TRUE(offers->active_self());
  w.send(&chooser->object(), "sakri_Menu2");
  w.run_frames(10);
  ASSERT_FALSE(chooser->object().active_self());
  chooser->object().set_active(true);
  EXPECT_FALSE(offers->active_self());
}

}  // namespace
