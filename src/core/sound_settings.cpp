/*
 * Turns the stored volume and mute switch into the master sound level. A change is written to the
 * store first and apply_sound_settings then reads both values back, so the write has to precede
 * the call. Muting leaves the stored volume alone, which is how unmuting returns to the old level.
 * show_stored goes the other way, from the store to the panel's widgets.
 */
#include "core/sound_settings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/settings_keys.h"
#include "engine/audio.h"
#include "engine/registry.h"
#include "engine/store.h"
#include "engine/world.h"

namespace core {
namespace {
// A damaged store may hold anything: the level stays within 0 to 100 percent.
float stored_volume(const engine::SettingsStore& store) {
  float v = settings::read(store, settings::volume);
  // std::clamp passes NaN through, so non-finite values are sorted out first and give the fallback
  // of 100; a stored 250 gives 100, and -5 gives 0.
  return std::isfinite(v) ? std::clamp(v, 0.0f, 100.0f) : settings::volume.fallback;
}
}  // namespace

void apply_sound_settings(engine::World& world) {
  const engine::SettingsStore& store = world.store();
  bool muted = settings::read(store, settings::mute) != 0;
  world.audio().set_master_volume(muted ? 0.0f : stored_volume(store) / 100.0f);
}

void toggle_mute(engine::World& world) {
  engine::SettingsStore& store = world.store();
  settings::write(store, settings::mute, settings::read(store, settings::mute) != 0 ? 0 : 1);
  apply_sound_settings(world);
  for (engine::Component* c : world.components_of("sound_settings")) static_cast<sound_settings*>(c)->show_stored();
}
}  // namespace core

void sound_settings::on_activate() { show_stored(); }

void sound_settings::show_stored() {
  const engine::SettingsStore& store = world().store();
  float v = core::stored_volume(store);
  // Set without notifying, so that showing a stored value does not count as the user moving the
  // slider.
  if (auto* s = volume_slider.get()) s->set_without_notify(v);
  if (auto* t = volume_label.get()) t->text = std::to_string(std::lround(v)) + "%";
  if (auto* m = mute_toggle.get()) m->set_without_notify(settings::read(store, settings::mute) != 0);
}

void sound_settings::set_volume(float percent) {
  // Dropped before the write, so the volume stored earlier stays in force.
  if (!std::isfinite(percent)) return;
  percent = std::clamp(percent, 0.0f, 100.0f);
  settings::write(world().store(), settings::volume, percent);
  if (auto* t = volume_label.get()) t->text = std::to_string(std::lround(percent)) + "%";
  core::apply_sound_settings(world());
}

void sound_settings::set_mute(bool on) {
  settings::write(world().store(), settings::mute, on ? 1 : 0);
  core::apply_sound_settings(world());
}

SALVO_CLASS(sound_settings) {
  c.field("volume_slider", &sound_settings::volume_slider);
  c.field("volume_label", &sound_settings::volume_label);
  c.field("mute_toggle", &sound_settings::mute_toggle);
  c.op("set_volume", &sound_settings::set_volume);
  c.op("set_mute", &sound_settings::set_mute);
}
