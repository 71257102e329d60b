// A magazine gun at full automatic fire on the real gun side of "main": the frame without
// drawing, and a long run of continuous fire that must leave objects and memory flat.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "app/targets.h"
#include "core/save_load_GlobalSettings.h"
#include "engine/store.h"
#include "engine/world.h"
#include "firing/counters.h"
#include "handling/clip_scripts.h"
#include "handling/gizmo.h"
#include "handling/selectors.h"

namespace {

constexpr int kMG4 = 1;

long resident_kb() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  in >> pages >> resident;
  return resident * 4;
}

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

void BM_MG4FullAutoFrameWithoutDrawing(benchmark::State& state) {
  FiringMG4 gun;
  if (!gun.world.find("trigger")) return state.SkipWithError("MG4 did not open");
  gun.reload();
  for (int i = 0; i < 120; ++i) gun.frame();  // into the steady state of the burst
  long shots_before = bulletsNo::Bullets;
  (void)shots_before;
  for (auto _ : state) gun.frame();
  state.counters["objects"] = double(gun.world.live_objects());
  state.counters["sequences"] = double(gun.world.running_sequences());
}
BENCHMARK(BM_MG4FullAutoFrameWithoutDrawing)->Unit(benchmark::kMicrosecond);

// Thirty minutes of game time of continuous fire: objects, sequences and memory at the start,
// half way and the end.
void BM_MG4ThirtyMinutesOfFire(benchmark::State& state) {
  for (auto _ : state) {
    FiringMG4 gun;
    if (!gun.world.find("trigger")) return state.SkipWithError("MG4 did not open");
    gun.reload();
    const long frames = 30L * 60L * 60L;
    for (int i = 0; i < 600; ++i) gun.frame();
    state.counters["objects_start"] = double(gun.world.live_objects());
    state.counters["rss_kb_start"] = double(resident_kb());
    for (long i = 0; i < frames / 2; ++i) gun.frame();
    state.counters["objects_half"] = double(gun.world.live_objects());
    state.counters["rss_kb_half"] = double(resident_kb());
    for (long i = 0; i < frames / 2; ++i) gun.frame();
    state.counters["objects_end"] = double(gun.world.live_objects());
    state.counters["sequences_end"] = double(gun.world.running_sequences());
    state.counters["rss_kb_end"] = double(resident_kb());
    state.counters["game_minutes"] = double(gun.world.time().time) / 60.0;
  }
}
BENCHMARK(BM_MG4ThirtyMinutesOfFire)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
