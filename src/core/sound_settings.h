#pragma once
// The sound volume and the mute switch: kept in the store, applied at once to every sound. The
// settings panel shows them; the mute key works on every screen.
#include "engine/behaviour.h"
#include "engine/ui.h"

namespace core {
// Sets the sound output's level from the stored volume and mute switch.
void apply_sound_settings(engine::World& world);
// Flips the stored mute switch, applies it and shows it on an open settings panel.
void toggle_mute(engine::World& world);
}  // namespace core

// The settings panel's sound row: the volume slider (0 to 100), its label and the mute switch.
class sound_settings : public engine::Behaviour {
 public:
  engine::CompRef<engine::UiSlider> volume_slider;
  engine::CompRef<engine::UiText> volume_label;
  engine::CompRef<engine::UiToggle> mute_toggle;

  void on_activate() override;  // shows what is stored
  void set_volume(float percent);
  void set_mute(bool on);
  void show_stored();
};
