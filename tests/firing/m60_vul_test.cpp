// The M60 and the rotary-barrel gun on their test templates, worked like a player.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/gun_fixture.h"
#include "engine/log.h"
#include "firing/counters.h"
#include "firing/trigger_m60.h"
#include "firing/trigger_vul.h"
#include "handling/clip_scripts.h"
#include "handling/reload_script.h"
#include "handling/selectors.h"

namespace {

// Common base for guns loaded whole from a template. Tests find parts by name and work them
// through presses, so the scripts run as they are wired in the template.
class TemplateGun : public bench::Bench {
 protected:
  void load(const char* path) {
    engine::LogCapture load_log;
    ASSERT_NE(w.instantiate(w.load_template(path)), nullptr);
    ASSERT_EQ(load_log.count(engine::LogLevel::error), 0) << path << " loads cleanly";
    frames(1);  // first frames: the gun starts empty and uncocked
  }
  void tap(const char* name) {
    press(w.find(name));
    release();
  }
  // Shots are counted by their sound, since the two guns here keep different counters. The caller
  // passes its own gun's shot clip.
  std::vector<long> hold_trigger(int n, const engine::SoundClipPtr& shot) {
    return hold(w.find("trigger"), n, [this, shot] { return audio.count(shot); });
  }
  std::string display() const { return w.find("txt_bullets_num")->get<engine::UiText>()->text; }
  // Looks at direct children only and needs the exact name, including the "(Clone)" ending of
  // instantiated objects. Each match adds 1 through the bool.
  int children_named(const char* parent, const std::string& name) const {
    int n = 0;
    for (auto* c : w.find(parent)->children()) n += c->name() == name;
    return n;
  }
};

// ---- M60 --------------------------------------------------------------------------------------

class M60Test : public TemplateGun {
 protected:
  void SetUp() override {
    TemplateGun::SetUp();
    load("Test/M60");
    trig = w.find("trigger")->get<trigger_script_m60>();
    handle = w.find("rel_button")->get<reload_script_m60>();
  }
  // Box in, handle pulled and let go.
  void ready() {
    // One tap is enough for this handle: the press pulls it back and the release lets it go
    // forward and chambers the round. The box has to be in first.
    tap("clip");
    tap("rel_button");
  }
  trigger_script_m60* trig = nullptr;
  reload_script_m60* handle = nullptr;
};

// The first shot comes 0.12 s after the press and not at once. Five frames end before that, so the
// trigger moves but no round is spent.
TEST_F(M60Test, ATapShorterThanTheRateOfFireOnlyPullsTheTrigger) {
  ready();
  hold_trigger(5, trig->GunShot);  // 0.083 s
  release();
  EXPECT_EQ(audio.count(trig->GunShot), 0);
  EXPECT_EQ(bullets_m60::Bullets, 100);
  EXPECT_EQ(audio.count(trig->Locked), 0) << "a ready gun does not click";
  EXPECT_FLOAT_EQ(w.find("trigger")->get<engine::AnimationPlayer>()->speed("trigger_back"), -2.5f);
}

TEST_F(M60Test, HeldForASecondTheFirstShotComesOneIntervalAfterThePressAndEveryShotIsHeard) {
  ready();
  // The press is first seen in the next frame, so the delay is measured from there.
  long pressed_at = w.time().frame + 1;
  std::vector<long> shots = hold_trigger(60, trig->GunShot);
  // The eighth shot falls due at 0.96 s and a ninth would need 1.08 s, which is past the 60 frames
  // held.
  ASSERT_EQ(shots.size(), 8u) << "at 0.12 s: 0.12, 0.24, ... 0.96 s ";
  EXPECT_GE(shots.front() - pressed_at, 7) << "0.12 s is 7.2 frames";
  EXPECT_LE(shots.front() - pressed_at, 8);
  // An interval of 7.2 frames can only come out as 7 or 8 whole frames, which is exactly the range
  // 7.5 plus or minus 0.5.
  for (size_t i = 1; i < shots.size(); ++i) EXPECT_NEAR(shots[i] - shots[i - 1], 7.5, 0.5) << "shot " << i;
  EXPECT_EQ(bullets_m60::Bullets, 92);
  EXPECT_EQ(display(), "92/100");
  // Gives the last shot's shell time to leave, so that all eight can be counted.
  seconds(0.05f);
  EXPECT_EQ(w.find("Caure")->get<engine::ParticleEmitter>()->alive(), 8) << "one shell particle per shot";
}

// The gate passes once a frame, but each shot's sound is placed where the shot fell due, so a
// burst is heard at the gun's own rate: every interval within a millisecond of `fireRate`, at
// rates that do not divide the frame rate.
TEST_F(M60Test, EveryShotIsHeardOneRateIntervalAfterTheLastWhateverTheFrameRate) {
  struct Case {
    float fire_rate;
    float hz;
    float speed;  // the game's speed: a slowed game stretches the intervals with it
  } cases[] = {{0.046f, 60, 1}, {0.05f, 60, 1}, {0.109f, 60, 1}, {0.046f, 144, 1}, {0.086f, 30, 1}, {0.1f, 100, 1}, {0.1f, 60, 0.92f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fire_rate) + " s at " + std::to_string(c.hz) + " Hz, speed " + std::to_string(c.speed));
    // Box, rounds and chamber are static and outlive a pass of the loop, so each case starts by
    // clearing them and then readies the gun again.
    bench::reset_shared_state();
    w.time().fixed_dt = 1.0f / c.hz;
    w.time().speed = c.speed;
    trig->fireRate = c.fire_rate;
    ready();
    audio.clear();
    // As many frames as the rate per second, so each case runs for about one second. The slowest,
    // 0.109 s, still gives the eight shots required below.
    hold_trigger(int(c.hz), trig->GunShot);
    release();
    std::vector<float> heard;
    for (const auto& s : audio.started)
      if (bench::RecordingAudio::is_take_of(s.clip, trig->GunShot)) heard.push_back(s.at);
    ASSERT_GE(heard.size(), 8u);
    // The times compared are those at which sounds are placed and not the frames that started
    // them. At speed 0.92 a rate of 0.1 s must be heard every 0.1087 s.
    for (size_t i = 1; i < heard.size(); ++i) EXPECT_NEAR(heard[i] - heard[i - 1], c.fire_rate / c.speed, 0.001f) << "shot " << i;
  }
  w.time().speed = 1.0f;
}

TEST_F(M60Test, AFullBoxFiresAHundredShotsAndTheEmptyGunIsUncocked) {
  ready();
  EXPECT_EQ(bullets_m60::Bullets, 100) << "chambering from an empty chamber spends nothing";
  // The hold lasts long enough for 105 shots, so a count of exactly 100 shows that the box ran out
  // and not the time.
  std::vector<long> shots = hold_trigger(frames_for_shots(105) + 8, trig->GunShot);
  EXPECT_EQ(shots.size(), 100u);
  EXPECT_EQ(display(), "0/100");
  EXPECT_FALSE(reload_script_m60::OnceReloaded);
  EXPECT_FLOAT_EQ(w.find("MasterParent")->get<engine::AnimationPlayer>()->speed("m60_recoil"), -1.0f);
}

// The gun is left as loaded, so all three reasons apply together. The 30-frame hold shows that the
// clicks do not repeat, and pressed is set even though nothing can fire.
TEST_F(M60Test, AGunThatCannotFireClicksOncePerReasonAtThePress) {
  hold_trigger(30, trig->GunShot);
  EXPECT_EQ(audio.count(trig->Locked), 3) << "not cocked, no box, no rounds";
  EXPECT_EQ(audio.count(trig->GunShot), 0);
  EXPECT_TRUE(trigger_script_m60::pressed);
  release();
  EXPECT_FALSE(trigger_script_m60::pressed);
}

TEST_F(M60Test, RackingALoadedGunThrowsOutOneRoundHoweverOftenItIsPressed) {
  ready();
  audio.clear();
  engine::GameObject* rel_button = w.find("rel_button");
  press(rel_button);
  // No frame runs on this release, so the handle has had no time to go forward when the second
  // press arrives.
  release(0);
  press(rel_button, 2);  // a second press before the handle has gone forward is ignored
  EXPECT_EQ(bullets_m60::Bullets, 99);
  EXPECT_EQ(audio.count(handle->Gun_Reload_Back), 1);
  EXPECT_EQ(children_named("Metkovi", "AnimHold_Bullet_Rif(Clone)"), 0) << "the round comes out 0.055 s after the press";
  // The waits follow the ejected round: 0.07 s passes its appearance at 0.055 s, and the further
  // 0.75 s passes its landing at 0.8 s.
  seconds(0.07f);
  EXPECT_EQ(children_named("Metkovi", "AnimHold_Bullet_Rif(Clone)"), 1);
  EXPECT_EQ(audio.count(handle->Bull_Fall), 0);
  seconds(0.75f);
  EXPECT_EQ(audio.count(handle->Bull_Fall), 1) << "it lands 0.8 s after the press";
  EXPECT_EQ(children_named("Metkovi", "AnimHold_Bullet_Rif(Clone)"), 0) << "the round removes itself";
  release();
  EXPECT_TRUE(reload_script_m60::OnceReloaded);
  EXPECT_EQ(audio.count(handle->Gun_Reload_Fwd), 2) << "the forward stroke sounds twice at once";
  EXPECT_FLOAT_EQ(rel_button->get<engine::AnimationPlayer>()->speed("rel_part_back"), -2.0f);
  EXPECT_FLOAT_EQ(w.find("rel_panel")->get<engine::AnimationPlayer>()->speed("rel_panel"), -2.0f);
}

TEST_F(M60Test, TheThrownOutRoundWearsTheGunsRoundPictureAndFliesOneOfFiveArcs) {
  ready();
  engine::LogCapture log;
  tap("rel_button");
  // At 0.1 s the round is already out and has not yet landed and removed itself, so it can still
  // be inspected.
  seconds(0.1f);
  engine::GameObject* round = w.find("Metkovi")->find_child("AnimHold_Bullet_Rif(Clone)");
  ASSERT_NE(round, nullptr);
  engine::GameObject* bullet = round->find_child("bullet");
  EXPECT_EQ(bullet->get<engine::SpriteRenderer>()->sprite, w.find("BulletSprite")->get<engine::SpriteRenderer>()->sprite);
  EXPECT_TRUE(bullet->get<engine::AnimationPlayer>()->is_playing());
  EXPECT_EQ(log.count(engine::LogLevel::error) + log.count(engine::LogLevel::warning), 0);
}

// ---- the rotary-barrel gun --------------------------------------------------------------------

class VolcanoTest : public TemplateGun {
 protected:
  void SetUp() override {
    TemplateGun::SetUp();
    load("Test/Volcano");
    trig = w.find("trigger")->get<trigger_script_vul>();
    // "Cylindar", which carries the click sound, and "Cylinder", whose rotation is checked later,
    // are two different names in the template. Changing one spelling to match the other would
    // break the lookup.
    click = w.find("Cylindar")->get<engine::SoundSource>()->clip;
  }
  // The switch on without its spin, so only shots turn the cluster.
  void switch_on_still() {
    // The flags are written directly, because tapping the switch would also start the spin and add
    // positions that no shot caused.
    lock_script_vul::lock_locked = false;
    lock_script_vul::lock_auto = true;
  }
  std::vector<long> fire(int shots) {
    // The hold time is worked out for 0.15 s between shots. Asking for more shots than the drum
    // holds is allowed and simply fires it empty.
    auto got = hold_trigger(frames_for_shots(shots, 0.15f), trig->GunShot);
    release();
    return got;
  }
  trigger_script_vul* trig = nullptr;
  engine::SoundClipPtr click;
};

TEST_F(VolcanoTest, OnSafeThePressClicksOnceAndTheBarrelsStayPut) {
  tap("clip");
  hold_trigger(120, trig->GunShot);
  EXPECT_EQ(audio.count(trig->Locked), 1);
  EXPECT_EQ(audio.count(trig->GunShot), 0);
  EXPECT_EQ(vulcan_cyl::pozicija, 1);
  EXPECT_EQ(bullets_vul::Bullets, 50);
  EXPECT_EQ(trigger_script_vul::P, 0);
}

// Seven steps of 51.42 degrees make 359.94, so position 8 rests at 51.36 degrees, 0.06 short of
// where position 1 stood.
TEST_F(VolcanoTest, SevenShotsTurnTheClusterSevenPositionsAndItSettlesJustShortOfAFullTurn) {
  tap("clip");
  switch_on_still();
  engine::GameObject* cluster = w.find("Cylinder");
  ASSERT_EQ(fire(7).size(), 7u);
  EXPECT_EQ(vulcan_cyl::pozicija, 8);
  EXPECT_EQ(audio.count(click), 7) << "one click per position";
  seconds(1.0f);
  glm::quat expected = glm::angleAxis(glm::radians(8 * 51.42f), glm::vec3(1, 0, 0));
  // A quaternion and its negative describe the same rotation, so the absolute value of the dot
  // product is compared with 1.
  EXPECT_NEAR(std::abs(glm::dot(cluster->world_rotation(), expected)), 1.0f, 1e-6f);
  EXPECT_NEAR(vulcan_cyl::angle, 8 * 51.42f - 360.0f, 0.01f) << "position 1 starts at 51.42 degrees";
  EXPECT_EQ(bullets_vul::Bullets, 43);
  EXPECT_EQ(trigger_script_vul::P, 7);
}

// Each frame covers 0.3 of what remains. From 51.42 degrees the first frame adds 15.43, and after
// two frames 0.7 * 0.7 = 0.49 of the step is left, so 26.22 has been covered.
TEST_F(VolcanoTest, TheClusterEasesIntoEachPositionAFractionOfTheRemainingTurnPerFrame) {
  frames(60);
  EXPECT_NEAR(vulcan_cyl::angle, 51.42f, 0.01f);
  vulcan_cyl::pozicija = 2;
  frames(1);
  EXPECT_NEAR(vulcan_cyl::angle, 51.42f + 0.3f * 51.42f, 0.01f);
  frames(1);
  EXPECT_NEAR(vulcan_cyl::angle, 51.42f + (1 - 0.7f * 0.7f) * 51.42f, 0.01f);
}

// Spinning and firing at the gun's full rate puts the target more than half a turn ahead in a
// long frame; the barrels must still turn only forwards, and settle on their last position.
class VolcanoFrameRate : public VolcanoTest, public ::testing::WithParamInterface<float> {};

TEST_P(VolcanoFrameRate, SpinningAndFiringTheBarrelsTurnOneWay) {
  w.time().fixed_dt = GetParam();
  trig->fireRate = 0.05f;
  tap("clip");
  tap("lock");
  seconds(0.5f);
  // The pointer is set by hand and not through hold_trigger(), so that the angle can be read after
  // every single frame.
  w.input().set_pointer(screen_of(w.find("trigger")));
  w.input().set_primary(true);
  float last = vulcan_cyl::angle;
  for (int i = 0, n = int(std::lround(1.0f / GetParam())); i < n; ++i) {
    frames(1);
    // remainder() folds the difference into -180..180 degrees. Going from 350 to 10 counts as +20,
    // while a jump of more than half a turn would show up as a backward step.
    float step = std::remainder(vulcan_cyl::angle - last, 360.0f);
    EXPECT_GE(step, -0.01f) << "frame " << i << " turned back";
    last = vulcan_cyl::angle;
  }
  release();
  tap("lock");
  // With the switch off again the cluster gets time to ease onto its last position. The comparison
  // ignores whole turns, because pozicija * 51.42 can be far beyond 360.
  seconds(5.0f);
  EXPECT_GT(trigger_script_vul::P, 10);
  EXPECT_NEAR(std::remainder(vulcan_cyl::angle - vulcan_cyl::pozicija * 51.42f, 360.0f), 0.0f, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Hz, VolcanoFrameRate, ::testing::Values(1 / 30.0f, 1 / 60.0f, 1 / 144.0f),
                         [](const auto& info) { return std::to_string(int(std::lround(1 / info.param))); });

TEST_F(VolcanoTest, AFingerOnTheDrumOrTheSwitchHoldsFire) {
  tap("clip");
  switch_on_still();
  clip_script_vul::prstDole = true;
  hold_trigger(60, trig->GunShot);
  EXPECT_EQ(audio.count(trig->GunShot), 0);
  EXPECT_FALSE(trigger_script_vul::pressed) << "the press pass is not reached either";
}

// The total reaches 50, 100 and 150 over the three drums, and only the third removal asks. Here
// the check comes with taking the drum off, so the request is expected right after the tap, and P
// starts again from 0.
TEST_F(VolcanoTest, ThreeDrumsOfShotsThenRemovingTheDrumAsksForTheAdvert) {
  w.create("_init")->add<bench::AdvertProbe>();
  switch_on_still();
  for (int drum = 1; drum <= 3; ++drum) {
    tap("clip");
    // Time for 55 shots is given, so exactly 50 proves that the drum was emptied.
    EXPECT_EQ(fire(55).size(), 50u) << "drum " << drum;
    EXPECT_EQ(display(), "0/50");
    tap("clip");
    EXPECT_EQ(bench::AdvertProbe::requests, drum == 3 ? 1 : 0) << "drum " << drum;
  }
  EXPECT_EQ(trigger_script_vul::P, 0);
}

}  // namespace
