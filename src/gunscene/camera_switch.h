#pragma once
// The scene's camera controls: the gun side's media panel has a button for each of the camera
// backdrop's three operations (front, rear, off), bound here; any other control (a settings
// toggle, a menu switch) reaches the backdrop the same way, by sending "turnOnFrontCamera",
// "turnOnRearCamera" or "turnOFF" to "CameraControls".
//
// It stands between the buttons and the backdrop for what the backdrop leaves to others:
// - with no camera at all, nothing is turned on: the plane stays hidden, and the log and a line
//   by the media panel say why;
// - on the phone (or with --device) a camera starts only with the camera permission: without it
//   the host is asked, as the torch switch asks, and the camera starts once it is granted;
// - off the phone no permission is asked for and none is granted: the camera starts at once, and
//   the permission (which also lets the torch switch work) stays what the check and the host's
//   answer made it; a desktop has no torch to switch;
// - leaving the gun side turns the camera off, so no webcam runs behind the menu.
#include <string>

#include "engine/behaviour.h"

class camera_switch : public engine::Behaviour {
 public:
  engine::ObjRef plane;  // the object carrying the DeviceCamera backdrop
  engine::ObjRef note;   // a label that says "No camera found" when a button finds none
  static constexpr const char* kNoCamera = "No camera found";
  static constexpr float kNoteSeconds = 3.0f;

  void on_frame() override;
  void on_deactivate() override;

  void turnOnFrontCamera();
  void turnOnRearCamera();
  void turnOFF();
  void hide_note();

 private:
  // The operation a button asked for that waits for the permission ("" when none).
  std::string waiting_;
  void request(const char* op);
  void pass_on(const char* op);
  void show_note(const std::string& text);
};
