#include "core/save_load_GlobalSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

#include "core/settings_keys.h"
#include "engine/registry.h"
#include "engine/store.h"

namespace {

using weapon_tables::kLastPosition;
constexpr int kShuffled = 6;  // only the first six menu positions are shuffled on the first run

// An object kept from activation that has not been destroyed since.
engine::GameObject* still_there(const engine::ObjRef& ref) {
  engine::GameObject* o = ref.get();
  return o && !o->destroyed() ? o : nullptr;
}

void first_run(engine::World& w) {
  engine::SettingsStore& store = w.store();
  settings::write(store, settings::PrviPut, "no");
  std::vector<int> order(size_t(settings::vr_Oruzja.size));
  std::iota(order.begin(), order.end(), 0);
  for (int i = 0; i < 100; ++i) {
    int a = w.random().range(0, kShuffled);
    int b = w.random().range(0, kShuffled);
    std::swap(order[size_t(a)], order[size_t(b)]);
  }
  settings::write(store, settings::vr_Oruzja, order);
}

// An order stored before more guns were added ends early: each new gun takes the next position,
// as on a first run, and keeps it. The order as stored, and every unlock, stay as they were. A
// damaged order (empty) is left for its next write.
void add_new_guns(engine::World& w, std::vector<int>& order) {
  if (order.empty() || order.size() >= size_t(weapon_tables::kWeapons)) return;
  for (int p = int(order.size()); p < weapon_tables::kWeapons; ++p) order.push_back(p);
  settings::write(w.store(), settings::vr_Oruzja, order);
}

// Counts distinct days of use; from the third one on, a Wednesday or Saturday start lets the
// weapon chooser reach one position further.
void day_rule(engine::World& w) {
  engine::SettingsStore& store = w.store();
  const engine::Calendar& cal = w.calendar();
  int year_stamp = cal.year() * 365;
  int today = year_stamp + cal.day_of_year();
  if (settings::read(store, settings::danzadnjegpokretanja, year_stamp) >= today) return;
  settings::write(store, settings::danzadnjegpokretanja, today);
  int m = settings::read(store, settings::starost_app);
  // A damaged or edited store may hold the largest int already; the count stops there.
  settings::write(store, settings::starost_app, m < std::numeric_limits<int>::max() ? m + 1 : m);
  if (m < 2) return;
  int weekday = cal.day_of_week();
  if (weekday != 3 && weekday != 6) return;
  int& reach = save_load_GlobalSettings::br_dostupnih_oruzja;
  reach = std::min(reach + 1, kLastPosition);
  settings::write(store, settings::br_dostupnih_o, reach);
}

}  // namespace

// ---- save_load_GlobalSettings ----------------------------------------------------------------

void save_load_GlobalSettings::on_activate() {
  _init_menu = find("_init_menu");
  _init = find("_init");
  engine::SettingsStore& store = world().store();
  // The panel asks for as many elements as it has toggles.
  checkKontrole_b = settings::read(store, settings::checkKontrole, int(checkKontrole.size()));
  // A damaged array comes back short: the toggles it does not cover show off.
  for (size_t i = 0; i < checkKontrole.size(); ++i)
    if (engine::UiToggle* t = checkKontrole[i].get()) t->set(i < checkKontrole_b.size() && checkKontrole_b[i]);
  if (engine::UiSlider* s = slider.get()) s->set(settings::read(store, settings::slider));
  cold_Init(world());
}

void save_load_GlobalSettings::on_deactivate() {
  checkKontrole_b.resize(std::max(checkKontrole_b.size(), checkKontrole.size()));
  for (size_t i = 0; i < checkKontrole.size(); ++i)
    if (engine::UiToggle* t = checkKontrole[i].get()) checkKontrole_b[i] = t->is_on;
  engine::SettingsStore& store = world().store();
  settings::write(store, settings::checkKontrole, checkKontrole_b);
  if (engine::UiSlider* s = slider.get()) settings::write(store, settings::slider, s->value);

  // An inactive controller gets no messages; it runs its own set-up when it is shown again.
  auto notify = [this](engine::GameObject* o) {
    if (o->active()) world().send(o, "init_obj_after_settings");
  };
  if (engine::GameObject* menu = still_there(_init_menu)) return notify(menu);
  if (engine::GameObject* gun = still_there(_init)) notify(gun);
}

void save_load_GlobalSettings::cold_Init(engine::World& world) {
  br_dostupnih_oruzja = kLastPosition;
  if (settings::read(world.store(), settings::PrviPut) == "yes") first_run(world);
  vr_Oruzja = settings::read(world.store(), settings::vr_Oruzja);
  add_new_guns(world, vr_Oruzja);
  day_rule(world);
}

// ---- sli_slow_tools --------------------------------------------------------------------------

std::string sli_slow_tools::label_text(float flt) { return std::to_string(std::lround(flt * 5.0f)) + "%"; }

void sli_slow_tools::sli_calc_text(float flt) {
  if (auto* label = object().get<engine::UiText>()) label->text = label_text(flt);
  settings::write(world().store(), settings::slider, flt);
}

// ---- registration ----------------------------------------------------------------------------

SALVO_CLASS(save_load_GlobalSettings) {
  c.field("checkKontrole", &save_load_GlobalSettings::checkKontrole);
  c.field("slider", &save_load_GlobalSettings::slider);
  c.static_field("checkKontrole_b", &save_load_GlobalSettings::checkKontrole_b);
  c.static_field("vr_Oruzja", &save_load_GlobalSettings::vr_Oruzja);
  c.static_field("br_dostupnih_oruzja", &save_load_GlobalSettings::br_dostupnih_oruzja);
  c.op("cold_Init", std::function<void(save_load_GlobalSettings&, const engine::Value&)>(
                        [](save_load_GlobalSettings& s, const engine::Value&) { save_load_GlobalSettings::cold_Init(s.world()); }));
}

SALVO_CLASS(sli_slow_tools) { c.op("sli_calc_text", &sli_slow_tools::sli_calc_text); }
