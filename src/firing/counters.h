#pragma once
// Round counters, one class per gun family. The count lives in class-level fields so the trigger
// that spends rounds, the feed that refills them and the handle that needs a round all share one
// number. A counter behaviour sits on "gui_bullets" and shows "rounds/capacity" in
// "txt_bullets_num" every frame. Callers find "gui_bullets", take the counter of their class and
// call `dec_bulets` / `set_bulets` on it; `Bullets` and `max_bullets` are read directly.
#include "engine/behaviour.h"
#include "shared/state.h"

// Magazine- and belt-fed machine guns (drag handle `gizmo`).
class bulletsNo : public engine::Behaviour, public shared::bulletsNo {
 public:
  // Capacity of the gun on screen, copied into max_bullets every frame.
  int brojMetkova = 0;

  // Spends one round; never below 0, and nothing while ammunition is unlimited.
  void dec_bulets();
  // Sets the count as given; the full value 100 takes the chambered round away.
  void set_bulets(int i);

  void on_first_frame() override;
  void on_frame() override;
};

// Rifle (charging handle `reload_script`).
class bulletSS : public engine::Behaviour, public shared::bulletSS {
 public:
  void dec_bulets();
  // Full value 30.
  void set_bulets(int i);

  void on_first_frame() override;
  void on_frame() override;
};

// M60 (charging handle `reload_script_m60`).
class bullets_m60 : public engine::Behaviour, public shared::bullets_m60 {
 public:
  void dec_bulets();
  // Full value 100.
  void set_bulets(int i);

  void on_first_frame() override;
  void on_frame() override;
};

// Rotary-barrel gun: no handle flag to take away.
class bullets_vul : public engine::Behaviour, public shared::bullets_vul {
 public:
  void dec_bulets();
  void set_bulets(int i);

  void on_first_frame() override;
  void on_frame() override;
};
