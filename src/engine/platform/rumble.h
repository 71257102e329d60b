#pragma once
// Gamepad rumble, for the desktop's stand-in of the phone's vibration motor.
namespace engine::platform {

// Opens the game-controller subsystem so pads are found; cheap after the first call. Call it at
// start-up: the first opening enumerates devices and may take a few milliseconds.
bool gamepads_open();
// Rumbles the first connected gamepad for `ms` milliseconds at `strength` (0..1); in the browser
// the phone vibrates too (navigator.vibrate, where the browser has it).
// False when there is no pad or it cannot rumble.
bool rumble(int ms, float strength = 0.6f);

}  // namespace engine::platform
