#include "flow/start_init.h"

#include <stdexcept>

#include "core/host_bridge.h"
#include "core/initScript_globalVar.h"
#include "core/save_load_GlobalSettings.h"
#include "core/settings_keys.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/store.h"
#include "engine/web.h"
#include "flow/Panel_Main_Menu2.h"
#include "shared/timed_note.h"

namespace {

bool first_run(const engine::SettingsStore& store) { return settings::read(store, settings::PrviPut) == "yes"; }

}  // namespace

// ---- moments ---------------------------------------------------------------------------------

void start_init::on_create() {
  Instance = this;
  engine::SettingsStore& store = world().store();
  if (first_run(store)) {
    // The music toggle starts on, although the settings panel has never stored the toggles.
    auto& toggles = save_load_GlobalSettings::checkKontrole_b;
    toggles = settings::read(store, settings::checkKontrole);
    const size_t music = settings::index(settings::Toggle::menu_music);
    if (toggles.size() <= music) toggles.resize(settings::kToggleCount);
    toggles[music] = true;
    settings::write(store, settings::checkKontrole, toggles);
  }
  invoke("provereZaFlash", 1.0f);
}

void start_init::on_destroy() {
  if (Instance == this) Instance = nullptr;
}

void start_init::on_activate() {
  if (engine::GameObject* cam = find("Main Camera"))
    if (auto* c = cam->get<engine::Camera>()) c->orthographic_size = 5.0f;
  init_obj_after_settings();
  ++P;
  // An error of a host call ends these steps, as it would on the phone.
  if (shared::main_init::advOnStart) host_bridge::call(world(), "Vantrix_Reklame", {""});
  host_bridge::call(world(), "ShowBanner", {""});
  settings::write(world().store(), settings::ukupno_metaka, _initScript_globalVar::ukupno_metaka);
  if (!RateOnBackCalled && P >= kReturnsBeforeRating) {
    RateOnBackCalled = true;
    RateOnBack();
    FlurrySingle("RateOnBack");
    engine::log_debug("Rate on back");
  }
}

void start_init::on_first_frame() {
  // The first activation ran before this, so returns to the menu count from here.
  P = 0;
  world().time().speed = 1.0f;
  save_load_GlobalSettings::cold_Init(world());
  init_obj_after_settings();
  // The chooser wakes only when it is first shown: its picture goes up now, with the weapon
  // order known, so the renderer readies it while the menu shows.
  if (auto* chooser = PanelMenu2 ? PanelMenu2->get<Panel_Main_Menu2>() : nullptr) chooser->show_stored_picture();
}

// The back key closes the topmost panel; on the bare menu it asks the host for its exit dialog.
void start_init::on_frame() {
  if (!input().back_down()) return;
  bool closed = close_if_open(PanelINFO);
  closed = close_if_open(PanelEXIT) || closed;
  if (close_if_open(PanelMediaMenu) || close_if_open(PanelSettings) || closed) return;
  if (PanelMenu2 && PanelMenu2->active()) {
    // The offer panel stands over the chooser: back closes it alone.
    if (auto* offers = PanelMenu2->get<Panel_Main_Menu2>(); offers && offers->close_offers()) return;
    if (engine::GameObject* chooser = find("Panel_main-menu2")) {
      world().send(chooser, "sakri_Menu2");
      world().send(chooser, "prikazi_Menu1");
    }
    return;
  }
  // Off the device there is no exit dialog of the host: the menu's own exit panel asks instead.
  if (!world().host().on_device()) {
    if (PanelEXIT) PanelEXIT->set_active(true);
    return;
  }
  world().host().call("show_custom_exit", {"str"});
}

bool start_init::close_if_open(const engine::ObjRef& panel) {
  if (!panel || !panel->active()) return false;
  panel->set_active(false);
  return true;
}

// ---- music -----------------------------------------------------------------------------------

engine::SoundSource* start_init::music() const { return object().get<engine::SoundSource>(); }

void start_init::init_obj_after_settings() {
  engine::SettingsStore& store = world().store();
  std::vector<bool> toggles = settings::read(store, settings::checkKontrole);
  const size_t i = settings::index(settings::Toggle::menu_music);
  bool on = i < toggles.size() && toggles[i];
  engine::SoundSource* src = music();
  if (!src) return;
  if (!on && !first_run(store)) src->stop();
  else if (!src->is_playing()) src->play();
}

// ---- torch switch ----------------------------------------------------------------------------

void start_init::show_marks(bool on) {
  if (check1) check1->set_active(on);
  if (check2) check2->set_active(on);
}

void start_init::provereZaFlash() {
  engine::SettingsStore& store = world().store();
  FlashTurnedOn = settings::read(store, settings::FlashUkljucen);
  if (world().host().on_device()) hasCameraPremission = world().host().call_bool("HasCameraaPremission");
  if (hasCameraPremission) {
    if (FlashTurnedOn == 1) show_marks(true);
    else if (FlashTurnedOn == 0) show_marks(false);
    return;
  }
  show_marks(false);
  FlashTurnedOn = 0;
  settings::write(store, settings::FlashUkljucen, 0);
  store.save();
}

void start_init::AskForCameraPremission() {
  engine::SettingsStore& store = world().store();
  FlashTurnedOn = settings::read(store, settings::FlashUkljucen);
  if (hasCameraPremission) {
    int now = FlashTurnedOn == 1 ? 0 : 1;
    show_marks(now == 1);
    FlashTurnedOn = now;
    settings::write(store, settings::FlashUkljucen, now);
    store.save();
    return;
  }
  if (!world().host().on_device()) return;
  // The answer comes later, to the global script, which on a grant also switches the torch on.
  try {
    world().host().call("RequestCameraPremission", {});
  } catch (const std::exception& e) {
    engine::log_error(std::string("RequestCameraPremission failed: ") + e.what());
    hasCameraPremission = false;
  }
}

// ---- buttons ---------------------------------------------------------------------------------

void start_init::rate_Adroid() { host_bridge::call(world(), "Rate", {""}); }
// Off the phone there is no share sheet: the desktop saves a picture of the screen to the user's
// pictures folder and says where.
void start_init::share_Adroid() {
  if (world().host().on_device()) return host_bridge::call(world(), "Share", {""});
  if (world().pictures_folder().empty()) return;
  engine::ObjRef self(&object());
  world().request_screen_picture([self](const std::filesystem::path& file, bool saved) {
    if (auto* menu = self ? self->get<start_init>() : nullptr)
      menu->show_share_note(saved ? "Screenshot saved to " + file.string() : "Could not save the screenshot to " + file.string());
  });
}

engine::GameObject* start_init::share_note() const {
  return object().parent() ? object().parent()->find_child(kShareNote) : nullptr;
}

void start_init::show_share_note(const std::string& text) {
  shared::show_note(*this, share_note(), text, kShareNoteSeconds, "hide_share_note");
}

void start_init::hide_share_note() { shared::hide_note(share_note()); }
void start_init::MoreGames() { host_bridge::call(world(), "More", {""}); }
void start_init::ShowBanner() { host_bridge::call(world(), "ShowBanner", {""}); }
void start_init::RateOnBack() { host_bridge::call(world(), "RateOnBack", {}); }
void start_init::FlurrySingle(std::string _event) { host_bridge::call(world(), "FlurryCall", {_event}); }

void start_init::playShort() {
  if (engine::SoundSource* src = music()) src->play_once(btn_Short);
}
void start_init::playLong() {
  if (engine::SoundSource* src = music()) src->play_once(btn_Long);
}

void start_init::Otvori_URL(std::string url) { world().web().open_external(url); }

void start_init::exitApp() { world().request_quit(); }

// ---- registration ----------------------------------------------------------------------------

SALVO_CLASS(start_init) {
  c.field("PanelEXIT", &start_init::PanelEXIT);
  c.field("PanelINFO", &start_init::PanelINFO);
  c.field("PanelMediaMenu", &start_init::PanelMediaMenu);
  c.field("PanelSettings", &start_init::PanelSettings);
  c.field<engine::ObjRef>("PanelMenu2", &start_init::PanelMenu2);
  c.field("btn_Short", &start_init::btn_Short);
  c.field("btn_Long", &start_init::btn_Long);
  c.field<engine::ObjRef>("check1", &start_init::check1);
  c.field<engine::ObjRef>("check2", &start_init::check2);
  c.field<int>("FlashTurnedOn", &start_init::FlashTurnedOn);
  c.field("P", &start_init::P);
  c.static_field("hasCameraPremission", &start_init::hasCameraPremission);
  c.static_field("RateOnBackCalled", &start_init::RateOnBackCalled);
  c.static_field("Instance", &start_init::Instance,
                 [] { return start_init::Instance ? start_init::Instance->object().name() : std::string("null"); });
  c.op("init_obj_after_settings", &start_init::init_obj_after_settings);
  c.op("provereZaFlash", &start_init::provereZaFlash);
  c.op("AskForCameraPremission", &start_init::AskForCameraPremission);
  c.op("rate_Adroid", &start_init::rate_Adroid);
  c.op("share_Adroid", &start_init::share_Adroid);
  c.op("hide_share_note", &start_init::hide_share_note);
  c.op("MoreGames", &start_init::MoreGames);
  c.op("ShowBanner", &start_init::ShowBanner);
  c.op("RateOnBack", &start_init::RateOnBack);
  c.op("FlurrySingle", &start_init::FlurrySingle);
  c.op("playShort", &start_init::playShort);
  c.op("playLong", &start_init::playLong);
  c.op("Otvori_URL", &start_init::Otvori_URL);
  c.op("exitApp", &start_init::exitApp);
}
