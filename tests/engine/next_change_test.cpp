// What the World says about the next frame, for a loop that sleeps through still screens: what
// changes every frame, when the next timed change comes due, and how a slept spell reaches the
// game's clocks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/behaviour.h"
#include "engine/particles.h"
#include "engine/world.h"

namespace {

using engine::Sequence;

// Gives a world sources of change, steps it in frames of a fixed 1/60 s and checks the answer of
// next_change(): now for motion in every frame, in for the real seconds until a timed change, why
// for the cause. The probe supplies the delayed call and the sequences, and records when the call
// arrives. The tests run a frame between setting up a change and asking about it. The last one
// hands the slept time to rested() before the next frame, as a sleeping loop would.
class still_probe : public engine::Behaviour {
 public:
  // Static, so it is shared by the probes of all worlds and outlives them; SetUp empties it or
  // rings would carry over between tests.
  static inline std::vector<float> rang;  // game time of each ring
  bool flag = false;
  void ring() { rang.push_back(time().time); }
  Sequence wait_seconds(float s) { co_await engine::wait_seconds(s); }
  Sequence wait_real(float s) { co_await engine::wait_real_seconds(s); }
  // The lambda reads flag through this, so the probe must outlive the sequence. No test sets flag,
  // which keeps the condition pending.
  Sequence wait_flag() { co_await engine::wait_until([this] { return flag; }); }
  Sequence every_frame() {
    for (;;) co_await engine::next_frame();
  }
};
// Registers the name that invoke("ring", ...) looks up.
SALVO_CLASS(still_probe) { c.op("ring", &still_probe::ring); }

class NextChange : public ::testing::Test {
 protected:
  void SetUp() override {
    still_probe::rang.clear();
    world.time().fixed_dt = 1.0f / 60.0f;
    probe = world.create("probe")->add<still_probe>();
    settle();
  }
  void settle() { world.run_frames(2); }
  engine::World world;
  still_probe* probe = nullptr;
};

TEST_F(NextChange, SaysWhatChangesEveryFrameAndWhenTheNextTimedChangeIsDue) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* what;
    std::function<void(engine::World&, still_probe&)> set_up;
    bool now;
    // A game-time delay is divided by the speed: 2.0 s at speed 0.5 is 4.0 real seconds. The range
    // reaches 0.1 s lower because a frame has already passed when the question is asked.
    double in_from, in_to;  // the due time's range, real seconds
  } cases[] = {
      {"nothing", [](auto&, auto&) {}, false, inf, inf},
      {"a pointer held", [](auto& w, auto&) { w.input().set_primary(true); }, true, 0, 0},
      {"a key held", [](auto& w, auto&) { w.input().set_key("space", true); }, true, 0, 0},
      {"a clip playing",
       [](auto& w, auto&) {
         auto clip = std::make_shared<engine::AnimClip>();
         clip->name = "swing", clip->length = 0.5f;
         auto* p = w.create("player")->template add<engine::AnimationPlayer>();
         p->clips.push_back(clip);
         w.run_frames(1);
         p->play("swing");
       },
       true, 0, 0},
      {"particles alive",
       [](auto& w, auto&) {
         auto* e = w.create("smoke")->template add<engine::ParticleEmitter>();
         w.run_frames(1);
         e->emit(3);
       },
       true, 0, 0},
      {"a sequence stepping every frame", [](auto&, auto& p) { p.start_sequence("tick", p.every_frame()); }, true, 0, 0},
      {"a delayed call", [](auto&, auto& p) { p.invoke("ring", 2.0f); }, false, 1.9, 2.0},
      {"a delayed call at half speed",
       [](auto& w, auto& p) {
         w.time().speed = 0.5f;
         p.invoke("ring", 2.0f);
       },
       false, 3.9, 4.0},
      {"a delayed call with the game stopped",
       [](auto& w, auto& p) {
         // At speed 0 game time stands still, so the call never comes due and the answer is
         // infinite.
         w.time().speed = 0.0f;
         p.invoke("ring", 2.0f);
       },
       false, inf, inf},
      {"a sequence's game-time wait", [](auto&, auto& p) { p.start_sequence("w", p.wait_seconds(1.5f)); }, false, 1.4, 1.5},
      {"a sequence's real-time wait",
       [](auto& w, auto& p) {
         // At quarter speed a game-time wait of 1 s would take 4 real seconds; the expected 0.9 to
         // 1.0 shows that the speed leaves this wait alone.
         w.time().speed = 0.25f;
         p.start_sequence("w", p.wait_real(1.0f));
       },
       false, 0.9, 1.0},
      {"a condition", [](auto&, auto& p) { p.start_sequence("w", p.wait_flag()); }, false, 0.0, engine::World::kConditionPoll},
      {"a delayed destruction", [](auto& w, auto&) { w.destroy(w.create("spent"), 3.0f); }, false, 2.9, 3.0},
      {"the nearest of two", [](auto&, auto& p) { p.invoke("ring", 5.0f), p.invoke("ring", 0.5f); }, false, 0.4, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh world for each case keeps one case's changes out of the next answer.
    engine::World w;
    w.time().fixed_dt = 1.0f / 60.0f;
    auto* p = w.create("probe")->add<still_probe>();
    w.run_frames(2);
    c.set_up(w, *p);
    w.run_frames(1);
    engine::NextChange next = w.next_change();
    EXPECT_EQ(next.now, c.now) << next.why;
    if (std::isinf(c.in_from)) EXPECT_TRUE(std::isinf(next.in)) << next.in << " " << next.why;
    else EXPECT_TRUE(next.in >= c.in_from && next.in <= c.in_to) << next.in << " " << next.why;
  }
}

TEST_F(NextChange, StopsSayingNowOnceTheMotionEnds) {
  auto clip = std::make_shared<engine::AnimClip>();
  clip->name = "swing", clip->length = 0.25f;
  auto* p = world.create("player")->add<engine::AnimationPlayer>();
  p->clips.push_back(clip);
  auto* e = world.create("smoke")->add<engine::ParticleEmitter>();
  e->lifetime = 0.5f;
  settle();
  p->play("swing");
  e->emit(2);
  world.run_frames(1);
  EXPECT_TRUE(world.next_change().now);
  // 21 frames make 0.35 s, past the 0.25 s clip but short of the 0.5 s particle lifetime. The next
  // 20 bring it to about 0.68 s, when both are over.
  world.run_frames(20);  // the clip has ended; the particles live on
  EXPECT_STREQ(world.next_change().why, "ParticleEmitter");
  world.run_frames(20);
  EXPECT_FALSE(world.next_change().now) << world.next_change().why;
}

TEST_F(NextChange, ASleptSpellCountsOnTheClocksSoDelayedCallsComeOnTimeButNotInTheFrameDelta) {
  probe->invoke("ring", 3.0f);
  world.run_frames(1);
  double start = world.time().time;
  world.rested(2.0);
  world.run_frames(1);
  EXPECT_NEAR(world.time().time - start, 2.0 + 1.0 / 60.0, 1e-3);
  EXPECT_NEAR(world.time().delta, 1.0f / 60.0f, 1e-6);  // what starts in this frame starts at its beginning
  // About 0.97 s of the 3 s delay is still left here.
  EXPECT_TRUE(still_probe::rang.empty());
  engine::NextChange next = world.next_change();
  ASSERT_FALSE(next.now);
  // Sleeping exactly the answered time must make the call due in the very next frame. The 0.02 s
  // tolerance below is little more than one frame, so a ring two frames late would fail.
  world.rested(next.in);
  world.run_frames(1);
  ASSERT_EQ(still_probe::rang.size(), 1u);
  EXPECT_NEAR(still_probe::rang[0], start + 3.0, 0.02);
}

}  // namespace
