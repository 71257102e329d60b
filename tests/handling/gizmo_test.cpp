// The drag-to-cock handle on the bench gun's rail: rest limit x = 0, rear limit x = -1.5.
// At 1920x1080 with the camera's half-height 5, one world unit is 108 pixels.
#include "handling/gizmo.h"

#include <gtest/gtest.h>

#include "../support/gun_fixture.h"
#include "engine/log.h"
#include "firing/counters.h"
#include "gunscene/main_init.h"
#include "view/shakeRotate.h"

namespace {

// These tests drag the handle along its rail in pixels and check the gizmo's static flags, the
// round counter, sounds, tilt and thrown rounds. A pull past the rear limit opens the bolt, and
// the way forward, by release or by push, chambers a round if there is one. This drag is 250 /
// 108, about 2.3 units, so it overshoots the 1.5 unit rail and the handle stops at the limit.
constexpr float kFullPull = -250.0f;  // 2.3 units back
// 80 / 108 is about 0.74 units, short of the 1.5 needed, so the bolt never opens.
constexpr float kHalfPull = -80.0f;   // 0.74 units back

class GizmoTest : public bench::GunBench {
 protected:
  // Rounds and the chamber flag are written after the first frame, so a test begins with exactly
  // these values whatever the scripts set as they start. A gatling handle is belt fed and can
  // throw a chambered round out.
  void build(bool gatling, int rounds, bool chambered) {
    counter<bulletsNo>()->brojMetkova = 30;
    handle = attach<gizmo>(rel_button, [&](gizmo& g) {
      g.gatling = gatling;
      g.XlockMin = 0.0f;
      g.XlockMax = -1.5f;
      g.metakCev = metak_cev;
      g.Gun_Reload_Back = reload_back;
      g.Gun_Reload_Fwd = reload_fwd;
      g.Bull_Fall = bull_fall;
    });
    frames(1);
    bulletsNo::Bullets = rounds;
    gizmo::OnceReloaded = chambered;
  }
  void rack(float pixels) {
    press(rel_button);
    move_by({pixels, 0.0f});
    release();
  }
  bool chamber_round_shown() const { return metak_cev->get<engine::SpriteRenderer>()->shown; }
  // Counts particles still alive, so it must be read soon after the throw.
  int rounds_thrown() const { return meci->get<engine::ParticleEmitter>()->alive(); }

  gizmo* handle = nullptr;
};

// The flags change in two steps: at the rear limit reloaded goes on and isOn off, and the release
// swaps reloaded for OnceReloaded. Chambering moves no rounds, so the count stays at 30.
TEST_F(GizmoTest, PullAndReleaseWithAFullMagazineChambersARound) {
  build(false, 30, false);
  press(rel_button);
  move_by({kFullPull, 0.0f});
  EXPECT_TRUE(gizmo::reloaded);
  EXPECT_FALSE(gizmo::isOn);
  EXPECT_FALSE(gizmo::OnceReloaded) << "the bolt is open until the handle goes forward";
  EXPECT_TRUE(gizmo::prstDole);
  EXPECT_FLOAT_EQ(shakeRotate::rotate, 0.9f) << "the gun tilts while the handle is back";
  EXPECT_EQ(audio.count(reload_back), 1);
  EXPECT_FLOAT_EQ(rel_button->position.x, -1.5f) << "held at the rear limit";
  release();
  EXPECT_TRUE(gizmo::OnceReloaded);
  EXPECT_FALSE(gizmo::reloaded);
  EXPECT_FALSE(gizmo::prstDole);
  EXPECT_EQ(bulletsNo::Bullets, 30);
  EXPECT_EQ(audio.count(reload_fwd), 1);
  EXPECT_TRUE(chamber_round_shown());
  EXPECT_FLOAT_EQ(shakeRotate::rotate, 0.0f);
  EXPECT_FLOAT_EQ(shakeRotate::rotateFloat, 0.1f);
}

TEST_F(GizmoTest, PullOnAnEmptyGunOnlySoundsAndTilts) {
  build(false, 0, false);
  rack(kFullPull);
  EXPECT_FALSE(gizmo::reloaded);
  EXPECT_FALSE(gizmo::OnceReloaded);
  // isOn goes off because the handle did reach the rear; reloaded stays off because there was no
  // round to load.
  EXPECT_FALSE(gizmo::isOn);
  EXPECT_EQ(audio.count(reload_back), 1);
  EXPECT_FALSE(chamber_round_shown());
}

TEST_F(GizmoTest, ReleasingHalfWayChangesNothingButTheSoundAndTilt) {
  build(false, 30, false);
  rack(kHalfPull);
  EXPECT_FALSE(gizmo::reloaded);
  EXPECT_FALSE(gizmo::OnceReloaded);
  // Still on, since the rear limit was not reached; the forward sound plays on release all the
  // same.
  EXPECT_TRUE(gizmo::isOn);
  EXPECT_EQ(audio.count(reload_back), 0);
  EXPECT_EQ(audio.count(reload_fwd), 1);
  EXPECT_FLOAT_EQ(shakeRotate::rotateFloat, 0.1f);
}

TEST_F(GizmoTest, EveryReturnPastRestRearmsTheHandleWithinOnePress) {
  build(false, 30, false);
  press(rel_button);
  move_by({kFullPull, 0.0f});
  move_by({300.0f, 0.0f});  // forward past the rest limit
  EXPECT_TRUE(gizmo::isOn);
  EXPECT_TRUE(gizmo::OnceReloaded) << "pushing it home chambers the round";
  // The finger is now 50 pixels ahead of where it pressed, so 300 back ends at -250, a second full
  // pull without lifting.
  move_by({-300.0f, 0.0f});
  EXPECT_EQ(audio.count(reload_back), 2);
  release();
  EXPECT_TRUE(gizmo::OnceReloaded);
  EXPECT_EQ(bulletsNo::Bullets, 30);
}

TEST_F(GizmoTest, AMagazineFedGunNeverThrowsOutTheChamberedRound) {
  build(false, 30, true);
  rack(kFullPull);
  // Long enough for a throw to show, as a belt-fed gun's round leaves 0.01 s after the pull.
  seconds(0.1f);
  EXPECT_EQ(bulletsNo::Bullets, 30);
  EXPECT_EQ(rounds_thrown(), 0);
  EXPECT_TRUE(gizmo::OnceReloaded);
}

struct ThrowCase {
  bool unlimited;
  int before, after;
};

class GizmoThrowOut : public GizmoTest, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(GizmoThrowOut, RackingALoadedBeltFedGunThrowsTheRoundOut) {
  const ThrowCase& c = GetParam();
  build(true, c.before, true);
  // Must be set before the pull, which is when the count changes.
  main_init::_unlimitAmmo = c.unlimited;
  press(rel_button);
  move_by({kFullPull, 0.0f}, 1);  // the pull lands on this frame
  EXPECT_EQ(bulletsNo::Bullets, c.after);
  EXPECT_EQ(rounds_thrown(), 0) << "the round leaves 0.01 s after the pull";
  frames(1);
  EXPECT_EQ(rounds_thrown(), 1);
  release();
  // The frames already run since the pull count too, but 0.74 s more still falls short of 0.8; the
  // next 0.06 s passes it.
  seconds(0.74f);
  EXPECT_EQ(audio.count(bull_fall), 0);
  seconds(0.06f);
  EXPECT_EQ(audio.count(bull_fall), 1) << "heard falling 0.8 s after the pull";
  EXPECT_EQ(gizmo::OnceReloaded, c.after > 0) << "a round chambers from the belt unless it ran out";
}

// With limited ammo 10 drops to 9, but 2 drops straight to 0. Unlimited ammo keeps 10 at 10, yet a
// last round still goes, 1 to 0, and nothing chambers.
INSTANTIATE_TEST_SUITE_P(Table, GizmoThrowOut,
                         ::testing::Values(ThrowCase{false, 10, 9}, ThrowCase{false, 2, 0}, ThrowCase{true, 10, 10},
                                           ThrowCase{true, 1, 0}));

// The gun on screen is scaled to the screen's shape; the handle stays under the finger at any
// scale of its parents.
class GizmoUnderTheFinger : public GizmoTest, public ::testing::WithParamInterface<float> {};

TEST_P(GizmoUnderTheFinger, TheHandleFollowsTheFingerExactlyWhateverTheGunsScale) {
  // Scaling the parent changes how far the handle must move in local units: at 0.572 a 0.3 unit
  // drag is about 0.52 local, still inside 1.5.
  master->scale = glm::vec3(GetParam(), GetParam(), 1.0f);
  build(false, 30, false);
  engine::Camera* cam = camera_obj->get<engine::Camera>();
  float before = rel_button->world_position().x;
  press(rel_button);
  glm::vec2 at = w.input().pointer();
  move_by({-0.3f * 108.0f, 0.0f});  // 0.3 world units: inside the rail at every scale here
  // The finger's travel is converted to world units by the camera, so it can be compared directly
  // with the handle's world position.
  float finger = cam->screen_to_world(w.input().pointer()).x - cam->screen_to_world(at).x;
  EXPECT_NEAR(rel_button->world_position().x - before, finger, 1e-4f);
}

// 16:9 (gun x 0.87), 4:3 (MasterParent 0.5556, gun x 1.03), a wide 2:1, and none.
INSTANTIATE_TEST_SUITE_P(Scales, GizmoUnderTheFinger, ::testing::Values(1.0f, 0.87f, 0.5556f * 1.03f, 1.2222f * 0.76f));

TEST_F(GizmoTest, TheHandleStaysOnItsRailBetweenTheLimits) {
  build(false, 30, false);
  // No finger is down, so the clamp has to work on an ordinary frame. It also pulls y and z back
  // to 0, not just x.
  rel_button->position = {0.7f, 0.4f, 0.2f};
  frames(1);
  EXPECT_EQ(rel_button->position, glm::vec3(0.0f, 0.0f, 0.0f));
  rel_button->position = {-4.0f, 0.0f, 0.0f};
  frames(1);
  EXPECT_EQ(rel_button->position, glm::vec3(-1.5f, 0.0f, 0.0f));
}

TEST_F(GizmoTest, TheChamberRoundHidesWhenTheCountRunsOut) {
  build(false, 30, false);
  rack(kFullPull);
  ASSERT_TRUE(chamber_round_shown());
  bulletsNo::Bullets = 0;
  frames(1);
  EXPECT_FALSE(chamber_round_shown());
  EXPECT_FALSE(gizmo::OnceReloaded) << "the counter takes the round away at 0";
}

TEST(GizmoScreens, ThrownRoundsAreSmallerOnNarrowScreens) {
  struct Case {
    glm::ivec2 screen;
    float size;
  };
  // 16:9 keeps the size of 0.25; 4:3 cuts it to 0.7 of that, 0.175.
  for (Case c : {Case{{1920, 1080}, 0.25f}, Case{{1024, 768}, 0.175f}}) {
    engine::World w({SALVO_ASSETS_DIR});
    w.set_screen_size(c.screen);
    auto* meci = w.create("Meci")->add<engine::ParticleEmitter>();
    meci->start_size = 0.25f;
    w.create("rel_button")->add<engine::SoundSource>();
    // The handle sits on another object, yet the source on rel_button ends up with pitch 1.2, so
    // that part is found by its name. Meci and rel_button are created before the first frame runs.
    w.create("handle")->add<gizmo>();
    engine::LogCapture quiet;  // metakCev is not set on this handle
    w.run_frames(1);
    EXPECT_FLOAT_EQ(meci->start_size, c.size) << c.screen.x << "x" << c.screen.y;
    EXPECT_FLOAT_EQ(w.find("rel_button")->get<engine::SoundSource>()->pitch, 1.2f);
  }
}

}  // namespace
