#pragma once
// A gun on the real gun side of "main" with the trigger held, for the benchmarks that fire it:
// MG4 (a magazine gun) or MG11 (a belt gun with two barrels, the heaviest belt workload).
#include <algorithm>

#include "app/targets.h"
#include "core/save_load_GlobalSettings.h"
#include "engine/store.h"
#include "engine/world.h"
#include "firing/counters.h"
#include "firing/gatlingtrigger.h"
#include "handling/clip_scripts.h"
#include "handling/gizmo.h"
#include "handling/reload_script.h"
#include "handling/selectors.h"

namespace bench {

constexpr int kMG4 = 1;
constexpr int kMG11 = 11;

// Opens the gun on the gun side and holds the trigger with a seated feed, cocked, on automatic.
struct FiringGun {
  engine::World world{{SALVO_ASSETS_DIR}};
  explicit FiringGun(int weapon = kMG4) {
    world.set_screen_size({1920, 1080});
    world.time().fixed_dt = 1.0f / 60.0f;
    save_load_GlobalSettings::cold_Init(world);
    auto& order = save_load_GlobalSettings::vr_Oruzja;
    int position = int(std::find(order.begin(), order.end(), weapon) - order.begin());
    world.store().set_int("menu_pozicija", position);
    world.load_scene("main");
    world.run_frames(60);  // set-up, the settings pass and the tool notification
    engine::GameObject* trigger = world.find("trigger");
    if (!trigger) return;
    world.input().set_pointer(app::screen_point_of(world, *trigger));
    world.input().set_primary(true);
  }
  // The feed is refilled by script: what a player does, without the gestures. A belt is shown
  // full again, so every frame draws all its rounds.
  void reload() {
    clip_script::clip = true;
    bulletsNo::Bullets = bulletsNo::max_bullets;
    gizmo::OnceReloaded = true;
    reload_script::OnceReloaded = true;
    if (engine::GameObject* t = world.find("trigger"))
      if (auto* belt = t->get<gatlingtrigger>()) belt->redenikOn();
    swipeHoriz::locked = false;
    swipeHoriz::auto_ = true;
  }
  void frame() {
    if (bulletsNo::Bullets < 3) reload();
    world.step();
    world.end_frame();
  }
};

using FiringMG4 = FiringGun;

}  // namespace bench
