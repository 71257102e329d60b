#pragma once
// The menu controller on "_init_menu". Its menu behaviour (music, banners, adverts, torch switch,
// back key) comes with the menu scene; the state other subsystems share with it is here now.
#include "engine/behaviour.h"

class start_init : public engine::Behaviour {
 public:
  // The menu controller; set at creation, null while none exists.
  static inline start_init* Instance = nullptr;
  // The host reported the camera permission as granted.
  static inline bool hasCameraPremission = false;

  int FlashTurnedOn = 0;       // 1 = blink the torch on every shot; mirrors "FlashUkljucen"
  engine::ObjRef check1, check2;  // the two check marks of the torch switch
  engine::ObjRef PanelMenu2;      // the weapon chooser panel

  void on_create() override { Instance = this; }
  void on_destroy() override {
    if (Instance == this) Instance = nullptr;
  }
};
