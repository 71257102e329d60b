#pragma once
// The host activity: the phone's native side (adverts, vibration, torch, camera permission,
// analytics). Reached by method name; answers come back later as messages on the main loop.
#include <limits>
#include <string>
#include <vector>

namespace engine {

class Host {
 public:
  virtual ~Host() = default;
  virtual bool on_device() const = 0;
  // Off the device the caller skips the call; on it a call may throw std::runtime_error.
  virtual void call(const std::string& method, const std::vector<std::string>& args) = 0;
  virtual bool call_bool(const std::string& method) = 0;
  // Advances host-side work (overlays, pending callbacks) once per frame.
  virtual void update(float /*real_dt*/) {}
  // Real seconds until update() next changes something on screen or delivers an answer: 0 while
  // it has work every frame, infinity while it waits for nothing. See World::next_change.
  virtual double next_change() const { return std::numeric_limits<double>::infinity(); }
};

// The host off the device: every call is skipped.
class NullHost : public Host {
 public:
  bool on_device() const override { return false; }
  void call(const std::string&, const std::vector<std::string>&) override {}
  bool call_bool(const std::string&) override { return false; }
};

}  // namespace engine
