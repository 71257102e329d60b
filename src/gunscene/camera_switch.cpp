/*
 * Turns button presses into messages for the backdrop plane. An operation travels as a message
 * name: request() drops it, parks it in waiting_ or gives it to pass_on(), which sends it to the
 * plane. While a name is parked, on_frame() polls the shared permission flag and sends it on once
 * the flag is set. Switching off or leaving this side empties waiting_, so a late grant starts
 * nothing.
 */
#include "gunscene/camera_switch.h"

#include <stdexcept>
#include <utility>

#include "engine/camera_device.h"
#include "engine/log.h"
#include "shared/state.h"
#include "shared/timed_note.h"
#include "view/DeviceCamera.h"

void camera_switch::turnOnFrontCamera() { request("turnOnFrontCamera"); }
void camera_switch::turnOnRearCamera() { request("turnOnRearCamera"); }

void camera_switch::turnOFF() {
  waiting_.clear();
  pass_on("turnOFF");
}

void camera_switch::request(const char* op) {
  if (world().cameras().devices().empty()) {
    engine::log_info("no camera found on this machine: the camera backdrop stays off");
    show_note(kNoCamera);
    return;
  }
  engine::Host& host = world().host();
  if (host.on_device() && !shared::start_init::hasCameraPremission) {
    // A later press overwrites the parked name: front and then rear before the grant sends only
    // "turnOnRearCamera".
    waiting_ = op;
    engine::log_info("the camera backdrop waits for the camera permission");
    try {
      host.call("RequestCameraPremission", {});
    } catch (const std::exception& e) {
      engine::log_error(e.what());
      // A failed call counts as a refusal; with nothing parked, only another press asks again.
      shared::start_init::hasCameraPremission = false;
      waiting_.clear();
    }
    return;
  }
  waiting_.clear();
  pass_on(op);
}

// A line by the media panel says why a camera button did nothing, for a few seconds.
void camera_switch::show_note(const std::string& text) { shared::show_note(*this, note.get(), text, kNoteSeconds, "hide_note"); }

void camera_switch::hide_note() { shared::hide_note(note.get()); }

void camera_switch::pass_on(const char* op) {
  if (engine::GameObject* p = plane.get()) world().send(p, op);
  else engine::log_error("the camera controls have no backdrop plane");
}

void camera_switch::on_frame() {
  if (!waiting_.empty() && shared::start_init::hasCameraPremission) {
    // Emptied before sending, so the operation goes out once and not on each following frame.
    std::string op = std::exchange(waiting_, std::string());
    pass_on(op.c_str());
  }
}

void camera_switch::on_deactivate() {
  waiting_.clear();
  // Called directly: the plane goes inactive with this side and a message might not reach it.
  if (auto* backdrop = engine::part_of<DeviceCamera>(plane.get())) backdrop->turnOFF();
}

SALVO_CLASS(camera_switch) {
  c.field("plane", &camera_switch::plane);
  c.field("note", &camera_switch::note);
  c.op("hide_note", &camera_switch::hide_note);
  c.op("turnOnFrontCamera", &camera_switch::turnOnFrontCamera);
  c.op("turnOnRearCamera", &camera_switch::turnOnRearCamera);
  c.op("turnOFF", &camera_switch::turnOFF);
}
