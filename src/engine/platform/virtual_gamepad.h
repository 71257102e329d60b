#pragma once
// A game controller that exists only inside the program, so a test can work the gamepad path of
// the real window from outside: each line on standard input, "BUTTON down" or "BUTTON up" with
// SDL's button names (a, b, x, y, back, leftshoulder ...), moves one of its buttons, and SDL then
// delivers it like any pad's (device added, button down/up). "unplug" pulls the pad out (device
// removed) and "plug" puts it back as a new pad. Read without blocking, once a frame.
#include <SDL.h>

#include <string>

namespace engine::platform {

class VirtualGamepad {
 public:
  VirtualGamepad() = default;
  ~VirtualGamepad();
  VirtualGamepad(const VirtualGamepad&) = delete;
  VirtualGamepad& operator=(const VirtualGamepad&) = delete;

  // Attaches the pad; false, logged, when SDL cannot make one.
  bool attach();
  // Applies the complete lines waiting on standard input; a bad line is logged and skipped. A
  // button moves at most once a call: a second line for it waits for the next.
  void pump();
  // Applies one line; false, logged, when it names no button or no state.
  bool apply(const std::string& line);
  // Pulls the pad out, as a cable would; attach() plugs it in again.
  void detach();

 private:
  SDL_Joystick* joystick_ = nullptr;
  int device_ = -1;
  std::string pending_;  // input read so far without its line break
  bool input_closed_ = false;
  bool reading_ = false;  // standard input is read from the first attach on
  int stdin_flags_ = -1;  // restored on the way out: the descriptor may be shared with a shell
};

}  // namespace engine::platform
