// The camera backdrop over the synthetic camera: the plane's fit to 16:9, 4:3 and portrait
// screens, front and rear, the rotation, the late size and the square crop, turning off.
#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/camera_device.h"
#include "engine/log.h"
#include "engine/picture.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/world.h"
#include "view/DeviceCamera.h"

namespace {

using engine::SyntheticDevice;

// Drives the camera backdrop against synthetic capture devices and checks what reaches the plane,
// its material and the log. The tests call build() first: it makes the devices, the camera service
// and a world with one camera and a hidden plane, then runs a frame so the backdrop can start.
// Capture runs on a worker in real time, so checks that depend on delivered pictures or stopped
// workers poll with frames_until() instead of counting frames.
SyntheticDevice device(const char* name, bool front, int w, int h, int rotation = 0) {
  SyntheticDevice d{{name, front, rotation}};
  d.width = w, d.height = h;
  return d;
}

class DeviceCameraTest : public ::testing::Test {
 protected:
  void build(std::vector<SyntheticDevice> devices, glm::ivec2 screen = {1920, 1080}, float ortho = 5.0f) {
    // A test may call build() repeatedly. The old world goes first, because it still refers to the
    // Cameras object that is replaced below.
    world.reset();
    synthetic = std::make_shared<engine::SyntheticCameras>(std::move(devices));
    cams = std::make_unique<engine::Cameras>(synthetic);
    engine::Services services;
    services.cameras = cams.get();
    world = std::make_unique<engine::World>(std::vector<std::filesystem::path>{}, services);
    world->set_screen_size(screen);
    world->time().fixed_dt = 1 / 60.f;
    auto* cam = world->create("Main Camera");
    cam->tag = "MainCamera";
    cam->position = {0, 0, -10};
    // The orthographic size is half the visible height: 5 gives 10 units, and at 1920 x 1080 a
    // width of 10 * 16 / 9 = 17.78.
    cam->add<engine::Camera>()->orthographic_size = ortho;
    plane = world->create("CameraPlane");
    renderer = plane->add<engine::SpriteRenderer>();
    // 10 x 10 units at unit scale, as the scene's plane.
    renderer->sprite = engine::make_sprite(std::make_shared<engine::Picture>(10, 10), {0.5f, 0.5f}, 1.0f);
    renderer->shown = false;
    renderer->material = std::make_shared<engine::Material>();
    backdrop = plane->add<DeviceCamera>();
    // The first frame lets the backdrop fit the plane, so tests can read its scale as soon as
    // build() returns.
    world->run_frames(1);
  }

  // Frames until `done` holds, with a little real time each so the capture worker gets on.
  bool frames_until(const std::function<bool()>& done) {
    // Gives up after 1000 rounds, at least 2 seconds of sleeping. The condition is tested after a
    // frame, so the world advances at least once even if it already holds.
    for (int i = 0; i < 1000; ++i) {
      world->run_frames(1);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // The backdrop logs this once the picture size is usable; the tests take it as the sign that the
  // crop has been set.
  bool cropped() { return log.contains("the width/height values are now meaningful."); }

  // Declared first, so it is destroyed last and is still there while the members below are torn
  // down.
  engine::LogCapture log;
  std::shared_ptr<engine::SyntheticCameras> synthetic;
  std::unique_ptr<engine::Cameras> cams;  // outlives the World, as in the program
  std::unique_ptr<engine::World> world;
  // These three point into the current world and are set again by each build(); copies kept from
  // an earlier build must not be used.
  engine::GameObject* plane = nullptr;
  engine::SpriteRenderer* renderer = nullptr;
  DeviceCamera* backdrop = nullptr;
};

// The scale is the larger side of the view divided by the plane's 10 units. At 1024 x 768 with
// size 4.2 the height is 8.4 and the width 11.2, giving 1.12; in portrait the width is only 5.625,
// so the height of 10 gives 1.
TEST_F(DeviceCameraTest, ThePlaneCoversTheScreen) {
  struct Case {
    glm::ivec2 screen;
    float ortho, scale;
  } cases[] = {
      {{1920, 1080}, 5.0f, 1.7778f},  // 16:9: W 17.78 > H 10
      {{1024, 768}, 4.2f, 1.12f},     // 4:3: W 11.2, H 8.4
      {{1080, 1920}, 5.0f, 1.0f},     // portrait: the height decides
  };
  for (const Case& c : cases) {
    build(engine::SyntheticCameras::default_devices(), c.screen, c.ortho);
    EXPECT_NEAR(plane->scale.x, c.scale, 1e-3f) << c.screen.x << "x" << c.screen.y;
    EXPECT_NEAR(plane->scale.y, c.scale, 1e-3f);
    EXPECT_EQ(plane->scale.z, 1.0f);
    EXPECT_FALSE(renderer->shown);  // hidden until a camera is turned on
  }
}

TEST_F(DeviceCameraTest, FrontAndRearFindTheirDevicesAndTheLastOfAKindWins) {
  build({device("Cam A", false, 640, 480), device("Cam B", true, 640, 480), device("Cam C", false, 640, 480)});
  // Cam A and Cam C are both rear cameras. The scan does not stop at the first match, so Cam C is
  // the one powered up.
  backdrop->turnOnRearCamera();
  EXPECT_TRUE(log.contains("... 0 devices[i].name:Cam A"));
  EXPECT_TRUE(log.contains("that's a front camera .. Cam B"));
  EXPECT_TRUE(log.contains("that's a rear camera .. Cam C"));
  EXPECT_TRUE(log.contains("powering up this cam name: Cam C"));
  EXPECT_TRUE(log.contains("isPlaying is now true ..........."));
  EXPECT_TRUE(renderer->shown);
  EXPECT_EQ(renderer->material->main_texture, backdrop->camera()->sprite());
  backdrop->turnOnFrontCamera();
  EXPECT_EQ(backdrop->camera()->device_name(), "Cam B");
  // The new camera is in place at once, but the old worker winds down in its own time, so the
  // count is polled.
  EXPECT_TRUE(frames_until([&] { return cams->workers() == 1; }));  // the rear one stopped
}

// A landscape picture is cropped to a square by tiling x with height / width, here 720 / 1280 =
// 0.5625. Portrait and square pictures keep a tiling of 1 on both axes.
TEST_F(DeviceCameraTest, PictureShapeDecidesTheCrop) {
  struct Case {
    int w, h;
    glm::vec2 scale;
  } cases[] = {{1280, 720, {0.5625f, 1.0f}}, {720, 1280, {1.0f, 1.0f}}, {640, 640, {1.0f, 1.0f}}};
  for (const Case& c : cases) {
    build({device("Rear", false, c.w, c.h)});
    // build() does not empty the log, so without this the previous case's message would satisfy
    // cropped() at once.
    log.clear();
    backdrop->turnOnRearCamera();
    ASSERT_TRUE(frames_until([&] { return cropped(); })) << c.w << "x" << c.h;
    // The size came late: the sequence waited (two lines a frame) before it was meaningful.
    EXPECT_TRUE(log.contains("the width/height values are not yet ready."));
    // 16 x 16 is the size reported before the real one is known, so both sizes must turn up in the
    // log.
    EXPECT_TRUE(log.contains("16 16"));
    EXPECT_TRUE(log.contains(std::to_string(c.w) + " " + std::to_string(c.h)));
    // Comparing with w > h also checks that the landscape message is absent for the other two
    // shapes.
    EXPECT_EQ(log.contains("usual situation, raw shape is landscape. newTilingFactor 0.5625"), c.w > c.h);
    EXPECT_NEAR(renderer->material->texture_scale.x, c.scale.x, 1e-5f);
    EXPECT_EQ(renderer->material->texture_scale.y, c.scale.y);
  }
}

TEST_F(DeviceCameraTest, TheRotationIsReadOnceAtTheStart) {
  build({device("Rear", false, 1280, 720, 90)});
  backdrop->turnOnRearCamera();
  EXPECT_NEAR(plane->angle(), -90.0f, 1e-3f);
  // Overwriting the angle exposes a second read: that would bring back -90.
  plane->set_angle(0.0f);
  ASSERT_TRUE(frames_until([&] { return cropped(); }));
  EXPECT_EQ(plane->angle(), 0.0f);  // not read again
}

TEST_F(DeviceCameraTest, NoCameraOfTheKindShowsThePlaneAndStartsNothing) {
  build({device("Front", true, 640, 480)});
  backdrop->turnOnRearCamera();
  EXPECT_TRUE(log.contains("no such camera as "));
  EXPECT_FALSE(log.contains("powering up"));
  EXPECT_TRUE(renderer->shown);
  // The pointer stays null after a failed start, so callers must check it before using the camera.
  EXPECT_EQ(backdrop->camera(), nullptr);
  EXPECT_EQ(log.count(engine::LogLevel::error), 0);
}

TEST_F(DeviceCameraTest, TurnOffStopsTheCameraAndHidesThePlane) {
  build({device("Rear", false, 1280, 720)});
  backdrop->turnOFF();  // nothing started yet: only hides
  EXPECT_FALSE(renderer->shown);
  backdrop->turnOnRearCamera();
  // Waiting for a picture proves the stream was open, so the last check sees it close rather than
  // never having opened.
  ASSERT_TRUE(frames_until([&] { return backdrop->camera()->frames_received() > 0; }));
  backdrop->turnOFF();
  EXPECT_FALSE(backdrop->camera()->is_playing());
  EXPECT_FALSE(renderer->shown);
  // Playing and visibility change at once, while the worker and its stream are released later.
  EXPECT_TRUE(frames_until([&] { return cams->workers() == 0 && synthetic->open_streams() == 0; }));
}

TEST_F(DeviceCameraTest, AnUnpluggedCameraFreezesAndTurningOnAgainRecovers) {
  build({device("Rear", false, 1280, 720)});
  backdrop->turnOnRearCamera();
  ASSERT_TRUE(frames_until([&] { return cropped(); }));
  synthetic->set_fault("Rear", engine::SyntheticCameras::Fault::unplugged);
  ASSERT_TRUE(frames_until([&] { return !backdrop->camera()->is_playing(); }));
  EXPECT_TRUE(log.contains("camera \"Rear\" stopped sending pictures: it was unplugged"));
  EXPECT_TRUE(renderer->shown);  // the last picture stays on the plane
  synthetic->set_fault("Rear", engine::SyntheticCameras::Fault::none);
  backdrop->turnOnRearCamera();
  EXPECT_TRUE(frames_until([&] { return backdrop->camera()->frames_received() > 0; }));
}

}  // namespace
