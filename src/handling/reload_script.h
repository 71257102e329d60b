#pragma once
// The tap-operated charging handles. Their handling arrives with the charging-handle work; the
// state that triggers and magazines already share with them lives here now.
#include "engine/behaviour.h"

class reload_script : public engine::Behaviour {
 public:
  static inline bool prstDole = false;      // a finger is down on the handle
  static inline bool OnceReloaded = false;  // a round is chambered
  static inline bool reloaded = false;      // the handle has been racked back
};

class reload_script_m60 : public engine::Behaviour {
 public:
  static inline bool OnceReloaded = false;  // a round is chambered
  static inline bool reloaded = false;      // the handle has been racked back
};
