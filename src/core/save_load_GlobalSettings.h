#pragma once
// The settings panel's load and store steps, and the first-run set-up with its day rule.
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/ui.h"

class save_load_GlobalSettings : public engine::Behaviour {
 public:
  std::vector<engine::CompRef<engine::UiToggle>> checkKontrole;  // the twenty toggles, index order
  engine::CompRef<engine::UiSlider> slider;                      // the speed slider

  // The toggle values last loaded or stored by the panel.
  static inline std::vector<bool> checkKontrole_b;
  // The weapon order: entry p is the weapon index shown at menu position p.
  static inline std::vector<int> vr_Oruzja;
  // The highest menu position the weapon chooser may reach.
  static inline int br_dostupnih_oruzja = 10;

  void on_activate() override;
  void on_deactivate() override;
  // First-run set-up and day rule; safe to call any number of times.
  static void cold_Init(engine::World& world);

 private:
  engine::ObjRef _init_menu, _init;
};

// The speed slider's label: "value x 5" percent; the stored value becomes the game speed
// min(value / 20, 1).
class sli_slow_tools : public engine::Behaviour {
 public:
  // Shows the label for slider value flt and stores it under "slider".
  void sli_calc_text(float flt);
  static std::string label_text(float flt);  // "100%" for 20
};
