#include "engine/platform/virtual_gamepad.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "engine/log.h"
#include "engine/platform/rumble.h"

namespace engine::platform {
namespace {
constexpr size_t kLongestLine = 256;  // "leftshoulder down" is 17
}  // namespace

VirtualGamepad::~VirtualGamepad() {
  if (stdin_flags_ >= 0) fcntl(STDIN_FILENO, F_SETFL, stdin_flags_);
  detach();
}

void VirtualGamepad::detach() {
  if (joystick_) SDL_JoystickClose(joystick_);
  if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
  joystick_ = nullptr;
  device_ = -1;
}

bool VirtualGamepad::attach() {
  if (joystick_) return true;
  // A test's window may never have the focus (hidden, or no window manager): its pad works anyway.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (!gamepads_open()) return false;
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Salvo virtual gamepad";
  device_ = SDL_JoystickAttachVirtualEx(&desc);
  if (device_ >= 0) joystick_ = SDL_JoystickOpen(device_);
  if (!joystick_) {
    log_error(std::string("cannot attach the virtual gamepad: ") + SDL_GetError());
    return false;
  }
  if (reading_) return true;  // plugged in again
  reading_ = true;
  // The frame loop must never wait on a test's input.
  stdin_flags_ = fcntl(STDIN_FILENO, F_GETFL);
  if (stdin_flags_ >= 0) fcntl(STDIN_FILENO, F_SETFL, stdin_flags_ | O_NONBLOCK);
  log_info("virtual gamepad attached: lines \"BUTTON down|up\" on standard input press its buttons");
  return true;
}

void VirtualGamepad::pump() {
  if (!reading_ || input_closed_) return;
  char buf[256];
  ssize_t n;
  while ((n = read(STDIN_FILENO, buf, sizeof buf)) > 0) pending_.append(buf, size_t(n));
  if (n == 0) input_closed_ = true;
  // SDL reads a virtual button's state once a frame, so a press and its release applied in the
  // same frame would never be seen: a line that moves a button moved already waits for the next.
  std::vector<std::string> moved;
  for (size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1)) {
    std::string line = pending_.substr(0, end), name;
    std::istringstream(line) >> name;
    if (std::find(moved.begin(), moved.end(), name) != moved.end()) break;
    moved.push_back(name);
    apply(line);
  }
  if (pending_.size() > kLongestLine) {
    log_error("virtual gamepad: a line longer than " + std::to_string(kLongestLine) + " bytes, dropped");
    pending_.clear();
  }
}

bool VirtualGamepad::apply(const std::string& line) {
  std::istringstream words(line);
  std::string name, state, extra;
  words >> name >> state >> extra;
  if (name.empty()) return true;  // a blank line
  if ((name == "unplug" || name == "plug") && state.empty()) {
    if (name == "unplug") detach();
    return name == "unplug" || attach();
  }
  if (!joystick_) {
    log_error("virtual gamepad: \"" + line + "\" while it is unplugged");
    return false;
  }
  SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
  if (button == SDL_CONTROLLER_BUTTON_INVALID || (state != "down" && state != "up") || !extra.empty()) {
    log_error("virtual gamepad: \"" + line + "\" is not BUTTON down|up");
    return false;
  }
  SDL_JoystickSetVirtualButton(joystick_, button, state == "down" ? SDL_PRESSED : SDL_RELEASED);
  return true;
}

}  // namespace engine::platform
