// The magazine-fed machine-gun trigger on the bench gun.
#include "firing/mguntrigger.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/gun_fixture.h"
#include "engine/log.h"
#include "firing/counters.h"
#include "gunscene/main_init.h"
#include "handling/clip_scripts.h"
#include "handling/gizmo.h"
#include "handling/reload_script.h"
#include "handling/selectors.h"
#include "view/drag.h"

namespace {

// Fixture for the machine-gun trigger. A test calls gun() to put the trigger on the bench, ready()
// to load it and hold_trigger() to fire it. Many of the flags read back afterwards are static
// members, so the order of these calls and of direct writes to the flags decides which value
// stands.
class MgunTriggerTest : public bench::GunBench {
 protected:
  // Adds a 30-round counter only where none exists yet, so a test that wants its own counter must
  // set it up before this call. The callback goes on to attach_trigger, which lets a test set
  // switches such as MG4 or fireRate on the trigger.
  mguntrigger* gun(const std::function<void(mguntrigger&)>& extra = {}) {
    if (!gui_bullets->get<bulletsNo>()) counter<bulletsNo>()->brojMetkova = 30;
    return attach_trigger(extra);
  }
  // Magazine in, round chambered, two-position lever on auto (the three-position one stays safe).
  void ready(int rounds = 30) { ready_on_lever(rounds); }
  // Shots are read from the static count P, and the result holds the frame of each one, so
  // differences between entries are gaps in frames. The finger stays down afterwards: a new press
  // needs release() first, and two calls in a row make one long hold.
  std::vector<long> hold_trigger(int n) {
    return hold(trigger, n, [] { return mguntrigger::P; });
  }
  engine::ParticleEmitter* fx(engine::GameObject* o) { return o->get<engine::ParticleEmitter>(); }
};

// Gives one entry fewer than there are shots. Starting at index 1 makes zero shots or one shot
// return an empty list, so a loop over the gaps then checks nothing and the shot count has to be
// tested separately.
std::vector<long> gaps(const std::vector<long>& shots) {
  std::vector<long> g;
  for (size_t i = 1; i < shots.size(); ++i) g.push_back(shots[i] - shots[i - 1]);
  return g;
}

// ---- the magazine from full to empty, worked like a player -----------------------------------

TEST_F(MgunTriggerTest, ThirtyRoundMagazineFiresThirtyShotsAndLeavesTheGunUncocked) {
  counter<bulletsNo>()->brojMetkova = 30;
  // The magazine, bolt and lever get their real scripts here, so the loaded state comes from
  // presses and swipes and not from ready() writing it.
  attach<clip_script>(clip, [&](clip_script& c) { c.clip_in = clip_in, c.clip_out = clip_out; });
  attach<gizmo>(rel_button, [&](gizmo& g) {
    g.XlockMin = 0.0f, g.XlockMax = -1.5f, g.metakCev = metak_cev;
    g.Gun_Reload_Back = reload_back, g.Gun_Reload_Fwd = reload_fwd;
  });
  attach<swipeHoriz>(lock, [&](swipeHoriz& s) { s.on = on, s.off = off; });
  gun([](mguntrigger& m) { m.MG4 = true; });
  frames(1);

  press(clip);
  release();
  EXPECT_EQ(display(), "30/30");
  press(rel_button);
  move_by({-250.0f, 0.0f});  // 2.3 units back, past the rear limit
  release();
  ASSERT_TRUE(gizmo::OnceReloaded);
  swipe(lock, {-200.0f, 0.0f});
  ASSERT_TRUE(swipeHoriz::auto_);

  // With eight frames to a shot, thirty shots take 240 frames. The other 60 keep the trigger held
  // on an empty gun, so a thirty-first shot would show in the counts.
  std::vector<long> shots = hold_trigger(30 * 8 + 60);
  EXPECT_EQ(shots.size(), 30u);
  EXPECT_EQ(audio.count(gun_shot), 30);
  EXPECT_EQ(display(), "0/30");
  EXPECT_FALSE(gizmo::OnceReloaded);
  EXPECT_EQ(fx(smoke)->alive(), 1) << "the smoke after the last round puffs once";
  EXPECT_EQ(fx(smoke_puffs)->alive(), 30);
  // The last shot lies well before the end of the hold, so the recoil clip may have run out by
  // now. Either a clip still playing or one that has moved off its start is accepted.
  EXPECT_TRUE(master->get<engine::AnimationPlayer>()->is_playing("mg4recoil") ||
              master->get<engine::AnimationPlayer>()->normalized_time("mg4recoil") > 0.0f);

  // A new press on the empty gun: uncocked, empty, and the absent lever's safe flag.
  release();
  // Cleared so that the counts below belong to the new press alone; the thirty reports from before
  // would otherwise hide whether the empty gun fires.
  audio.clear();
  hold_trigger(20);
  EXPECT_EQ(audio.count(locked), 3);
  EXPECT_EQ(audio.count(gun_shot), 0);
}

// ---- the rate gate ---------------------------------------------------------------------------

struct RateCase {
  // hz sets the frame length, speed scales game time and fireRate is the game time between shots.
  // For {60, 0.5, 0.12} that makes 0.12 / 0.5 * 60 = 14.4 frames between shots and 10 * 0.5 /
  // 0.12, about 41.7, shots in ten seconds.
  float hz, speed, fireRate;
};

class MgunRateGate : public MgunTriggerTest, public ::testing::WithParamInterface<RateCase> {};

// Over ten seconds of holding, the gun fires speed / fireRate shots a second within one shot in
// all, whatever the frame rate; no gap is shorter or longer than the frame before or after the
// interval falls due.
TEST_P(MgunRateGate, FiresAtItsRateWhateverTheFrameRate) {
  const RateCase& c = GetParam();
  w.time().fixed_dt = 1.0f / c.hz;
  w.time().speed = c.speed;
  gun([&](mguntrigger& m) { m.fireRate = c.fireRate; });
  // Far more rounds than the fastest row can use, which is about 167 at double speed and 0.12, so
  // the count of shots is bounded by the rate and not by the magazine.
  ready(10000);
  std::vector<long> shots = hold_trigger(int(std::lround(10.0f * c.hz)));
  float want = 10.0f * c.speed / c.fireRate;
  EXPECT_NEAR(float(shots.size()), want, 1.0f);
  float frames_apart = c.fireRate / c.speed * c.hz;
  for (long g : gaps(shots)) {
    // The small tolerance keeps float error from deciding the bound when the interval is a whole
    // number of frames: 0.1 s at 60 Hz is 6 frames and allows gaps of 5 to 7, while 0.086 s at 100
    // Hz is 8.6 and allows 8 or 9. The lower bound never drops under one frame.
    EXPECT_GE(g, std::max(1L, long(std::floor(frames_apart - 1e-3f))));
    EXPECT_LE(g, long(std::ceil(frames_apart + 1e-3f)));
  }
}

// The guns' own rates (MG4 and MG7 0.1, MG10 0.092, MG6 0.086) at the common refresh rates, and
// the game speed scaling the rate.
INSTANTIATE_TEST_SUITE_P(
    Rates, MgunRateGate,
    ::testing::Values(RateCase{30, 1, 0.1f}, RateCase{60, 1, 0.1f}, RateCase{100, 1, 0.1f}, RateCase{144, 1, 0.1f},
                      RateCase{30, 1, 0.092f}, RateCase{60, 1, 0.092f}, RateCase{100, 1, 0.092f},
                      RateCase{144, 1, 0.092f}, RateCase{30, 1, 0.086f}, RateCase{60, 1, 0.086f},
                      RateCase{100, 1, 0.086f}, RateCase{144, 1, 0.086f}, RateCase{60, 0.5f, 0.12f},
                      RateCase{60, 2, 0.12f}, RateCase{60, 1, 0.29f}),
    [](const ::testing::TestParamInfo<RateCase>& i) {
      // Test names may hold only letters, digits and underscores and must differ, so the fractions
      // are scaled to whole numbers: {60, 0.5, 0.12} becomes 60Hz_speed5_rate120. The rate is
      // rounded because a float product just under 86 would be cut to 85.
      return std::to_string(int(i.param.hz)) + "Hz_speed" + std::to_string(int(i.param.speed * 10)) + "_rate" +
             std::to_string(int(std::lround(i.param.fireRate * 1000)));
    });

// The gate runs from the last shot and not from the press. Letting go and pressing again inside
// the interval must neither bring the next shot forward nor start the wait afresh.
TEST_F(MgunTriggerTest, APressSoonAfterAShotWaitsForTheGate) {
  gun();
  ready();
  std::vector<long> first = hold_trigger(3);
  ASSERT_EQ(first.size(), 1u);
  release();
  audio.clear();
  // Ten frames are enough for the gate to open once after the early press, but too few for it to
  // open a second time.
  std::vector<long> second = hold_trigger(10);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0] - first[0], 8) << "the new press fires only when the gate opens";
  EXPECT_EQ(audio.count(locked), 1) << "its clicks came with that pass, once";
}

// ---- the mode gate and the single-shot latch -------------------------------------------------

struct ModeCase {
  const char* name;
  bool lockFree, semi, kalas_auto, swipe_auto, swipe_locked, kalas_locked;
  // Zero means that no shot may leave at all. A positive number is the exact count for one long
  // press, and it has to come out the same on the next press.
  int shots_in_one_press;  // -1: automatic fire
};

class MgunModes : public MgunTriggerTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(MgunModes, SelectorFlagsDecideHowManyShotsAPressGives) {
  const ModeCase& c = GetParam();
  gun([&](mguntrigger& m) { m.lockFree = c.lockFree; });
  ready();
  // Written after ready(), which puts the two-position lever on auto itself and would overwrite
  // the row's flags if it came later.
  kalasLock::semi = c.semi;
  kalasLock::auto_ = c.kalas_auto;
  swipeHoriz::auto_ = c.swipe_auto;
  swipeHoriz::locked = c.swipe_locked;
  kalasLock::locked = c.kalas_locked;
  size_t shots = hold_trigger(80).size();
  if (c.shots_in_one_press < 0) {
    // At eight frames to a shot, 80 frames hold ten shots. Nine is a loose floor that still cannot
    // be reached by single fire.
    EXPECT_GE(shots, 9u) << c.name;
  } else {
    EXPECT_EQ(shots, size_t(c.shots_in_one_press)) << c.name;
  }
  release();
  // The second press shows that release() opens the single-shot latch: a single-fire row gives one
  // more shot, and a row that may not fire still gives none.
  size_t again = hold_trigger(80).size();
  if (c.shots_in_one_press >= 0) {
    EXPECT_EQ(again, size_t(c.shots_in_one_press)) << c.name << ", next press";
  }
}

// The first row fires with kalas_locked still set and the last one is silent with both safe flags
// set, so one lever off safe is enough. A mode is needed as well: with kalas_locked clear but
// neither semi nor an auto flag set, nothing fires.
INSTANTIATE_TEST_SUITE_P(
    Table, MgunModes,
    ::testing::Values(ModeCase{"two-position lever on auto", false, false, false, true, false, true, -1},
                      ModeCase{"three-position lever on auto", false, false, true, false, true, false, -1},
                      ModeCase{"three-position lever on single", false, true, false, false, true, false, 1},
                      ModeCase{"single wins over auto", false, true, true, false, true, false, 1},
                      ModeCase{"lock-free gun", true, false, false, false, false, false, -1},
                      ModeCase{"no mode set", false, false, false, false, true, false, 0},
                      ModeCase{"both levers safe", false, false, false, true, true, true, 0}),
    [](const auto& info) {
      std::string n = info.param.name;
      // Replaces whatever a test name may not contain, so "lock-free gun" becomes lock_free_gun.
      // The cast matters because isalnum is undefined for negative char values.
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(MgunTriggerTest, LockFreeActivationClearsTheSafeFlagsAndFiresWithoutASelector) {
  // Set before the trigger is attached, so that the cleared flag checked below can only come from
  // the activation.
  kalasLock::semi = true;
  gun([](mguntrigger& m) { m.lockFree = true; });
  EXPECT_FALSE(swipeHoriz::locked);
  EXPECT_FALSE(kalasLock::locked);
  EXPECT_FALSE(kalasLock::semi);
  // The three firing conditions are written by hand because ready() would also move a lever to
  // auto, and the shots would then no longer prove that no selector is needed.
  bulletsNo::Bullets = 30;
  clip_script::clip = true;
  gizmo::OnceReloaded = true;
  EXPECT_GE(hold_trigger(60).size(), 7u);
}

// ---- silence while another control is worked -------------------------------------------------

class MgunBusy : public MgunTriggerTest, public ::testing::WithParamInterface<bool*> {};

// The parameter is the address of another control's static flag. While it is set, the hold must
// not count as a press at all; if it did, the click would be spent early and the later part of the
// hold would stay silent.
TEST_P(MgunBusy, AFingerOnAnotherControlSilencesTheTrigger) {
  gun();
  ready();
  *GetParam() = true;
  EXPECT_TRUE(hold_trigger(40).empty());
  EXPECT_TRUE(audio.started.empty()) << "no click, no shot";
  EXPECT_FALSE(mguntrigger::pressed);
  *GetParam() = false;
  EXPECT_FALSE(hold_trigger(10).empty()) << "the same hold fires once the other finger is up";
  EXPECT_EQ(audio.count(locked), 1);
}

// The addresses are taken when the tests are registered, long before a bench exists, which works
// because the flags are static members.
INSTANTIATE_TEST_SUITE_P(Flags, MgunBusy,
                         ::testing::Values(&gizmo::prstDole, &reload_script::prstDole, &clip_script::prstDole,
                                           &kalasLock::prstDole, &swipeHoriz::prstDole, &_drag::prstDole));

// ---- dry clicks ------------------------------------------------------------------------------

struct ClickCase {
  const char* name;
  bool cocked, magazine;
  int rounds;
  bool swipe_locked, kalas_locked;
  // One click for each of five conditions that fails: uncocked, no magazine, no rounds and either
  // safe flag. The ready gun still expects 1 because the lever it does not have stays on safe.
  int clicks;
};

class MgunClicks : public MgunTriggerTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(MgunClicks, OneClickPerMissingConditionOncePerPress) {
  const ClickCase& c = GetParam();
  // Activating a lock-free trigger clears the safe flags, so the switch is turned off here to let
  // the row decide them.
  gun([](mguntrigger& m) { m.lockFree = false; });
  bulletsNo::Bullets = c.rounds;
  gizmo::OnceReloaded = c.cocked;
  clip_script::clip = c.magazine;
  swipeHoriz::locked = c.swipe_locked;
  kalasLock::locked = c.kalas_locked;
  // Sixty frames let the rate gate open several times, so a click repeated on each pass would push
  // the count over the row's number.
  hold_trigger(60);
  EXPECT_EQ(audio.count(locked), c.clicks) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MgunClicks,
    ::testing::Values(ClickCase{"ready, two-position lever gun", true, true, 30, false, true, 1},
                      ClickCase{"uncocked", false, true, 30, false, true, 2},
                      ClickCase{"no magazine", true, false, 30, false, true, 2},
                      ClickCase{"empty", true, true, 0, false, true, 2},
                      ClickCase{"nothing right", false, false, 0, true, true, 5}));

// ---- recoil by weapon switch -----------------------------------------------------------------

struct SwitchCase {
  bool m60, MG4, MG7, MG10;
  const char* clip;
  float pitch;
};

class MgunSwitches : public MgunTriggerTest, public ::testing::WithParamInterface<SwitchCase> {};

// The switches are tried in order and the first one set wins. The last row sets MG4 and MG10
// together and expects the MG4 clip at pitch 1.0, so the 1.3 of MG10 must not leak in from a
// switch that lost.
TEST_P(MgunSwitches, TheFirstSwitchSetPicksTheRecoilClip) {
  const SwitchCase& c = GetParam();
  gun([&](mguntrigger& m) { m.m60 = c.m60, m.MG4 = c.MG4, m.MG7 = c.MG7, m.MG10 = c.MG10; });
  ready();
  ASSERT_EQ(hold_trigger(10).size(), 2u);
  EXPECT_TRUE(master->get<engine::AnimationPlayer>()->is_playing(c.clip)) << c.clip;
  EXPECT_FLOAT_EQ(audio.last_pitch(gun_shot), c.pitch) << "the second shot's report";
  release();
  // Long enough for the delayed sound of the falling shells to have started before its pitch is
  // read.
  seconds(1.5f);
  EXPECT_FLOAT_EQ(audio.last_pitch(shells_falls), c.pitch) << "later sounds of the trigger keep it";
}

INSTANTIATE_TEST_SUITE_P(Table, MgunSwitches,
                         ::testing::Values(SwitchCase{false, false, false, false, "recoil", 1.0f},
                                           SwitchCase{true, false, false, false, "m60recoil", 1.0f},
                                           SwitchCase{false, true, false, false, "mg4recoil", 1.0f},
                                           SwitchCase{false, false, true, false, "mg7recoil", 1.0f},
                                           SwitchCase{false, false, false, true, "mg10recoil", 1.3f},
                                           SwitchCase{false, true, false, true, "mg4recoil", 1.0f}));

// ---- shells, bolt panel and effects of one shot ----------------------------------------------

TEST_F(MgunTriggerTest, OneShotThrowsOneShellAndCyclesTheBoltPanel) {
  gun();
  ready();
  ASSERT_EQ(hold_trigger(1).size(), 1u);
  // Zero frames are asked for, so the checks below see the gun at the moment of the shot, before
  // the shell and the bolt's return fall due.
  release(0);
  auto* panel = rel_panel->get<engine::AnimationPlayer>();
  EXPECT_FLOAT_EQ(panel->speed("rel_panel"), 3.3f);
  EXPECT_EQ(fx(caure)->alive(), 0);
  EXPECT_FALSE(caura->get<engine::SpriteRenderer>()->shown) << "the spare shell sprite is never seen";
  // Stops between two timed steps: 0.05 s is past the shell at 0.033 s and short of the bolt's
  // return at 0.061 s. The next 0.03 s brings the total to 0.08 s and passes the second step too.
  seconds(0.05f);
  EXPECT_EQ(fx(caure)->alive(), 1) << "the shell leaves 0.033 s after the shot";
  EXPECT_FLOAT_EQ(panel->speed("rel_panel"), 3.3f);
  seconds(0.03f);
  EXPECT_FLOAT_EQ(panel->speed("rel_panel"), -2.5f) << "and the bolt goes home 0.061 s after it";
  EXPECT_EQ(fx(eff_pucaj)->alive(), 1);
  EXPECT_EQ(mguntrigger::P, 1);
  EXPECT_EQ(audio.count(shells_falls), 0);
  seconds(1.3f);
  EXPECT_EQ(audio.count(shells_falls), 1);
}

// ---- screen shape ----------------------------------------------------------------------------

struct ScreenCase {
  glm::ivec2 screen;
  // Below a width-to-height ratio of 1.58 the shell shrinks to 0.14 and the flash to 0.6. 1580 by
  // 1000 is exactly 1.58 and keeps the full size, while 1579 by 1000 is already narrow.
  float shell, flash;  // start sizes, designed 0.2 and 0.8
};

class MgunScreens : public MgunTriggerTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(MgunScreens, NarrowScreensDrawShellsAndFlashSmaller) {
  // Set before gun() so that the trigger meets this screen shape when it starts; the sizes are
  // checked without a shot.
  w.set_screen_size(GetParam().screen);
  gun();
  EXPECT_FLOAT_EQ(fx(caure)->start_size, GetParam().shell);
  EXPECT_FLOAT_EQ(fx(eff_pucaj)->start_size, GetParam().flash);
}

INSTANTIATE_TEST_SUITE_P(Aspects, MgunScreens,
                         ::testing::Values(ScreenCase{{1920, 1080}, 0.2f, 0.8f},      // 16:9
                                           ScreenCase{{1580, 1000}, 0.2f, 0.8f},      // the band edge
                                           ScreenCase{{1579, 1000}, 0.14f, 0.6f},
                                           ScreenCase{{1024, 768}, 0.14f, 0.6f}));  // 4:3

// ---- counts, limits and broken guns ----------------------------------------------------------

TEST_F(MgunTriggerTest, UnlimitedAmmunitionKeepsTheCountAndTheFire) {
  counter<bulletsNo>()->brojMetkova = 30;
  gun();
  ready();
  main_init::_unlimitAmmo = true;
  // Forty-five shots are more than the magazine holds, so the gun can only get there if no round
  // is spent.
  EXPECT_EQ(hold_trigger(frames_for_shots(45)).size(), 45u);
  EXPECT_EQ(bulletsNo::Bullets, 30);
  EXPECT_TRUE(gizmo::OnceReloaded);
  EXPECT_EQ(display(), "30/30");
}

TEST_F(MgunTriggerTest, TheLastRoundUncocksEvenFromACountOfOne) {
  gun();
  ready(1);
  // Forty frames leave time for several more shots, so exactly one shows that the gun stopped
  // because the round was gone.
  EXPECT_EQ(hold_trigger(40).size(), 1u);
  EXPECT_EQ(bulletsNo::Bullets, 0);
  EXPECT_FALSE(gizmo::OnceReloaded);
  EXPECT_EQ(fx(smoke)->alive(), 1);
}

TEST_F(MgunTriggerTest, AGunWithMissingPartsStillFiresEveryShotAndSaysWhatIsMissing) {
  // The parts go before the trigger is attached, and the log capture opens before it too, so
  // complaints made at start-up are caught along with those made while firing.
  w.destroy(rel_panel);
  w.destroy(smoke_puffs);
  w.destroy(caura);
  engine::LogCapture log;
  gun();
  ready();
  EXPECT_EQ(hold_trigger(frames_for_shots(5)).size(), 5u) << "a failed lookup must not leave the re-entry guard set";
  EXPECT_EQ(bulletsNo::Bullets, 25);
  // Five shots need the bolt panel and none finds it, yet only one error may name it: a missing
  // part is reported once and not per shot.
  int reports = 0;
  for (auto& l : log.lines())
    if (l.level == engine::LogLevel::error && l.text.find("\"rel_panel\"") != std::string::npos) ++reports;
  EXPECT_EQ(reports, 1);
  EXPECT_TRUE(log.contains("\"Smoke\""));
}

// The gun put away under a held finger never sees that finger lift; the next gun's first pull
// must still pull and click.
TEST_F(MgunTriggerTest, PuttingTheGunAwayWhileHeldLetsGoOfTheTrigger) {
  gun();
  ready();
  kalasLock::semi = true;
  ASSERT_EQ(hold_trigger(5).size(), 1u);
  master->set_active(false);
  // The finger lifts while the gun is inactive, so the trigger gets no release of its own. The
  // pressed flag and the latch must already have been cleared by the deactivation.
  release();
  master->set_active(true);
  frames(1);
  EXPECT_FALSE(mguntrigger::pressed);
  audio.clear();
  EXPECT_EQ(hold_trigger(10).size(), 1u) << "the single-shot latch was let go too";
  EXPECT_TRUE(trigger->get<engine::AnimationPlayer>()->is_playing("trigger_back"));
  EXPECT_GT(audio.count(locked), 0) << "the first pull clicks";
}

TEST_F(MgunTriggerTest, ReleaseRestsTheTriggerAndClearsTheLatch) {
  gun();
  ready();
  kalasLock::semi = true;
  hold_trigger(20);
  release();
  EXPECT_FALSE(mguntrigger::pressed);
  EXPECT_TRUE(trigger->get<engine::AnimationPlayer>()->is_playing("trigger_idle"));
  EXPECT_EQ(hold_trigger(20).size(), 1u);
  // P runs on across presses, so it ends at the sum of both: one single shot before the release
  // and one after it.
  EXPECT_EQ(mguntrigger::P, 2);
}

}  // namespace
