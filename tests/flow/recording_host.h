#pragma once
// A host that records what the game asks of the phone, answers the camera permission question
// as told, and can fail one method the way a broken bridge does.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/host.h"

namespace flow_test {

class RecordingHost : public engine::Host {
 public:
  bool device = true;
  bool permission = false;  // the answer to HasCameraaPremission
  std::string fails;        // a method that throws
  std::vector<std::string> calls;  // "Method" or "Method arg arg"

  bool on_device() const override { return device; }
  void call(const std::string& method, const std::vector<std::string>& args) override {
    std::string c = method;
    for (auto& a : args) c += " \"" + a + "\"";
    calls.push_back(c);
    if (method == fails) throw std::runtime_error(method + " failed");
  }
  bool call_bool(const std::string& method) override {
    calls.push_back(method);
    return method == "HasCameraaPremission" && permission;
  }
  int count(const std::string& call) const { return int(std::count(calls.begin(), calls.end(), call)); }
  bool called(const std::string& method) const {
    return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(method, 0) == 0; });
  }
};

}  // namespace flow_test
