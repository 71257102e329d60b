#pragma once
// Calls to the host activity as the game logic makes them: only on the device; off it every call
// is skipped. An error raised by a call reaches the caller, which decides whether to catch it.
#include <string>
#include <vector>

#include "engine/host.h"
#include "engine/world.h"

namespace host_bridge {

// `args` as the method takes them: {""} is one empty string, {} no arguments.
inline void call(engine::World& world, const std::string& method, const std::vector<std::string>& args) {
  if (world.host().on_device()) world.host().call(method, args);
}

// A call that answers a bool; false off the device.
inline bool call_bool(engine::World& world, const std::string& method) {
  return world.host().on_device() && world.host().call_bool(method);
}

}  // namespace host_bridge
