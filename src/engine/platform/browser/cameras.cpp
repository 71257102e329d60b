// Device cameras in the browser build: a page reaches no V4L2 device and has no libjpeg-turbo,
// so the webcam backend finds none and the camera facility offers no cameras (the backdrop then
// stays off, as on a desktop without a webcam). Its capture workers would need threads the
// browser build does not have.
#include "engine/camera_device.h"

namespace engine {

std::shared_ptr<CameraBackend> make_v4l2_cameras(const std::string&) { return nullptr; }

}  // namespace engine
