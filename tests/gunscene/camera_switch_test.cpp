// The gun side's camera controls: no camera at all, the permission on the phone and off it, and
// the camera going off with the gun side.
#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/camera_device.h"
#include "engine/host.h"
#include "engine/log.h"
#include "engine/picture.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/world.h"
#include "gunscene/camera_switch.h"
#include "shared/state.h"
#include "view/DeviceCamera.h"

namespace {

// Stands in for the phone. It records method names without arguments, and call_bool always answers
// no, so the permission can come only from the flag the tests set themselves.
class PhoneHost : public engine::Host {
 public:
  bool device = true;
  std::vector<std::string> calls;
  bool refuse_with_error = false;
  bool on_device() const override { return device; }
  void call(const std::string& method, const std::vector<std::string>&) override {
    calls.push_back(method);
    // Thrown after the call is recorded, so a refused request still shows up in calls.
    if (refuse_with_error) throw std::runtime_error("the activity is gone");
  }
  bool call_bool(const std::string&) override { return false; }
};

class CameraSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override { shared::start_init::hasCameraPremission = false; }
  void TearDown() override {
    // The world goes first, while the cameras and host it points to still exist. The permission
    // flag is static and is cleared afterwards, so the next test starts without it.
    world.reset();
    shared::start_init::hasCameraPremission = false;
  }

  // Passing a null backend gives a machine with no camera at all. The host's device and error
  // flags are set by the tests before this call, so the first frame already sees them.
  void build(std::shared_ptr<engine::CameraBackend> backend) {
    cams = std::make_unique<engine::Cameras>(std::move(backend));
    engine::Services services;
    services.cameras = cams.get();
    services.host = &host;
    world = std::make_unique<engine::World>(std::vector<std::filesystem::path>{}, services);
    world->set_screen_size({1920, 1080});
    auto* cam = world->create("Main Camera");
    cam->add<engine::Camera>();
    side = world->create("InitMain");
    auto* plane = world->create("CameraPlane", side);
    renderer = plane->add<engine::SpriteRenderer>();
    renderer->sprite = engine::make_sprite(std::make_shared<engine::Picture>(10, 10), {0.5f, 0.5f}, 1.0f);
    // The plane starts hidden, so finding it shown later proves that the camera turned it on.
    renderer->shown = false;
    backdrop = plane->add<DeviceCamera>();
    controls = world->create("CameraControls", side)->add<camera_switch>();
    controls->plane = plane;
    world->run_frames(1);
  }

  // Camera pictures arrive from a worker in real time, so frames alone could run out before one
  // comes. The 2 ms pause gives the wait at least two seconds over 1000 frames, and a condition
  // that never holds ends in false instead of a hang.
  bool frames_until(const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
      world->run_frames(1);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // The backdrop has no camera until one has been started, so the pointer is tested before its
  // frame counter is read.
  bool picture_arrived() { return backdrop->camera() && backdrop->camera()->frames_received() > 0; }

  engine::LogCapture log;
  PhoneHost host;
  // Declared before the world, which uses it through the services, so that it is destroyed after
  // the world.
  std::unique_ptr<engine::Cameras> cams;
  std::unique_ptr<engine::World> world;
  engine::GameObject* side = nullptr;
  engine::SpriteRenderer* renderer = nullptr;
  DeviceCamera* backdrop = nullptr;
  camera_switch* controls = nullptr;
};

TEST_F(CameraSwitchTest, NoCameraAtAllKeepsThePlaneHiddenAndSaysSo) {
  build(nullptr);
  // Sent by name, as a button would send them. The host reports a phone here, so the empty call
  // list below shows that the camera is looked for before any permission is asked.
  for (const char* op : {"turnOnFrontCamera", "turnOnRearCamera"}) world->send(&controls->object(), op);
  EXPECT_FALSE(renderer->shown);
  EXPECT_TRUE(log.contains("no camera found on this machine: the camera backdrop stays off"));
  EXPECT_TRUE(host.calls.empty());  // nothing to ask permission for, no dialog
  EXPECT_EQ(log.count(engine::LogLevel::error), 0);
}

TEST_F(CameraSwitchTest, OnThePhoneTheCameraWaitsForThePermission) {
  build(std::make_shared<engine::SyntheticCameras>());
  controls->turnOnRearCamera();
  EXPECT_EQ(host.calls, std::vector<std::string>{"RequestCameraPremission"});
  world->run_frames(3);
  EXPECT_FALSE(renderer->shown);
  // Only the flag changes; the control is not used again. The earlier request has to be still
  // pending, and the device name below proves that it remembered the rear camera.
  shared::start_init::hasCameraPremission = true;  // the host's answer, through the global script
  ASSERT_TRUE(frames_until([&] { return picture_arrived(); }));
  EXPECT_EQ(backdrop->camera()->device_name(), "Synthetic Rear Camera");
  // No frame runs between this call and the check, so the plane must be hidden by the call itself.
  controls->turnOFF();
  EXPECT_FALSE(renderer->shown);
}

TEST_F(CameraSwitchTest, AFailedPermissionRequestIsLoggedAndForgotten) {
  host.refuse_with_error = true;
  build(std::make_shared<engine::SyntheticCameras>());
  controls->turnOnFrontCamera();
  EXPECT_TRUE(log.contains("the activity is gone"));
  // Granting the permission now would start a request that was still pending, as in the test
  // above. The camera staying null shows that none is left.
  shared::start_init::hasCameraPremission = true;
  world->run_frames(2);
  EXPECT_EQ(backdrop->camera(), nullptr);  // the request was dropped with the error
}

// The permission is the check's and the host's answer alone: using a webcam on the desktop must
// not make the torch switch think it may turn the per-shot torch on.
TEST_F(CameraSwitchTest, OffThePhoneTheCameraStartsWithoutGrantingThePermission) {
  host.device = false;
  build(std::make_shared<engine::SyntheticCameras>());
  controls->turnOnFrontCamera();
  EXPECT_TRUE(host.calls.empty());
  ASSERT_TRUE(frames_until([&] { return picture_arrived(); }));
  // A received picture is counted on the camera itself; these extra frames let the backdrop take
  // it up and show the plane.
  world->run_frames(3);
  EXPECT_TRUE(renderer->shown);
  EXPECT_FALSE(shared::start_init::hasCameraPremission);
}

TEST_F(CameraSwitchTest, LeavingTheGunSideTurnsTheCameraOff) {
  host.device = false;
  build(std::make_shared<engine::SyntheticCameras>());
  controls->turnOnRearCamera();
  ASSERT_TRUE(frames_until([&] { return picture_arrived(); }));
  side->set_active(false);
  // Hiding the side stops the camera at once, though the backdrop still holds the object. Its
  // worker winds down in its own time, so the count of workers is waited for rather than checked
  // straight away.
  EXPECT_FALSE(backdrop->camera()->is_playing());
  EXPECT_TRUE(frames_until([&] { return cams->workers() == 0; }));
}

}  // namespace
