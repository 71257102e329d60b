// A magazine gun (MG4) and a belt gun (MG11) at full automatic fire on the real gun side of
// "main": the frame without drawing (budgets 2.5 and 3.5 us), and a long run of continuous fire
// that must leave objects and memory flat.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <fstream>
#include <string>

#include "firing_gun.h"

namespace {

using bench::FiringMG4;

long resident_kb() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  in >> pages >> resident;
  return resident * 4;
}

void BM_FullAutoFrameWithoutDrawing(benchmark::State& state, int weapon) {
  bench::FiringGun gun(weapon);
  if (!gun.world.find("trigger")) return state.SkipWithError("the gun did not open");
  gun.reload();
  for (int i = 0; i < 120; ++i) gun.frame();  // into the steady state of the burst
  long shots_before = bulletsNo::Bullets;
  (void)shots_before;
  for (auto _ : state) gun.frame();
  state.counters["objects"] = double(gun.world.live_objects());
  state.counters["sequences"] = double(gun.world.running_sequences());
}
BENCHMARK_CAPTURE(BM_FullAutoFrameWithoutDrawing, MG4, bench::kMG4)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FullAutoFrameWithoutDrawing, MG11, bench::kMG11)->Unit(benchmark::kMicrosecond);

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
