// The belt-fed trigger: worked like a player on the test belt gun (box, tap handle, two-position
// lever, 50-round belt, two barrels), and its tables on the bench gun with a belt added.
#include "firing/gatlingtrigger.h"

#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/gun_fixture.h"
#include "engine/log.h"
#include "firing/counters.h"
#include "firing/mguntrigger.h"
#include "handling/clip_scripts.h"
#include "handling/gizmo.h"
#include "handling/reload_script.h"
#include "handling/selectors.h"
#include "shared/held_control.h"
#include "view/drag.h"

namespace {

// The belt as drawn: which of rounds 1..50 are shown, as a string of '#' and '.'.
std::string belt_of(engine::World& w) {
  // Character n-1 of the result stands for round n, so a failed comparison shows at once which
  // rounds differ. Every sprite is looked up without a null check, so all fifty must exist when
  // this is called.
  std::string s;
  for (int n = 1; n <= gatlingtrigger::kBeltRounds; ++n) {
    auto* r = w.find("MetakR" + std::to_string(n))->get<engine::SpriteRenderer>();
    s += r->shown ? '#' : '.';
  }
  return s;
}

// Rounds 1..k shown, the rest hidden.
std::string first_shown(int k) {
  // first_shown(40) gives forty '#' and then ten '.'. k must lie in 0..50, because a negative
  // length would turn into a huge size_t.
  return std::string(size_t(k), '#') + std::string(size_t(gatlingtrigger::kBeltRounds - k), '.');
}

const std::string kFullBelt = first_shown(50);

// Holds the trigger a frame at a time until n more shots have gone, or far longer than they
// need; returns the shot count.
int fire_shots(int n, const std::function<void()>& hold_one_frame) {
  // The goal is absolute: with P at 10, a call for 39 shots aims at 49. The frame budget, 132
  // frames for 10 shots, ends the loop when the gun stops firing, so a dry gun gives a failed
  // comparison and not an endless test.
  int goal = gatlingtrigger::P + n, frames_left = n * 12 + 12;
  while (gatlingtrigger::P < goal && frames_left-- > 0) hold_one_frame();
  // This is the running total P and not the number fired by this call, so callers compare it with
  // the sum of all shots so far.
  return gatlingtrigger::P;
}

// ---- the test belt gun, worked like a player -------------------------------------------------

class BeltGunTest : public bench::Bench {
 protected:
  // Opens the gun with a belt of `rounds`; its first frames run.
  void open(int rounds = 50) {
    // The capture must exist before the template is loaded, so that errors logged during loading
    // or instantiation are counted.
    engine::LogCapture load_log;
    gun = w.instantiate(w.load_template("Test/BeltGun"));
    ASSERT_NE(gun, nullptr);
    ASSERT_EQ(load_log.count(engine::LogLevel::error), 0) << "the test belt gun loads cleanly";
    w.create("_init")->add<bench::AdvertProbe>();
    // The capacity is written before the first frame runs, so the gun's first frame already sees
    // the belt size the test asked for.
    w.find("gui_bullets")->get<bulletsNo>()->brojMetkova = rounds;
    trigger = w.find("trigger");
    box = w.find("clip");
    handle = w.find("rel_button");
    frames(1);
  }
  void tap(engine::GameObject* o) {
    press(o);
    release();
  }
  // Box in, handle racked with two taps, lever to automatic.
  void load_and_ready() {
    // The order matters: the forward stroke chambers a round only if the box is already on. The
    // first tap on the handle pulls it back and the second sends it forward.
    tap(box);
    tap(handle);
    tap(handle);
    swipe(w.find("lock"), {-200.0f, 0.0f});
  }
  std::vector<long> hold_trigger(int n) {
    // The lambda is the count that hold() watches. Tests use the size of the returned list as the
    // number of shots fired during these n frames.
    return hold(trigger, n, [] { return gatlingtrigger::P; });
  }
  int fire(int n) {
    // The trigger is held one frame at a time and not let go between calls, so successive calls to
    // fire() continue the same press until the test calls release().
    return fire_shots(n, [this] { hold_trigger(1); });
  }
  std::string belt() { return belt_of(w); }
  std::string box_state() const { return box->get<engine::AnimStateMachine>()->current(); }
  engine::ParticleEmitter* fx(const char* name) { return w.find(name)->get<engine::ParticleEmitter>(); }
  engine::AnimationPlayer* handle_anim() { return handle->get<engine::AnimationPlayer>(); }

  engine::GameObject *gun = nullptr, *trigger = nullptr, *box = nullptr, *handle = nullptr;
};

// Follows one belt from full to empty in three bursts of 10, 39 and 1 shots, so that the effects
// of the last shot can be checked apart from those of an ordinary one.
TEST_F(BeltGunTest, ABeltFiresOutRoundByRoundAndTheBoxDropsOpenAfterTheLast) {
  open(50);
  EXPECT_EQ(belt(), kFullBelt) << "the belt is shown full before the box is even in";
  load_and_ready();
  ASSERT_TRUE(reload_script::OnceReloaded);
  ASSERT_TRUE(swipeHoriz::auto_);

  ASSERT_EQ(fire(10), 10);
  // The drawn belt follows the count one frame late, so a frame must pass before the two are
  // compared.
  frames(1);
  EXPECT_EQ(bulletsNo::Bullets, 40);
  EXPECT_EQ(belt(), first_shown(40)) << "from 49 left, one round goes per shot";
  EXPECT_EQ(fx("eff_pucaj1")->alive() + fx("eff_pucaj")->alive(), 2) << "two barrels, two flashes a shot";

  EXPECT_EQ(fire(39), 49);
  EXPECT_EQ(fire(1), 50);
  // An ordinary shot ends with the forward stroke at speed -2.8. Finding 5.4 here means that the
  // backward stroke was the last one sent.
  EXPECT_FLOAT_EQ(handle_anim()->speed("rel_part_back"), 5.4f) << "the last shot sends the handle back";
  // The trigger stays held for another half second, to show that the running total stops at 50
  // even though the press has not ended.
  hold_trigger(30);
  EXPECT_EQ(gatlingtrigger::P, 50) << "the empty belt fires no more";
  EXPECT_EQ(bulletsNo::Bullets, 0);
  EXPECT_EQ(belt(), first_shown(0)) << "the last shot takes round 1";
  EXPECT_EQ(box_state(), "clip_down");
  EXPECT_FALSE(clip_script::clip);
  EXPECT_FALSE(reload_script::OnceReloaded);
  EXPECT_EQ(fx("smoke1")->alive(), 4) << "a double-barrelled gun smokes from its second muzzle";
  EXPECT_EQ(fx("smoke")->alive(), 0);

  release();
  seconds(0.75f);
  EXPECT_EQ(belt(), kFullBelt) << "the belt shows full again 0.75 s after the last shot";
  // The belt is drawn full again while the count is still 0: the picture is restored by time and
  // not by a refill.
  EXPECT_EQ(bulletsNo::Bullets, 0);
  EXPECT_EQ(bench::AdvertProbe::requests, 0) << "one belt of shots is below the advert threshold";
}

// Only fifty rounds are drawn for a hundred in the box. Shot 50 leaves 50 and changes nothing;
// shot 51 leaves 49 and hides round 50. From there a count of c means that round c+1 has just
// gone.
TEST_F(BeltGunTest, AHundredRoundBeltStaysFullForFiftyShotsAndComesBackAfterTheLast) {
  open(100);
  load_and_ready();
  for (int shot = 1; shot <= 100; ++shot) {
    ASSERT_EQ(fire(1), shot);
    frames(1);  // the belt follows the count in the next frame
    int left = 100 - shot;
    std::string want = left >= 50 ? kFullBelt : first_shown(left);
    ASSERT_EQ(belt(), want) << "after shot " << shot;
  }
  EXPECT_EQ(box_state(), "clip_down");
  EXPECT_FALSE(clip_script::clip);
  release();
  // The two waits bracket the moment of restoration: the belt is still bare after 0.7 s and full
  // after a further 0.05 s.
  seconds(0.7f);
  EXPECT_EQ(belt(), first_shown(0));
  seconds(0.05f);
  EXPECT_EQ(belt(), kFullBelt);
  EXPECT_EQ(bulletsNo::Bullets, 0);
}

// The total P runs over belts: 100, 200 and 300 shots ask for nothing, and 400 does. The request
// also sets P back to 0, which the end of the test checks.
TEST_F(BeltGunTest, TheFourthHundredRoundBeltAsksForAnAdvertAsItRunsOut) {
  open(100);
  engine::LogCapture log;
  // One swipe before the loop is enough, because running dry opens the box and uncocks the gun but
  // leaves the lever where it is.
  swipe(w.find("lock"), {-200.0f, 0.0f});
  for (int belt_no = 1; belt_no <= 4; ++belt_no) {
    tap(box);  // the box dropped open by itself: this closes it again
    ASSERT_TRUE(clip_script::clip);
    ASSERT_EQ(bulletsNo::Bullets, 100);
    // The last shot of the previous belt cleared the chambered flag, so each new box needs both
    // strokes again before it will fire.
    tap(handle);
    tap(handle);
    fire(100);
    release();
    ASSERT_EQ(bulletsNo::Bullets, 0);
    seconds(0.7f);
    EXPECT_EQ(bench::AdvertProbe::requests, 0) << "belt " << belt_no << ": the check waits 0.74 s";
    seconds(0.05f);
    EXPECT_EQ(bench::AdvertProbe::requests, belt_no == 4 ? 1 : 0) << "belt " << belt_no;
  }
  EXPECT_EQ(gatlingtrigger::P, 0);
  EXPECT_TRUE(log.contains("Gatling P = 0"));
}

// With 60 of 100 rounds gone the belt shows 40. Removing the box drops the count from 40 to 0 in
// one step, without passing through the values between, and so the drawn rounds stay as they were
// until the timed restoration.
TEST_F(BeltGunTest, TakingTheBoxOffMidBeltEmptiesTheGunAndRestoresTheBelt) {
  open(100);
  load_and_ready();
  fire(60);
  release();
  ASSERT_EQ(bulletsNo::Bullets, 40);
  ASSERT_EQ(belt(), first_shown(40));
  tap(box);
  EXPECT_EQ(bulletsNo::Bullets, 0);
  EXPECT_FALSE(gizmo::OnceReloaded);
  EXPECT_EQ(box_state(), "clip_down");
  EXPECT_EQ(belt(), first_shown(40)) << "a count that jumps to 0 hides nothing";
  seconds(0.75f);
  EXPECT_EQ(belt(), kFullBelt);

  // Back in, the box refills; the tap handle must be racked again before the next shot.
  tap(box);
  EXPECT_EQ(bulletsNo::Bullets, 100);
  EXPECT_FALSE(reload_script::OnceReloaded);
  EXPECT_TRUE(hold_trigger(30).empty());
}

// Checks one shot at three moments: in its own frame, one frame later, and after the box and
// handle have moved on.
TEST_F(BeltGunTest, EveryShotJoltsTheBoxAndSendsTheHandleForwardSoonAfter) {
  open(50);
  load_and_ready();
  engine::GameObject* holder = w.find("clipGO");
  ASSERT_EQ(hold_trigger(1).size(), 1u);
  // Letting go with 0 runs no further frame, so the next three checks still see the box displaced
  // and no link in the air.
  release(0);
  EXPECT_FLOAT_EQ(holder->position.x, -0.074f);
  EXPECT_FLOAT_EQ(holder->position.y, 0.03f);
  EXPECT_EQ(fx("Links")->alive(), 0) << "link and shell leave 0.003 s after the shot";
  // One frame is about 0.017 s, well past the 0.003 s delay, so exactly one link and one shell
  // must be out.
  frames(1);
  EXPECT_EQ(fx("Links")->alive(), 1);
  EXPECT_EQ(fx("Caure")->alive(), 1);
  seconds(0.05f);
  EXPECT_FLOAT_EQ(holder->position.x, 0.0f);
  EXPECT_FLOAT_EQ(handle_anim()->speed("rel_part_back"), -2.8f) << "the shot ran the handle forward";
  EXPECT_FALSE(w.find("Caura")->get<engine::SpriteRenderer>()->shown) << "the spare shell is never seen";
}

// ---- the tap handle on the belt gun ----------------------------------------------------------

TEST_F(BeltGunTest, TwoTapsWithTheBoxOffChamberNothingUntilTheyAreRepeatedWithItOn) {
  // reloaded tells whether the handle stands back, and OnceReloaded whether a round is chambered.
  // The first tap sets reloaded and the second clears it, box or no box; only the chambering
  // depends on the feed.
  open(50);
  tap(handle);
  EXPECT_TRUE(reload_script::reloaded);
  EXPECT_FALSE(reload_script::OnceReloaded);
  tap(handle);
  EXPECT_FALSE(reload_script::reloaded);
  EXPECT_FALSE(reload_script::OnceReloaded) << "no feed, nothing chambered";
  EXPECT_EQ(audio.count(w.find("rel_button")->get<reload_script>()->Gun_Reload_Back), 1);
  EXPECT_EQ(audio.count(w.find("rel_button")->get<reload_script>()->Gun_Reload_Fwd), 1);
  tap(box);
  EXPECT_FALSE(reload_script::OnceReloaded) << "seating the box chambers nothing";
  tap(handle);
  tap(handle);
  EXPECT_TRUE(reload_script::OnceReloaded);
  EXPECT_EQ(bulletsNo::Bullets, 50) << "the handle never touches the count";
}

TEST_F(BeltGunTest, AForwardTapOnAnEmptyBeltNeverChambers) {
  open(50);
  // The flags are written directly because tapping the box on would also refill it, and this case
  // needs a seated box with a count of 0.
  clip_script::clip = true;
  bulletsNo::Bullets = 0;
  tap(handle);
  tap(handle);
  EXPECT_FALSE(reload_script::OnceReloaded);
}

TEST_F(BeltGunTest, ThePullBackUnchambersAndTheFingerIsBusyFromPressToRelease) {
  open(50);
  tap(box);
  tap(handle);
  tap(handle);
  ASSERT_TRUE(reload_script::OnceReloaded);
  // The press is left open here, so the checks see what the press alone does: the round leaves the
  // chamber and the finger flag goes up before anything is released.
  press(handle);
  EXPECT_TRUE(reload_script::prstDole);
  EXPECT_FALSE(reload_script::OnceReloaded) << "back again: the round is out of the chamber";
  EXPECT_FLOAT_EQ(handle_anim()->speed("rel_part_back"), 1.0f);
  release();
  EXPECT_FALSE(reload_script::prstDole);
  tap(handle);
  EXPECT_FLOAT_EQ(handle_anim()->speed("rel_part_back"), -1.0f);
  EXPECT_TRUE(reload_script::OnceReloaded);
}

// These are starting values only. The strokes must leave both flags alone, so the same values
// serve as the expected result.
struct StrokeCase {
  bool reloaded, OnceReloaded;
};

class FastStrokes : public BeltGunTest, public ::testing::WithParamInterface<StrokeCase> {};

TEST_P(FastStrokes, TheShotsStrokesMoveTheHandleAndChangeNoFlag) {
  open(50);
  // The flags are set after open(), whose first frame has already run, so that the gun's start-up
  // cannot overwrite them.
  reload_script::reloaded = GetParam().reloaded;
  reload_script::OnceReloaded = GetParam().OnceReloaded;
  audio.clear();
  ASSERT_TRUE(w.send(handle, "rel_part_backS"));
  EXPECT_FLOAT_EQ(handle_anim()->speed("rel_part_back"), 5.4f);
  frames(3);
  // Both strokes use the one clip rel_part_back. A negative speed plays it in reverse, which is
  // why the forward stroke is checked under the same name as the backward one.
  ASSERT_TRUE(w.send(handle, "rel_part_fwdS"));
  EXPECT_FLOAT_EQ(handle_anim()->speed("rel_part_back"), -2.8f);
  EXPECT_TRUE(handle_anim()->is_playing("rel_part_back"));
  EXPECT_EQ(reload_script::reloaded, GetParam().reloaded);
  EXPECT_EQ(reload_script::OnceReloaded, GetParam().OnceReloaded);
  EXPECT_FALSE(reload_script::prstDole);
  EXPECT_TRUE(audio.started.empty()) << "the strokes are silent";
}

INSTANTIATE_TEST_SUITE_P(Flags, FastStrokes,
                         ::testing::Values(StrokeCase{false, false}, StrokeCase{true, false}, StrokeCase{false, true}));

// ---- the bench gun with a belt: the trigger's tables ------------------------------------------

class GatlingBench : public bench::GunBench {
 protected:
  // Adds to the plain bench gun what the belt trigger looks up by name: a recoil clip for each
  // switch, the second muzzle's effects and the fifty round sprites. All of it has to be there
  // before gun() attaches the trigger.
  GatlingBench() {
    for (const char* c : {"mg1recoil", "mg2recoil", "mg3recoil", "mg5recoil", "mg8recoil", "mg9recoil", "mg11recoil"})
      master->get<engine::AnimationPlayer>()->clips.push_back(bench::make_clip(c));
    clip_go = part("clipGO", master);
    links = part("Links", master);
    emitter(links);
    emitter(part("eff_pucaj1", master));
    emitter(part("smoke1", master));
    engine::GameObject* belt = part("belt", master);
    for (int n = 1; n <= gatlingtrigger::kBeltRounds; ++n) sprite(part("MetakR" + std::to_string(n), belt));
  }
  // The counter gets its capacity before the trigger is attached. The extra callback is where a
  // test sets the trigger's own fields, such as shortRed or the MG switches.
  gatlingtrigger* gun(const std::function<void(gatlingtrigger&)>& extra = {}, int capacity = 100) {
    counter<bulletsNo>()->brojMetkova = capacity;
    return attach_trigger(extra);
  }
  // Box in, cocked by the drag handle, two-position lever on auto (the other lever kept safe).
  void ready(int rounds = 100) { ready_on_lever(rounds); }
  std::vector<long> hold_trigger(int n) {
    return hold(trigger, n, [] { return gatlingtrigger::P; });
  }
  int fire(int n) {
    return fire_shots(n, [this] { hold_trigger(1); });
  }
  engine::GameObject *clip_go, *links;
};

// The short belt shows rounds 1 to 13 and 24 to 50 and hides 14 to 23, which makes 40. Each count
// hides just its own round, so starting from 24 leaves rounds 25 to 50 drawn throughout.
TEST_F(GatlingBench, AShortBeltShowsFortyRoundsAndStaysUnchangedFromThirteenToTwentyTwo) {
  gun([](gatlingtrigger& g) { g.shortRed = true; });
  const std::string gap = std::string(13, '#') + std::string(10, '.') + std::string(27, '#');
  EXPECT_EQ(belt_of(w), gap);
  ready(24);
  fire(1);
  frames(1);
  std::string seen = gap;
  seen[23] = '.';
  ASSERT_EQ(belt_of(w), seen) << "at 23 left, round 24 goes";
  // A count of 22 would hide round 23 and a count of 13 would hide round 14. Both ends lie inside
  // the gap, so ten shots in a row change nothing.
  for (int count = 22; count >= 13; --count) {
    fire(1);
    frames(1);
    ASSERT_EQ(bulletsNo::Bullets, count);
    EXPECT_EQ(belt_of(w), seen) << "at a count of " << count << " only a round of the gap would go";
  }
  fire(1);
  frames(1);
  // A count of 12 hides round 13, which is index 12 of the string and the last round before the
  // gap.
  seen[12] = '.';
  EXPECT_EQ(belt_of(w), seen) << "below the gap the belt shortens again";
}

// The parameter is the address of a control's static finger flag, so one test body serves every
// control that can hold the trigger back.
class GatlingBusy : public GatlingBench, public ::testing::WithParamInterface<bool*> {};

TEST_P(GatlingBusy, AFingerOnAnotherControlSilencesTheTrigger) {
  gun();
  ready();
  *GetParam() = true;
  EXPECT_TRUE(hold_trigger(40).empty());
  EXPECT_TRUE(audio.started.empty()) << "no click, no shot";
  EXPECT_FALSE(gatlingtrigger::pressed);
  *GetParam() = false;
  // There is no release between the two holds: the shots must start from the press that was
  // ignored, without a new one.
  EXPECT_FALSE(hold_trigger(10).empty()) << "the same hold fires once the other finger is up";
}

INSTANTIATE_TEST_SUITE_P(Flags, GatlingBusy,
                         ::testing::Values(&gizmo::prstDole, &reload_script::prstDole, &clip_script::prstDole,
                                           &kalasLock::prstDole, &_drag::prstDole, &swipeHoriz::prstDole, &clip_script_vul::prstDole,
                                           &lock_script_vul::prstDole));

// A control counts as busy only while a finger is on it: a tap on the three-position lever
// leaves its press unused by a swipe but holds nothing, and a control put away with the finger
// still on it (the gun side left) lets go.
TEST_F(GatlingBench, OnlyAFingerStillOnAControlSilencesTheTrigger) {
  gun();
  attach<kalasLock>(lock);
  engine::GameObject* body = part("MasterParent_drag", master, {0.0f, -3.0f});
  hit_area(body);
  attach<_drag>(body);
  frames(1);
  ready();  // the lever's first frame put the other lever on safe
  press(lock);
  release();
  ASSERT_TRUE(kalasLock::down) << "a tap leaves the lever's press unused";
  EXPECT_FALSE(hold_trigger(10).empty()) << "an unused lever press is no finger on the lever";
  release();

  // The pointer is still down when the object is switched off, so the cleared state must come from
  // the deactivation itself. Firing is then tried again, to show that no stale flag is left once
  // the object is back.
  for (engine::GameObject* held : {body, lock}) {
    press(held);
    EXPECT_TRUE(shared::finger_on_a_control());
    held->set_active(false);
    EXPECT_FALSE(shared::finger_on_a_control()) << held->name() << " put away with the finger on it";
    release();
    held->set_active(true);
    EXPECT_FALSE(hold_trigger(10).empty()) << "after " << held->name();
    release();
  }
}

// Clicks add up as one for each uncocked handle, one for a missing box, one for an empty count and
// at most one for the two levers together. "Ready on the drag handle" gives 2: the tap handle is
// uncocked and the three-position lever is on safe. "Nothing right" gives 5.
struct GatlingClickCase {
  const char* name;
  bool gizmo_cocked, tap_cocked, box;
  int rounds;
  bool swipe_locked, kalas_locked;
  int clicks, shots;
};

class GatlingClicks : public GatlingBench, public ::testing::WithParamInterface<GatlingClickCase> {};

TEST_P(GatlingClicks, OneClickPerMissingConditionAndTheShotNeedsEitherHandle) {
  const GatlingClickCase& c = GetParam();
  gun();
  ready(c.rounds);
  // The row's flags are written after ready(), which would otherwise put its own settings over
  // them.
  gizmo::OnceReloaded = c.gizmo_cocked;
  reload_script::OnceReloaded = c.tap_cocked;
  clip_script::clip = c.box;
  swipeHoriz::locked = c.swipe_locked;
  kalasLock::locked = c.kalas_locked;
  // The hold is long enough for five shots, so it also shows that the clicks come once and do not
  // repeat while the trigger stays down.
  size_t shots = hold_trigger(frames_for_shots(5)).size();
  EXPECT_EQ(audio.count(locked), c.clicks) << c.name;
  EXPECT_EQ(shots, size_t(c.shots)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, GatlingClicks,
    ::testing::Values(GatlingClickCase{"ready on the drag handle", true, false, true, 100, false, true, 2, 5},
                      GatlingClickCase{"ready on the tap handle", false, true, true, 100, false, true, 2, 5},
                      GatlingClickCase{"uncocked", false, false, true, 100, false, true, 3, 0},
                      GatlingClickCase{"box off, belt still in the gun", true, false, false, 100, false, true, 3, 5},
                      GatlingClickCase{"empty", true, false, true, 0, false, true, 3, 0},
                      GatlingClickCase{"two-position lever safe", true, false, true, 100, true, true, 2, 0},
                      GatlingClickCase{"both levers off safe", true, false, true, 100, false, false, 1, 5},
                      GatlingClickCase{"nothing right", false, false, false, 0, true, true, 5, 0}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so the readable row name is
      // converted: "two-position lever safe" becomes two_position_lever_safe. The cast is needed
      // because isalnum is undefined for negative char values.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

struct GatlingModeCase {
  bool semi, kalas_auto, swipe_auto;
  int shots_in_one_press;  // -1: automatic fire
};

class GatlingModes : public GatlingBench, public ::testing::WithParamInterface<GatlingModeCase> {};

TEST_P(GatlingModes, SingleWinsOverAutomaticAndNoModeFiresNothing) {
  const GatlingModeCase& c = GetParam();
  gun();
  ready();
  kalasLock::semi = c.semi;
  kalasLock::auto_ = c.kalas_auto;
  swipeHoriz::auto_ = c.swipe_auto;
  size_t shots = hold_trigger(60).size();
  // Automatic fire is checked against a lower bound only, since the exact count in 60 frames
  // depends on the rate of fire. Single fire and no mode must match exactly.
  if (c.shots_in_one_press < 0) {
    EXPECT_GE(shots, 7u);
  } else {
    EXPECT_EQ(shots, size_t(c.shots_in_one_press));
  }
  release();
  // A second press must give the same number again: one more shot in single fire, which shows that
  // the release rearms it, and still none without a mode.
  if (c.shots_in_one_press >= 0) {
    EXPECT_EQ(hold_trigger(60).size(), size_t(c.shots_in_one_press)) << "next press";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, GatlingModes,
                         ::testing::Values(GatlingModeCase{false, false, true, -1}, GatlingModeCase{false, true, false, -1},
                                           GatlingModeCase{true, true, true, 1}, GatlingModeCase{false, false, false, 0}));

struct GatlingSwitchCase {
  bool MG1, MG2, MG3, MG5, MG8, MG9, MG11;
  const char* clip;
  float pitch;
};

// The last two rows set several switches at once and so fix the order of precedence: MG9 wins over
// MG11, and MG11 wins over MG1, whatever the order of the fields.
class GatlingSwitches : public GatlingBench, public ::testing::WithParamInterface<GatlingSwitchCase> {};

TEST_P(GatlingSwitches, TheFirstSwitchSetPicksTheRecoilAndThePitchStays) {
  const GatlingSwitchCase& c = GetParam();
  gun([&](gatlingtrigger& g) {
    g.MG1 = c.MG1, g.MG2 = c.MG2, g.MG3 = c.MG3, g.MG5 = c.MG5, g.MG8 = c.MG8, g.MG9 = c.MG9, g.MG11 = c.MG11;
  });
  ready();
  ASSERT_EQ(hold_trigger(1).size(), 1u);
  EXPECT_FLOAT_EQ(audio.last_pitch(gun_shot), 1.0f) << "the first report starts before the switch acts";
  auto* recoil = master->get<engine::AnimationPlayer>();
  EXPECT_TRUE(recoil->is_playing(c.clip)) << c.clip;
  EXPECT_FLOAT_EQ(recoil->speed(c.clip), 1.0f);
  // Eight more frames bring the second shot, whose report is the first one to carry the changed
  // pitch.
  hold_trigger(8);
  EXPECT_FLOAT_EQ(audio.last_pitch(gun_shot), c.pitch) << "the second shot's report";
  release();
  seconds(1.5f);
  EXPECT_FLOAT_EQ(audio.last_pitch(shells_falls), c.pitch) << "so does every later sound of the trigger";
}

INSTANTIATE_TEST_SUITE_P(
    Table, GatlingSwitches,
    ::testing::Values(GatlingSwitchCase{false, false, false, false, false, false, false, "recoil", 1.0f},
                      GatlingSwitchCase{true, false, false, false, false, false, false, "mg1recoil", 1.0f},
                      GatlingSwitchCase{false, true, false, false, false, false, false, "mg2recoil", 1.0f},
                      GatlingSwitchCase{false, false, true, false, false, false, false, "mg3recoil", 1.0f},
                      GatlingSwitchCase{false, false, false, true, false, false, false, "mg5recoil", 1.0f},
                      GatlingSwitchCase{false, false, false, false, true, false, false, "mg8recoil", 1.0f},
                      GatlingSwitchCase{false, false, false, false, false, true, false, "mg9recoil", 0.8f},
                      GatlingSwitchCase{false, false, false, false, false, false, true, "mg11recoil", 1.3f},
                      GatlingSwitchCase{true, false, false, false, false, true, true, "mg9recoil", 0.8f},
                      GatlingSwitchCase{true, false, false, false, false, false, true, "mg11recoil", 1.3f}));

// ready() is not used, because it would set the lever itself. Only the rounds, the box and the
// drag handle are prepared, so the automatic fire has to come from lockFree.
TEST_F(GatlingBench, ALockFreeLeverFiresTheBeltAutomaticallyWithoutASwipe) {
  attach<swipeHoriz>(lock, [&](swipeHoriz& s) { s.on = on, s.off = off, s.lockFree = true; });
  gun([](gatlingtrigger& g) { g.MG3 = true; });
  bulletsNo::Bullets = 100;
  clip_script::clip = true;
  gizmo::OnceReloaded = true;
  EXPECT_GE(hold_trigger(60).size(), 7u);
  EXPECT_EQ(audio.count(locked), 1) << "only the tap handle this gun does not have clicks";
  release();
  swipe(lock, {0.0f, -200.0f});
  EXPECT_EQ(audio.count(off), 1) << "the lever picture still stands at safe, so down is refused";
  EXPECT_FALSE(swipeHoriz::locked);
}

TEST_F(GatlingBench, ASingleBarrelledGunSmokesFromItsMuzzleAfterTheLastRound) {
  gun();
  ready(1);
  EXPECT_EQ(hold_trigger(40).size(), 1u);
  // The particles alive equal the emitter's burst size, so exactly one burst has been given off
  // and none of it has expired yet.
  EXPECT_EQ(smoke->get<engine::ParticleEmitter>()->alive(), smoke->get<engine::ParticleEmitter>()->burst);
  EXPECT_EQ(w.find("smoke1")->get<engine::ParticleEmitter>()->alive(), 0);
  EXPECT_EQ(w.find("eff_pucaj1")->get<engine::ParticleEmitter>()->alive(), 0) << "one barrel, one flash";
  EXPECT_FALSE(gizmo::OnceReloaded);
  EXPECT_FALSE(clip_script::clip);
  EXPECT_EQ(clip->get<engine::AnimStateMachine>()->current(), "clip_down");
}

TEST_F(GatlingBench, AGunWithAShortBeltSaysSoOnceAndStillFires) {
  // The sprites are removed before gun() attaches the trigger, so the trigger already finds the
  // belt incomplete when it starts.
  w.destroy(w.find("MetakR50"));
  w.destroy(w.find("MetakR49"));
  engine::LogCapture log;
  gun();
  ready(100);
  EXPECT_EQ(log.count(engine::LogLevel::error), 1);
  EXPECT_TRUE(log.contains("2 of the belt's round sprites"));
  // From 50, three shots leave 49, 48 and 47, whose turns belong to rounds 50, 49 and 48. The
  // first two are the missing ones and the third still exists, so firing must carry on across
  // both.
  bulletsNo::Bullets = 50;
  EXPECT_EQ(hold_trigger(frames_for_shots(3)).size(), 3u) << "the missing rounds' turns pass without a fault";
}

}  // namespace
