#pragma once
// The host activity on the desktop. Off the device (the default) every call is skipped. With
// --device it plays the phone's part: it logs each call as "[host] Method args", keeps a camera
// permission that the user grants or refuses in a small dialog, blinks the screen for the torch,
// rumbles a gamepad and shakes the view for vibration, shows adverts and rewarded videos as
// overlays, and answers through the callbacks the game expects. Answers are queued and delivered
// as messages from update(), on the main loop, never from inside the call that caused them.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/host.h"
#include "engine/scene.h"

namespace engine {
class World;
}

namespace app {

// The classes whose active objects receive the host's answers.
struct HostReceivers {
  std::string global_script = "_initScript_globalVar";  // the camera permission
  std::string mode_object = "GameModeSelection";        // rewarded videos
  std::string loading_screen = "LevelAsyncLoading";     // continue after the start advert
};

class DesktopHost : public engine::Host {
 public:
  // Seconds of real time the overlays take.
  static constexpr float kFlashSeconds = 0.08f;
  static constexpr float kShakeSeconds = 0.1f;
  static constexpr int kVibrateMs = 50;
  static constexpr float kVideoSeconds = 5.0f;         // a rewarded video plays this long
  static constexpr float kVideoReloadSeconds = 3.0f;   // until the next video is ready

  DesktopHost(engine::World& world, bool device, HostReceivers receivers = {});
  // Destroy it before its World: it gives the World back its own host, so the moments that run
  // while the World tears down never reach a host that is gone.
  ~DesktopHost() override;
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;

  bool on_device() const override { return device_; }
  void call(const std::string& method, const std::vector<std::string>& args) override;
  bool call_bool(const std::string& method) override;
  void update(float real_dt) override;
  double next_change() const override;

  // The emulated phone's state, for tests and tools.
  bool camera_permission() const { return permission_; }
  void set_camera_permission(bool granted);  // kept in the store for the next run
  bool video_ready() const { return video_ready_; }
  void set_video_ready(bool ready) { video_ready_ = ready, reload_left_ = 0.0f; }
  // The dialog on screen: "permission", "advert", "video", or "" when none.
  std::string showing() const;
  bool banner_shown() const;
  float flash_alpha() const;  // 0 when the flash has faded
  // The gamepad motor; the default is the platform's. Returns whether a pad rumbled.
  void set_rumble(std::function<bool(int ms)> rumble) { rumble_ = std::move(rumble); }

  // Names of the overlay objects (a script can `tap DeviceAllow`).
  static constexpr const char* kRoot = "_DeviceHost";
  static constexpr const char* kAllow = "DeviceAllow";
  static constexpr const char* kDeny = "DeviceDeny";
  static constexpr const char* kAdvertClose = "DeviceAdvertClose";
  static constexpr const char* kVideoFinish = "DeviceVideoFinish";
  static constexpr const char* kVideoClose = "DeviceVideoClose";

 private:
  enum class Modal { none, permission, advert, start_advert, video };
  enum class Choice { none, allow, deny, close, finish };
  struct Callback {
    std::string receiver_class;  // delivered to every active object carrying this class
    std::string op;
    std::string arg;
  };
  struct Overlay;

  bool known(const std::string& method) const;
  void act(const std::string& method);
  void request_modal(Modal m);
  void show_next_modal();
  void close_modal(Choice how);
  void answer(std::string receiver_class, std::string op, std::string arg);
  void deliver_callbacks();
  void advance_flash(float dt);
  void advance_shake(float dt);
  void advance_video(float dt);
  void start_shake();
  Overlay& overlay();  // built on first use, rebuilt if a scene load took it away

  engine::World& world_;
  bool device_;
  HostReceivers receivers_;
  bool permission_ = false;
  bool video_ready_ = true;
  float reload_left_ = 0.0f;
  bool continued_after_start_advert_ = false;
  bool banner_wanted_ = false;
  std::function<bool(int)> rumble_;

  std::deque<Callback> callbacks_;
  std::deque<Modal> modal_queue_;
  Modal modal_ = Modal::none;
  Choice choice_ = Choice::none;  // set by a button, acted on in update()
  float video_time_ = 0.0f;

  float flash_left_ = 0.0f;
  float shake_left_ = 0.0f;
  float shake_phase_ = 0.0f;
  engine::ObjRef shaken_camera_;
  glm::vec3 shake_offset_{0.0f};

  std::unique_ptr<Overlay> overlay_;
};

}  // namespace app
