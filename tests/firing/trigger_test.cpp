// The rifle trigger on the test rifle template, with its tap selector.
#include "firing/trigger_script.h"

#include <cctype>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/gun_fixture.h"
#include "core/initScript_globalVar.h"
#include "core/save_load_GlobalSettings.h"
#include "engine/host.h"
#include "engine/log.h"
#include "firing/counters.h"
#include "handling/clip_scripts.h"
#include "handling/reload_script.h"
#include "handling/selectors.h"

namespace {

// Fixture that loads the whole rifle from its template instead of building it part by part. The
// trigger's three sounds are swapped for clips the fixture owns, so that the recorded audio can be
// counted by clip.
class RifleTest : public bench::Bench {
 protected:
  void SetUp() override {
    Bench::SetUp();
    // Lives only for the length of SetUp, so load errors are checked here and each test can open a
    // capture of its own later.
    engine::LogCapture load_log;
    rifle = w.instantiate(w.load_template("Test/Rifle"));
    ASSERT_NE(rifle, nullptr);
    ASSERT_EQ(load_log.count(engine::LogLevel::error), 0) << "the test rifle loads cleanly";
    trigger = w.find("trigger");
    lock = w.find("lock");
    caure = w.find("Caure");
    trig = trigger->get<trigger_script>();
    ASSERT_NE(trig, nullptr);
    trig->GunShot = gun_shot;
    trig->Shells_falls = shells_falls;
    trig->Locked = locked;
    frames(1);  // first frames: the counter starts the rifle empty
  }
  // What the handle and magazine would have done: a round chambered, a full magazine in.
  void ready() {
    // These are static flags written directly. It has to happen after the frame run in SetUp,
    // since that first frame would set the count back to empty.
    reload_script::OnceReloaded = true;
    clip_script::clip = true;
    bulletSS::Bullets = 30;
  }
  void safety_off() {
    press(lock);
    release();
  }
  std::vector<long> hold_trigger(int n) {
    // Shots are counted by their report, so a pass of the shot routine that is refused does not
    // appear in the result. The finger stays down until release().
    return hold(trigger, n, [this] { return audio.count(gun_shot); });
  }
  int shells_alive() const {
    int n = 0;
    // A thrown shell is a direct child of the Caure object under its clone name, so it drops out
    // of the count as soon as it removes itself.
    for (auto* c : caure->children()) n += c->name() == "ShellAnimHold(Clone)";
    return n;
  }
  std::string display() const { return w.find("txt_bullets_num")->get<engine::UiText>()->text; }

  engine::SoundClipPtr gun_shot = bench::make_sound("GunShot"), shells_falls = bench::make_sound("Shells_falls"),
                       locked = bench::make_sound("Locked");
  engine::GameObject *rifle = nullptr, *trigger = nullptr, *lock = nullptr, *caure = nullptr;
  trigger_script* trig = nullptr;
};

TEST_F(RifleTest, TheTapSelectorSwitchesBetweenSafeAndAutomatic) {
  EXPECT_TRUE(lock_script::lock_locked);
  safety_off();
  EXPECT_FALSE(lock_script::lock_locked);
  EXPECT_TRUE(lock_script::lock_auto);
  EXPECT_TRUE(lock->get<engine::AnimationPlayer>()->is_playing("locked_auto"));
  press(lock);
  release();
  EXPECT_TRUE(lock_script::lock_locked);
  EXPECT_FALSE(lock_script::lock_auto);
  EXPECT_TRUE(lock->get<engine::AnimationPlayer>()->is_playing("auto_locked"));
}

TEST_F(RifleTest, AutomaticFireSpendsTheMagazineAtTheRateOfFire) {
  ready();
  safety_off();
  engine::LogCapture log;
  // Time for 35 shots with 30 rounds in the magazine, so that five more passes fall due after it
  // is empty.
  std::vector<long> shots = hold_trigger(frames_for_shots(35));
  ASSERT_EQ(shots.size(), 30u);
  // 0.12 s is 7.2 frames at 60 Hz: gaps of 7 and 8 frames that add up to the rate.
  for (size_t i = 1; i < shots.size(); ++i) EXPECT_NEAR(shots[i] - shots[i - 1], 7.5, 0.5) << "shot " << i;
  // Twenty-nine gaps of 7.2 frames make 208.8. The check per gap would let every gap be 8 frames,
  // 232 in all; this one catches such a drift.
  EXPECT_NEAR(float(shots.back() - shots.front()), 29 * 7.2f, 1.0f);
  EXPECT_EQ(bulletSS::Bullets, 0);
  EXPECT_EQ(display(), "0/30");
  EXPECT_FALSE(reload_script::OnceReloaded) << "the empty counter uncocks the rifle";
  // Passes after the last round still run the routine, which refuses the shot.
  int routines = 0;
  for (auto& l : log.lines()) routines += l.text == "Pucaj !!!";
  EXPECT_EQ(routines, 35);
}

TEST_F(RifleTest, SafetyOnGivesOneClickAndNoShotHoweverLongItIsHeld) {
  ready();
  engine::LogCapture log;
  // Two seconds at 60 Hz, in which the rate gate opens many times, so a click per pass instead of
  // per press would be counted.
  hold_trigger(120);
  EXPECT_EQ(audio.count(locked), 1);
  EXPECT_EQ(audio.count(gun_shot), 0);
  EXPECT_FALSE(log.contains("Pucaj !!!")) << "the mode gate stops before the shot routine";
  EXPECT_TRUE(trigger_script::pressed);
}

TEST_F(RifleTest, AGunThatCannotFireInAnyWayClicksFourTimesAtOnce) {
  // ready() is left out on purpose: it supplies the round in the chamber, the magazine and the
  // count, which are three of the four clicks. The safety, still on, is the fourth.
  bulletSS::Bullets = 0;
  hold_trigger(60);
  EXPECT_EQ(audio.count(locked), 4);
  EXPECT_EQ(audio.count(gun_shot), 0);
}

TEST_F(RifleTest, ReleaseReturnsTheTriggerEvenWithoutAShot) {
  hold_trigger(5);
  auto* anim = trigger->get<engine::AnimationPlayer>();
  EXPECT_FLOAT_EQ(anim->speed("trigger_back"), 3.0f);
  release();
  EXPECT_FALSE(trigger_script::pressed);
  // The way back is the same clip run in reverse, so the sign of the speed tells a pull from a
  // release.
  EXPECT_FLOAT_EQ(anim->speed("trigger_back"), -3.0f);
  EXPECT_TRUE(anim->is_playing("trigger_back"));
}

TEST_F(RifleTest, EachShotThrowsAShellThatRemovesItselfAndPicksOneOfFiveShellClips) {
  ready();
  safety_off();
  engine::LogCapture log;
  // Twenty shots stay under the 30 rounds, so each pass is a real shot and the totals below can be
  // compared with 20.
  hold_trigger(frames_for_shots(20));
  release(0);
  EXPECT_GT(shells_alive(), 0);
  EXPECT_LE(shells_alive(), 6) << "each shell leaves after its flight";
  seconds(1.5f);
  EXPECT_EQ(shells_alive(), 0);
  // The chosen clip number is logged as a line of a single digit. A multiset keeps repeats, so its
  // size is the number of picks and not of different clips.
  std::multiset<std::string> picks;
  for (auto& l : log.lines())
    if (l.text.size() == 1 && isdigit(static_cast<unsigned char>(l.text[0]))) picks.insert(l.text);
  EXPECT_EQ(picks.size(), 20u);
  for (auto& p : picks) EXPECT_TRUE(p >= "1" && p <= "5") << p;
  EXPECT_EQ(log.count(engine::LogLevel::error), 0) << "the shell template spawns cleanly";
  EXPECT_EQ(audio.count(shells_falls), 20) << "every shot's shells land 1.3 s later";
}

TEST_F(RifleTest, EachShotRecoilsTheGunAndCyclesTheBoltPanel) {
  ready();
  safety_off();
  hold_trigger(1);
  release(0);
  auto* recoil = w.find("MasterParent")->get<engine::AnimationPlayer>();
  auto* panel = w.find("rel_panel")->get<engine::AnimationPlayer>();
  EXPECT_FLOAT_EQ(recoil->speed("remington_recoil"), 2.3f);
  EXPECT_FLOAT_EQ(panel->speed("rel_panel"), -2.0f) << "only the backward half is seen";
  EXPECT_EQ(w.find("eff_pucaj")->get<engine::ParticleEmitter>()->alive(), 1);
  // By now the kick forward through the recoil clip is over and the clip runs backward at a slower
  // speed to bring the gun home.
  seconds(0.1f);
  EXPECT_FLOAT_EQ(recoil->speed("remington_recoil"), -1.0f);
  EXPECT_EQ(bulletSS::Bullets, 29);
}

TEST_F(RifleTest, MissingGunPartsAreReportedOnceAndNeverJamTheTrigger) {
  w.destroy(w.find("rel_panel"));
  w.destroy(caure);
  // The object is gone, so the fixture's pointer is cleared with it and cannot be followed by
  // mistake.
  caure = nullptr;
  engine::LogCapture log;
  ready();
  safety_off();
  EXPECT_EQ(hold_trigger(frames_for_shots(5)).size(), 5u) << "a failed lookup must not leave the re-entry guard set";
  EXPECT_EQ(bulletSS::Bullets, 25);
  int panel = 0, shells = 0;
  for (auto& l : log.lines()) {
    if (l.level != engine::LogLevel::error) continue;
    panel += l.text.find("\"rel_panel\"") != std::string::npos;
    shells += l.text.find("\"Caure\"") != std::string::npos;
  }
  EXPECT_EQ(panel, 1);
  EXPECT_EQ(shells, 1);
}

// A phone whose vibration call fails on every shot.
class BrokenVibrator : public engine::Host {
 public:
  bool on_device() const override { return true; }
  void call(const std::string& method, const std::vector<std::string>&) override {
    // Counted before the throw, so the test can tell that the failing call was reached.
    ++calls;
    throw std::runtime_error(method + " is not available");
  }
  bool call_bool(const std::string&) override { return false; }
  int calls = 0;
};

// Builds its own world because the failing host has to be handed over at construction. Without the
// fixture, the shared static state must be reset by hand before anything is loaded.
TEST(RifleFeedback, AFailingShotFeedbackNeverStopsTheShot) {
  bench::reset_shared_state();
  BrokenVibrator host;
  bench::RecordingAudio audio;
  engine::World w({SALVO_ASSETS_DIR}, engine::Services{nullptr, &host, &audio});
  w.time().fixed_dt = 1.0f / 60.0f;
  save_load_GlobalSettings::checkKontrole_b.assign(20, true);  // vibration on
  ASSERT_NE(w.instantiate(w.load_template("Test/Rifle")), nullptr);
  auto* trig = w.find("trigger")->get<trigger_script>();
  trig->GunShot = bench::make_sound("GunShot");
  w.run_frames(2);
  reload_script::OnceReloaded = true;
  clip_script::clip = true;
  lock_script::lock_locked = false;
  lock_script::lock_auto = true;
  bulletSS::Bullets = 30;
  engine::LogCapture log;
  w.input().set_primary(true);
  w.run_frames(1);
  // Calls the trigger's handler directly, with the primary button set and a frame run first so
  // that the press is visible to it.
  trig->on_hover();
  EXPECT_GE(host.calls, 1);
  EXPECT_EQ(audio.count(trig->GunShot), 1);
  // The host threw during this shot, yet the round is still taken from the magazine and the
  // running total still goes up by one.
  EXPECT_EQ(bulletSS::Bullets, 29);
  EXPECT_EQ(_initScript_globalVar::ukupno_metaka, 1);
  // A static list that outlives this world; left filled, it would turn vibration on for tests that
  // run later in the same process.
  save_load_GlobalSettings::checkKontrole_b.clear();
}

}  // namespace
