#pragma once
// The class-level fields the subsystems share, in one place every game folder may read. Each
// struct is the shared part of the behaviour class of the same name, which derives from it, so
// `clip_script::clip` and `shared::clip_script::clip` are one variable. Code in the class's own
// folder, or above it, writes the short name; code below it writes `shared::` and so never
// includes a folder above its own. Core's own shared fields (`save_load_GlobalSettings`,
// `_initScript_globalVar`) stay on their classes: core sits below every other game folder.
#include "engine/behaviour.h"
#include "shared/weapon_tables.h"

namespace shared {

// ---- round counters: rounds loaded and capacity ----------------------------------------------
struct bulletsNo {  // magazine- and belt-fed machine guns
  static inline int Bullets = 0;
  static inline int max_bullets = 0;
};
struct bulletSS {  // rifle
  static inline int Bullets = 30;
  static inline int max_bullets = 30;
};
struct bullets_m60 {
  static inline int Bullets = 100;
  static inline int max_bullets = 100;
};
struct bullets_vul {  // rotary-barrel gun
  static inline int Bullets = 50;
  static inline int max_bullets = 50;
};

// ---- triggers: shots since the last advert; the rotary gun's barrels -------------------------
struct mguntrigger {
  static inline int P = 0;
};
struct gatlingtrigger {
  static inline int P = 0;
};
struct trigger_script_vul {
  static inline int P = 0;
};
struct vulcan_cyl {
  static inline int pozicija = 0;          // barrel step counter: each step turns to the next barrel
  static inline float rotateFloat = 0.0f;  // per-frame blend factor of that turn
  static inline float angle = 0.0f;        // the cluster's turn as drawn this frame, 0 to 360 degrees
};

// ---- feeds ----------------------------------------------------------------------------------
struct clip_script {
  static inline bool clip = false;      // the feed is seated
  static inline bool prstDole = false;  // a finger is down on the feed
};
struct clip_script_m60 {
  static inline bool clip = false;
};
struct clip_script_vul {
  static inline bool clip = false;
  static inline bool prstDole = false;
};

// ---- charging handles -----------------------------------------------------------------------
struct reload_script {
  static inline bool prstDole = false;      // a finger is down on the handle
  static inline bool OnceReloaded = false;  // a round is chambered
  static inline bool reloaded = false;      // the handle has been racked back
};
struct reload_script_m60 {
  static inline bool OnceReloaded = false;
  static inline bool reloaded = false;
};
struct gizmo {  // the drag-to-cock handle
  static inline bool isOn = false;          // armed for a full pull
  static inline bool reloaded = false;      // pulled fully back with rounds available
  static inline bool OnceReloaded = false;  // a round is chambered
  static inline bool prstDole = false;      // a finger is down on the handle
};

// ---- fire-mode selectors --------------------------------------------------------------------
struct lock_script {  // tap: safe <-> full auto
  static inline bool lock_locked = true;  // safe
  static inline bool lock_auto = false;   // full auto
};
struct kalasLock {  // three-position lever
  static inline bool locked = true;  // safe
  static inline bool semi = false;   // single shot
  static inline bool auto_ = false;  // full auto (named "auto" in data and scripts)
  static inline bool down = false;   // a press not yet used by a vertical swipe
  static inline bool prstDole = false;
};
struct swipeHoriz {  // two-position lever
  static inline bool locked = true;  // safe
  static inline bool auto_ = false;  // full auto (named "auto" in data and scripts)
  static inline bool prstDole = false;
};
struct lock_script_vul {  // the rotary gun's spin switch
  static inline bool lock_locked = true;  // barrels stopped
  static inline bool lock_auto = false;   // barrels spinning
  static inline bool prstDole = false;
};

// ---- zoom, view and gestures ----------------------------------------------------------------
struct btn_Zoom {
  static inline int zoom_ratio = 0;  // zoom step, 0 to 2
};
struct mirror {
  static inline bool mirorBool = false;  // the gun scene is shown mirrored left-right
};
struct shakeRotate {
  static inline float rotate = 0.0f;       // target tilt of the gun, degrees about the view axis
  static inline float rotateFloat = 0.5f;  // per-frame blend factor toward the target
};
struct _drag {
  static inline bool prstDole = false;  // a finger is down on the gun for a drag
};
struct _swipe {
  // Signed length in screen pixels of the last finished swipe: negative when the finger ended
  // left of where it started, 0 after a touch that did not move (or paused) before lifting.
  static inline float length = 0.0f;
};

// ---- gun scene and menu ---------------------------------------------------------------------
struct main_init {
  static inline bool _unlimitAmmo = false;  // Toggle::unlimited_ammo: the counters stop decreasing
  static inline bool advOnStart = false;    // the gun side has been shown for 0.3 s
  // Where the gun's drag holder rests on this screen (the widest zoom step goes back there): the
  // middle, or the upper half of an upright phone, whose lower half holds the controls.
  static inline glm::vec3 gun_home{0.0f, 0.0f, 1.0f};
  // The weapon tables by weapon index: names and tool buttons, and the chooser's descriptions.
  static inline weapon_tables::Table oruzja_podaci = weapon_tables::make_podaci();
  static inline weapon_tables::Table oruzja_opis = weapon_tables::make_opis();
};

// The menu controller as the global script and the gun scene see it: its torch state and marks.
struct start_init : engine::Behaviour {
  // The menu controller; set at its creation, null while none exists.
  static inline start_init* Instance = nullptr;
  // The host reported the camera permission as granted.
  static inline bool hasCameraPremission = false;

  int FlashTurnedOn = 0;          // 1 = blink the torch on every shot; mirrors "FlashUkljucen"
  engine::ObjRef check1, check2;  // the two check marks of the torch switch
  engine::ObjRef PanelMenu2;      // the weapon chooser panel
};

}  // namespace shared
