#pragma once
// MG4 on the real gun side of "main" with the trigger held, for the benchmarks that fire it.
#include <algorithm>

#include "app/targets.h"
#include "core/save_load_GlobalSettings.h"
#include "engine/store.h"
#include "engine/world.h"
#include "firing/counters.h"
#include "handling/clip_scripts.h"
#include "handling/gizmo.h"
#include "handling/selectors.h"

namespace bench {

constexpr int kMG4 = 1;

// Opens MG4 on the gun side and holds the trigger with a seated magazine, cocked, on automatic.
struct FiringMG4 {
  engine::World world{{SALVO_ASSETS_DIR}};
  FiringMG4() {
    world.set_screen_size({1920, 1080});
    world.time().fixed_dt = 1.0f / 60.0f;
    save_load_GlobalSettings::cold_Init(world);
    auto& order = save_load_GlobalSettings::vr_Oruzja;
    int position = int(std::find(order.begin(), order.end(), kMG4) - order.begin());
    world.store().set_int("menu_pozicija", position);
    world.load_scene("main");
    app::show_gun_side(world);
    world.run_frames(60);  // set-up, the settings pass and the tool notification
    engine::GameObject* trigger = world.find("trigger");
    if (!trigger) return;
    world.input().set_pointer(app::screen_point_of(world, *trigger));
    world.input().set_primary(true);
  }
  // The magazine is refilled by script: what a player does, without the gestures.
  void reload() {
    clip_script::clip = true;
    bulletsNo::Bullets = 50;
    gizmo::OnceReloaded = true;
    swipeHoriz::locked = false;
    swipeHoriz::auto_ = true;
  }
  void frame() {
    if (bulletsNo::Bullets < 3) reload();
    world.step();
    world.end_frame();
  }
};

}  // namespace bench
