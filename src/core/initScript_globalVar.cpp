/*
 * On activation this loads the interface texts and the stored shot count, then swaps two settings
 * objects a second later. Each shot goes through feedback, which raises the shared count and asks
 * the host for vibration and torch. The host's permission answer arrives as text and sets the
 * FlashTurnedOn flag that feedback reads at the next shot. live_ lets the static entry point find
 * a world when the caller has none to pass.
 */
#include "core/initScript_globalVar.h"

#include <algorithm>
#include <cctype>

#include "core/localisation.h"
#include "core/save_load_GlobalSettings.h"
#include "core/settings_keys.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/store.h"
#include "shared/state.h"

namespace {

// "true" or "false" in any letter case, with white space around it allowed.
std::optional<bool> parse_bool(std::string text) {
  // The parameter is unsigned char because std::isspace is undefined for the negative values a
  // plain char may hold.
  auto blank = [](unsigned char ch) { return std::isspace(ch) != 0; };
  text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
  // base() of the reverse search points one past the last non-blank character, so " True \n" is
  // cut to "True". An all-blank text is already empty here and ends as nullopt.
  text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
  if (text == "true") return true;
  if (text == "false") return false;
  return std::nullopt;
}

void show(const engine::ObjRef& mark) {
  if (engine::GameObject* o = mark.get()) o->set_active(true);
}

}  // namespace

void _initScript_globalVar::on_create() { live_ = this; }

void _initScript_globalVar::on_destroy() {
  // If a newer instance has taken over live_, destroying the older one must not clear it.
  if (live_ == this) live_ = nullptr;
}

void _initScript_globalVar::on_activate() {
  engine::SettingsStore& store = world().store();
  settings::write(store, settings::PauzaZaPrviINT, "da");
  TextManager::LoadLanguage(world(), std::string("local_en"));
  // The stored count replaces the one in memory at each activation, so a count has to be in the
  // store to outlast a re-activation.
  ukupno_metaka = settings::read(store, settings::ukupno_metaka);
  if (engine::GameObject* s = settings1.get()) s->set_active(true);
  start_sequence("Pocetna_podesavanja", Pocetna_podesavanja());
}

engine::Sequence _initScript_globalVar::Pocetna_podesavanja() {
  co_await engine::wait_seconds(1.0f);
  // Both references are resolved after the wait rather than before it; one that no longer resolves
  // is skipped.
  if (engine::GameObject* s = settings1.get()) s->set_active(false);
  if (engine::GameObject* s = settings2.get()) s->set_active(true);
}

// ---- shot feedback ---------------------------------------------------------------------------

void _initScript_globalVar::a_PucajnEfekti() {
  engine::World* w = nullptr;
  if (live_) w = &live_->world();
  else if (shared::start_init::Instance) w = &shared::start_init::Instance->world();
  feedback(w);
}

void _initScript_globalVar::a_PucajnEfekti(engine::World& world) { feedback(&world); }

void _initScript_globalVar::feedback(engine::World* world) {
  // Counting comes before any host call, so a shot is counted even when one of them throws.
  ++ukupno_metaka;
  engine::Host* host = world ? &world->host() : nullptr;
  bool device = host && host->on_device();
  const auto& toggles = save_load_GlobalSettings::checkKontrole_b;
  // A throwing Vibrate ends this shot's feedback: the torch does not blink for it.
  const size_t vibrate = settings::index(settings::Toggle::vibrate);
  // The size test guards the index, so a list too short to hold the vibrate entry means no
  // vibration. device is true only with a non-null host.
  if (vibrate < toggles.size() && toggles[vibrate] && device) host->call("Vibrate", {""});
  if (shared::start_init::Instance && shared::start_init::Instance->FlashTurnedOn == 1) {
    engine::log_debug("a_Flash");
    if (device) host->call("Flash", {""});
  }
}

// ---- camera permission -----------------------------------------------------------------------

void _initScript_globalVar::GivePremissionToCameraFromAS(std::string itsBool) {
  std::optional<bool> granted = parse_bool(itsBool);
  if (!granted) {
    engine::log_error("GivePremissionToCameraFromAS: \"" + itsBool + "\" is neither true nor false; nothing changed");
    return;
  }
  // Recorded for either answer. A refusal ends right after this and leaves the torch flag and its
  // stored setting as they were.
  shared::start_init::hasCameraPremission = *granted;
  if (!*granted) return;
  // Granting the permission also switches the per-shot torch on.
  shared::start_init* menu = shared::start_init::Instance;
  if (menu) menu->FlashTurnedOn = 1;
  // The setting is stored even with no menu controller alive; just the live flag and the two marks
  // need one.
  settings::write(world().store(), settings::FlashUkljucen, 1);
  world().store().save();
  if (menu) show(menu->check1), show(menu->check2);
}

// ---- button sounds ---------------------------------------------------------------------------

void _initScript_globalVar::playShortFun() {
  if (engine::SoundSource* src = audsrc.get()) src->play_once(playshortSnd);
}

void _initScript_globalVar::playLongFun() {
  if (engine::SoundSource* src = audsrc.get()) src->play_once(playlongSnd);
}

// ---- registration ----------------------------------------------------------------------------

SALVO_CLASS(_initScript_globalVar) {
  c.field("settings1", &_initScript_globalVar::settings1);
  c.field("settings2", &_initScript_globalVar::settings2);
  c.field("audsrc", &_initScript_globalVar::audsrc);
  c.field("playshortSnd", &_initScript_globalVar::playshortSnd);
  c.field("playlongSnd", &_initScript_globalVar::playlongSnd);
  c.static_field("ukupno_metaka", &_initScript_globalVar::ukupno_metaka);
  c.op("GivePremissionToCameraFromAS", &_initScript_globalVar::GivePremissionToCameraFromAS);
  c.op("playShortFun", &_initScript_globalVar::playShortFun);
  c.op("playLongFun", &_initScript_globalVar::playLongFun);
  // The function is overloaded, so its bare address would be ambiguous; the lambda picks the
  // overload that takes a world. It passes the world of the called instance, so live_ plays no
  // part, and it ignores the operation's argument.
  c.op("a_PucajnEfekti", std::function<void(_initScript_globalVar&, const engine::Value&)>(
                             [](_initScript_globalVar& g, const engine::Value&) { _initScript_globalVar::a_PucajnEfekti(g.world()); }));
}
