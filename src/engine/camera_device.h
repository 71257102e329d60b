#pragma once
// Device cameras: the list of cameras (name, front-facing flag, rotation) and live camera
// textures. (engine/camera.h is the render camera; this is the webcam.)
//
// The path of one picture:
//   capture worker (one per playing texture): opens the device, waits for a picture, converts it
//     to RGBA into its back buffer, swaps that with the texture's ready buffer under a lock
//   main loop, World::step (Cameras::update): swaps the ready buffer into the texture's Picture
//     and bumps its version; the renderer uploads it when the picture is drawn
// No step of the main loop waits on the device: opening, reading and closing happen on the
// worker, and a stopped worker is joined only once it has finished.
//
// Backends: V4L2 webcams (platform layer) and a synthetic camera for tests and machines without
// one. A World without a backend has no cameras.
//
// In lockstep (headless runs, whose frames take whatever wall time the machine gives them) a
// backend that can follow the game's clock (the synthetic camera) delivers the pictures due by
// each frame's time, and the main loop waits until it has: a frame, and so a screenshot, shows
// the picture of the frame the run is at, however loaded the machine is. A webcam cannot follow
// a clock and stays as it is.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"

namespace engine {

struct Picture;

struct CameraDeviceInfo {
  std::string name;          // what a texture is made for
  bool front_facing = false;  // faces the user
  int rotation = 0;          // degrees the picture must turn to stand upright
};

// A picture as a backend delivers it: 8-bit RGBA, rows from the top.
struct CameraFrame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// One open device, read by its capture worker only.
class CameraStream {
 public:
  enum class Read { frame, none, lost };  // a picture; nothing within the timeout; the device is gone
  virtual ~CameraStream() = default;
  // Waits up to `timeout_ms` for the next picture and fills `out` (its buffer is reused).
  virtual Read read(CameraFrame& out, int timeout_ms, std::string& error) = 0;
  // Following a clock: the clock time up to which every picture due has been read (-1 before
  // the first read, and always for a stream that follows no clock).
  virtual double caught_up() const { return -1.0; }
};

// The game's clock in seconds, written by the main loop and read by capture workers.
using CameraClock = std::shared_ptr<const std::atomic<double>>;

class CameraBackend {
 public:
  virtual ~CameraBackend() = default;
  virtual std::vector<CameraDeviceInfo> devices() = 0;
  // Opens a device (called on a capture worker); null with `error` set when it cannot: unknown,
  // busy, gone, or no picture format this engine reads.
  virtual std::unique_ptr<CameraStream> open(const std::string& name, std::string& error) = 0;
  virtual std::string describe() const = 0;  // for the log: "V4L2", "synthetic"
  // Streams opened from now on time their pictures by `clock`; false for a backend that cannot.
  virtual bool follow_clock(CameraClock) { return false; }
};

class Cameras;

// A live camera texture: play starts the device on a worker, stop ends it. The picture keeps the
// last frame received, so it freezes when the device stops or is unplugged.
class CameraTexture {
 public:
  ~CameraTexture();  // stops
  CameraTexture(const CameraTexture&) = delete;
  CameraTexture& operator=(const CameraTexture&) = delete;

  static constexpr int kUnknownSize = 16;  // width and height until the first picture arrives

  void play();
  void stop();
  // Started and not failed. True at once after play: the device opens on the worker.
  bool is_playing() const;
  int width() const;
  int height() const;
  int video_rotation_angle() const { return rotation_; }
  const std::string& device_name() const { return name_; }
  // Why it stopped by itself ("" while none): the device failed to open or was lost.
  const std::string& failure() const { return failure_; }
  // The picture as a sprite, for a material's main texture. Lives as long as the texture.
  const SpritePtr& sprite() const { return sprite_; }
  long frames_received() const { return frames_; }

  struct Capture;  // what the capture worker shares with the texture (camera_device.cpp)

 private:
  friend class Cameras;
  CameraTexture(Cameras& owner, std::shared_ptr<CameraBackend> backend, CameraDeviceInfo info);
  void update();  // main loop: publish the newest picture, notice a failure
  // Lockstep: waits (a few seconds at most) until the worker has read every picture due by `now`.
  void catch_up(double now);

  Cameras* owner_;
  std::shared_ptr<CameraBackend> backend_;
  std::string name_;
  int rotation_;
  std::shared_ptr<Picture> picture_;
  SpritePtr sprite_;
  std::shared_ptr<Capture> capture_;  // while playing
  bool playing_ = false;
  std::string failure_;
  long frames_ = 0;
};
using CameraTexturePtr = std::shared_ptr<CameraTexture>;

// The engine's camera facility: one per World (Services::cameras).
class Cameras {
 public:
  explicit Cameras(std::shared_ptr<CameraBackend> backend = nullptr);  // null: no cameras
  ~Cameras();  // joins every worker
  Cameras(const Cameras&) = delete;
  Cameras& operator=(const Cameras&) = delete;

  std::vector<CameraDeviceInfo> devices() const;
  // A texture for a device name; a name not in the list gives a texture that fails when played.
  CameraTexturePtr make_texture(const std::string& device_name);
  // Once per frame on the main loop (World::step does it), with the frame's time in seconds.
  void update(double now_s = 0.0);
  // Lockstep (see the top of this file); false when the backend cannot follow a clock.
  bool set_lockstep();
  // Some texture is playing: its pictures keep arriving, so every frame may show a new one.
  bool playing() const;
  // Capture workers not yet joined, for leak checks.
  int workers() const;
  const std::shared_ptr<CameraBackend>& backend() const { return backend_; }

 private:
  friend class CameraTexture;
  void retire(std::shared_ptr<CameraTexture::Capture> capture);  // joined once finished
  void reap(bool wait);

  std::shared_ptr<CameraBackend> backend_;
  std::shared_ptr<std::atomic<double>> clock_;  // lockstep only
  std::vector<std::weak_ptr<CameraTexture>> textures_;
  std::vector<std::shared_ptr<CameraTexture::Capture>> retired_;
};

// ---- backends ----------------------------------------------------------------------------------

// V4L2 webcams. `device` is a node such as "/dev/video0"; "" lists the first capture device found.
std::shared_ptr<CameraBackend> make_v4l2_cameras(const std::string& device = "");

// The synthetic camera: a moving test pattern from a front and a rear device.
struct SyntheticDevice {
  CameraDeviceInfo info;
  int width = 1280, height = 720;
  int late_frames = 3;  // pictures held back after opening, so the size arrives late
  float fps = 30.0f;
};
class SyntheticCameras : public CameraBackend {
 public:
  enum class Fault { none, busy, refuses_format, unplugged };
  // Names "Synthetic Front Camera" (front-facing) and "Synthetic Rear Camera", 1280x720.
  static std::vector<SyntheticDevice> default_devices();
  explicit SyntheticCameras(std::vector<SyntheticDevice> devices = default_devices());
  ~SyntheticCameras() override;

  // The fault switch: busy and refuses_format fail the next opens; unplugged also cuts off a
  // stream that is running and takes the device out of the list; none plugs it back.
  void set_fault(const std::string& name, Fault fault);
  bool follow_clock(CameraClock clock) override;
  int open_streams() const;  // streams not yet closed, for leak checks

  std::vector<CameraDeviceInfo> devices() override;
  std::unique_ptr<CameraStream> open(const std::string& name, std::string& error) override;
  std::string describe() const override { return "synthetic"; }

  struct State;  // shared with the open streams (synthetic_camera.cpp)

 private:
  std::shared_ptr<State> state_;
};

// Reads the --camera choice: "synthetic", a V4L2 node ("/dev/video2"), "none", or "" (the first
// V4L2 device if there is one). Null for "none"; null with `error` set for anything else.
std::shared_ptr<CameraBackend> make_cameras_from_option(const std::string& choice, std::string& error);

}  // namespace engine
