/*
 * Plays the phone's part on a desktop by turning named calls into flags, timers and queues, which
 * a per-frame update then acts on. Calls reach act(), which starts timers, queues dialogs or
 * queues answers. update() settles the dialog the user answered, shows the next one, runs the
 * video, flash and banner, counts down the video reload, shakes the camera and delivers the queued
 * answers last. One dialog is up at a time, held in modal_, while the others wait in modal_queue_.
 * Buttons only record a choice_, so a dialog closes in the next update and not inside the click.
 * The overlay objects are built when first needed and built again if their root is gone.
 */
#include "app/desktop_host.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "core/settings_keys.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/platform/rumble.h"
#include "engine/registry.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace app {
namespace {

// Methods the phone's side answers to; anything else is a misspelt call.
const std::set<std::string, std::less<>> kMethods = {
    "HideBanner", "ShowStartInterstital", "ShowBanner", "Vantrix_Reklame", "RateOnBack",
    "FlurryCall", "callFlurry_single", "Rate", "Share", "More", "show_custom_exit",
    "HasCameraaPremission", "RequestCameraPremission", "Vibrate", "Flash", "reklama_Home_NoAdmob",
    "ImaLiVideoReward", "ShowRewardVide0",
};

// Scaled by the camera's orthographic size, so the shake looks equally strong at any zoom: with a
// size of 5 the offset peaks at 0.03 units.
constexpr float kShakeAmplitude = 0.006f;  // of the camera's half height
constexpr float kFlashPeak = 0.85f;
constexpr int kOverlayOrder = 1000;        // above every interface of the game

// Puts each argument in quotes after the name, so an empty argument still shows in the log as "".
std::string describe(const std::string& method, const std::vector<std::string>& args) {
  std::string s = method;
  for (auto& a : args) s += " \"" + a + "\"";
  return s;
}

// Every overlay object is made through here, directly or by full() and label(), so each has a
// UiRect that later code can fetch without a null check.
engine::GameObject* rect(engine::World& w, const char* name, engine::GameObject* parent, glm::vec2 anchor_min,
                         glm::vec2 anchor_max, glm::vec2 pos, glm::vec2 size) {
  engine::GameObject* o = w.create(name, parent);
  auto* r = o->add<engine::UiRect>();
  r->anchor_min = anchor_min;
  r->anchor_max = anchor_max;
  r->anchored_position = pos;
  r->size = size;
  return o;
}

// Anchors on opposite corners with no size of its own: the rect spans its parent.
engine::GameObject* full(engine::World& w, const char* name, engine::GameObject* parent) {
  return rect(w, name, parent, {0, 0}, {1, 1}, {0, 0}, {0, 0});
}

// Adds a new image, so call it once per object; later colour and fill changes go through
// get<UiImage>().
void paint(engine::GameObject* o, glm::vec4 colour) { o->add<engine::UiImage>()->color = colour; }

// The position counts from the parent's centre. The returned component belongs to the new object
// and is good only as long as that object exists.
engine::UiText* label(engine::World& w, engine::GameObject* parent, const char* name, glm::vec2 pos, glm::vec2 size,
                      float font, std::string text) {
  engine::GameObject* o = rect(w, name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
  auto* t = o->add<engine::UiText>();
  t->font_size = font;
  t->text = std::move(text);
  return t;
}

}  // namespace

// The overlay's objects, under one root kept across scene loads.
struct DesktopHost::Overlay {
  // References notice when their object is gone, but the raw text pointers below do not. They are
  // used only after overlay() has found the root alive or built a new set.
  engine::ObjRef root, banner, modal, flash, progress;
  engine::UiText* title = nullptr;
  engine::UiText* body = nullptr;
  engine::ObjRef allow, deny, advert_close, video_finish, video_close;
  engine::UiText* video_close_text = nullptr;
  bool alive() const { return root && !root->destroyed(); }
};

// Keeps a reference to the World, so the World must outlive it. It does not install itself as the
// World's host; that is up to the caller.
DesktopHost::DesktopHost(engine::World& world, bool device, HostReceivers receivers)
    : world_(world), device_(device), receivers_(std::move(receivers)), rumble_([](int ms) { return engine::platform::rumble(ms); }) {
  // Opening the pads enumerates devices: do it now rather than at the first shot.
  if (device_) engine::platform::gamepads_open();
  // A phone remembers a permission it gave: so does its stand-in.
  permission_ = device_ && settings::read(world_.store(), settings::deviceCameraPermission) == 1;
}

// Saves the store at once, so the choice is kept even if the run ends abruptly.
void DesktopHost::set_camera_permission(bool granted) {
  permission_ = granted;
  settings::write(world_.store(), settings::deviceCameraPermission, granted ? 1 : 0);
  world_.store().save();
}

DesktopHost::~DesktopHost() {
  // Takes off only itself: a host installed in its place since then stays.
  if (&world_.host() == this) world_.set_host(nullptr);
}

// ---- calls -----------------------------------------------------------------------------------

bool DesktopHost::known(const std::string& method) const { return kMethods.contains(method); }

// The arguments go only into the log; act() gets the name alone. An unknown name is logged as a
// call first and then as an error, and has no other effect.
void DesktopHost::call(const std::string& method, const std::vector<std::string>& args) {
  if (!device_) return;
  engine::log_line(engine::LogLevel::host, describe(method, args));
  if (!known(method)) {
    engine::log_error("the host has no method \"" + method + "\"");
    return;
  }
  act(method);
}

// Only the permission question has a real answer, read straight from permission_. Any other known
// method acts as it would through call() and returns false.
bool DesktopHost::call_bool(const std::string& method) {
  if (!device_) return false;
  engine::log_line(engine::LogLevel::host, method);
  if (!known(method)) {
    engine::log_error("the host has no method \"" + method + "\"");
    return false;
  }
  if (method == "HasCameraaPremission") return permission_;
  act(method);
  return false;
}

// What the phone does for each call. Nothing here touches the World: the overlays change and the
// answers go out in update().
void DesktopHost::act(const std::string& method) {
  // Only a wish is stored, so the last call before an update wins: a show followed by a hide in
  // one frame never puts the banner up.
  if (method == "ShowBanner") {
    banner_wanted_ = true;
  } else if (method == "HideBanner") {
    banner_wanted_ = false;
  } else if (method == "ShowStartInterstital") {
    request_modal(Modal::start_advert);
  } else if (method == "Vantrix_Reklame" || method == "reklama_Home_NoAdmob") {
    request_modal(Modal::advert);
  } else if (method == "RequestCameraPremission") {
    // A permission already given is answered at once, as a phone does, without asking again.
    if (permission_) answer(receivers_.global_script, "GivePremissionToCameraFromAS", "true");
    else request_modal(Modal::permission);
  } else if (method == "Vibrate") {
    // rumble_ may be empty, since set_rumble() takes any function. Its result is ignored: the view
    // shakes whether or not a pad rumbled, and a repeated call restarts the time instead of adding
    // to it.
    if (rumble_) rumble_(kVibrateMs);
    shake_left_ = kShakeSeconds;
  } else if (method == "Flash") {
    flash_left_ = kFlashSeconds;
  } else if (method == "ImaLiVideoReward") {
    // The answer reflects readiness at the moment of the call, even though it is delivered later.
    answer(receivers_.mode_object, "IzAS_statusRewardVideo", video_ready_ ? "ima" : "nema");
  } else if (method == "ShowRewardVide0") {
    // With no video ready the game still gets its answer, without a dialog, so it is not left
    // waiting.
    if (!video_ready_) {
      answer(receivers_.mode_object, "onIncomplete", "");
      return;
    }
    // The video is used up when it is requested, not when it is shown. A second request made while
    // the first is queued or playing therefore gets onIncomplete, and the reload starts only in
    // close_modal().
    video_ready_ = false;
    request_modal(Modal::video);
  }
  // The rest (ratings, sharing, analytics, the exit dialog) have nothing to show here.
}

// Both kinds of advert count as one here: either is dropped while the other is up or queued.
// Permission and video dialogs are always queued.
void DesktopHost::request_modal(Modal m) {
  auto is_advert = [](Modal x) { return x == Modal::advert || x == Modal::start_advert; };
  if (is_advert(m) && (is_advert(modal_) || std::any_of(modal_queue_.begin(), modal_queue_.end(), is_advert))) {
    engine::log_line(engine::LogLevel::host, "an advert is already showing; this one is dropped");
    return;
  }
  modal_queue_.push_back(m);
}

// Only queues. Sending from here would run the receiver inside the call that caused the answer.
void DesktopHost::answer(std::string receiver_class, std::string op, std::string arg) {
  callbacks_.push_back({std::move(receiver_class), std::move(op), std::move(arg)});
}

// ---- the frame -------------------------------------------------------------------------------

void DesktopHost::update(float real_dt) {
  if (!device_) return;
  if (overlay_ && !overlay_->alive() && modal_ != Modal::none) {
    // Something removed the dialog while it was up: show it again rather than leave it unanswerable.
    modal_queue_.push_front(std::exchange(modal_, Modal::none));
    // A choice made on the removed dialog must not answer the one shown in its place.
    choice_ = Choice::none;
  }
  // Keeps the overlay from being built until something has to be drawn. Once it exists, the block
  // below runs every update, because it also has to hide things.
  bool wanted = banner_wanted_ || flash_left_ > 0.0f || modal_ != Modal::none || !modal_queue_.empty();
  if (wanted || (overlay_ && overlay_->alive())) {
    Overlay& ov = overlay();
    // Closing comes before showing, so the next dialog in the queue can take over in the same
    // update. The choice is cleared as it is read and so cannot answer that next dialog too.
    if (choice_ != Choice::none) close_modal(std::exchange(choice_, Choice::none));
    if (modal_ == Modal::none && !modal_queue_.empty()) show_next_modal();
    advance_video(real_dt);
    advance_flash(real_dt);
    // Compared first, so the banner is switched only when the wish has changed.
    if (engine::GameObject* b = ov.banner.get(); b && b->active_self() != banner_wanted_) b->set_active(banner_wanted_);
  }
  // The reload runs only with a positive time left. After set_video_ready(false), which sets it to
  // 0, the video stays unavailable until something else changes that.
  if (!video_ready_ && modal_ != Modal::video && reload_left_ > 0.0f) {
    reload_left_ -= real_dt;
    if (reload_left_ <= 0.0f) video_ready_ = true;
  }
  advance_shake(real_dt);
  // Comes last, so an answer queued by close_modal() above goes out in the same update.
  deliver_callbacks();
}

// Seconds until update() has work to do: 0 for the next frame, infinity when only a new call or
// the user can change something. A new timer or deferred change in update() needs its case here
// too.
double DesktopHost::next_change() const {
  if (!device_) return std::numeric_limits<double>::infinity();
  // A video that has reached its end is still on screen but waits for a click, so it does not
  // count as running.
  bool video_running = modal_ == Modal::video && video_time_ < kVideoSeconds;
  bool offset_to_take_off = shaken_camera_.get() != nullptr;
  if (!callbacks_.empty() || choice_ != Choice::none || flash_left_ > 0.0f || shake_left_ > 0.0f || offset_to_take_off ||
      video_running || (modal_ == Modal::none && !modal_queue_.empty()))
    return 0.0;
  // Calls made during a frame take effect in the next update: the banner shown or hidden, the
  // flash put away once it has run out.
  bool overlay = overlay_ && overlay_->alive();
  if (banner_wanted_ && !overlay) return 0.0;
  if (overlay) {
    if (engine::GameObject* b = overlay_->banner.get(); b && b->active_self() != banner_wanted_) return 0.0;
    if (engine::GameObject* f = overlay_->flash.get(); f && f->active_self()) return 0.0;
  }
  // Nothing moves on screen during a reload, so the remaining time itself is the answer: 1.25 s
  // left gives 1.25.
  if (!video_ready_ && modal_ != Modal::video && reload_left_ > 0.0f) return double(reload_left_);
  return std::numeric_limits<double>::infinity();
}

void DesktopHost::deliver_callbacks() {
  // A receiver may call the host again; its answers wait for the next frame.
  std::deque<Callback> now;
  now.swap(callbacks_);
  for (auto& cb : now) {
    // The targets are gathered before anything is sent, because a receiver may change the World's
    // components. An object carrying the class twice is listed once and gets one message.
    std::vector<engine::ObjRef> targets;
    for (engine::Component* c : world_.components_of(cb.receiver_class)) {
      engine::ObjRef r(&c->object());
      if (std::none_of(targets.begin(), targets.end(), [&r](const engine::ObjRef& t) { return t.id() == r.id(); }))
        targets.push_back(r);
    }
    if (targets.empty()) {
      // The loading screen is normally gone by the time its advert is closed.
      if (cb.receiver_class != receivers_.loading_screen)
        engine::log_warning("host answer " + cb.op + " has no receiver: no active " + cb.receiver_class);
      // An answer without a receiver is dropped, not kept for a later frame.
      continue;
    }
    for (auto& t : targets)  // an earlier receiver may have removed a later one
      if (engine::GameObject* o = t.get()) world_.send(o, cb.op, engine::Value(cb.arg));
  }
}

// Reports only the dialog that is up; one still in the queue gives "".
std::string DesktopHost::showing() const {
  switch (modal_) {
    case Modal::permission: return "permission";
    case Modal::advert:
    case Modal::start_advert: return "advert";
    case Modal::video: return "video";
    case Modal::none: break;
  }
  return "";
}

// Looks at the object and not at banner_wanted_, so it follows a ShowBanner call only after the
// next update.
bool DesktopHost::banner_shown() const {
  engine::GameObject* b = overlay_ && overlay_->alive() ? overlay_->banner.get() : nullptr;
  return b && b->active();
}

float DesktopHost::flash_alpha() const { return std::max(0.0f, flash_left_ / kFlashSeconds) * kFlashPeak; }

// ---- dialogs ---------------------------------------------------------------------------------

void DesktopHost::show_next_modal() {
  // The queue must not be empty and no dialog may be up; update() checks both before calling.
  modal_ = modal_queue_.front();
  modal_queue_.pop_front();
  Overlay& ov = overlay();
  // Shows the listed parts and hides the rest. Parts are matched by the address of their Overlay
  // field, so pass the fields themselves and not copies. Hiding matters because Deny and the
  // video's Close share one place, as do Allow and Skip to end.
  auto only = [&ov](std::initializer_list<engine::ObjRef*> shown) {
    for (engine::ObjRef* b : {&ov.allow, &ov.deny, &ov.advert_close, &ov.video_finish, &ov.video_close, &ov.progress})
      if (engine::GameObject* o = b->get())
        o->set_active(std::find(shown.begin(), shown.end(), b) != shown.end());
  };
  switch (modal_) {
    case Modal::permission:
      ov.title->text = "Camera permission";
      ov.body->text = "Allow Salvo to use the camera?\nThe torch and the camera backdrop need it.";
      only({&ov.allow, &ov.deny});
      break;
    case Modal::advert:
    case Modal::start_advert:
      ov.title->text = "Advert";
      ov.body->text = "A full-screen advert shows here on a phone.";
      only({&ov.advert_close});
      break;
    case Modal::video:
      // Starts from zero each time, so a video put back in the queue after its dialog was removed
      // plays from the beginning.
      video_time_ = 0.0f;
      ov.title->text = "Rewarded video";
      ov.body->text = "Watch to the end to earn the reward.";
      // The previous video may have left this button reading "Collect".
      ov.video_close_text->text = "Close";
      only({&ov.video_finish, &ov.video_close, &ov.progress});
      break;
    case Modal::none: break;
  }
  // The keyboard starts on the answer that moves on: allow, close, skip to the end.
  if (engine::GameObject* m = ov.modal.get()) {
    auto* dlg = m->get<engine::UiModal>();
    // Set before the dialog is activated, so the right button is already known when it opens.
    dlg->first_focus = modal_ == Modal::permission ? ov.allow : modal_ == Modal::video ? ov.video_finish : ov.advert_close;
    m->set_active(true);
  }
}

// modal_ is cleared first and the answer is queued even if the overlay is gone, so the game hears
// back either way.
void DesktopHost::close_modal(Choice how) {
  Modal was = std::exchange(modal_, Modal::none);
  if (engine::GameObject* m = overlay_ && overlay_->alive() ? overlay_->modal.get() : nullptr) m->set_active(false);
  switch (was) {
    case Modal::permission:
      // Anything but Allow is a refusal, the back key included. The choice is stored before the
      // answer below reads permission_.
      set_camera_permission(how == Choice::allow);
      answer(receivers_.global_script, "GivePremissionToCameraFromAS", permission_ ? "true" : "false");
      break;
    case Modal::start_advert:
      // The phone's start advert continues the loading screen once, when it is closed.
      if (!continued_after_start_advert_) {
        // Never reset, so later start adverts in the same run close without an answer.
        continued_after_start_advert_ = true;
        answer(receivers_.loading_screen, "nastaviContinueIzAS", "");
      }
      break;
    case Modal::video: {
      // Skip to end earns the reward at once, and so does Close after the full 5 s. Close at 4.9 s
      // gives onIncomplete.
      bool watched = how == Choice::finish || video_time_ >= kVideoSeconds;
      answer(receivers_.mode_object, watched ? "IzAS_OdgledaoVideo" : "onIncomplete", "");
      // The wait for the next video starts at closing, whether or not this one was watched.
      reload_left_ = kVideoReloadSeconds;
      break;
    }
    case Modal::advert:
    case Modal::none: break;
  }
}

void DesktopHost::advance_video(float dt) {
  if (modal_ != Modal::video || !overlay_) return;
  // Clamped so that the end is met exactly: 4.99 + 0.016 becomes 5.0, the bar stops at full and
  // the test below holds.
  video_time_ = std::min(kVideoSeconds, video_time_ + dt);
  // The fill is found as the bar's first child, so nothing may be added to the bar ahead of it.
  if (engine::GameObject* bar = overlay_->progress.get())
    if (engine::GameObject* fill = bar->child(0))
      if (auto* img = fill->get<engine::UiImage>()) img->fill_amount = video_time_ / kVideoSeconds;
  // Runs again in each update until the dialog is closed, which does no harm as it sets the same
  // values. Skip to end goes away because nothing is left to skip.
  if (video_time_ >= kVideoSeconds) {
    overlay_->body->text = "Reward earned. Close the video to collect it.";
    if (engine::GameObject* f = overlay_->video_finish.get()) f->set_active(false);
    overlay_->video_close_text->text = "Collect";
  }
}

// ---- flash and shake -------------------------------------------------------------------------

void DesktopHost::advance_flash(float dt) {
  if (!overlay_ || !overlay_->alive()) return;
  engine::GameObject* f = overlay_->flash.get();
  if (!f) return;
  // Read before the time is taken off, so even a frame longer than the flash shows it once: with
  // 0.08 s left and a dt of 0.1 it is drawn at full strength, and the next update puts it away.
  bool on = flash_left_ > 0.0f;
  if (on) {
    if (auto* img = f->get<engine::UiImage>()) img->color = {1.0f, 1.0f, 1.0f, flash_alpha()};
    flash_left_ = std::max(0.0f, flash_left_ - dt);
  }
  if (f->active_self() != on) f->set_active(on);
}

void DesktopHost::advance_shake(float dt) {
  // The offset of the last frame comes off first, so whatever else moves the camera is kept.
  engine::GameObject* cam = shaken_camera_.get();
  // The same offset that was added comes off, so repeated shakes cannot make the camera drift.
  if (cam) cam->position -= shake_offset_;
  shake_offset_ = glm::vec3(0.0f);
  shaken_camera_ = engine::ObjRef();
  if (shake_left_ <= 0.0f) return;
  // The step that uses up the time returns below without a new offset, which leaves the camera
  // where the game put it.
  shake_left_ = std::max(0.0f, shake_left_ - dt);
  // Carried over from one shake to the next and not reset.
  shake_phase_ += dt;
  engine::Camera* c = world_.main_camera();
  if (!c || shake_left_ <= 0.0f) return;
  // Fades with the time left: 0.084 s of 0.1 s gives 84% of the full strength.
  float amp = kShakeAmplitude * c->orthographic_size * (shake_left_ / kShakeSeconds);
  constexpr float kTau = 6.2831853f;
  // 31 swings a second across and 23 up and down; the unequal rates keep the motion from running
  // along a single line.
  shake_offset_ = {amp * std::sin(shake_phase_ * kTau * 31.0f), amp * std::cos(shake_phase_ * kTau * 23.0f), 0.0f};
  c->object().position += shake_offset_;
  // Remembers the object that was moved, as another camera may be the main one by the next frame.
  shaken_camera_ = &c->object();
}

// ---- building the overlay --------------------------------------------------------------------

DesktopHost::Overlay& DesktopHost::overlay() {
  // A rebuild replaces the Overlay, so do not keep the returned reference beyond the current
  // update.
  if (overlay_ && overlay_->alive()) return *overlay_;
  overlay_ = std::make_unique<Overlay>();
  Overlay& ov = *overlay_;
  engine::World& w = world_;
  engine::GameObject* root = full(w, kRoot, nullptr);
  root->keep_across_loads = true;
  root->get<engine::UiRect>()->order = kOverlayOrder;
  ov.root = root;

  engine::GameObject* banner = rect(w, "DeviceBanner", root, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 30}, {640, 60});
  paint(banner, {0.15f, 0.15f, 0.18f, 0.92f});
  label(w, banner, "DeviceBannerText", {0, 0}, {620, 50}, 20, "Banner advert (device emulator)");
  banner->set_active(false);
  ov.banner = banner;

  engine::GameObject* modal = full(w, "DeviceModal", root);
  // A dialog: nothing under it takes a touch or the focus, and the back key answers it (as a
  // phone's back key closes an advert or a video unwatched) instead of reaching the game.
  auto* dlg = modal->add<engine::UiModal>();
  dlg->dim = {0.0f, 0.0f, 0.0f, 0.6f};
  // Only records the choice, as the buttons do, and update() closes the dialog.
  dlg->on_back = [this] { choice_ = modal_ == Modal::permission ? Choice::deny : Choice::close; };
  ov.modal = modal;
  engine::GameObject* dialog = rect(w, "DeviceDialog", modal, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {680, 340});
  paint(dialog, {0.93f, 0.93f, 0.95f, 1.0f});
  ov.title = label(w, dialog, "DeviceTitle", {0, 120}, {640, 50}, 30, "");
  ov.body = label(w, dialog, "DeviceBody", {0, 40}, {640, 90}, 22, "");
  ov.title->color = ov.body->color = {0.1f, 0.1f, 0.12f, 1.0f};

  engine::GameObject* bar = rect(w, "DeviceVideoProgress", dialog, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -30}, {520, 16});
  paint(bar, {0.7f, 0.7f, 0.75f, 1.0f});
  // Must stay the bar's first child: advance_video() looks it up by that position.
  engine::GameObject* fill = full(w, "DeviceVideoProgressFill", bar);
  paint(fill, {0.2f, 0.55f, 0.95f, 1.0f});
  fill->get<engine::UiImage>()->fill_amount = 0.0f;
  ov.progress = bar;

  // Builds one dialog button whose click stores its choice. If several are pressed before an
  // update, the last one counts. text_out hands back the label for a button whose wording changes.
  auto button = [&](const char* name, glm::vec2 pos, const char* text, Choice choice, engine::UiText** text_out) {
    engine::GameObject* b = rect(w, name, dialog, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, {220, 64});
    b->get<engine::UiRect>()->takes_pointer = true;
    paint(b, {0.2f, 0.45f, 0.85f, 1.0f});
    b->add<engine::UiButton>()->clicked = [this, choice] { choice_ = choice; };
    engine::UiText* t = label(w, b, "Text", {0, 0}, {210, 56}, 24, text);
    if (text_out) *text_out = t;
    return engine::ObjRef(b);
  };
  ov.deny = button(kDeny, {-130, -110}, "Deny", Choice::deny, nullptr);
  ov.allow = button(kAllow, {130, -110}, "Allow", Choice::allow, nullptr);
  ov.advert_close = button(kAdvertClose, {0, -110}, "Close", Choice::close, nullptr);
  ov.video_close = button(kVideoClose, {-130, -110}, "Close", Choice::close, &ov.video_close_text);
  ov.video_finish = button(kVideoFinish, {130, -110}, "Skip to end", Choice::finish, nullptr);
  // Starts hidden with all its buttons active; show_next_modal() picks the ones that fit before it
  // opens the dialog.
  modal->set_active(false);

  engine::GameObject* flash = full(w, "DeviceFlash", root);
  // Fully transparent until advance_flash() sets the alpha for the frame.
  paint(flash, {1.0f, 1.0f, 1.0f, 0.0f});
  flash->set_active(false);
  ov.flash = flash;
  return ov;
}

}  // namespace app
