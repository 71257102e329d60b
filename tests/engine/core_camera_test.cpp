// The orthographic camera: size, aspect, world <-> screen, and a replaced projection.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/camera.h"
#include "engine/log.h"
#include "engine/world.h"

namespace {

// The caller picks eps by unit: about a hundredth of a pixel for screen points, far smaller values
// for world points.
void expect_near(glm::vec2 a, glm::vec2 b, float eps, const char* what) {
  EXPECT_NEAR(a.x, b.x, eps) << what;
  EXPECT_NEAR(a.y, b.y, eps) << what;
}

struct Screen {
  const char* name;
  glm::ivec2 size;
  float aspect;
};
const Screen kScreens[] = {{"16:9", {1920, 1080}, 16.0f / 9.0f}, {"4:3", {1024, 768}, 4.0f / 3.0f}, {"2:1", {2160, 1080}, 2.0f}};

// Each test runs once per entry of kScreens, with a fresh world whose camera shows 10 units of
// height. The cam pointer comes from the object inside world, so it is of use only while that
// object lives.
class CoreCameraMath : public ::testing::TestWithParam<Screen> {
 protected:
  void SetUp() override {
    world.set_screen_size(GetParam().size);
    engine::GameObject* o = world.create("Main Camera");
    o->tag = "MainCamera";
    o->position = {0, 0, -10};
    cam = o->add<engine::Camera>();
    cam->orthographic_size = 5.0f;
  }
  engine::World world;
  engine::Camera* cam = nullptr;
};

TEST_P(CoreCameraMath, TheScreenShowsTwiceTheSizeHighAndAspectTimesThatWide) {
  const Screen& s = GetParam();
  glm::vec2 px = glm::vec2(s.size);
  EXPECT_FLOAT_EQ(cam->aspect(), s.aspect);
  // The half height is 5 units. At 1920x1080 half_w is about 8.89, so the screen spans 17.78 by 10
  // units at 108 pixels per unit. The last point, y = 2.5, then lies at 0.5 + 2.5 / 10 = 0.75 of
  // the height.
  float half_w = 5.0f * s.aspect;
  const struct {
    glm::vec2 world, screen;
  } points[] = {
      {{0, 0}, px * 0.5f},
      {{-half_w, -5}, {0, 0}},  // bottom-left is the origin, y up
      {{half_w, 5}, px},
      {{half_w, -5}, {px.x, 0}},
      {{0, 2.5f}, {px.x * 0.5f, px.y * 0.75f}},
  };
  for (const auto& p : points) {
    expect_near(cam->world_to_screen(glm::vec3(p.world, 0)), p.screen, 1e-2f, "to screen");
    expect_near(glm::vec2(cam->screen_to_world(p.screen)), p.world, 1e-4f, "to world");
  }
  // Depth does not move a point on an orthographic screen.
  expect_near(cam->world_to_screen({1, 1, 7}), cam->world_to_screen({1, 1, 0}), 1e-3f, "depth");
}

TEST_P(CoreCameraMath, RoundTripsHoldForAMovedTurnedCamera) {
  engine::GameObject& o = cam->object();
  o.position = {3, -2, -10};
  o.set_angle(30.0f);
  o.scale = {4, 4, 1};  // scaling the camera object does not zoom
  cam->orthographic_size = 3.2f;
  glm::vec2 px = glm::vec2(GetParam().size);
  expect_near(cam->world_to_screen({3, -2, 0}), px * 0.5f, 1e-2f, "centre");
  // On the 1024x768 screen the point (17, 1000) lies above the top edge, so the conversion must
  // not clamp to the screen.
  for (glm::vec2 s : {glm::vec2(0, 0), px, glm::vec2(px.x * 0.1f, px.y * 0.8f), glm::vec2(17, 1000)}) {
    glm::vec3 w = cam->screen_to_world(s);
    // The result lies exactly on the plane z = 0, although the camera itself stands at z = -10.
    EXPECT_EQ(w.z, 0.0f);
    expect_near(cam->world_to_screen(w), s, 1e-2f, "screen -> world -> screen");
  }
  for (glm::vec2 w : {glm::vec2(0, 0), glm::vec2(-7.5f, 4.25f), glm::vec2(100, -30)})
    expect_near(glm::vec2(cam->screen_to_world(cam->world_to_screen(glm::vec3(w, 0)))), w, 1e-3f,
                "world -> screen -> world");
}

TEST_P(CoreCameraMath, AReplacedProjectionIsUsedUntilReset) {
  glm::vec2 px = glm::vec2(GetParam().size);
  // A mirrored projection, as a mirror view sets each frame.
  cam->set_projection(glm::scale(cam->default_projection(), glm::vec3(-1, 1, 1)));
  // One world unit is px.y / 10 pixels, 108 at a height of 1080 and 76.8 at 768. It is the same
  // sideways, because the aspect makes pixels square. Mirrored, a step to the right in the world
  // goes left on the screen.
  expect_near(cam->world_to_screen({1, 0, 0}), cam->world_to_screen({0, 0, 0}) - glm::vec2(px.y / 10.0f, 0), 1e-2f,
              "mirrored");
  // The round trip holds only if screen_to_world inverts the replaced projection too, not the
  // default one.
  expect_near(glm::vec2(cam->screen_to_world(cam->world_to_screen({2, 1, 0}))), {2, 1}, 1e-4f, "mirrored round trip");
  cam->reset_projection();
  expect_near(cam->world_to_screen({1, 0, 0}), cam->world_to_screen({0, 0, 0}) + glm::vec2(px.y / 10.0f, 0), 1e-2f,
              "reset");
}

TEST_P(CoreCameraMath, AScreenSizeChangeChangesTheAspect) {
  world.set_screen_size({800, 800});
  EXPECT_FLOAT_EQ(cam->aspect(), 1.0f);
  world.set_screen_size({0, 600});  // ignored: not a screen
  EXPECT_FLOAT_EQ(cam->aspect(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Screens, CoreCameraMath, ::testing::ValuesIn(kScreens),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           // Test names may hold only letters, digits and underscores, so "16:9"
                           // becomes "aspect_16x9". Every screen name needs a colon, since the
                           // result of find is used as an index unchecked.
                           n[n.find(':')] = 'x';
                           return "aspect_" + n;
                         });

TEST(CoreMainCamera, IsTheTaggedActiveCameraElseTheFirstActiveOne) {
  engine::World world;
  EXPECT_EQ(world.main_camera(), nullptr);
  auto* first = world.create("first")->add<engine::Camera>();
  engine::GameObject* tagged = world.create("tagged");
  tagged->tag = "MainCamera";
  auto* main = tagged->add<engine::Camera>();
  EXPECT_EQ(world.main_camera(), main);
  // The fallback is found at the next call, with no frame stepped in between.
  tagged->set_active(false);
  EXPECT_EQ(world.main_camera(), first);
}

}  // namespace
