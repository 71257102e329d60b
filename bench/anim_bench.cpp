// Clip evaluation cost per animated object: the players' engine step alone, for a gun-like rig
// (a recoil clip moving, turning and scaling three parts and flipping a flash sprite).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/animation.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/world.h"

namespace {
using namespace engine;
using P = AnimTrack::Property;

// Bundles a target path, a property and its keys into one track; keys are given in rising time
// order by the callers here.
AnimTrack track(const char* path, P prop, std::vector<AnimKey> keys) {
  AnimTrack t;
  t.path = path;
  t.property = prop;
  t.keys = std::move(keys);
  return t;
}

AnimKey key(float t, glm::vec3 v) {
  AnimKey k;
  k.t = t;
  k.v = v;
  return k;
}

AnimKey flag(float t, bool on) {
  AnimKey k;
  k.t = t;
  k.flag = on;
  return k;
}

// Position and rotation tracks end at 0.12 on the value they start from, so the loop wraps without
// a jump. The flash shrinks to zero and is hidden at 0.06, half way through, and its keys at 0
// bring it back on the next turn.
AnimClipPtr recoil_clip(const char* name, float push) {
  auto c = std::make_shared<AnimClip>();
  c->name = name;
  c->length = 0.12f;
  // Looping keeps the clip running for the whole benchmark: 0.12 s is only about 7 steps of 1/60
  // s, so a clip that stopped would be over long before the timing is.
  c->loop = true;
  c->tracks.push_back(track("body", P::position,
                            {key(0, {0, 0, 0}), key(0.03f, {-push, 0.02f, 0}), key(0.12f, {0, 0, 0})}));
  c->tracks.push_back(track("body", P::rotation, {key(0, {0, 0, 0}), key(0.04f, {3, 0, 0}), key(0.12f, {0, 0, 0})}));
  c->tracks.push_back(track("body/bolt", P::position, {key(0, {0, 0, 0}), key(0.05f, {-0.4f, 0, 0}), key(0.12f, {0, 0, 0})}));
  c->tracks.push_back(track("flash", P::scale, {key(0, {1, 1, 1}), key(0.02f, {1.6f, 1.6f, 1}), key(0.06f, {0, 0, 1})}));
  c->tracks.push_back(track("flash", P::shown, {flag(0, true), flag(0.06f, false)}));
  return c;
}

struct Rigs {
  World world;
  std::vector<AnimationPlayer*> players;
  explicit Rigs(int n) {
    AnimClipPtr a = recoil_clip("recoil", 0.1f), b = recoil_clip("recoil_heavy", 0.2f);
    for (int i = 0; i < n; ++i) {
      // The names below the gun have to match the track paths in recoil_clip: "body", "body/bolt"
      // and "flash".
      GameObject* gun = world.create("Gun");
      GameObject* body = world.create("body", gun);
      world.create("bolt", body);
      world.create("flash", gun)->add<SpriteRenderer>();
      auto* p = gun->add<AnimationPlayer>();
      p->clips = {a, b};
      p->play("recoil");
      players.push_back(p);
    }
  }
  void step(float dt) {
    // Calls the players directly rather than World::step, so the world's own frame work stays out
    // of the timing.
    for (auto* p : players) p->on_engine_step(dt, dt);
  }
};

void BM_ClipEvaluation(benchmark::State& state) {
  Rigs rigs(int(state.range(0)));
  for (auto _ : state) rigs.step(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // Objects per second, inverted, reads as seconds per object: 1000 iterations over 256 rigs in
  // 0.256 s give 1 microsecond.
  state.counters["per_object"] =
      benchmark::Counter(double(state.iterations() * state.range(0)), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ClipEvaluation)->Arg(1)->Arg(16)->Arg(256);

// Two clips blending for the whole run (a cross-fade that never finishes).
void BM_ClipCrossFade(benchmark::State& state) {
  Rigs rigs(int(state.range(0)));
  // The fade starts before the timed loop, so its set-up is not measured.
  for (auto* p : rigs.players) p->cross_fade("recoil_heavy", 1e9f);
  for (auto _ : state) rigs.step(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["per_object"] =
      benchmark::Counter(double(state.iterations() * state.range(0)), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ClipCrossFade)->Arg(16);

}  // namespace
