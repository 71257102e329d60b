// The four fire-mode selectors on the bench gun's "lock" hit area.
#include "handling/selectors.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/gun_fixture.h"
#include "firing/trigger_vul.h"
#include "view/mirror.h"

namespace {

// ---- swipe directions ------------------------------------------------------------------------

struct DirCase {
  // Positive y is up: in the table a swipe from {0, 0} to {0, 200} is the up case.
  glm::vec2 from, to;
  SwipeDir dir;
};

class SwipeDirections : public ::testing::TestWithParam<DirCase> {};

// Each swipe is tried against all four directions, so a row fails both when its own direction is
// missed and when a second one claims the same swipe. For a row marked none, all four must say no.
TEST_P(SwipeDirections, StrictBoundsOnTheUnitVector) {
  const DirCase& c = GetParam();
  glm::vec2 s = swipe_vector(c.from, c.to);
  for (SwipeDir d : {SwipeDir::up, SwipeDir::down, SwipeDir::right, SwipeDir::left})
    EXPECT_EQ(swipe_is(s, d), d == c.dir) << "swipe to (" << c.to.x << ", " << c.to.y << "), direction " << int(d);
}

// The rows place the limit at 0.5 on the cross axis of the unit vector. {49.9, 86.6} normalises to
// about (0.499, 0.866) and is still up, while {1, 1.7320508} has length 2, so its x is 0.5 and it
// has no direction. {-200, -150} becomes (-0.8, -0.6), too steep for left and too flat for down.
INSTANTIATE_TEST_SUITE_P(
    Table, SwipeDirections,
    ::testing::Values(DirCase{{0, 0}, {0, 200}, SwipeDir::up}, DirCase{{10, 10}, {10, -300}, SwipeDir::down},
                      DirCase{{0, 0}, {5, 0}, SwipeDir::right}, DirCase{{0, 0}, {-90, 20}, SwipeDir::left},
                      DirCase{{0, 0}, {49.9f, 86.6f}, SwipeDir::up},            // just inside 60 degrees
                      DirCase{{0, 0}, {1.0f, 1.7320508f}, SwipeDir::none},      // exactly 60 degrees
                      DirCase{{0, 0}, {200, 200}, SwipeDir::none},              // long diagonal
                      DirCase{{0, 0}, {-200, -150}, SwipeDir::none},
                      DirCase{{40, 40}, {40, 40}, SwipeDir::none}));            // a tap

// A finger's jitter is no swipe: travel shorter than the least length reads as a tap.
struct LeastCase {
  // In pixels, added to a start at (100, 100), so that the distance decides and not the end
  // position.
  glm::vec2 travel;
  float dpi;
  SwipeDir dir;
};

class LeastSwipe : public ::testing::TestWithParam<LeastCase> {};

TEST_P(LeastSwipe, ShortTravelIsATap) {
  const LeastCase& c = GetParam();
  // The density sets the shortest travel that counts: 3 mm at 96 dpi is 96 * 3 / 25.4 = 11.34
  // pixels. {8, 8} is 11.31 long and stays a tap, while {0, 12} gets through as up.
  glm::vec2 s = swipe_vector({100, 100}, glm::vec2(100, 100) + c.travel, least_swipe_pixels(c.dpi));
  for (SwipeDir d : {SwipeDir::up, SwipeDir::down, SwipeDir::right, SwipeDir::left})
    EXPECT_EQ(swipe_is(s, d), d == c.dir) << c.travel.x << ", " << c.travel.y << " at " << c.dpi << " dpi";
  // A diagonal matches no direction at any length, so for {8, 8} the loop above proves nothing
  // about the least length. The zero vector does.
  if (c.dir == SwipeDir::none) {
    EXPECT_EQ(s, glm::vec2(0.0f));
  }
}

// The least length is 3 mm: 11.3 pixels at 96 dpi, 47.2 at 400 dpi.
INSTANTIATE_TEST_SUITE_P(
    Table, LeastSwipe,
    ::testing::Values(LeastCase{{1, 0}, 96, SwipeDir::none}, LeastCase{{0, -11}, 96, SwipeDir::none},
                      LeastCase{{8, 8}, 96, SwipeDir::none}, LeastCase{{0, 12}, 96, SwipeDir::up},
                      LeastCase{{-12, 0}, 96, SwipeDir::left}, LeastCase{{40, 0}, 400, SwipeDir::none},
                      LeastCase{{0, -48}, 400, SwipeDir::down},
                      LeastCase{{12, 0}, 0, SwipeDir::right}));  // an unknown density counts as 96 dpi

// ---- tap selector ----------------------------------------------------------------------------

class SelectorTest : public bench::GunBench {
 protected:
  // No move between press and release, so the travel is zero.
  void tap(engine::GameObject* o) {
    press(o);
    release();
  }
  // Swipes of 200 pixels.
  static glm::vec2 travel(SwipeDir d) {
    // 200 pixels clear the least length at 96 dpi (11.3) and at 400 dpi (47.2), so these read as
    // swipes and not as jitter.
    switch (d) {
      case SwipeDir::up: return {0, 200};
      case SwipeDir::down: return {0, -200};
      case SwipeDir::right: return {200, 0};
      case SwipeDir::left: return {-200, 0};
      // Falls out to the zero travel below, which turns a swipe into a tap. The "a tap" row of the
      // lever table relies on it.
      case SwipeDir::none: break;
    }
    return {0, 0};
  }
};

TEST_F(SelectorTest, TapSelectorStartsSafeAndTogglesOnEachRelease) {
  // Set to the opposite of what the test expects, so only the selector's own first frame can make
  // the check below pass.
  lock_script::lock_locked = false;
  lock_script::lock_auto = true;
  attach<lock_script>(lock, [&](lock_script& l) { l.cock = cock; });
  frames(1);
  EXPECT_TRUE(lock_script::lock_locked) << "safe at the first frame";
  tap(lock);
  EXPECT_FALSE(lock_script::lock_locked);
  EXPECT_TRUE(lock_script::lock_auto);
  tap(lock);
  EXPECT_TRUE(lock_script::lock_locked);
  EXPECT_FALSE(lock_script::lock_auto);
  EXPECT_EQ(audio.count(cock), 2);
  // With both flags false the selector stands at neither position and has nothing to swap, so the
  // count stays at 2 from the earlier taps.
  lock_script::lock_locked = false;
  lock_script::lock_auto = false;
  tap(lock);
  EXPECT_EQ(audio.count(cock), 2) << "neither position set: the tap does nothing";
}

// ---- three-position lever --------------------------------------------------------------------

struct LeverStep {
  SwipeDir swipe;
  const char* position;  // "safe", "auto", "single"
  // State names read from_to: "locked_auto" is the step from safe to auto.
  const char* state;     // the lever state played, "" for none
  bool step_made;        // `on` rather than `off`
};

std::string kalas_position() {
  // Exactly one flag may be set. Otherwise all three are printed in the order locked, auto_, semi:
  // safe and auto together give "flags 110", which equals no expected position and shows in the
  // failure what was wrong.
  int n = kalasLock::locked + kalasLock::auto_ + kalasLock::semi;
  if (n != 1) return "flags " + std::to_string(kalasLock::locked) + std::to_string(kalasLock::auto_) +
                     std::to_string(kalasLock::semi);
  return kalasLock::locked ? "safe" : kalasLock::auto_ ? "auto" : "single";
}

TEST_F(SelectorTest, ThreePositionLeverStepsAlongSafeAutoSingle) {
  // The order matters, as each row starts where the one before left the lever. The walk begins at
  // safe; the third row pushes past single and the sixth past safe, and both are refused with
  // `off`.
  const std::vector<LeverStep> walk = {
      {SwipeDir::down, "auto", "locked_auto", true},   {SwipeDir::down, "single", "auto_semi", true},
      {SwipeDir::down, "single", "", false},           {SwipeDir::up, "auto", "semi_auto", true},
      {SwipeDir::up, "safe", "auto_locked", true},     {SwipeDir::up, "safe", "", false},
  };
  // Cleared first, so the check below passes only if the three-position lever's first frame sets
  // it.
  swipeHoriz::locked = false;
  attach<kalasLock>(lock, [&](kalasLock& k) { k.on = on, k.off = off; });
  frames(1);
  EXPECT_EQ(kalas_position(), "safe");
  EXPECT_TRUE(swipeHoriz::locked) << "the absent two-position lever stays safe";
  // The lever's picture is a state machine on kocnica, not on the hit area that takes the swipe.
  auto* lever = kocnica->get<engine::AnimStateMachine>();
  for (size_t i = 0; i < walk.size(); ++i) {
    const LeverStep& s = walk[i];
    SCOPED_TRACE("step " + std::to_string(i + 1));
    // Taken before the swipe: a refused step must leave this state as it was, and the sound counts
    // add up over the whole walk, so only their differences say what one step did.
    std::string before = lever->current();
    int ons = audio.count(on), offs = audio.count(off);
    swipe(lock, travel(s.swipe));
    EXPECT_EQ(kalas_position(), s.position);
    EXPECT_EQ(lever->current(), *s.state ? std::string(s.state) : before);
    if (*s.state) {
      EXPECT_FLOAT_EQ(lever->speed, 0.7f);
    }
    EXPECT_EQ(audio.count(on) - ons, s.step_made ? 1 : 0);
    EXPECT_EQ(audio.count(off) - offs, s.step_made ? 0 : 1);
    // A refused vertical swipe uses up the press too, so this holds for the rows at both ends of
    // the walk.
    EXPECT_FALSE(kalasLock::down) << "a vertical swipe uses the press";
    EXPECT_FALSE(kalasLock::prstDole);
  }
}

TEST_F(SelectorTest, ThreePositionLeverIgnoresTapsAndSidewaysSwipesButKeepsThePress) {
  attach<kalasLock>(lock, [&](kalasLock& k) { k.on = on, k.off = off; });
  frames(1);
  // A tap, a left swipe and a 45-degree diagonal; none of them reads as up or down.
  for (glm::vec2 t : {glm::vec2(0, 0), glm::vec2(-200, 0), glm::vec2(200, 200)}) {
    // Press, move and release are called one by one so that prstDole can be read while the finger
    // is still down.
    press(lock);
    EXPECT_TRUE(kalasLock::prstDole);
    move_by(t);
    release();
    EXPECT_EQ(kalas_position(), "safe");
    EXPECT_TRUE(kalasLock::down) << "unused until a vertical swipe";
  }
  // Not even `off` sounds, unlike a vertical swipe past the end of the lever's travel.
  EXPECT_TRUE(audio.started.empty());
}

TEST_F(SelectorTest, LockFreeThreePositionLeverStartsOnAuto) {
  attach<kalasLock>(lock, [&](kalasLock& k) { k.lockFree = true; });
  frames(1);
  // kalas_position() answers "auto" only if the flags for safe and single are clear as well.
  EXPECT_EQ(kalas_position(), "auto");
}

// ---- two-position swipe lever ----------------------------------------------------------------

enum class Outcome { to_auto, to_safe, refuse, nothing };

struct HorizCase {
  const char* name;
  // `at_auto` is where the lever stands before the swipe under test; false leaves it at safe,
  // where the first frame puts it.
  bool mirrored, vertical, at_auto;
  SwipeDir swipe;
  // A move sounds `on` and a refusal sounds `off`. `nothing` is silent and, like a refusal, leaves
  // the flags alone.
  Outcome outcome;
};

class SwipeLever : public SelectorTest, public ::testing::WithParamInterface<HorizCase> {};

TEST_P(SwipeLever, TheSwipeMovesRefusesOrIsIgnored) {
  const HorizCase& c = GetParam();
  // Set before the frame below, because the lever reads the view in its frames and the swipe's
  // meaning depends on it.
  mirror::mirorBool = c.mirrored;
  attach<swipeHoriz>(lock, [&](swipeHoriz& s) { s.on = on, s.off = off, s.vertical = c.vertical; });
  frames(1);
  auto* lever = lock->get<swipeHoriz>();
  if (c.at_auto) {
    swipe(lock, travel(SwipeDir::up));  // up means auto in either view
    // Longer than the 0.2 s the picture lags behind. Without the wait `done` would still say safe,
    // and the swipe under test would be judged against the wrong side.
    seconds(0.25f);
    ASSERT_TRUE(lever->done);
    // Drops the `on` of the preparing swipe, so the counts below belong to the tested swipe alone.
    audio.clear();
  }
  swipe(lock, travel(c.swipe));
  auto* anim = lock->get<engine::AnimationPlayer>();
  bool moved = c.outcome == Outcome::to_auto || c.outcome == Outcome::to_safe;
  // Auto afterwards if the swipe moved the lever there, or if it was there and was not moved to
  // safe. "plain left at auto" is refused, so it stays true.
  bool now_auto = c.outcome == Outcome::to_auto || (c.at_auto && c.outcome != Outcome::to_safe);
  EXPECT_EQ(swipeHoriz::auto_, now_auto) << c.name;
  EXPECT_EQ(swipeHoriz::locked, !now_auto) << c.name;
  EXPECT_EQ(audio.count(on), moved ? 1 : 0) << c.name;
  EXPECT_EQ(audio.count(off), c.outcome == Outcome::refuse ? 1 : 0) << c.name;
  if (moved) {
    // Both moves use the same clip, forwards to auto and backwards to safe.
    EXPECT_FLOAT_EQ(anim->speed("locked_auto"), c.outcome == Outcome::to_auto ? 1.0f : -1.0f) << c.name;
  }
  // The flags above have already changed, but `done` still holds the old side until the delay has
  // passed.
  EXPECT_EQ(lever->done, c.at_auto) << c.name << ": the picture follows 0.2 s later";
  seconds(0.25f);
  EXPECT_EQ(lever->done, now_auto) << c.name;
}

// In the plain view left means auto and right means safe; the mirrored view swaps them, while up
// and down keep their meaning. With `vertical` set in the mirrored view, the sideways swipes that
// would move the lever do nothing, yet left at safe is still refused.
INSTANTIATE_TEST_SUITE_P(
    Table, SwipeLever,
    ::testing::Values(HorizCase{"plain left at safe", false, false, false, SwipeDir::left, Outcome::to_auto},
                      HorizCase{"plain left at auto", false, false, true, SwipeDir::left, Outcome::refuse},
                      HorizCase{"plain right at safe", false, false, false, SwipeDir::right, Outcome::refuse},
                      HorizCase{"plain right at auto", false, false, true, SwipeDir::right, Outcome::to_safe},
                      HorizCase{"mirrored right at safe", true, false, false, SwipeDir::right, Outcome::to_auto},
                      HorizCase{"mirrored right at auto", true, false, true, SwipeDir::right, Outcome::refuse},
                      HorizCase{"mirrored left at safe", true, false, false, SwipeDir::left, Outcome::refuse},
                      HorizCase{"mirrored left at auto", true, false, true, SwipeDir::left, Outcome::to_safe},
                      HorizCase{"vertical mirrored right at safe", true, true, false, SwipeDir::right, Outcome::nothing},
                      HorizCase{"vertical mirrored left at auto", true, true, true, SwipeDir::left, Outcome::nothing},
                      HorizCase{"vertical mirrored left at safe", true, true, false, SwipeDir::left, Outcome::refuse},
                      HorizCase{"vertical plain left at safe", false, true, false, SwipeDir::left, Outcome::to_auto},
                      HorizCase{"up at safe", true, false, false, SwipeDir::up, Outcome::to_auto},
                      HorizCase{"up at auto", false, false, true, SwipeDir::up, Outcome::refuse},
                      HorizCase{"down at safe", false, false, false, SwipeDir::down, Outcome::refuse},
                      HorizCase{"down at auto", true, false, true, SwipeDir::down, Outcome::to_safe},
                      HorizCase{"a tap", false, false, false, SwipeDir::none, Outcome::nothing}),
    [](const auto& info) {
      // GoogleTest takes only letters, digits and underscores in a parameter name, so "plain left
      // at safe" becomes plain_left_at_safe. The names must also differ from each other.
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST_F(SelectorTest, LeversIgnoreAFingersJitter) {
  attach<swipeHoriz>(lock, [&](swipeHoriz& s) { s.on = on, s.off = off; });
  frames(1);
  // Left in the plain view and up in either view both mean auto, so each of these slides would
  // move the lever from safe if it counted as a swipe.
  swipe(lock, {-1, 0});
  swipe(lock, {0, 6});
  EXPECT_TRUE(swipeHoriz::locked) << "a 1-pixel or 6-pixel slide is a tap";
  EXPECT_EQ(audio.count(on) + audio.count(off), 0);
  swipe(lock, {0, 30});
  EXPECT_TRUE(swipeHoriz::auto_);
}

TEST_F(SelectorTest, ThreePositionLeverKeepsAJitteredPressForALaterSwipe) {
  attach<kalasLock>(lock, [&](kalasLock& k) { k.on = on, k.off = off; });
  frames(1);
  // Down would step the lever from safe to auto if 3 pixels were enough. Only a real vertical
  // swipe clears `down`.
  swipe(lock, {0, -3});
  EXPECT_TRUE(kalasLock::locked);
  EXPECT_TRUE(kalasLock::down) << "the press is not used up by the jitter";
}

TEST_F(SelectorTest, TwoQuickUpSwipesAreBothJudgedAgainstTheOldSide) {
  attach<swipeHoriz>(lock, [&](swipeHoriz& s) { s.on = on, s.off = off; });
  frames(1);
  swipe(lock, {0, 200});
  // Follows before the 0.2 s are over, so `done` still says safe and the swipe plays `on` again.
  // After the delay it would be refused, as in the "up at auto" row.
  swipe(lock, {0, 200});
  EXPECT_EQ(audio.count(on), 2);
  EXPECT_EQ(audio.count(off), 0);
}

TEST_F(SelectorTest, SwipeLeverFirstFrameSetsBothLevers) {
  // Two flags that must not be set together; the two-position lever's first frame has to clear
  // both and put the three-position lever on safe.
  kalasLock::auto_ = true;
  kalasLock::semi = true;
  attach<swipeHoriz>(lock);
  frames(1);
  EXPECT_TRUE(swipeHoriz::locked);
  EXPECT_FALSE(swipeHoriz::auto_);
  EXPECT_TRUE(kalasLock::locked);
  EXPECT_FALSE(kalasLock::semi);
  EXPECT_FALSE(kalasLock::auto_);
}

TEST_F(SelectorTest, LockFreeSwipeLeverSaysAutoWhileItsPictureStandsAtSafe) {
  attach<swipeHoriz>(lock, [&](swipeHoriz& s) { s.on = on, s.off = off, s.lockFree = true; });
  frames(1);
  EXPECT_TRUE(swipeHoriz::auto_);
  EXPECT_FALSE(swipeHoriz::locked);
  EXPECT_FALSE(kalasLock::locked);
  // Swipes are judged by `done`, which still stands at safe although the flags say auto. So down
  // counts as already there and is refused, and up is a real move.
  swipe(lock, {0, -200});
  EXPECT_EQ(audio.count(off), 1) << "the first down swipe is refused";
  swipe(lock, {0, 200});
  EXPECT_EQ(audio.count(on), 1) << "the first up swipe plays the lever to auto";
}

TEST_F(SelectorTest, SwipeLeverFollowsTheMirroredViewEveryFrame) {
  auto* lever = attach<swipeHoriz>(lock);
  frames(1);
  // True in the plain view. A lever that read the view only when it started would keep this value
  // after the change below.
  EXPECT_TRUE(lever->invert);
  mirror::mirorBool = true;
  frames(1);
  EXPECT_FALSE(lever->invert);
}

// ---- rotary spin switch ----------------------------------------------------------------------

class SpinSwitchTest : public SelectorTest {
 protected:
  void SetUp() override {
    SelectorTest::SetUp();
    spin = attach<lock_script_vul>(lock, [&](lock_script_vul& s) {
      s.start_gun = start_gun;
      s.minigun_end = minigun_end;
      s.minigun_loop = motor_loop;
    });
    // Lets the switch run its first frame before a test presses it.
    frames(1);
  }
  // The clips started from the `from`th start on, by name, with their delays and loop flags.
  std::vector<bench::RecordingAudio::Start> starts_since(size_t from) const {
    return {audio.started.begin() + long(from), audio.started.end()};
  }
  // Gives the first start of the clip, or null if there was none. The pointer leads into
  // audio.started and may not outlive further starts or a clear, so copy what is needed before
  // time runs on.
  const bench::RecordingAudio::Start* started(const engine::SoundClipPtr& clip) const {
    for (const auto& s : audio.started)
      if (s.clip == clip) return &s;
    return nullptr;
  }
  bool faded(unsigned handle) const { return std::count(audio.faded.begin(), audio.faded.end(), handle) > 0; }
  lock_script_vul* spin = nullptr;
  engine::SoundClipPtr motor_loop = bench::make_sound("motor_loop", 1.0f);
};

// The motor: spin-up handing over to a loop while the barrels turn, the spin-down only when
// switched off, and switching off starting that one clip and nothing else.
TEST_F(SpinSwitchTest, TheMotorSpinsUpIntoItsLoopAndSwitchingOffStartsOnlyTheSpinDown) {
  // Both cases use the same switch. Each ends switched off, so the next one's first press switches
  // it on again. 0.2 s falls within the spin-up, 1.5 s well after it.
  struct Case {
    const char* what;
    float on_for;
  } cases[] = {{"off while turning", 1.5f}, {"off during the spin-up", 0.2f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // started() returns the first match, so the starts of the case before must be gone.
    audio.clear();
    press(lock);
    release();
    const auto* up = started(start_gun);
    const auto* loop = started(motor_loop);
    ASSERT_TRUE(up && loop);
    EXPECT_FLOAT_EQ(up->delay, 0.0f);
    EXPECT_FALSE(up->loop);
    EXPECT_TRUE(loop->loop);
    // The loop is already scheduled at the press, 0.04 s before the spin-up clip ends, so the two
    // overlap and leave no gap.
    EXPECT_NEAR(loop->delay, start_gun->length() - 0.04f, 1e-4f) << "the loop takes over as the spin-up ends";
    // Copied now, because `up` and `loop` point into a list that grows when the spin-down starts.
    const unsigned up_handle = up->handle, loop_handle = loop->handle;
    seconds(c.on_for);
    EXPECT_EQ(audio.count(start_gun), 1);
    EXPECT_EQ(audio.count(motor_loop), 1) << "one loop, however long the barrels turn";

    const size_t before_off = audio.started.size();
    press(lock);
    release();
    // Time for a leftover start to show up; the count below must still be one.
    seconds(0.5f);
    const auto off = starts_since(before_off);
    ASSERT_EQ(off.size(), 1u) << "switching off starts exactly one clip";
    EXPECT_EQ(off[0].clip, minigun_end);
    EXPECT_TRUE(faded(up_handle) && faded(loop_handle)) << "the spin-up and the loop fade as the spin-down starts";
    EXPECT_TRUE(audio.stopped.empty()) << "nothing is cut";
  }
}

TEST_F(SpinSwitchTest, AMotorLeftOnComesBackAsTheLoopAlone) {
  press(lock);
  release();
  seconds(2.0f);
  lock->set_active(false);
  // Noted while the object is inactive, so whatever its return starts is counted. The spin-up clip
  // must not be among it.
  const size_t before = audio.started.size();
  lock->set_active(true);
  seconds(0.5f);
  const auto back = starts_since(before);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].clip, motor_loop);
  EXPECT_FLOAT_EQ(back[0].delay, 0.0f);
  EXPECT_TRUE(back[0].loop);
}

TEST_F(SpinSwitchTest, OnSpinsUpThenStepsABarrelEveryInterval) {
  press(lock);
  // Checked before the release: the press itself flips the switch, and the release only clears
  // prstDole.
  EXPECT_TRUE(lock_script_vul::prstDole);
  EXPECT_TRUE(lock_script_vul::lock_auto) << "the flags change before the spin-up";
  EXPECT_FALSE(lock_script_vul::lock_locked);
  release();
  EXPECT_FALSE(lock_script_vul::prstDole);
  EXPECT_EQ(audio.count(start_gun), 1);
  seconds(0.25f);
  EXPECT_EQ(vulcan_cyl::pozicija, 0) << "still spinning up";
  seconds(1.0f);
  // A range, because the number of steps that fit depends on where the frames fall.
  EXPECT_GE(vulcan_cyl::pozicija, 6);
  EXPECT_LE(vulcan_cyl::pozicija, 8);
  EXPECT_FLOAT_EQ(vulcan_cyl::rotateFloat, 0.2f);
}

TEST_F(SpinSwitchTest, OffWhileSpinningMakesExactlyFourMoreSteps) {
  press(lock);
  release();
  seconds(1.0f);
  // The spin-down is counted from here. Its four steps finish within the second below, and a spin
  // still running would go past them.
  int spinning_at = vulcan_cyl::pozicija;
  press(lock);
  release();
  EXPECT_TRUE(lock_script_vul::lock_locked);
  EXPECT_FALSE(lock_script_vul::lock_auto);
  EXPECT_EQ(audio.count(minigun_end), 1);
  EXPECT_FLOAT_EQ(vulcan_cyl::rotateFloat, 0.04f);
  seconds(1.0f);
  EXPECT_EQ(vulcan_cyl::pozicija, spinning_at + 4);
}

TEST_F(SpinSwitchTest, OffDuringTheSpinUpNeverStartsTheSpin) {
  press(lock);
  release();
  seconds(0.2f);
  press(lock);
  release();
  seconds(1.0f);
  // These are the four steps of the spin-down, counted from 0. A spin-up that still ran to its end
  // would add steps and set the blend to 0.2.
  EXPECT_EQ(vulcan_cyl::pozicija, 4);
  EXPECT_FLOAT_EQ(vulcan_cyl::rotateFloat, 0.04f) << "the spin never set its blend";
}

TEST_F(SpinSwitchTest, ASwitchLeftOnSpinsAgainWhenTheGunComesBack) {
  press(lock);
  release();
  seconds(0.5f);
  lock->set_active(false);
  // Read while the object is inactive, so the steps counted below come from after its return.
  int before = vulcan_cyl::pozicija;
  lock->set_active(true);
  seconds(1.0f);
  EXPECT_GT(vulcan_cyl::pozicija, before + 3);
  EXPECT_TRUE(lock_script_vul::lock_auto);
}

}  // namespace
