#include "flow/Panel_Main_Menu2.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/host_bridge.h"
#include "core/save_load_GlobalSettings.h"
#include "core/settings_keys.h"
#include "engine/animation.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "flow/GameModeSelection.h"
#include "shared/state.h"

namespace {

// The weapon index at a menu position through the stored order; -1 when the order (damaged in
// the store) has no usable entry there.
int weapon_at(int position) {
  const auto& order = save_load_GlobalSettings::vr_Oruzja;
  if (position < 0 || position >= int(order.size())) return -1;
  int w = order[size_t(position)];
  return w >= 0 && w < weapon_tables::kWeapons ? w : -1;
}

void show(const engine::ObjRef& o, bool on) {
  if (engine::GameObject* g = o.get()) g->set_active(on);
}

// The highest position the chooser reaches; raised to 10 at each browse step when lower.
int& reach() { return save_load_GlobalSettings::br_dostupnih_oruzja; }

}  // namespace

// ---- pictures and texts ----------------------------------------------------------------------

void Panel_Main_Menu2::on_create() { load_pictures(); }

void Panel_Main_Menu2::load_pictures() {
  if (Menu_Oruzja.empty())
    for (int w = 0; w < weapon_tables::kWeapons; ++w) Menu_Oruzja.push_back(world().assets().sprite(picture_path(w)));
}

// Activation sets the picture and description again.
void Panel_Main_Menu2::show_stored_picture() {
  load_pictures();
  int w = weapon_at(settings::read(world().store(), settings::menu_pozicija));
  std::vector<engine::GameObject*> todo{&object()};
  while (!todo.empty()) {
    engine::GameObject* o = todo.back();
    todo.pop_back();
    if (o->name() == "btn_Oruzje") {
      auto* img = o->get<engine::UiImage>();
      if (img && w >= 0 && w < int(Menu_Oruzja.size())) img->sprite = Menu_Oruzja[size_t(w)];
    } else if (o->name() == "txt_description") {
      if (auto* t = o->get<engine::UiText>()) t->text = description(w);
    } else if (o->name() == kTitle) {
      if (auto* t = o->get<engine::UiText>()) t->text = title(settings::read(world().store(), settings::menu_pozicija));
    } else if (o->name() == kRounds) {
      if (auto* t = o->get<engine::UiText>()) t->text = rounds_fired(w);
    }
    for (engine::GameObject* c : o->children()) todo.push_back(c);
  }
}

// "chooser/<name>" where that picture exists, else the older icon, else the blank one.
std::string Panel_Main_Menu2::picture_path(int weapon) const {
  auto exists = [this](const std::string& p) { return bool(world().assets().resolve("sprites/" + p, {".svg", ".png"})); };
  std::string drawn = "chooser/" + weapon_name(weapon);
  if (exists(drawn)) return drawn;
  char icon[32];
  std::snprintf(icon, sizeof icon, "scene_gun/Menu_Guns/%02d", weapon);
  return exists(icon) ? icon : "scene_gun/Menu_Guns/xx";
}

std::string Panel_Main_Menu2::weapon_name(int weapon) {
  const auto& t = shared::main_init::oruzja_podaci;
  return weapon >= 0 && weapon < int(t.size()) && !t[size_t(weapon)].empty() ? t[size_t(weapon)][0] : std::string();
}

// The gun's name and its place in the ring, "MG5  ·  3 / 13": some descriptions read alike.
std::string Panel_Main_Menu2::title(int position) const {
  const int N = std::max(reach(), 10);
  if (position < 0 || position > N) return "";
  return weapon_name(weapon_at(position)) + "  \u00b7  " + std::to_string(position + 1) + " / " + std::to_string(N + 1);
}

std::string Panel_Main_Menu2::rounds_fired(int weapon) const {
  std::string name = weapon_name(weapon);
  if (name.empty()) return "";
  return "ROUNDS FIRED: " + std::to_string(world().store().get_int(settings::stat_rounds(name), settings::stat_fallback));
}

std::string Panel_Main_Menu2::description(int weapon) {
  const auto& t = shared::main_init::oruzja_opis;
  return weapon >= 0 && weapon < int(t.size()) && t[size_t(weapon)].size() > 1 ? t[size_t(weapon)][1] : std::string();
}

// The current weapon's description and picture; `oruzje` may be absent. The weapons one step
// either way round the ring are named as what they show next, so an arrow or a swipe finds
// their pictures and descriptions made.
void Panel_Main_Menu2::show_weapon() {
  std::vector<int> next, next_places;
  const int N = std::max(reach(), 10);
  for (int p : {pozicija + 1, pozicija - 1, pozicija == 0 ? N : -1, pozicija == N ? 0 : -1})
    if (int w = p >= 0 && p <= N ? weapon_at(p) : -1; w >= 0 && w < int(Menu_Oruzja.size()))
      next.push_back(w), next_places.push_back(p);
  if (engine::GameObject* txt = find(kTitle))
    if (auto* t = txt->get<engine::UiText>()) {
      t->text = title(pozicija);
      t->upcoming.clear();
      for (int p : next_places) t->upcoming.push_back(title(p));
    }
  if (engine::GameObject* txt = find("txt_description"))
    if (auto* t = txt->get<engine::UiText>()) {
      t->text = description(pozicija_vr);
      t->upcoming.clear();
      for (int w : next) t->upcoming.push_back(description(w));
    }
  if (engine::GameObject* txt = find(kRounds))
    if (auto* t = txt->get<engine::UiText>()) {
      t->text = rounds_fired(pozicija_vr);
      t->upcoming.clear();
      for (int w : next) t->upcoming.push_back(rounds_fired(w));
    }
  engine::GameObject* pic = oruzje.get();
  auto* img = pic ? pic->get<engine::UiImage>() : nullptr;
  if (!img) return;
  if (pozicija_vr >= 0 && pozicija_vr < int(Menu_Oruzja.size())) img->sprite = Menu_Oruzja[size_t(pozicija_vr)];
  img->upcoming.clear();
  for (int w : next) img->upcoming.push_back(Menu_Oruzja[size_t(w)]);
}

// ---- moments ---------------------------------------------------------------------------------

void Panel_Main_Menu2::on_activate() {
  set_hidden(Menu1.get(), true);
  pozicija = settings::read(world().store(), settings::menu_pozicija);
  if (pozicija < 0 || pozicija > std::max(reach(), 10)) {
    engine::log_warning("menu_pozicija " + std::to_string(pozicija) + " is out of range; showing position 0");
    pozicija = 0;
  }
  pozicija_vr = weapon_at(pozicija);
  oruzje = find("btn_Oruzje");
  if (!oruzje) return;
  show_weapon();
}

void Panel_Main_Menu2::on_first_frame() {
  active = false;
  lock_overlay();
}

// ---- locks -----------------------------------------------------------------------------------

bool Panel_Main_Menu2::locked(int position) const {
  if (position < kFirstLocked) return false;
  return world().store().get_int(settings::weaponUnlocked(position), settings::weaponUnlocked_fallback) == 0;
}

void Panel_Main_Menu2::lock_overlay() {
  if (pozicija < kFirstLocked) {
    show(banerCanvas, false);
  } else if (!locked(pozicija)) {
    show(banerCanvas, false);
    show(freeOffersButton, false);
  } else {
    show(banerCanvas, true);
    show(freeOffersButton, true);
  }
}

// ---- browsing --------------------------------------------------------------------------------

void Panel_Main_Menu2::nextWPN() { step(+1); }
void Panel_Main_Menu2::prevWPN() { step(-1); }

// One step round the ring ... N-1, N, more-weapons page, 0, 1 ... (backwards the mirror image).
// `active` changes only 0.01 s later, so both tests below see the value before the step.
void Panel_Main_Menu2::step(int direction) {
  if (reach() <= 9) reach() = 10;
  const int N = reach();
  bool forward = direction > 0;
  if (active) {
    show(SelWeap, true), show(Panel, true), show(MoreWeap, false);
    pozicija = forward ? 0 : N;
    if (!forward) engine::log_debug("pozicija" + std::to_string(pozicija));
    start_sequence("Wait2", Wait2());
  } else {
    pozicija += direction;
  }
  bool past_end = forward ? pozicija > N : pozicija < 0;
  if (past_end && !active) {
    show(SelWeap, false), show(Panel, false), show(MoreWeap, true);
    if (forward) show(banerCanvas, false);
    pozicija = forward ? N : 0;
    start_sequence("Wait", Wait());
  }
  lock_overlay();
  pozicija_vr = weapon_at(pozicija);
  settings::write(world().store(), settings::menu_pozicija, pozicija);
  if (!forward) oruzje = find("btn_Oruzje");
  show_weapon();
  CheckIfVideoAvailable();
}

engine::Sequence Panel_Main_Menu2::Wait() {
  co_await engine::wait_seconds(0.01f);
  active = true;
}

engine::Sequence Panel_Main_Menu2::Wait2() {
  co_await engine::wait_seconds(0.01f);
  active = false;
}

// ---- the picture: a swipe browses, a tap opens the gun ----------------------------------------

void Panel_Main_Menu2::btn_Oruzje() { start_sequence("IE_btn_Oruzje", IE_btn_Oruzje()); }

engine::Sequence Panel_Main_Menu2::IE_btn_Oruzje() {
  // The swipe is measured in the frame steps, after the click: read it once they have run.
  co_await engine::end_of_frame();
  float length = shared::_swipe::length;
  if (std::abs(length) > kSwipeThreshold) {
    if (length > 0.0f) nextWPN();
    else prevWPN();
    co_return;
  }
  // The overlay over a locked position is the guard: its picture cannot be opened.
  if (banerCanvas && banerCanvas->active()) {
    engine::log_debug("position " + std::to_string(pozicija) + " is locked");
    co_return;
  }
  event("Oruzje_klik:" + weapon_name(pozicija_vr));
  set_hidden(&object(), false);
  co_await engine::wait_seconds(0.3f);
  open_gun();
}

void Panel_Main_Menu2::open_gun() {
  // Copies: the panel goes inactive here, and this sequence with it.
  engine::ObjRef self(&object()), on1 = InitMain, on2 = InitMenuMain, off1 = Init1, off2 = InitMenu;
  show(self, false);
  show(on1, true), show(on2, true);
  show(off1, false), show(off2, false);
}

// ---- unlocking by a rewarded video -----------------------------------------------------------

void Panel_Main_Menu2::ShowOffers() {
  // Off the device no video can ever be shown, so the offer grants the reward at once.
  if (!world().host().on_device()) {
    Unlock();
    return;
  }
  bool ready = GameModeSelection::imaRewardVideo;
  show(freeOffers, true);
  show(offerVideo, ready);
  show(NoVideo, !ready);
}

bool Panel_Main_Menu2::close_offers() {
  engine::GameObject* panel = freeOffers.get();
  if (!panel || !panel->active_self()) return false;
  panel->set_active(false);
  return true;
}

void Panel_Main_Menu2::ShowVideoAd() {
  GameModeSelection::unlockWeapon = true;
  GameModeSelection::PrikaziRewardVideo(world());
  event("Reward_Video ");
}

void Panel_Main_Menu2::Unlock() {
  // Saved before anything says the position is free, so a kill right after cannot lose it.
  engine::SettingsStore& store = world().store();
  store.set_int(settings::weaponUnlocked(pozicija), 1);
  store.save();
  show(freeOffers, false);
  engine::log_debug("weaponUnlocked" + std::to_string(pozicija));
  start_sequence("_UnlockDelay", _UnlockDelay());
  kojeOruzje = "OdgledanReward " + weapon_name(pozicija_vr);
  engine::log_debug(kojeOruzje);
  event(kojeOruzje);
}

engine::Sequence Panel_Main_Menu2::_UnlockDelay() {
  co_await engine::wait_seconds(0.5f);
  show(banerCanvas, false);
}

void Panel_Main_Menu2::CheckIfVideoAvailable() {
  if (!GameModeSelection::imaRewardVideo) GameModeSelection::DaLiImaVideo(world());
}

void Panel_Main_Menu2::event(const std::string& text) { host_bridge::call(world(), "callFlurry_single", {text}); }

// ---- the two panels --------------------------------------------------------------------------

// The panels' animation parameter. Interface rects are not moved by clips, so the first panel's
// "isHidden" is shown directly: on that panel true means shown (prikazi_Menu1 sets it true).
void Panel_Main_Menu2::set_hidden(engine::GameObject* panel, bool hidden) {
  if (!panel) return;
  if (auto* sm = panel->get<engine::AnimStateMachine>()) sm->set_bool("isHidden", hidden);
  if (panel == Menu1.get()) panel->set_active(hidden);
}

void Panel_Main_Menu2::prikazi_Menu1() { set_hidden(Menu1.get(), true); }
void Panel_Main_Menu2::sakri_Menu1() { set_hidden(Menu1.get(), false); }
void Panel_Main_Menu2::sakri_Menu2() { start_sequence("IE_sakri_Menu2", IE_sakri_Menu2()); }

engine::Sequence Panel_Main_Menu2::IE_sakri_Menu2() {
  set_hidden(&object(), false);
  co_await engine::wait_seconds(0.1f);
  object().set_active(false);
  // The chooser comes back without the offer that was open when it left.
  close_offers();
}

// ---- registration ----------------------------------------------------------------------------

SALVO_CLASS(Panel_Main_Menu2) {
  c.field("Menu_Oruzja", &Panel_Main_Menu2::Menu_Oruzja);
  c.field("Init1", &Panel_Main_Menu2::Init1);
  c.field("InitMenu", &Panel_Main_Menu2::InitMenu);
  c.field("InitMain", &Panel_Main_Menu2::InitMain);
  c.field("InitMenuMain", &Panel_Main_Menu2::InitMenuMain);
  c.field("SelWeap", &Panel_Main_Menu2::SelWeap);
  c.field("Panel", &Panel_Main_Menu2::Panel);
  c.field("MoreWeap", &Panel_Main_Menu2::MoreWeap);
  c.field("banerCanvas", &Panel_Main_Menu2::banerCanvas);
  c.field("freeOffersButton", &Panel_Main_Menu2::freeOffersButton);
  c.field("freeOffers", &Panel_Main_Menu2::freeOffers);
  c.field("offerVideo", &Panel_Main_Menu2::offerVideo);
  c.field("NoVideo", &Panel_Main_Menu2::NoVideo);
  c.field("Menu1", &Panel_Main_Menu2::Menu1);
  c.static_field("pozicija", &Panel_Main_Menu2::pozicija);
  c.static_field("pozicija_vr", &Panel_Main_Menu2::pozicija_vr);
  c.op("nextWPN", &Panel_Main_Menu2::nextWPN);
  c.op("prevWPN", &Panel_Main_Menu2::prevWPN);
  c.op("btn_Oruzje", &Panel_Main_Menu2::btn_Oruzje);
  c.op("ShowOffers", &Panel_Main_Menu2::ShowOffers);
  c.op("ShowVideoAd", &Panel_Main_Menu2::ShowVideoAd);
  c.op("Unlock", &Panel_Main_Menu2::Unlock);
  c.op("CheckIfVideoAvailable", &Panel_Main_Menu2::CheckIfVideoAvailable);
  c.op("prikazi_Menu1", &Panel_Main_Menu2::prikazi_Menu1);
  c.op("sakri_Menu1", &Panel_Main_Menu2::sakri_Menu1);
  c.op("sakri_Menu2", &Panel_Main_Menu2::sakri_Menu2);
}
