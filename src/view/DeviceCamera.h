#pragma once
// The camera backdrop: a plane behind the gun that shows the live picture of the front or the
// rear camera. At its first frame, and again when the screen changes size (the message
// "screen_resized"), the plane is scaled to cover the screen; turning a camera on
// shows its picture on the plane's material, turned by the camera's rotation, and once the
// camera reports its real size a landscape picture is cropped to a square. The three public
// operations are called by the scene's camera controls (gunscene/camera_switch.h).
#include <string>

#include "engine/behaviour.h"
#include "engine/camera_device.h"

class DeviceCamera : public engine::Behaviour {
 public:
  void on_first_frame() override;

  void turnOnFrontCamera();
  void turnOnRearCamera();
  void turnOFF();
  void cover_screen();

  // The camera texture last started, for tools and tests (null before the first start).
  const engine::CameraTexturePtr& camera() const { return frontCam; }

 private:
  void _turnOn(const std::string& camName);
  void _determineFrontRearDeviceNames();
  void _correctlySetPlaneSoThatItShowsACorrectSquareImage(float incomingWidth, float incomingHeight);
  engine::Sequence _waitForCameraSize();

  engine::CameraTexturePtr frontCam;  // whichever camera was last turned on, front or rear
  std::string frontCamName;           // device name of the front-facing camera
  std::string rearCamName;            // device name of the rear camera
};
