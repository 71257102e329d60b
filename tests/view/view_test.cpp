// The placement gestures and the mirror on a small world: the tilt follower's easing, the gun
// drag (only while zoomed, kept on screen, its clean-up), the flip, the backdrop fit, and the
// mirrored projection with its hit tests.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/render.h"
#include "engine/world.h"
#include "view/ResizeSprite.h"
#include "view/drag.h"
#include "view/mirror.h"
#include "view/rotate.h"
#include "view/shakeRotate.h"

namespace {

// A 1280x720 screen, the camera showing 10 units of height (17.8 wide) about the origin.
class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.time().fixed_dt = 1 / 60.f;
    cam_obj = world.create("Main Camera");
    cam_obj->tag = "MainCamera";
    cam_obj->position = {0, 0, -10};
    camera = cam_obj->add<engine::Camera>();
    camera->orthographic_size = 5.0f;
    shakeRotate::rotate = 0.0f;
    shakeRotate::rotateFloat = 0.5f;
    shared::btn_Zoom::zoom_ratio = 0;
    mirror::mirorBool = false;
  }
  void TearDown() override {
    shakeRotate::rotate = 0.0f;
    shakeRotate::rotateFloat = 0.5f;
    shared::btn_Zoom::zoom_ratio = 0;
    mirror::mirorBool = false;
    _drag::prstDole = false;
  }
  // The drag frame with a hit area over the gun's place.
  engine::GameObject* drag_frame() {
    engine::GameObject* o = world.create("MasterParent_drag");
    o->position = {0, 0, 1};
    o->add<engine::HitArea>()->size = {8, 4};
    o->add<_drag>();
    world.run_frames(1);
    return o;
  }
  void pointer_frame(glm::vec2 screen, bool down) {
    world.input().set_pointer(screen);
    world.input().set_primary(down);
    world.run_frames(1);
  }
  glm::vec2 screen_of(glm::vec2 p) const { return camera->world_to_screen(glm::vec3(p, 0)); }

  engine::World world;
  engine::GameObject* cam_obj = nullptr;
  engine::Camera* camera = nullptr;
};

TEST_F(ViewTest, TheTiltClosesTheSameShareOfTheRemainingAngleEachFrame) {
  world.create("_init");
  engine::GameObject* gun = world.create("gun");
  gun->add<shakeRotate>();
  world.run_frames(1);
  shakeRotate::rotate = 0.9f;
  shakeRotate::rotateFloat = 0.12f;
  int done = 0;
  for (int n : {1, 5, 20, 60}) {
    world.run_frames(n - done);
    done = n;
    EXPECT_NEAR(gun->angle(), 0.9f * (1.0f - std::pow(0.88f, float(n))), 1e-3f) << n << " frames";
  }
  // The jolt's return: back to level at the return's own pace.
  shakeRotate::rotate = 0.0f;
  shakeRotate::rotateFloat = 0.11f;
  float from = gun->angle();
  world.run_frames(10);
  EXPECT_NEAR(gun->angle(), from * std::pow(0.89f, 10.0f), 1e-3f);
  world.run_frames(200);
  EXPECT_NEAR(gun->angle(), 0.0f, 1e-4f);
}

TEST_F(ViewTest, TheTiltTurnsInTheWorldEvenUnderATurnedParentAndRestsOutsideTheGunScene) {
  engine::GameObject* parent = world.create("holder");
  parent->set_angle(10.0f);
  engine::GameObject* gun = world.create("gun", parent);
  gun->add<shakeRotate>();
  shakeRotate::rotate = -1.0f;
  world.run_frames(3);
  EXPECT_NEAR(gun->angle(), 0.0f, 1e-5f) << "no \"_init\": the follower waits";

  world.create("_init");
  gun->set_active(false);
  gun->set_active(true);  // activation finds the controller
  world.run_frames(40);
  EXPECT_NEAR(gun->angle(), -11.0f, 1e-3f) << "-1 degree in the world is -11 under the parent";
}

TEST_F(ViewTest, TheGunMovesUnderTheFingerOnlyWhileZoomedAndStaysOnScreen) {
  engine::GameObject* frame = drag_frame();
  glm::vec2 start = screen_of({1, 0.5f});
  // Widest view: held, not moved, but the finger on the gun keeps the trigger off.
  pointer_frame(start, true);
  EXPECT_TRUE(_drag::prstDole);
  pointer_frame(start + glm::vec2(200, 100), true);
  EXPECT_EQ(frame->world_position(), glm::vec3(0, 0, 1));
  pointer_frame(start + glm::vec2(200, 100), false);
  EXPECT_FALSE(_drag::prstDole);

  shared::btn_Zoom::zoom_ratio = 1;
  pointer_frame(start, true);
  pointer_frame(screen_of({3, -1.5f}), true);  // the grip keeps its offset: 2 right, 2 down
  EXPECT_NEAR(frame->world_position().x, 2.0f, 1e-4f);
  EXPECT_NEAR(frame->world_position().y, -2.0f, 1e-4f);
  EXPECT_EQ(frame->world_position().z, 1.0f);
  // Far beyond the edge of the screen: the gun's middle stops at the edge.
  pointer_frame({-5000, 9000}, true);
  EXPECT_NEAR(frame->world_position().x, -5.0f * 1280.0f / 720.0f, 1e-3f);
  EXPECT_NEAR(frame->world_position().y, 5.0f, 1e-3f);
  pointer_frame({-5000, 9000}, false);
  EXPECT_FALSE(_drag::prstDole);
}

TEST_F(ViewTest, ActivationClearsLeftOverShellsAndRoundsByTheirExactNames) {
  const struct {
    const char* name;
    bool cleared;
  } cases[] = {
      {"ShellAnimHold(Clone)", true},     {"AnimHold_Bullet_Rif(Clone)", true},
      {"mg4_shell(Clone)", true},         {"m60_bullet(Clone)", true},
      {"mg4_Shell(Clone)", false},        {"shellanimhold(Clone)", false},
      {"mg4_shell", false},               {"trigger", false},
  };
  std::vector<engine::ObjRef> objs;
  for (const auto& c : cases) objs.emplace_back(world.create(c.name));
  drag_frame();
  for (size_t i = 0; i < objs.size(); ++i) EXPECT_EQ(!objs[i], cases[i].cleared) << cases[i].name;
}

TEST_F(ViewTest, TheFlipWalksTheXScaleBetweenOneAndMinusOneAndBack) {
  engine::GameObject* o = world.create("spinner");
  o->scale = {1, 2, 1};
  auto* r = o->add<_rotate>();
  r->pauzaROT = 0.1f;
  world.run_frames(1);  // the first step runs at once
  EXPECT_NEAR(o->scale.x, 1.0f, 1e-5f) << "a step past 1 is taken back and the walk turns";
  EXPECT_EQ(o->scale.y, 2.0f);
  float lo = 1, hi = -1;
  bool came_back = false;
  for (int i = 0; i < 80 * 60 / 6; ++i) {  // two sweeps' worth of steps
    r->rotate();
    lo = std::min(lo, o->scale.x), hi = std::max(hi, o->scale.x);
    if (lo < -0.95f && o->scale.x > 0.95f) came_back = true;
    ASSERT_LE(std::abs(o->scale.x), 1.0f + 1e-5f);
  }
  EXPECT_LT(lo, -0.95f);
  EXPECT_TRUE(came_back);
}

TEST_F(ViewTest, TheBackdropIsScaledUpOnlyWhenNarrowerThanTheScreen) {
  auto sprite_of = [](glm::vec2 px) {
    auto s = std::make_shared<engine::Sprite>();
    s->size_px = px;
    return engine::SpritePtr(s);
  };
  const struct {
    glm::ivec2 screen;
    glm::vec2 sprite_px;
    float scale;
  } cases[] = {
      {{1280, 720}, {1200, 900}, (10.0f * 1280.0f / 720.0f) / 12.0f},  // 4:3 on 16:9: up to the width
      {{1024, 768}, {1600, 900}, 1.0f},                                // 16:9 on 4:3: its own size
      {{1920, 1080}, {1920, 1080}, 1.0f},                              // the same shape: its own size
  };
  for (const auto& c : cases) {
    world.set_screen_size(c.screen);
    engine::GameObject* o = world.create("backdrop");
    o->scale = {1.15f, 1.15f, 1};
    o->add<engine::SpriteRenderer>()->sprite = sprite_of(c.sprite_px);
    o->add<_ResizeSprite>();
    world.run_frames(1);
    EXPECT_NEAR(o->scale.x, c.scale, 1e-4f) << c.screen.x << "x" << c.screen.y;
    EXPECT_EQ(o->scale.x, o->scale.y);
    world.destroy(o);
  }
  engine::GameObject* bare = world.create("no renderer");
  bare->scale = {3, 3, 1};
  bare->add<_ResizeSprite>();
  world.run_frames(1);
  EXPECT_EQ(bare->scale, glm::vec3(3, 3, 1));
}

TEST_F(ViewTest, TheMirrorNegatesTheViewsXAndHitTestsFollowIt) {
  auto* m = cam_obj->add<mirror>();
  engine::GameObject* part = world.create("magazine");
  part->position = {-4, 1, 0};
  part->add<engine::HitArea>()->size = {1, 1};
  world.run_frames(1);
  glm::vec2 shown_plain = screen_of({-4, 1});

  mirror::mirorBool = true;
  m->on_pre_cull();
  EXPECT_EQ(m->mir, -1);
  glm::vec2 shown_mirrored = screen_of({-4, 1});
  EXPECT_NEAR(shown_mirrored.x, 1280.0f - shown_plain.x, 1e-2f);
  EXPECT_NEAR(shown_mirrored.y, shown_plain.y, 1e-2f);
  EXPECT_EQ(world.hit_test_world(shown_mirrored), part) << "a tap where the magazine is shown";
  EXPECT_EQ(world.hit_test_world(shown_plain), nullptr);

  // The culling switch turns around the drawing, whatever the flag.
  m->on_pre_render();
  EXPECT_TRUE(camera->invert_culling);
  m->on_post_render();
  EXPECT_FALSE(camera->invert_culling);

  // Off again: the camera's own projection, with its current size, from the next frame.
  mirror::mirorBool = false;
  camera->orthographic_size = 2.0f;
  m->on_pre_cull();
  EXPECT_EQ(m->mir, 1);
  EXPECT_EQ(camera->projection(), camera->default_projection());
  EXPECT_EQ(world.hit_test_world(screen_of({-4, 1})), part);
}

}  // namespace
