// Engine core costs: a frame of many behaviours, find by name, a message, a sequence resume.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/world.h"

namespace {

class bench_trivial : public engine::Behaviour {
 public:
  void on_frame() override { ++frames; }
  void on_late_frame() override { ++frames; }
  void Fire() { ++fired; }
  engine::Sequence spin() {
    for (;;) {
      ++resumes;
      co_await engine::next_frame();
    }
  }
  long frames = 0, fired = 0, resumes = 0;
};
SALVO_CLASS(bench_trivial) { c.op("Fire", &bench_trivial::Fire); }

// A tree of n objects: 20 roots with children, so the objects are not one flat list.
std::vector<engine::GameObject*> populate(engine::World& w, int n, const std::string& prefix) {
  std::vector<engine::GameObject*> out;
  std::vector<engine::GameObject*> roots;
  for (int i = 0; i < n; ++i) {
    engine::GameObject* parent = i < 20 ? nullptr : roots[size_t(i % 20)];
    engine::GameObject* o = w.create(prefix + std::to_string(i), parent);
    if (i < 20) roots.push_back(o);
    o->add<bench_trivial>();
    out.push_back(o);
  }
  return out;
}

void BM_FrameWithObjects(benchmark::State& state) {
  engine::World w;
  w.time().fixed_dt = 1.0f / 60.0f;
  populate(w, int(state.range(0)), "obj_");
  w.run_frames(2);
  for (auto _ : state) {
    w.step();
    w.end_frame();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithObjects)->Arg(1000);

// The name index: the cost stays flat as the tree grows, names long enough to leave the short
// string buffer included.
void BM_FindByName(benchmark::State& state) {
  engine::World w;
  int n = int(state.range(0));
  populate(w, n, "Panel_main-menu_");
  std::string wanted = "Panel_main-menu_" + std::to_string(n * 3 / 4);
  std::string_view name = wanted;
  for (auto _ : state) benchmark::DoNotOptimize(w.find(name));
  if (!w.find(name)) state.SkipWithError("not found");
}
BENCHMARK(BM_FindByName)->Arg(100)->Arg(1000)->Arg(10000);

void BM_MessageDispatch(benchmark::State& state) {
  engine::World w;
  auto objs = populate(w, int(state.range(0)), "obj_");
  engine::GameObject* target = objs[objs.size() / 2];
  target->add<bench_trivial>();
  target->add<bench_trivial>();  // three receivers
  for (auto _ : state) benchmark::DoNotOptimize(w.send(target, "Fire"));
}
BENCHMARK(BM_MessageDispatch)->Arg(1000)->Arg(10000);

// Per-resume cost: n sequences each waiting for the next frame, less the frame itself.
void BM_SequenceResume(benchmark::State& state) {
  engine::World w;
  w.time().fixed_dt = 1.0f / 60.0f;
  int n = int(state.range(0));
  for (auto* o : populate(w, n, "obj_")) {
    auto* b = o->get<bench_trivial>();
    b->start_sequence("spin", b->spin());
  }
  w.run_frames(2);
  for (auto _ : state) {
    w.step();
    w.end_frame();
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["sequences"] = double(w.running_sequences());
}
BENCHMARK(BM_SequenceResume)->Arg(1000);

}  // namespace
