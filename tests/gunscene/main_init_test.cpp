// The gun side's set-up: spawning and fitting the gun, the tool buttons, the settings applied,
// the adverts, and the way back to the menu.
#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/log.h"
#include "firing/counters.h"
#include "flow/start_init.h"
#include "gun_scene_fixture.h"
#include "gunscene/gun_reach.h"
#include "handling/btn_Zoom.h"

namespace gunscene_test {
namespace {

using engine::LogCapture;

// ---- fitting the gun to the screen -----------------------------------------------------------

struct Band {
  // Becomes the suffix of the generated test name, so it must be unique and hold only letters,
  // digits or underscores.
  const char* name;
  glm::ivec2 screen;
  float parent_scale, gun_x, gun_y;  // gun factors relative to the template's own scale
  float camera_size;
};

// GoogleTest finds this overload through the argument's namespace and prints the band's name in
// failure messages in place of the struct's raw bytes.
void PrintTo(const Band& b, std::ostream* os) { *os << b.name; }

class AspectBands : public GunSceneTest, public ::testing::WithParamInterface<Band> {};

// The parent's scale grows with the aspect ratio: each expected value is width / height minus 7/9.
// For 1440 x 1080 that is 1.3333 - 0.7778 = 0.5556, and for 2160 x 1080 it is 2.0 - 0.7778 =
// 1.2222. The gun's own factors and the camera size change in steps instead.
TEST_P(AspectBands, ParentGunAndCameraFollowTheScreenShape) {
  const Band& b = GetParam();
  build(b.screen);
  // A left-over zoom, so that the 0 expected below can only come from opening the gun.
  btn_Zoom::zoom_ratio = 2;
  open();
  ASSERT_NE(gun(), nullptr);
  EXPECT_EQ(gun()->name(), "TinyGun");
  EXPECT_EQ(btn_Zoom::zoom_ratio, 0);
  EXPECT_NEAR(master->scale.x, b.parent_scale, 1e-4);
  EXPECT_NEAR(master->scale.y, b.parent_scale, 1e-4);
  // 0.8 is the template's own x and y scale. In the 4:3 band this expects 0.8 * 1.03 = 0.824
  // across and 0.8 * 1.05 = 0.84 up, while z stays at 1.
  EXPECT_NEAR(gun()->scale.x, 0.8f * b.gun_x, 1e-5);
  EXPECT_NEAR(gun()->scale.y, 0.8f * b.gun_y, 1e-5);
  EXPECT_FLOAT_EQ(gun()->scale.z, 1.0f);
  EXPECT_FLOAT_EQ(camera->orthographic_size, b.camera_size);
  EXPECT_EQ(master->position, glm::vec3(0, 0, -3));
  EXPECT_NEAR(drag->world_position().z, 1.0f, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, AspectBands,
    ::testing::Values(Band{"wide_16_9", {1920, 1080}, 1.0f, 0.87f, 0.87f, 5.0f},
                      Band{"classic_4_3", {1440, 1080}, 0.5556f, 1.03f, 1.05f, 4.2f},
                      Band{"tall_2_1", {2160, 1080}, 1.2222f, 0.76f, 0.78f, 5.0f},
                      Band{"laptop_16_10", {1728, 1080}, 0.8222f, 1.0f, 1.0f, 5.0f},
                      // Edges: 1.76 and 1.4 belong to the unchanged middle, 2.0 to the widest
                      // band, 1.58 already gets the larger camera.
                      Band{"edge_1_76", {1760, 1000}, 0.9822f, 1.0f, 1.0f, 5.0f},
                      Band{"edge_1_4", {1400, 1000}, 0.6222f, 1.0f, 1.0f, 4.2f},
                      Band{"edge_2_0", {2000, 1000}, 1.2222f, 0.76f, 0.78f, 5.0f},
                      Band{"edge_1_58", {1580, 1000}, 0.8022f, 1.0f, 1.0f, 5.0f},
                      Band{"just_below_1_58", {1579, 1000}, 0.8012f, 1.0f, 1.0f, 4.2f},
                      // Below 4:3 the gun fits the width as it does at 4:3, where the shape's
                      // formula would shrink it to nothing and turn it over. (Upright screens
                      // have the narrow layout, below.)
                      Band{"square", {1000, 1000}, 0.4167f, 1.03f, 1.05f, 4.2f}),
    [](const auto& info) { return std::string(info.param.name); });

// Upright (a phone, a tall window) and narrow (under 600 CSS pixels) screens: the gun spans the
// view's width, or a third of its height where that binds first, and stands in the upper half;
// the widest zoom step takes it back there. Wide screens keep it in the middle.
TEST_F(GunSceneTest, NarrowScreensSpanTheGunAcrossTheWidthInTheUpperHalf) {
  struct Case {
    const char* name;
    glm::ivec2 screen;
    float dpi;
    bool narrow;
  } cases[] = {{"phone upright", {800, 1280}, 96, true},
               {"tall window", {1400, 1800}, 96, true},
               {"dense phone upright", {1170, 2532}, 288, true},
               {"narrow landscape window", {560, 400}, 96, true},
               {"dense phone on its side", {2532, 1170}, 288, false},
               {"wide window", {1920, 1080}, 96, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_class_state();
    build(c.screen);
    world->set_screen_dpi(c.dpi);
    open();
    ASSERT_NE(gun(), nullptr);
    EXPECT_EQ(world->narrow(), c.narrow);
    EXPECT_EQ(master->position, glm::vec3(0, 0, -3));
    EXPECT_EQ(drag->world_position(), main_init::gun_home);
    glm::vec2 lo, hi;
    ASSERT_TRUE(gunscene::drawn_bounds(*gun(), lo, hi));
    float view_h = 2.0f * camera->orthographic_size, view_w = view_h * camera->aspect();
    glm::vec2 size = hi - lo, centre = (lo + hi) * 0.5f;
    if (!c.narrow) {
      EXPECT_EQ(main_init::gun_home, glm::vec3(0, 0, 1));
      continue;
    }
    // One of the two limits binds, and neither is passed.
    EXPECT_LE(size.x, 0.94f * view_w + 1e-3f);
    EXPECT_LE(size.y, view_h / 3.0f + 1e-3f);
    EXPECT_TRUE(std::abs(size.x - 0.94f * view_w) < 1e-3f || std::abs(size.y - view_h / 3.0f) < 1e-3f);
    EXPECT_NEAR(centre.x, 0.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 0.2f * view_h, 1e-3f);
    EXPECT_GT(lo.y, 0.0f);  // the lower half is free for the controls

    // Zoomed in and dragged away, the widest step brings it home again.
    drag->set_world_position({0.5f, -1.0f, 1.0f});
    btn_Zoom::zoom_ratio = 2;
    auto* zoom = world->create("btn_zoom", init_menu_main)->add<btn_Zoom>();
    zoom->klik_zoom();
    EXPECT_EQ(btn_Zoom::zoom_ratio, 0);
    EXPECT_EQ(drag->world_position(), main_init::gun_home);
  }
}

// Turned from wide to upright and back, the gun moves to the new screen's home when it rests
// at home, and stays where the player dragged it otherwise.
TEST_F(GunSceneTest, ATurnedScreenMovesAGunAtHomeAndKeepsADraggedOne) {
  build({1920, 1080});
  open();
  world->set_screen_size({800, 1280});
  world->run_frames(1);
  glm::vec3 upright_home = main_init::gun_home;
  EXPECT_GT(upright_home.y, 0.5f);
  EXPECT_EQ(drag->world_position(), upright_home);
  drag->set_world_position({0.3f, 0.2f, 1.0f});
  world->set_screen_size({1920, 1080});
  world->run_frames(1);
  EXPECT_EQ(main_init::gun_home, glm::vec3(0, 0, 1));
  EXPECT_EQ(drag->world_position(), glm::vec3(0.3f, 0.2f, 1.0f));
  EXPECT_NEAR(master->scale.x, 1.0f, 1e-5);
}

// Opens, leaves and opens again, with one extra gun left in the world between the two. The second
// opening has to remove the extra one and still end with a single gun under the parent.
TEST_F(GunSceneTest, OpeningAgainReplacesTheGunAndClearsLeftOverSpawns) {
  build();
  open();
  engine::ObjRef first = gun();
  ctrl->btn_menu_back();
  // The handle reads as false once its object is gone, so this shows that going back destroys the
  // gun and does not merely hide it.
  EXPECT_FALSE(first);
  engine::ObjRef stray = world->spawn(world->load_template(kTinyGun), {3, 0, 0});  // a shell still lying about
  ASSERT_TRUE(stray);
  // The way back hides both of these objects, so both must be shown again before the controller
  // opens a gun.
  init_main->set_active(true);
  init_menu_main->set_active(true);
  world->run_frames(1);
  EXPECT_FALSE(stray);
  ASSERT_NE(gun(), nullptr);
  // A gun added beside an old one would give 2 here.
  EXPECT_EQ(master->children().size(), 1u);
  EXPECT_EQ(gun()->name(), "TinyGun");
}

// ---- the tool panel --------------------------------------------------------------------------

struct Layout {
  // A menu position. The fixture's stored order has to map it to the weapon of the same number for
  // the expected name to match.
  int weapon;
  const char* name;
  std::vector<int> shown;  // in stacking order
};

void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }

class ToolButtons : public GunSceneTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(ToolButtons, ShownButtonsStackFromTheTopAndTheRestAreHidden) {
  const Layout& l = GetParam();
  build({1920, 1080}, l.weapon);
  ctrl->oruzja[size_t(l.weapon)] = std::string("Guns/") + l.name;  // its parts decide too
  open();
  EXPECT_EQ(gun_name_text(), l.name);
  float y = -100.0f;
  for (int k = 1; k <= 9; ++k) {
    SCOPED_TRACE("button " + std::to_string(k));
    engine::GameObject* b = button(k);
    auto* image = b->get<engine::UiImage>();
    ASSERT_TRUE(image->sprite);
    bool shown = std::find(l.shown.begin(), l.shown.end(), k) != l.shown.end();
    EXPECT_EQ(b->active_self(), shown);
    if (!shown) {
      EXPECT_EQ(image->sprite->path, "scene_gun/Menu_Guns/xx");
      EXPECT_FLOAT_EQ(b->get<engine::UiRect>()->anchored_position.y, 999.0f);
      continue;
    }
    EXPECT_EQ(image->sprite->path, "scene_gun/Menu_Guns/0" + std::to_string(k - 1));
    EXPECT_FLOAT_EQ(b->get<engine::UiRect>()->anchored_position.y, y);
    EXPECT_FLOAT_EQ(b->get<engine::UiRect>()->anchored_position.x, 7.0f);
    y -= 50.0f;
  }
}

// On an upright phone the same buttons stand as a grid in the lower right, each at least a
// finger's size (48 CSS pixels), none over another, inside the screen and below its middle.
TEST_P(ToolButtons, OnANarrowScreenTheyAreAGridOfFingerSizedButtonsLowDown) {
  const Layout& l = GetParam();
  for (float dpi : {96.0f, 288.0f}) {
    SCOPED_TRACE("dpi " + std::to_string(int(dpi)));
    reset_class_state();
    build({int(390 * dpi / 96), int(844 * dpi / 96)}, l.weapon);
    ctrl->oruzja[size_t(l.weapon)] = std::string("Guns/") + l.name;
    world->set_screen_dpi(dpi);
    open();
    std::vector<std::pair<glm::vec2, glm::vec2>> boxes;
    for (int k : l.shown) {
      glm::vec2 lo, hi;
      button(k)->get<engine::UiRect>()->screen_rect(lo, hi);
      glm::vec2 css = (hi - lo) / world->css_pixel();
      EXPECT_GE(std::min(css.x, css.y), 48.0f) << "button " << k;
      EXPECT_GE(lo.x, 0.0f);
      EXPECT_LE(hi.x, float(world->screen_size().x));
      EXPECT_GE(lo.y, 0.0f);
      EXPECT_LT(hi.y, world->screen_size().y * 0.5f);
      for (auto& [a, b] : boxes)
        EXPECT_FALSE(lo.x < b.x && a.x < hi.x && lo.y < b.y && a.y < hi.y) << "button " << k << " overlaps";
      boxes.push_back({lo, hi});
    }
    // The fire button is the one nearest the bottom-right corner, under the thumb.
    glm::vec2 lo1, hi1;
    button(1)->get<engine::UiRect>()->screen_rect(lo1, hi1);
    for (auto& [a, b] : boxes) EXPECT_GE(hi1.x, b.x - 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(Weapons, ToolButtons,
                         // MG3's grenade launcher (5), MG6's front handle (8) and the M60's lock (3)
                         // are in the table but have no part on those guns.
                         ::testing::Values(Layout{7, "MG3", {1, 2}}, Layout{12, "Volcano", {1, 3, 4}},
                                           Layout{3, "MG6", {1, 2, 3, 4}},
                                           Layout{4, "MG7", {1, 2, 3, 4, 7}},
                                           Layout{5, "M60", {1, 2, 4, 7}},
                                           Layout{1, "MG4", {1, 2, 3, 4}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Position 0 holds 4 in this order, so the gun opened is row 4 of the weapon table, MG7, and not
// row 0, MG2.
TEST_F(GunSceneTest, MenuPositionGoesThroughTheStoredWeaponOrder) {
  save_load_GlobalSettings::vr_Oruzja = {4, 0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12};
  build({1920, 1080}, 0);
  open();
  EXPECT_EQ(gun_name_text(), "MG7");
}

// A probe in place of the gun's tool script: records the entry points it receives.
class tool_probe : public engine::Behaviour {
 public:
  // Kept in order of arrival, so the test below checks the sequence as well as the set of calls.
  std::vector<std::string> calls;
};
SALVO_CLASS(tool_probe) {
  // One handler per name. The name is captured by value, and since it points to a string literal
  // it stays valid after the loop. The flag is written into the record, so a call with true reads
  // as "FIRE(true)".
  for (const char* op : {"FIRE", "RELOAD", "LOCK", "CLIP", "AttGrenade", "Silencer", "GunStock", "FrontHandle",
                         "FireGranade"})
    c.op(op, std::function<void(tool_probe&, const engine::Value&)>([op](tool_probe& p, const engine::Value& v) {
           bool click = false;
           engine::value_as(v, click);
           p.calls.push_back(std::string(op) + (click ? "(true)" : "(false)"));
         }));
}

// At 60 frames to the second the probe sees nothing for 15 frames, then all nine calls within the
// next 6. A further 60 frames add none, which rules out a repeating timer.
TEST_F(GunSceneTest, ToolScriptIsToldOnceAfterTheGunHasSettled) {
  build();
  open();
  // The gun exists only after opening, so the probe is added late; this works because the calls
  // are still pending at that point.
  auto* probe = gun()->add<tool_probe>();
  world->run_frames(int(0.25f * 60));
  EXPECT_TRUE(probe->calls.empty());
  world->run_frames(int(0.1f * 60));
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"FIRE(true)", "RELOAD(true)", "LOCK(true)", "CLIP(true)",
                                                    "AttGrenade(true)", "Silencer(true)", "GunStock(true)",
                                                    "FrontHandle(true)", "FireGranade(true)"}));
  world->run_frames(60);
  EXPECT_EQ(probe->calls.size(), 9u);
}

TEST_F(GunSceneTest, RoundDisplayShowsTheOpenedGunsMagazine) {
  build();
  // A count from another gun. The display must show 0 of 30, so opening has to reset the counter
  // before the text is written.
  bulletsNo::Bullets = 77;
  open();
  world->run_frames(2);
  EXPECT_EQ(display->text, "0/30");
}

TEST_F(GunSceneTest, GunSideCountsAsShownAfterThreeTenthsOfASecond) {
  build();
  main_init::advOnStart = true;  // from an earlier opening: reset at the first frame
  open();
  world->run_frames(1);
  EXPECT_FALSE(main_init::advOnStart);
  // 0.3 * 60 gives 18 frames, on top of the one that showed the flag cleared.
  world->run_frames(int(0.3f * 60));
  EXPECT_TRUE(main_init::advOnStart);
}

// ---- a gun that cannot be opened -------------------------------------------------------------

TEST_F(GunSceneTest, MissingTemplateNamesTheGunAndTheSceneGoesOn) {
  build({1920, 1080}, 0);
  ctrl->oruzja[0] = "Guns/NotThereYet";
  auto* label = world->create("txt_not_built", init_menu_main);
  label->add<engine::UiText>();
  label->set_active(false);
  ctrl->txt_not_built = label;
  LogCapture log;
  open();
  EXPECT_EQ(gun(), nullptr);
  EXPECT_TRUE(log.contains("MG2 is not built yet"));
  EXPECT_EQ(log.count(engine::LogLevel::error), 0);
  EXPECT_TRUE(label->active());
  EXPECT_EQ(label->get<engine::UiText>()->text, "MG2 is not built yet");
  EXPECT_EQ(gun_name_text(), "MG2");
  EXPECT_FALSE(button(1)->active_self()) << "no gun: nothing for the buttons to work";
  EXPECT_FALSE(button(2)->active_self());

  // The next gun is there: the notice goes away.
  ctrl->btn_menu_back();
  world->store().set_int("menu_pozicija", 1);
  init_main->set_active(true);
  init_menu_main->set_active(true);
  world->run_frames(1);
  ASSERT_NE(gun(), nullptr);
  EXPECT_FALSE(label->active());
}

// Position 7 lies beyond the three stored entries. The index has to be checked before the lookup,
// and the rejected position named in the log.
TEST_F(GunSceneTest, MenuPositionOutsideTheOrderIsReportedNotFollowed) {
  save_load_GlobalSettings::vr_Oruzja = {1, 2, 3};  // a damaged store gave a short order
  build({1920, 1080}, 7);
  LogCapture log;
  open();
  EXPECT_EQ(gun(), nullptr);
  EXPECT_TRUE(log.contains("menu position 7"));
  world->run_frames(30);  // and the scene keeps running
}

// ---- settings applied ------------------------------------------------------------------------

TEST_F(GunSceneTest, SliderSetsTheGameSpeedAndEverySoundFollowsAtHalfPitchOrMore) {
  // Speed is slider / 20 with a ceiling of 1, and pitch is that speed with a floor of 0.5. Slider
  // 4 gives speed 0.2 but pitch 0.5, 16 gives 0.8 for both, and 100 would give 5 and is held at 1.
  struct Case { float slider; float speed; float pitch; };
  for (Case c : {Case{10, 0.5f, 0.5f}, Case{4, 0.2f, 0.5f}, Case{16, 0.8f, 0.8f}, Case{100, 1.0f, 1.0f},
                 Case{20, 1.0f, 1.0f}}) {
    SCOPED_TRACE("slider " + std::to_string(c.slider));
    build();
    world->store().set_float("slider", c.slider);
    // A source that the controller did not create, placed under the gun side, so the pitch has to
    // reach more than the controller's own five.
    auto* gun_sound = world->create("gun_sound", init_main)->add<engine::SoundSource>();
    open();
    EXPECT_FLOAT_EQ(world->time().speed, c.speed);
    ASSERT_EQ(ctrl->source_Sound_Effects.size(), 5u);
    for (auto& s : ctrl->source_Sound_Effects) EXPECT_FLOAT_EQ(s->pitch, c.pitch);
    EXPECT_FLOAT_EQ(gun_sound->pitch, c.pitch);
  }
}

// Slider 10 has set the speed to 0.5. The late source keeps its pitch of 1.0 through the first
// pass, where a pass that always wrote would leave 0.5. Once the speed is 0.7, the next pass
// reaches it.
TEST_F(GunSceneTest, SlowdownReappliesPitchOnlyWhenTheSpeedChanged) {
  build();
  world->store().set_float("slider", 10);
  open();
  auto* late = world->create("late_sound", init_main)->add<engine::SoundSource>();
  ctrl->slowdown();
  EXPECT_FLOAT_EQ(late->pitch, 1.0f);  // speed unchanged since the last pass
  world->time().speed = 0.7f;
  ctrl->slowdown();
  EXPECT_FLOAT_EQ(late->pitch, 0.7f);
}

// Every opening plays the new gun at the stored speed, and the way back restores the pitch of
// what stays behind.
TEST_F(GunSceneTest, EveryOpeningSlowsTheSoundsWithTheGameAndBackRestoresThem) {
  build();
  world->store().set_float("slider", 10);
  auto* menu_music = world->create("menu_music", init1)->add<engine::SoundSource>();
  open();
  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE("opening " + std::to_string(opening));
    if (opening > 1) {  // as the weapon chooser opens the gun side
      init1->set_active(false), init_menu->set_active(false);
      init_main->set_active(true), init_menu_main->set_active(true);
      world->run_frames(1);
    }
    world->run_frames(30);  // past the second pass of the settings
    EXPECT_FLOAT_EQ(world->time().speed, 0.5f);
    ASSERT_NE(gun(), nullptr);
    EXPECT_FLOAT_EQ(gun()->find_child("trigger")->get<engine::SoundSource>()->pitch, 0.5f);
    world->send(init_obj, "btn_menu_back", {}, engine::Receiver::required);
    world->run_frames(2);
    EXPECT_FLOAT_EQ(menu_music->pitch, 1.0f);
  }
}

// Toggle 14 takes precedence: with both on the result is the same as with 14 alone, and "blur2"
// appears only for 15 without 14. With neither, the sprite set beforehand must be removed. The
// camera's background is opaque black in all four cases.
TEST_F(GunSceneTest, BackdropFollowsToggles14And15) {
  struct Case { bool t14, t15; const char* sprite; };
  for (Case c : {Case{true, true, "scene_gun/Menu_Guns/blur"}, Case{false, true, "scene_gun/Menu_Guns/blur2"},
                 Case{true, false, "scene_gun/Menu_Guns/blur"}, Case{false, false, nullptr}}) {
    SCOPED_TRACE(std::string(c.t14 ? "14 on" : "14 off") + (c.t15 ? ", 15 on" : ", 15 off"));
    build();
    std::vector<int> on;
    if (c.t14) on.push_back(14);
    if (c.t15) on.push_back(15);
    set_toggles(on);
    backdrop->sprite = world->assets().sprite("scene_gun/Menu_Guns/00");  // whatever was there before
    open();
    if (!c.sprite) {
      EXPECT_FALSE(backdrop->sprite);
    } else {
      ASSERT_TRUE(backdrop->sprite);
      EXPECT_EQ(backdrop->sprite->path, c.sprite);
    }
    EXPECT_EQ(camera->background, glm::vec4(0, 0, 0, 1));
  }
}

TEST_F(GunSceneTest, AmbienceSourcesFollowTheirToggles) {
  // Indexed by sound effect. The numbers are not consecutive, since the fifth source listens to
  // toggle 18, so the toggle cannot be computed from the index.
  const int toggle_of[5] = {6, 7, 8, 9, 18};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("sound effect " + std::to_string(i));
    build();
    set_toggles({toggle_of[i]});
    open();
    ASSERT_EQ(ctrl->source_Sound_Effects.size(), 5u);
    for (int j = 0; j < 5; ++j) {
      engine::SoundSource* s = ctrl->source_Sound_Effects[size_t(j)].get();
      // One toggle is on at a time, so a source wired to the wrong toggle fails twice: once for
      // the silent source and once for the playing one.
      EXPECT_EQ(s->is_playing(), i == j) << "source " << j;
      EXPECT_TRUE(s->loop);
      EXPECT_EQ(s->clip, clips[size_t(j)]);
    }
    if (i == 1) {
      EXPECT_FLOAT_EQ(ctrl->source_Sound_Effects[1]->volume, 0.3f);
    }

    // Switched off in the settings: it stops; the sources are made once only.
    set_toggles({});
    // Applies the settings again in the open scene. The count of five below shows that this second
    // pass reuses the sources.
    ctrl->init_obj_after_settings();
    world->run_frames(1);
    EXPECT_FALSE(ctrl->source_Sound_Effects[size_t(i)]->is_playing());
    EXPECT_EQ(ctrl->source_Sound_Effects.size(), 5u);
  }
}

TEST_F(GunSceneTest, EffectsUnlimitedAmmoAndMirrorFollowTheirToggles) {
  build();
  // Toggles 12 and 10 drive two of the effects, which run in the opposite order to the toggle
  // numbers. That leaves 5 for unlimited ammo and 3 for the mirror.
  set_toggles({12, 10, 5, 3});
  open();
  EXPECT_TRUE(effects[0]->active_self());   // toggle 12
  EXPECT_FALSE(effects[1]->active_self());  // toggle 11
  EXPECT_TRUE(effects[2]->active_self());   // toggle 10
  EXPECT_TRUE(main_init::_unlimitAmmo);
  EXPECT_EQ(main_init::checkKontrole_b.size(), 20u);
  EXPECT_FALSE(mirror::mirorBool) << "the mirror flag changes only at the end of the frame";
  world->run_frames(1);
  EXPECT_TRUE(mirror::mirorBool);

  set_toggles({11});
  ctrl->init_obj_after_settings();
  // The step and the end of the frame are run separately here, so the test can look in between:
  // the mirror flag still has its old value after the step and changes only in the second half.
  world->step();
  EXPECT_TRUE(mirror::mirorBool);
  world->end_frame();
  EXPECT_FALSE(mirror::mirorBool);
  EXPECT_FALSE(main_init::_unlimitAmmo);
  EXPECT_FALSE(effects[0]->active_self());
  EXPECT_TRUE(effects[1]->active_self());
}

TEST_F(GunSceneTest, ShortOrDamagedToggleArrayReadsAsOff) {
  build();
  // The array holds six entries and only index 5, unlimited ammo, is on. The ambience toggles 6 to
  // 9 and 18 lie past its end and have to read as off.
  core::write_bool_array(world->store(), "checkKontrole", {false, false, false, false, false, true});  // 6 only
  open();
  EXPECT_TRUE(main_init::_unlimitAmmo);
  for (auto& s : ctrl->source_Sound_Effects) EXPECT_FALSE(s->is_playing());

  // Unlimited ammo was on a moment ago, so the false expected below shows that undecodable text
  // really switches it off and does not leave the old value standing.
  world->store().set_string("checkKontrole", "not base64 at all!");
  LogCapture log;
  ctrl->init_obj_after_settings();
  EXPECT_FALSE(main_init::_unlimitAmmo);
}

// Stands in for the settings panel: counts how often it is shown and hidden.
class panel_probe : public engine::Behaviour {
 public:
  int shown = 0, hidden = 0;
  void on_activate() override { ++shown; }
  void on_deactivate() override { ++hidden; }
};
SALVO_CLASS(panel_probe) {}

// 0.15 * 60 gives 9 frames, and one more lets the delayed step run. The panel is shown once and
// hidden once within that time, so it ends inactive as it began.
TEST_F(GunSceneTest, StoredSettingsAreLoadedThroughThePanelShortlyAfterOpening) {
  build();
  auto* probe = settings->add<panel_probe>();
  open();
  EXPECT_EQ(probe->shown, 0);
  world->run_frames(int(0.15f * 60) + 1);
  EXPECT_EQ(probe->shown, 1);
  EXPECT_EQ(probe->hidden, 1);
  EXPECT_FALSE(settings->active_self());
}

// ---- torch checks ----------------------------------------------------------------------------

TEST_F(GunSceneTest, TorchIsSwitchedOffAndSavedWithoutCameraPermission) {
  build();
  start_init::hasCameraPremission = false;
  world->store().set_int("FlashUkljucen", 1);
  LogCapture log;
  ctrl->provereZaFlash();
  // The default of -1 tells a missing key apart from a stored 0.
  EXPECT_EQ(world->store().get_int("FlashUkljucen", -1), 0);
  EXPECT_FALSE(log.contains("PREMISSION - TURNING FLASH OFF MI"));

  start_init::hasCameraPremission = true;
  ctrl->provereZaFlash();
  EXPECT_TRUE(log.contains("PREMISSION - TURNING FLASH OFF MI"));
  // A static flag outlives the test, so it is put back for those that follow.
  start_init::hasCameraPremission = false;
}

// ---- adverts ---------------------------------------------------------------------------------

class RecordingHost : public engine::Host {
 public:
  bool device = true, fail = false;
  std::vector<std::pair<std::string, std::vector<std::string>>> calls;
  bool on_device() const override { return device; }
  void call(const std::string& m, const std::vector<std::string>& args) override {
    // Recorded before the throw, so a call that fails is still counted.
    calls.emplace_back(m, args);
    if (fail) throw std::runtime_error("no advert network");
  }
  bool call_bool(const std::string&) override { return false; }
};

TEST_F(GunSceneTest, MagazineAdvertAsksTheHostOnTheDeviceOnly) {
  build();
  open();
  RecordingHost host;
  world->set_host(&host);
  LogCapture log;
  // Sent by name to the object, so this also covers the registration of the entry point; the
  // second request below calls the method directly.
  world->send(init_obj, "SarzerReklama", {}, engine::Receiver::required);
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_EQ(host.calls[0].first, "reklama_Home_NoAdmob");
  EXPECT_EQ(host.calls[0].second, std::vector<std::string>{""});
  EXPECT_TRUE(log.contains("\t!!!Sarzer reklama_Home_NoAdmob Pozvana !!!"));

  host.device = false;
  log.clear();
  ctrl->SarzerReklama();
  // Still the one call from before: off the device the host is not asked, though the message is
  // logged all the same.
  EXPECT_EQ(host.calls.size(), 1u);
  EXPECT_TRUE(log.contains("!!!Sarzer reklama_Home_NoAdmob Pozvana !!!"));
  // The host is a local and the world belongs to the fixture, which outlives it, so the pointer
  // must be cleared before the test returns.
  world->set_host(nullptr);
}

TEST_F(GunSceneTest, FailingAdvertCallIsReportedAndTheGameGoesOn) {
  build();
  RecordingHost host;
  host.fail = true;
  world->set_host(&host);
  LogCapture log;
  EXPECT_NO_THROW(ctrl->SarzerReklama());
  // The success message comes after the host call, so an exception skips it and the log holds the
  // error text instead.
  EXPECT_FALSE(log.contains("Pozvana"));
  EXPECT_TRUE(log.contains("no advert network"));
  world->set_host(nullptr);
}

// ---- the way back ----------------------------------------------------------------------------

TEST_F(GunSceneTest, BackActionReturnsToTheMenuAtNormalSpeed) {
  build();
  world->store().set_float("slider", 10);
  open();
  ASSERT_FLOAT_EQ(world->time().speed, 0.5f);
  engine::ObjRef g = gun();
  world->send(init_obj, "btn_menu_back", {}, engine::Receiver::required);
  EXPECT_FLOAT_EQ(world->time().speed, 1.0f);
  EXPECT_FALSE(g);
  EXPECT_TRUE(init1->active_self() && init_menu->active_self());
  EXPECT_FALSE(init_main->active_self() || init_menu_main->active_self());
  // Two more frames show that nothing on the hidden gun side sets the speed back to 0.5.
  world->run_frames(2);
  EXPECT_FLOAT_EQ(world->time().speed, 1.0f);
}

// Each press closes one layer and no more. With both panels open it takes three presses to leave:
// media first, then settings, which also brings the hidden gun back, then the gun side itself.
TEST_F(GunSceneTest, BackKeyClosesMediaThenSettingsThenLeaves) {
  build();
  open();
  media->set_active(true);
  settings->set_active(true);
  drag->set_active(false);  // the settings panel is shown over a hidden gun

  world->input().press_back();
  world->run_frames(1);
  EXPECT_FALSE(media->active_self());
  EXPECT_TRUE(settings->active_self());
  EXPECT_TRUE(init_main->active_self());

  world->input().press_back();
  world->run_frames(1);
  EXPECT_FALSE(settings->active_self());
  EXPECT_TRUE(drag->active_self());
  EXPECT_TRUE(init_main->active_self());

  world->input().press_back();
  world->run_frames(1);
  EXPECT_FALSE(init_main->active_self());
  EXPECT_TRUE(init1->active_self());
}

}  // namespace
}  // namespace gunscene_test
