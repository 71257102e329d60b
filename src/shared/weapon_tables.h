#pragma once
// The two fixed weapon tables, one row per weapon index, made from the gun descriptions
// (data/kit/guns/*.gun) by the gun kit:
//   podaci: column 0 the name, columns 1..9 one per tool button (" " hides it), 10 and 11 unused.
//   opis:   column 0 a short name (unread), column 1 the description the weapon chooser shows.
// They are plain data, built before any scene object exists; main_init holds them class-level
// (its shared part, so the weapon chooser reads them too). A weapon's template is "Guns/<name>"
// and its chooser picture "chooser/<name>"; the kit lists both in the scene.
#include <string>
#include <vector>

#include "shared/weapon_catalogue.h"

namespace weapon_tables {

inline constexpr int kWeapons = catalogue::kWeapons;
inline constexpr int kLastPosition = kWeapons - 1;  // the weapon chooser's last menu position
inline constexpr int kPodaciColumns = 12;
inline constexpr int kOpisColumns = 2;
inline constexpr int kToolButtons = 9;  // columns 1..9
// The text that hides a tool button.
inline constexpr const char* kHidden = " ";

using Table = std::vector<std::vector<std::string>>;

Table make_podaci();
Table make_opis();

}  // namespace weapon_tables
