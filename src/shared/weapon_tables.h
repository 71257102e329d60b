#pragma once
// The two fixed weapon tables, one row per weapon index 0..12.
//   podaci: column 0 the name, columns 1..9 one per tool button (" " hides it), 10 and 11 unused.
//   opis:   column 0 a short name (unread), column 1 the description the weapon chooser shows.
// They are plain data, built before any scene object exists; main_init holds them class-level
// (its shared part, so the weapon chooser reads them too).
#include <string>
#include <vector>

namespace weapon_tables {

inline constexpr int kWeapons = 13;
inline constexpr int kPodaciColumns = 12;
inline constexpr int kOpisColumns = 2;
inline constexpr int kToolButtons = 9;  // columns 1..9
// The text that hides a tool button.
inline constexpr const char* kHidden = " ";

using Table = std::vector<std::vector<std::string>>;

Table make_podaci();
Table make_opis();

}  // namespace weapon_tables
