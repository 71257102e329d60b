#pragma once
// The menu controller on "_init_menu". Its menu behaviour (music, banners, adverts, torch switch,
// back key) comes with the menu scene; the state other subsystems share with it (`Instance`,
// the torch state and marks) is its shared part in shared/state.h.
#include "engine/behaviour.h"
#include "shared/state.h"

class start_init : public shared::start_init {
 public:
  void on_create() override { Instance = this; }
  void on_destroy() override {
    if (Instance == this) Instance = nullptr;
  }
};
