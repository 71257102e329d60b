#pragma once
// Every key the game keeps in the settings store, with its kind and the default a read passes,
// and the names of the twenty control toggles. Code reads and writes the store through these
// names only, so a key's spelling and default live here once.
//
// Kinds: Key<int>, Key<float> and Key<std::string_view> (a string) are single values;
// BoolArrayKey and IntArrayKey are arrays kept as text in the array encoding (core/prefs_array.h).
// A key whose default is not a constant (the day stamp's is the current year x 365) or that is
// never read back has none.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/prefs_array.h"
#include "engine/store.h"
#include "shared/weapon_tables.h"

namespace settings {

// A single value of kind T (int, float or a string) and the default a read passes.
template <class T> struct Key {
  const char* name;
  T fallback;
};
// A single value of kind T with no constant default: written only, or read with a default
// worked out at the time of reading.
template <class T> struct KeyNoDefault {
  const char* name;
};
struct BoolArrayKey {
  const char* name;
  bool fallback;  // every element of a missing array
  int size;       // elements of a missing array
};
struct IntArrayKey {
  const char* name;
  int fallback;
  int size;
};

// ---- settings panel and first-run set-up -----------------------------------------------------
inline constexpr std::size_t kToggleCount = 20;
// The control toggles, element i being Toggle i below.
inline constexpr BoolArrayKey checkKontrole{"checkKontrole", false, int(kToggleCount)};
// The speed slider; the gun scene runs at game speed min(value / 20, 1).
inline constexpr Key<float> slider{"slider", 100.0f};
// The sound: volume in percent (0 to 100) and the mute switch (1 = silent). Every sound, the
// music included, plays at volume / 100 of its own level unless muted.
inline constexpr Key<float> volume{"volume", 100.0f};
inline constexpr Key<int> mute{"mute", 0};
// "yes" until the first run has been set up, then "no".
inline constexpr Key<std::string_view> PrviPut{"PrviPut", "yes"};
// The weapon order: entry p is the weapon index shown at menu position p.
inline constexpr IntArrayKey vr_Oruzja{"vr_Oruzja", 1, weapon_tables::kWeapons};
// The weapon chooser's reach as last raised by the day rule; never read back.
inline constexpr KeyNoDefault<int> br_dostupnih_o{"br_dostupnih_o"};
// Day stamp of the last day of use, year x 365 + day of year; read with the current year x 365.
inline constexpr KeyNoDefault<int> danzadnjegpokretanja{"danzadnjegpokretanja"};
// Distinct days of use.
inline constexpr Key<int> starost_app{"starost_app", 0};

// ---- weapon chooser and gun scene ------------------------------------------------------------
inline constexpr Key<int> menu_pozicija{"menu_pozicija", 0};  // current menu position
inline constexpr Key<int> FlashUkljucen{"FlashUkljucen", 0};  // 1 = blink the torch on every shot
// "weaponUnlocked" + position in decimal: 1 = that menu position is unlocked, default 0.
inline std::string weaponUnlocked(int position) { return "weaponUnlocked" + std::to_string(position); }
inline constexpr int weaponUnlocked_fallback = 0;

// ---- global script and mode object -----------------------------------------------------------
inline constexpr Key<int> ukupno_metaka{"ukupno_metaka", 0};                 // lifetime shot count
inline constexpr KeyNoDefault<std::string> PauzaZaPrviINT{"PauzaZaPrviINT"};  // always "da"
inline constexpr KeyNoDefault<int> audSrcOn{"audSrcOn"};                     // always 0

// ---- per-gun records, NAME being the gun's shown name ("MG4", "Volcano") ---------------------
// Rounds fired with the gun over all runs; bursts (presses that fired at least one round); the
// most rounds of one burst; the rate of the last burst of five rounds or more, rounds a minute of
// game time. All default to 0; written together when a burst ends.
inline std::string stat_rounds(std::string_view gun) { return "stat_rounds_" + std::string(gun); }
inline std::string stat_bursts(std::string_view gun) { return "stat_bursts_" + std::string(gun); }
inline std::string stat_longest(std::string_view gun) { return "stat_longest_" + std::string(gun); }
inline std::string stat_rpm(std::string_view gun) { return "stat_rpm_" + std::string(gun); }
inline constexpr int stat_fallback = 0;

// ---- the desktop's phone emulator (--device) -------------------------------------------------
// 1 once the emulated phone granted the camera permission: a phone keeps it from run to run.
inline constexpr Key<int> deviceCameraPermission{"deviceCameraPermission", 0};

// ---- banner cache ----------------------------------------------------------------------------
inline constexpr Key<int> Last{"Last", 0};
inline constexpr Key<std::string_view> Links{"Links", ""};
inline constexpr Key<int> maxNu{"maxNu", 0};
// A banner server folder address that replaces the scenes' own; "" keeps theirs.
inline constexpr Key<std::string_view> bannerUrl{"bannerUrl", ""};

// ---- the desktop window, kept by the program from one run to the next -----------------------
// Its place (-1 when never kept: centred), its size when not full screen (0: the default) and
// whether it was full screen, as the last run left them.
inline constexpr Key<int> windowX{"windowX", -1}, windowY{"windowY", -1};
inline constexpr Key<int> windowWidth{"windowWidth", 0}, windowHeight{"windowHeight", 0};
inline constexpr Key<int> windowFullscreen{"windowFullscreen", 0};

// ---- the twenty control toggles (element i of "checkKontrole") -------------------------------
enum class Toggle : std::size_t {
  vibrate = 0,          // the phone vibrates on every shot
  unused_1 = 1,
  unused_2 = 2,
  mirror = 3,           // mirrored view
  unused_4 = 4,
  unlimited_ammo = 5,   // the counters stop decreasing
  ambience_0 = 6,       // gun scene sound effects 0 to 3, looping (1 at volume 0.3)
  ambience_1 = 7,
  ambience_2 = 8,
  ambience_3 = 9,
  media_effect_2 = 10,  // media particle effects, shown
  media_effect_1 = 11,
  media_effect_0 = 12,
  unused_13 = 13,
  backdrop_blur = 14,   // backdrop "scene_gun/Menu_Guns/blur"
  backdrop_blur2 = 15,  // backdrop "scene_gun/Menu_Guns/blur2" when backdrop_blur is off
  menu_music = 16,      // menu music plays; set on the first run
  unused_17 = 17,
  ambience_4 = 18,      // gun scene sound effect 4, looping
  unused_19 = 19,
};

constexpr std::size_t index(Toggle t) { return static_cast<std::size_t>(t); }

// The toggle behind each of the gun scene's looping sound effects, by effect index.
inline constexpr std::array<Toggle, 5> kAmbienceToggles{Toggle::ambience_0, Toggle::ambience_1,
                                                        Toggle::ambience_2, Toggle::ambience_3,
                                                        Toggle::ambience_4};
// The toggle behind each of the gun scene's media particle effects, by effect index.
inline constexpr std::array<Toggle, 3> kMediaEffectToggles{Toggle::media_effect_0,
                                                           Toggle::media_effect_1,
                                                           Toggle::media_effect_2};

// ---- reads and writes by name ----------------------------------------------------------------
inline int read(const engine::SettingsStore& s, const Key<int>& k) { return s.get_int(k.name, k.fallback); }
inline float read(const engine::SettingsStore& s, const Key<float>& k) {
  return s.get_float(k.name, k.fallback);
}
inline std::string read(const engine::SettingsStore& s, const Key<std::string_view>& k) {
  return s.get_string(k.name, std::string(k.fallback));
}
inline int read(const engine::SettingsStore& s, KeyNoDefault<int> k, int fallback) {
  return s.get_int(k.name, fallback);
}

inline void write(engine::SettingsStore& s, const Key<int>& k, int v) { s.set_int(k.name, v); }
inline void write(engine::SettingsStore& s, const Key<float>& k, float v) { s.set_float(k.name, v); }
inline void write(engine::SettingsStore& s, const Key<std::string_view>& k, const std::string& v) {
  s.set_string(k.name, v);
}
inline void write(engine::SettingsStore& s, KeyNoDefault<int> k, int v) { s.set_int(k.name, v); }
inline void write(engine::SettingsStore& s, KeyNoDefault<std::string> k, const std::string& v) {
  s.set_string(k.name, v);
}

// A missing array reads as the key's size and fallback; a damaged one as empty (prefs_array.h).
inline std::vector<bool> read(const engine::SettingsStore& s, const BoolArrayKey& k, int size) {
  return core::read_bool_array(s, k.name, k.fallback, size);
}
inline std::vector<bool> read(const engine::SettingsStore& s, const BoolArrayKey& k) {
  return read(s, k, k.size);
}
inline std::vector<int> read(const engine::SettingsStore& s, const IntArrayKey& k) {
  return core::read_int_array(s, k.name, k.fallback, k.size);
}
inline void write(engine::SettingsStore& s, const BoolArrayKey& k, const std::vector<bool>& v) {
  core::write_bool_array(s, k.name, v);
}
inline void write(engine::SettingsStore& s, const IntArrayKey& k, const std::vector<int>& v) {
  core::write_int_array(s, k.name, v);
}

}  // namespace settings
