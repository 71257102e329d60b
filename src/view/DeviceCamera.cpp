/*
 * Shows a device camera's live picture on a sprite plane that fills the view. Turning a camera on
 * first refreshes the device names, then _turnOn stops the running texture, puts a new one on the
 * plane's material, starts it and turns the plane upright. A sequence then polls the texture once
 * a frame until its size is known and sets the crop. These steps share frontCam, which turnOFF
 * stops but keeps.
 */
#include "view/DeviceCamera.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/camera.h"
#include "engine/field_codec.h"
#include "engine/log.h"
#include "engine/render.h"

void DeviceCamera::on_first_frame() { cover_screen(); }

void DeviceCamera::cover_screen() {
  auto* renderer = object().get<engine::SpriteRenderer>();
  engine::Camera* cam = world().main_camera();
  if (!renderer || !cam) return;
  // The bounds are measured at scale 1; otherwise a second call would measure the plane as already
  // enlarged.
  object().scale = {1.0f, 1.0f, 1.0f};
  glm::vec2 lo, hi;
  renderer->bounds(lo, hi);
  float w = hi.x - lo.x, h = hi.y - lo.y;
  if (w <= 0.0f || h <= 0.0f) return;  // a plane with nothing to draw has nothing to fit
  glm::ivec2 screen = world().screen_size();
  float H = 2.0f * cam->orthographic_size;
  float W = H / float(screen.y) * float(screen.x);
  float sx = W / w;
  object().scale = {sx, 1.0f, 1.0f};
  float sy = H / h;
  // The larger factor covers both directions, and the overhang falls outside the view. With
  // orthographic_size 5 on a 1280 by 720 screen the view is 17.78 by 10; a 10 by 10 plane gets sx
  // 1.78 and sy 1, so both axes take 1.78.
  float s = std::max(sx, sy);
  object().scale = {s, s, 1.0f};
}

void DeviceCamera::turnOnFrontCamera() {
  _determineFrontRearDeviceNames();
  _turnOn(frontCamName);
}

void DeviceCamera::turnOnRearCamera() {
  _determineFrontRearDeviceNames();
  _turnOn(rearCamName);
}

void DeviceCamera::turnOFF() {
  if (frontCam && frontCam->is_playing()) frontCam->stop();
  if (auto* renderer = object().get<engine::SpriteRenderer>()) renderer->shown = false;
}

void DeviceCamera::_determineFrontRearDeviceNames() {
  std::vector<engine::CameraDeviceInfo> devices = world().cameras().devices();
  // With several cameras facing the same way, the last one in the list gives its name.
  for (size_t i = 0; i < devices.size(); ++i) {
    const std::string& name = devices[i].name;
    engine::log_debug("... " + std::to_string(i) + " devices[i].name:" + name);
    if (devices[i].front_facing) {
      frontCamName = name;
      engine::log_debug("that's a front camera .. " + name);
    } else {
      rearCamName = name;
      engine::log_debug("that's a rear camera .. " + name);
    }
  }
}

void DeviceCamera::_turnOn(const std::string& camName) {
  auto* renderer = object().get<engine::SpriteRenderer>();
  if (renderer) renderer->shown = true;
  if (camName.empty()) {
    engine::log_debug("no such camera as " + camName);
    return;
  }
  engine::log_debug("powering up this cam name: " + camName);
  // One device cannot be opened twice, and only the last camera is kept: the one running stops.
  if (frontCam) frontCam->stop();
  // The old sequence still holds the texture just stopped and would go on polling it, so it ends
  // before the new one starts.
  stop_sequence("_waitForCameraSize");
  frontCam = world().cameras().make_texture(camName);
  if (renderer) {
    if (!renderer->material) renderer->material = std::make_shared<engine::Material>();
    renderer->material->main_texture = frontCam->sprite();
  }
  frontCam->play();
  if (frontCam->is_playing()) engine::log_debug("isPlaying is now true ...........");
  start_sequence("_waitForCameraSize", _waitForCameraSize());
  int a = frontCam->video_rotation_angle();
  // The plane turns against the reported angle, 90 giving -90 degrees about z. The parent's
  // rotation is taken out below because object().rotation is local.
  glm::quat upright = glm::angleAxis(glm::radians(float(-a)), glm::vec3(0.0f, 0.0f, 1.0f));
  engine::GameObject* parent = object().parent();
  object().rotation = parent ? glm::inverse(parent->world_rotation()) * upright : upright;
}

engine::Sequence DeviceCamera::_waitForCameraSize() {
  // The texture is held here, so a camera turned on meanwhile does not change what this waits for.
  engine::CameraTexturePtr cam = frontCam;
  while (cam->width() < 100) {
    engine::log_debug("the width/height values are not yet ready.");
    engine::log_debug(std::to_string(cam->width()) + " " + std::to_string(cam->height()));
    co_await engine::next_frame();
  }
  engine::log_debug("the width/height values are now meaningful.");
  engine::log_debug(std::to_string(cam->width()) + " " + std::to_string(cam->height()));
  _correctlySetPlaneSoThatItShowsACorrectSquareImage(float(cam->width()), float(cam->height()));
}

void DeviceCamera::_correctlySetPlaneSoThatItShowsACorrectSquareImage(float incomingWidth, float incomingHeight) {
  if (!(incomingWidth > incomingHeight)) return;
  auto* renderer = object().get<engine::SpriteRenderer>();
  // A 1280 by 720 picture gives t = 0.5625, so the plane samples 720 of its 1280 columns at full
  // height. Square and upright pictures have already returned.
  float t = incomingHeight / incomingWidth;
  engine::log_debug("usual situation, raw shape is landscape. newTilingFactor " + engine::show_float(t));
  if (renderer && renderer->material) renderer->material->texture_scale = {t, 1.0f};
}

SALVO_CLASS(DeviceCamera) {
  c.op("turnOnFrontCamera", &DeviceCamera::turnOnFrontCamera);
  c.op("turnOnRearCamera", &DeviceCamera::turnOnRearCamera);
  c.op("turnOFF", &DeviceCamera::turnOFF);
  c.op("screen_resized", &DeviceCamera::cover_screen);
}
