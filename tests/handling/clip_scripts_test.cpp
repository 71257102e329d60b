// The three feed families on the bench gun's "clip" hit area.
#include "handling/clip_scripts.h"

#include <gtest/gtest.h>

#include "../support/gun_fixture.h"
#include "firing/counters.h"
#include "firing/gatlingtrigger.h"
#include "firing/mguntrigger.h"
#include "firing/trigger_vul.h"
#include "handling/gizmo.h"
#include "handling/reload_script.h"
#include "view/shakeRotate.h"

namespace {

// These tests tap the gun's feed area and check what seating and removing a magazine, belt box,
// M60 box or rotary box does to the round counter, the chambered round, the sounds, the gun's jolt
// and the advert requests. Each tap flips the feed between seated and removed, so the order of
// taps decides what is being tested. Counters and chamber flags are static fields shared with the
// trigger and handle scripts, and tests often set them by hand to reach a state without firing.
class ClipScriptTest : public bench::GunBench {
 protected:
  // Capacity goes in before the script is attached, and the one frame lets the script start before
  // the first tap. With gatling true the same script acts as a belt box.
  clip_script* magazine(bool gatling = false, int capacity = 30) {
    counter<bulletsNo>()->brojMetkova = capacity;
    auto* c = attach<clip_script>(clip, [&](clip_script& s) {
      s.clip_in = clip_in;
      s.clip_out = clip_out;
      s.gatling = gatling;
    });
    frames(1);
    return c;
  }
  void tap_feed() {
    press(clip);
    release();
  }
  // 250 pixels is about 2.3 units, well past the rear limit at -1.5, so the pull completes and the
  // release chambers a round. Needs add_handle first.
  void cock() {
    press(rel_button);
    move_by({-250.0f, 0.0f});
    release();
  }
  void add_handle() {
    attach<gizmo>(rel_button, [&](gizmo& g) {
      g.XlockMin = 0.0f;
      g.XlockMax = -1.5f;
      g.metakCev = metak_cev;
    });
  }
  std::string feed_state() const { return clip->get<engine::AnimStateMachine>()->current(); }
};

TEST_F(ClipScriptTest, SeatAndRemoveWithoutRackingFillsAndEmptiesTheCounter) {
  magazine();
  EXPECT_FALSE(clip_script::clip);
  tap_feed();
  EXPECT_TRUE(clip_script::clip);
  EXPECT_EQ(display(), "30/30");
  EXPECT_EQ(feed_state(), "clip_up");
  EXPECT_EQ(audio.count(clip_in), 1);
  tap_feed();
  EXPECT_FALSE(clip_script::clip);
  EXPECT_EQ(display(), "0/30");
  EXPECT_EQ(feed_state(), "clip_down");
  EXPECT_EQ(audio.count(clip_out), 1);
  tap_feed();
  EXPECT_EQ(display(), "30/30");
}

// The chambered round is counted in the display: removal takes 30 down to 1, not 0, and seating
// then gives 1 + 30 = 31.
TEST_F(ClipScriptTest, AChamberedRoundStaysThroughAMagazineChange) {
  magazine();
  add_handle();
  frames(1);
  tap_feed();
  cock();
  ASSERT_TRUE(gizmo::OnceReloaded);
  tap_feed();
  EXPECT_EQ(display(), "1/30");
  EXPECT_TRUE(gizmo::OnceReloaded);
  EXPECT_FALSE(gizmo::reloaded);
  EXPECT_TRUE(metak_r2->get<engine::SpriteRenderer>()->shown);
  tap_feed();
  EXPECT_EQ(display(), "31/30") << "the new magazine plus the round in the chamber";
  EXPECT_TRUE(gizmo::OnceReloaded);
}

TEST_F(ClipScriptTest, SeatingLeavesAnyOtherCountAlone) {
  magazine();
  // Seating fills a count of 0 to 30 and a count of 1 to 31; 7 is neither, so it must come through
  // unchanged.
  bulletsNo::Bullets = 7;
  tap_feed();
  EXPECT_EQ(bulletsNo::Bullets, 7);
}

TEST_F(ClipScriptTest, AHundredRoundMagazineTakesTheChamberedRoundAway) {
  magazine(false, 100);
  // The flag is forced on with a count of 0, so the fill lands on exactly 100 rather than 101.
  gizmo::OnceReloaded = true;
  bulletsNo::Bullets = 0;
  clip_script::clip = false;
  tap_feed();
  EXPECT_EQ(bulletsNo::Bullets, 100);
  EXPECT_FALSE(gizmo::OnceReloaded) << "setting the counter to 100 uncocks the gun";
}

TEST_F(ClipScriptTest, ABeltBoxRemovalAlwaysEmptiesTheGunAndTellsTheTrigger) {
  trigger->add<bench::AdvertProbe>();
  magazine(true, 100);
  tap_feed();
  EXPECT_EQ(bulletsNo::Bullets, 100);
  // With a round chambered, a plain magazine would leave 1 behind on removal; the belt box must go
  // from 100 to 0 and clear the flag.
  gizmo::OnceReloaded = true;
  tap_feed();
  EXPECT_EQ(bulletsNo::Bullets, 0);
  EXPECT_FALSE(gizmo::OnceReloaded);
  EXPECT_EQ(bench::AdvertProbe::red_delays, 1);
  EXPECT_FALSE(metak_r2->get<engine::SpriteRenderer>()->shown);
}

class ClipJolt : public ClipScriptTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ClipJolt, SeatingAMagazineJoltsTheGunButABeltBoxDoesNot) {
  const bool gatling = GetParam();
  magazine(gatling);
  // Read before the tap, because a belt box is expected to leave this shared value as it found it.
  const float untouched = shakeRotate::rotateFloat;
  tap_feed();
  seconds(0.5f);
  EXPECT_FLOAT_EQ(shakeRotate::rotate, gatling ? 0.0f : -1.0f);
  EXPECT_FLOAT_EQ(shakeRotate::rotateFloat, gatling ? untouched : 0.05f);
  seconds(0.1f);
  EXPECT_FLOAT_EQ(shakeRotate::rotate, 0.0f);
  EXPECT_FLOAT_EQ(shakeRotate::rotateFloat, gatling ? untouched : 0.04f);
}

INSTANTIATE_TEST_SUITE_P(MagazineAndBeltBox, ClipJolt, ::testing::Bool());

TEST_F(ClipScriptTest, SeatingUncocksTheTapHandle) {
  magazine();
  reload_script::OnceReloaded = true;
  tap_feed();
  EXPECT_FALSE(reload_script::OnceReloaded);
}

TEST_F(ClipScriptTest, AFingerOnTheFeedIsBusyFromPressToRelease) {
  magazine();
  // The first pass seats the magazine and the second removes it, so both directions are covered.
  for (int i = 0; i < 2; ++i) {
    press(clip);
    EXPECT_TRUE(clip_script::prstDole);
    release();
    EXPECT_FALSE(clip_script::prstDole);
  }
}

struct AdvertCase {
  int mgun_P, gatling_P;
  bool asks;
};

class ClipAdvert : public ClipScriptTest, public ::testing::WithParamInterface<AdvertCase> {};

TEST_P(ClipAdvert, RemovalAsksForAnAdvertAfterFourMagazinesOfShots) {
  const AdvertCase& c = GetParam();
  magazine();
  tap_feed();
  // Set after seating, so the next tap, a removal, is the one that meets these shot counts.
  mguntrigger::P = c.mgun_P;
  gatlingtrigger::P = c.gatling_P;
  tap_feed();
  EXPECT_EQ(bench::AdvertProbe::requests, c.asks ? 1 : 0);
  EXPECT_EQ(mguntrigger::P, c.asks ? 0 : c.mgun_P);
  EXPECT_EQ(gatlingtrigger::P, c.asks ? 0 : c.gatling_P);
  tap_feed();
  EXPECT_EQ(bench::AdvertProbe::requests, c.asks ? 1 : 0) << "seating never asks";
}

// The threshold is 4 x 30 = 120 and either counter can reach it alone. 119 with 119 does not ask,
// so the two are not added together; 121 with 7 shows that asking clears both.
INSTANTIATE_TEST_SUITE_P(Threshold120, ClipAdvert,
                         ::testing::Values(AdvertCase{119, 0, false}, AdvertCase{120, 0, true},
                                           AdvertCase{0, 120, true}, AdvertCase{121, 7, true},
                                           AdvertCase{119, 119, false}));

// ---- the M60 and rotary boxes ----------------------------------------------------------------

class BoxTest : public bench::GunBench {
 protected:
  // The box is a separate part with its own animations, while the finger still presses the clip
  // hit area.
  BoxTest() {
    box = part("clip_full", master, {3.0f, 1.0f});
    player(box, {"clip_up", "clip_down"});
    source(box);
  }
  void tap_feed() {
    press(clip);
    release();
  }
  engine::GameObject* box;
};

TEST_F(BoxTest, TheM60BoxCarriesTheChamberedRoundAcrossAChange) {
  counter<bullets_m60>();
  attach<clip_script_m60>(clip, [&](clip_script_m60& c) { c.clip_in = clip_in, c.clip_out = clip_out; });
  frames(1);
  tap_feed();
  EXPECT_EQ(bullets_m60::Bullets, 100);
  EXPECT_FLOAT_EQ(box->get<engine::AnimationPlayer>()->speed("clip_up"), 1.8f);
  // Set by hand in place of a handle: removal with the flag on leaves 1, so the next box makes
  // 101, and removal with it off leaves 0.
  reload_script_m60::OnceReloaded = true;
  tap_feed();
  EXPECT_EQ(bullets_m60::Bullets, 1);
  EXPECT_TRUE(box->get<engine::AnimationPlayer>()->is_playing("clip_down"));
  tap_feed();
  EXPECT_EQ(bullets_m60::Bullets, 101);
  reload_script_m60::OnceReloaded = false;
  tap_feed();
  EXPECT_EQ(bullets_m60::Bullets, 0);
  EXPECT_EQ(audio.count(clip_in), 2);
  EXPECT_EQ(audio.count(clip_out), 2);
}

TEST_F(BoxTest, TheRotaryBoxRefillsToFiftyAndAsksAtThreeBoxesOfShots) {
  counter<bullets_vul>();
  attach<clip_script_vul>(clip, [&](clip_script_vul& c) { c.clip_in = clip_in, c.clip_out = clip_out; });
  frames(1);
  tap_feed();
  EXPECT_EQ(bullets_vul::Bullets, 50);
  trigger_script_vul::P = 149;
  mguntrigger::P = 500;
  tap_feed();
  EXPECT_EQ(bullets_vul::Bullets, 0);
  EXPECT_EQ(bench::AdvertProbe::requests, 0);
  // The removal left 0, so one round is put back to show that seating adds to it: 1 + 50 = 51.
  bullets_vul::Bullets = 1;
  tap_feed();
  EXPECT_EQ(bullets_vul::Bullets, 51);
  trigger_script_vul::P = 150;
  // Press and release are split here so the busy flag can be read between them; 150 shots is 3 x
  // 50.
  press(clip);
  EXPECT_TRUE(clip_script_vul::prstDole);
  release();
  EXPECT_FALSE(clip_script_vul::prstDole);
  EXPECT_EQ(bench::AdvertProbe::requests, 1);
  EXPECT_EQ(trigger_script_vul::P, 0);
  EXPECT_EQ(mguntrigger::P, 500) << "only its own shot counter restarts";
}

}  // namespace
