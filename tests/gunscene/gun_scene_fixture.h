#pragma once
// A small gun side of "main": the four side roots, "_init" with main_init, the camera with its
// backdrop, the gun parents, the tool panel with its nine buttons, the two panels and the round
// display. Every weapon opens the tiny test gun unless a test says otherwise.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/prefs_array.h"
#include "core/save_load_GlobalSettings.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "gunscene/main_init.h"
#include "view/mirror.h"

namespace gunscene_test {

inline constexpr const char* kTinyGun = "Test/TinyGun";

class GunSceneTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_class_state(); }
  void TearDown() override {
    reset_class_state();
    world.reset();
  }

  static void reset_class_state() {
    engine::Registry::instance().reset_class_fields();
    // Identity order: menu position p opens weapon p.
    for (int i = 0; i < weapon_tables::kWeapons; ++i) save_load_GlobalSettings::vr_Oruzja.push_back(i);
  }

  // Builds the scene; the gun side is shown (main_init's activation) at the end.
  void build(glm::ivec2 screen = {1920, 1080}, int menu_position = 1) {
    effects.clear();
    clips.clear();
    world = std::make_unique<engine::World>(std::vector<std::filesystem::path>{SALVO_ASSETS_DIR});
    auto& w = *world;
    w.set_screen_size(screen);
    w.time().fixed_dt = 1 / 60.f;
    w.store().set_int("menu_pozicija", menu_position);

    auto* cam = w.create("Main Camera");
    cam->tag = "MainCamera";
    cam->position = {0, 0, -10};
    camera = cam->add<engine::Camera>();
    backdrop = w.create("backdrop", cam)->add<engine::SpriteRenderer>();

    init1 = w.create("Init1");
    init_menu = w.create("InitMenu");
    init1->set_active(false);
    init_menu->set_active(false);
    init_main = w.create("InitMain");
    init_menu_main = w.create("InitMenuMain");

    drag = w.create("MasterParent_drag", init_main);
    master = w.create("MasterParent", drag);
    build_panel();
    settings = w.create("PanelSettings", init_menu_main);
    settings->set_active(false);
    media = w.create("PanelMediaMenu", init_menu_main);
    media->set_active(false);
    display = w.create("txt_bullets_num", init_menu_main)->add<engine::UiText>();
    for (int i = 0; i < 3; ++i) {
      effects.push_back(w.create("effect" + std::to_string(i), init_main));
      effects.back()->set_active(false);
    }
    for (int i = 0; i < 5; ++i) clips.push_back(make_clip());

    init_obj = w.create("_init", init_main);
    init_obj->set_active(false);  // fields first, then the gun side is shown
    ctrl = init_obj->add<main_init>();
    ctrl->oruzja.assign(weapon_tables::kWeapons, kTinyGun);
    ctrl->Sound_Effects = clips;
    for (auto* e : effects) ctrl->Particle_Media_Effect.emplace_back(e);
    ctrl->Init1 = init1;
    ctrl->InitMenu = init_menu;
    ctrl->InitMain = init_main;
    ctrl->InitMenuMain = init_menu_main;
    ctrl->PanelSettings = settings;
    ctrl->PanelMediaMenu = media;
    ctrl->MasterParentDrag = drag;
  }

  // Shows the gun side and runs the set-up frame.
  void open() {
    init_obj->set_active(true);
    world->run_frames(1);
  }

  // Takes the indexes to switch on, each from 0 to 19, and stores the others as off. The list goes
  // into the store of the current world, so build() must have run and a later build() loses it.
  void set_toggles(const std::vector<int>& on) {
    std::vector<bool> t(20, false);
    for (int i : on) t[size_t(i)] = true;
    core::write_bool_array(world->store(), "checkKontrole", t);
  }

  // The opened gun becomes the first child of MasterParent, so ask for it only after open().
  engine::GameObject* gun() const { return master->child(0); }
  // k runs from 1 to 9, as in the object names, and not from 0.
  engine::GameObject* button(int k) const { return panel->find_child("btn_gun_meny_" + std::to_string(k)); }
  std::string gun_name_text() const { return panel->find_child("txt_gun_name")->get<engine::UiText>()->text; }

  static engine::SoundClipPtr make_clip() {
    auto clip = std::make_shared<engine::SoundClip>();
    // Sound data that is not empty or silent. Each call makes a separate clip, so tests can tell
    // the five effects apart by pointer.
    clip->samples.assign(44100, 1000);
    return clip;
  }

  std::unique_ptr<engine::World> world;
  engine::Camera* camera = nullptr;
  engine::SpriteRenderer* backdrop = nullptr;
  engine::GameObject *init1 = nullptr, *init_menu = nullptr, *init_main = nullptr, *init_menu_main = nullptr;
  engine::GameObject *drag = nullptr, *master = nullptr, *panel = nullptr;
  engine::GameObject *settings = nullptr, *media = nullptr, *init_obj = nullptr;
  engine::UiText* display = nullptr;
  std::vector<engine::GameObject*> effects;
  std::vector<engine::SoundClipPtr> clips;
  main_init* ctrl = nullptr;

 private:
  void build_panel() {
    auto& w = *world;
    panel = w.create("panel_gun_menu", init_menu_main);
    auto* whole = panel->add<engine::UiRect>();  // the whole screen, as in the scene
    whole->anchor_min = {0, 0}, whole->anchor_max = {1, 1}, whole->size = {0, 0};
    w.create("txt_gun_name", panel)->add<engine::UiText>();
    for (int k = 1; k <= 9; ++k) {
      auto* b = w.create("btn_gun_meny_" + std::to_string(k), panel);
      b->add<engine::UiRect>()->anchored_position = {7.0f, 999.0f};
      b->add<engine::UiImage>();
    }
  }
};

}  // namespace gunscene_test
