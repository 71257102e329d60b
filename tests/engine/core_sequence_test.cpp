// Sequences (coroutines) and delayed calls: game-time waits, frame waits, stopping and ending.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/log.h"
#include "engine/world.h"

namespace {

using engine::Sequence;

// Counts coroutine frames alive, so a test can see a stopped sequence's locals were released.
struct FrameGuard {
  // The guard is a local of the coroutine body, so it is counted once the body starts running and
  // uncounted when the body ends or the suspended coroutine is destroyed. The counter is static,
  // so tests that use it set it to 0 first.
  static inline int alive = 0;
  FrameGuard() { ++alive; }
  ~FrameGuard() { --alive; }
};

class core_sequencer : public engine::Behaviour {
 public:
  std::vector<std::string> log;
  long frame_now() const { return time().frame; }
  // Entries look like "late@2", so one string shows both the order within a frame and the frame
  // number.
  void mark(const std::string& what) { log.push_back(what + "@" + std::to_string(frame_now())); }

  Sequence after_seconds(float s) {
    FrameGuard guard;
    co_await engine::wait_seconds(s);
    // Stores the game time at the moment of resuming, which lets a test check the length of the
    // wait as well as its frame count.
    resumed_at = time().time;
    mark("seconds");
  }
  Sequence ticks(std::string name, int n) {
    // Marks once per frame, beginning with the frame it is started in, and waits one more frame
    // after the last mark before it ends.
    for (int i = 0; i < n; ++i) {
      mark(name);
      co_await engine::next_frame();
    }
  }
  Sequence frame_waits() {
    mark("start");
    co_await engine::next_frame();
    mark("next");
    co_await engine::end_of_frame();
    mark("end");
  }
  Sequence until_flag() {
    // The lambda captures this, so it reads the current value of flag whenever the engine tests
    // it, not the value at the start of the wait.
    co_await engine::wait_until([this] { return flag; });
    mark("flag");
  }
  Sequence throws() {
    co_await engine::next_frame();
    throw std::runtime_error("boom");
  }
  Sequence throws_at_once() {
    throw std::runtime_error("boom");
    // Never reached, but the keyword is what makes this function a coroutine. Without it the
    // exception would leave the plain call, before start_sequence() had a sequence to report on.
    co_return;
  }
  Sequence destroys_own_object_then_continues() {
    FrameGuard guard;
    co_await engine::next_frame();
    world().destroy(&object());
    // The body is still running when it destroys its owner, and a coroutine can be destroyed just
    // while suspended. This wait is the point where the engine can drop it, so the mark below must
    // not appear.
    co_await engine::next_frame();
    mark("after own destroy");
  }

  void on_frame() override { mark("frame"); }
  void on_late_frame() override { mark("late"); }

  void Ping() { mark("Ping"); }
  void Tick() { mark("Tick"); }

  bool flag = false;
  // Negative means "not resumed yet". The game clock starts at 0, so any real resume time passes
  // the >= 0 test.
  float resumed_at = -1.0f;
};

// invoke() and invoke_repeating() find their target by these names, not by the C++ method.
SALVO_CLASS(core_sequencer) {
  c.op("Ping", &core_sequencer::Ping);
  c.op("Tick", &core_sequencer::Tick);
}

class CoreSequences : public ::testing::Test {
 protected:
  void SetUp() override {
    world.time().fixed_dt = 1.0f / 60.0f;
    world.step();  // frame 1: the game clock starts at 0 here
    world.end_frame();
    obj = world.create("runner");
    // Added after frame 1 has ended, so anything marked from a test body before its first step
    // carries "@1".
    seq = obj->add<core_sequencer>();
  }
  // Steps until `done` or `limit` frames; returns the frames stepped.
  template <class F> int frames_until(F done, int limit = 1000) {
    for (int n = 1; n <= limit; ++n) {
      world.step();
      world.end_frame();
      // Tested after end_frame(), so the count covers complete frames, including end-of-frame
      // resumes.
      if (done()) return n;
    }
    // No case expects -1, so a wait that never finishes fails the comparison instead of hanging
    // the test.
    return -1;
  }
  std::vector<std::string> only(const std::string& prefix) const {
    std::vector<std::string> out;
    for (auto& l : seq->log)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
  engine::World world;
  engine::GameObject* obj = nullptr;
  core_sequencer* seq = nullptr;
};

TEST_F(CoreSequences, GameTimeWaitsScaleWithTheGameSpeed) {
  const struct {
    float speed, seconds;
    int frames;  // at 60 frames a second
  } cases[] = {
      {1.0f, 1.0f, 60}, {0.5f, 1.0f, 120}, {2.0f, 1.0f, 30}, {1.0f, 0.25f, 15}, {0.5f, 0.25f, 30},
      {1.0f, 0.0f, 1},  // even a zero wait gives up the rest of the frame
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", wait " << c.seconds);
    world.time().speed = c.speed;
    float started = world.time().time;
    seq->resumed_at = -1.0f;
    seq->start_sequence("wait", seq->after_seconds(c.seconds));
    // The expected count is seconds / speed * 60: one second at half speed takes 1 / 0.5 * 60 =
    // 120 frames.
    EXPECT_EQ(frames_until([&] { return seq->resumed_at >= 0.0f; }), c.frames);
    // The same wait in game time: 120 frames / 60 * 0.5 = 1 s. The zero wait still moves the clock
    // by one frame, 1/60 s.
    EXPECT_NEAR(seq->resumed_at - started, float(c.frames) / 60.0f * c.speed, 1e-4f);
  }
}

TEST_F(CoreSequences, GameTimeWaitsStayFrameExactLateInALongRun) {
  // Run the clock far ahead fast, then wait: a single-precision due time would drift a frame.
  world.time().speed = 6000.0f;  // 100 game seconds a frame
  const float waits[] = {0.5f, 0.1f, 1.0f / 60.0f * 7.0f};
  for (int round = 0; round < 20; ++round) {
    // A slightly different speed per round gives steps of 100 s, about 100.62 s and so on, so the
    // waits begin at uneven clock values. After 20 rounds the clock is past 2100 s, where a float
    // is much coarser than near 0.
    world.time().speed = 6000.0f + float(round) * 37.0f;
    world.run_frames(1);
    world.time().speed = 1.0f;
    // One frame at normal speed separates the jump from the waits, so no wait is started right
    // after a 100-second step.
    world.run_frames(1);
    for (float w : waits) {
      SCOPED_TRACE(testing::Message() << "clock " << world.time().time << ", wait " << w);
      seq->resumed_at = -1.0f;
      seq->start_sequence("wait", seq->after_seconds(w));
      // lround guards against products such as 0.1f * 60 that need not come out as a whole number;
      // the expected counts are 30, 6 and 7.
      EXPECT_EQ(frames_until([&] { return seq->resumed_at >= 0.0f; }), int(std::lround(w * 60.0f)));
    }
  }
}

TEST_F(CoreSequences, FrameWaitsResumeBetweenFrameStepsAndAtTheEndOfTheFrame) {
  seq->start_sequence("w", seq->frame_waits());
  world.run_frames(3);
  // "start" ran inside start_sequence (frame 1); next frame resumes after on_frame, before
  // on_late_frame; the end-of-frame wait resumes after the late steps of that same frame.
  EXPECT_EQ(seq->log, (std::vector<std::string>{"start@1", "frame@2", "next@2", "late@2", "end@2", "frame@3",
                                                "late@3", "frame@4", "late@4"}));
}

TEST_F(CoreSequences, ConditionWaitsAreTestedEveryFrame) {
  seq->start_sequence("f", seq->until_flag());
  // SetUp used frame 1, so these are frames 2 to 6. The flag is set between frames and is seen in
  // frame 7.
  world.run_frames(5);
  EXPECT_TRUE(only("flag").empty());
  seq->flag = true;
  world.run_frames(1);
  EXPECT_EQ(only("flag"), std::vector<std::string>{"flag@7"});
}

TEST_F(CoreSequences, StopByNameAndStopAll) {
  seq->start_sequence("A", seq->ticks("A", 10));
  seq->start_sequence("B", seq->ticks("B", 10));
  world.run_frames(1);
  EXPECT_TRUE(seq->sequence_running("A"));
  seq->stop_sequence("A");
  // Stopping takes effect at once; no frame has to pass before the name reads as not running.
  EXPECT_FALSE(seq->sequence_running("A"));
  EXPECT_TRUE(seq->sequence_running("B"));
  world.run_frames(2);
  EXPECT_EQ(only("A"), (std::vector<std::string>{"A@1", "A@2"}));
  EXPECT_EQ(only("B"), (std::vector<std::string>{"B@1", "B@2", "B@3", "B@4"}));

  seq->start_sequence("A", seq->ticks("A", 10));  // the name is free again
  seq->stop_all_sequences();
  world.run_frames(2);
  // The third A mark was made inside the second start_sequence() call. Stopping right after it
  // means no fourth one follows.
  EXPECT_EQ(only("A").size(), 3u);
  EXPECT_EQ(only("B").size(), 4u);
  EXPECT_EQ(world.running_sequences(), 0u);
}

TEST_F(CoreSequences, DeactivationEndsSequencesForGood) {
  FrameGuard::alive = 0;
  seq->start_sequence("wait", seq->after_seconds(0.5f));
  seq->start_sequence("A", seq->ticks("A", 100));
  world.run_frames(1);
  obj->set_active(false);
  EXPECT_FALSE(seq->sequence_running("wait"));
  world.run_frames(1);
  EXPECT_EQ(FrameGuard::alive, 0);  // the coroutine frames are gone, not just parked
  obj->set_active(true);
  // 60 frames are a full second, twice the 0.5 s wait, so a wait that had survived the
  // deactivation would have set resumed_at by now.
  world.run_frames(60);
  EXPECT_EQ(seq->resumed_at, -1.0f);
  // One mark from the start and one from the single active frame; switching the object back on
  // does not resume the sequence.
  EXPECT_EQ(only("A").size(), 2u);

  // An inactive object cannot start one; it says so instead of starting it silently.
  obj->set_active(false);
  engine::LogCapture log;
  // Calling ticks() makes the coroutine without running its body, so a refused start leaves no
  // mark behind.
  seq->start_sequence("postponed", seq->ticks("postponed", 1));
  EXPECT_TRUE(log.contains("not started"));
  EXPECT_TRUE(only("postponed").empty());
}

TEST_F(CoreSequences, ASequenceWhoseObjectIsDestroyedMidWaitNeverResumes) {
  FrameGuard::alive = 0;
  seq->start_sequence("wait", seq->after_seconds(0.2f));
  world.run_frames(3);
  // Makes sure the sequence really is mid-wait, 3 frames into a wait of 12; otherwise the zero
  // count below would prove nothing.
  ASSERT_EQ(FrameGuard::alive, 1);
  world.destroy(obj);
  world.run_frames(30);
  EXPECT_EQ(FrameGuard::alive, 0);
  EXPECT_EQ(world.running_sequences(), 0u);
}

TEST_F(CoreSequences, ASequenceThatDestroysItsOwnObjectStopsThere) {
  FrameGuard::alive = 0;
  engine::ObjRef ref = obj;
  seq->start_sequence("self", seq->destroys_own_object_then_continues());
  // The object is destroyed in the first of these frames; the others leave room for a wrongly kept
  // sequence to resume.
  world.run_frames(5);
  EXPECT_FALSE(ref);
  EXPECT_EQ(FrameGuard::alive, 0);
  EXPECT_EQ(world.running_sequences(), 0u);
}

// Whether it throws in its first step or after a wait, the fault names the sequence and its owner.
TEST_F(CoreSequences, AThrowingSequenceIsLoggedAndEnds) {
  for (bool at_once : {true, false}) {
    SCOPED_TRACE(at_once ? "at once" : "after a wait");
    engine::LogCapture log;
    // The conditional evaluates one branch, so one coroutine is made per round. The exception has
    // to be caught inside start_sequence() for throws_at_once() and inside the frame for throws().
    seq->start_sequence("bad", at_once ? seq->throws_at_once() : seq->throws());
    world.run_frames(2);
    EXPECT_TRUE(log.contains("sequence bad of core_sequencer failed: boom"));
    EXPECT_EQ(world.running_sequences(), 0u);
  }
  world.run_frames(1);  // the frame goes on
  EXPECT_FALSE(only("frame").empty());
}

// ---- delayed and repeating calls ------------------------------------------------------------

class CoreDelayedCalls : public CoreSequences {
 protected:
  void SetUp() override {
    // The base SetUp runs first, because it creates the runner and sets its own 1/60 step, which
    // is then replaced by 0.1 s so that delays become whole frames.
    CoreSequences::SetUp();
    world.time().fixed_dt = 0.1f;
    start = world.time().frame;
  }
  // Frame numbers relative to the frame the calls were set up in.
  std::vector<long> frames_of(const std::string& op) const {
    std::vector<long> out;
    // "Tick@13" with start at 1 gives 13 - 1 = 12. Searching for the name with its "@" keeps an
    // operation from matching a longer name that begins the same way.
    for (auto& l : only(op + "@")) out.push_back(std::stol(l.substr(op.size() + 1)) - start);
    return out;
  }
  long start = 0;
};

TEST_F(CoreDelayedCalls, RunOnceOrRepeatInGameTime) {
  seq->invoke("Ping", 0.3f);
  seq->invoke_repeating("Tick", 0.2f, 0.5f);
  EXPECT_TRUE(seq->invoking("Ping"));
  world.run_frames(14);  // 1.4 s
  EXPECT_EQ(frames_of("Ping"), std::vector<long>{3});
  // The first call comes after 0.2 s, in frame 2, and then one every 0.5 s, in frames 7 and 12.
  // The next is due at 1.7 s, beyond the 1.4 s run here.
  EXPECT_EQ(frames_of("Tick"), (std::vector<long>{2, 7, 12}));
  EXPECT_FALSE(seq->invoking("Ping"));
  EXPECT_TRUE(seq->invoking("Tick"));

  world.time().speed = 0.5f;  // the period is game time too
  world.run_frames(10);
  // The clock stands at 1.4 s and the next call is due at 1.7 s. At half speed a frame adds 0.05
  // s, so the missing 0.3 s takes 6 frames: 14 + 6 = 20.
  EXPECT_EQ(frames_of("Tick"), (std::vector<long>{2, 7, 12, 20}));
}

TEST_F(CoreDelayedCalls, CancelByNameOrAll) {
  seq->invoke_repeating("Tick", 0.1f, 0.1f);
  seq->invoke("Ping", 0.5f);
  world.run_frames(2);
  seq->cancel_invoke("Tick");
  world.run_frames(5);
  // Tick ran in the two frames before it was cancelled. Ping, due at 0.5 s, still runs, so
  // cancelling by name leaves other calls alone.
  EXPECT_EQ(frames_of("Tick").size(), 2u);
  EXPECT_EQ(frames_of("Ping").size(), 1u);

  seq->invoke_repeating("Tick", 0.1f, 0.1f);
  seq->invoke("Ping", 0.1f);
  seq->cancel_all_invokes();
  world.run_frames(3);
  // Both new calls were cancelled before their first due time, so the counts stay where they were.
  EXPECT_EQ(frames_of("Tick").size(), 2u);
  EXPECT_EQ(frames_of("Ping").size(), 1u);
}

TEST_F(CoreDelayedCalls, KeepRunningWhileInactiveAndEndWithTheObject) {
  seq->invoke_repeating("Tick", 0.1f, 0.1f);
  world.run_frames(1);
  obj->set_active(false);
  world.run_frames(2);
  // One call while active and two while switched off: unlike sequences, delayed calls survive
  // deactivation.
  EXPECT_EQ(frames_of("Tick").size(), 3u);
  world.destroy(obj);
  world.run_frames(3);
  // Looked up by name, because the runner and its component are gone by now and seq must not be
  // read.
  EXPECT_EQ(world.find_all("runner").size(), 0u);
}

TEST_F(CoreDelayedCalls, AnUnknownOperationIsAnErrorNamingClassAndOperation) {
  engine::LogCapture log;
  seq->invoke("Pnig", 0.1f);
  // No frame has run yet, so the name is checked when invoke() is called and not when the call
  // falls due.
  EXPECT_EQ(log.count(engine::LogLevel::error), 1);
  EXPECT_TRUE(log.contains("core_sequencer.Pnig"));
  EXPECT_FALSE(seq->invoking("Pnig"));
}

}  // namespace
