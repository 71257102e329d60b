#include "shared/weapon_tables.h"

#include <string_view>

namespace weapon_tables {

Table make_podaci() {
  Table t(kWeapons);
  for (int w = 0; w < kWeapons; ++w) {
    const catalogue::Row& row = catalogue::kRows[w];
    t[w].emplace_back(row.gun);
    // "-" in the descriptions stands for the hiding blank, so the columns stay readable there.
    for (const char* cell : row.buttons) t[w].emplace_back(std::string_view(cell) == "-" ? kHidden : cell);
    t[w].resize(kPodaciColumns, kHidden);
  }
  return t;
}

Table make_opis() {
  Table t(kWeapons);
  for (int w = 0; w < kWeapons; ++w) t[w] = {catalogue::kRows[w].short_name, catalogue::kRows[w].description};
  return t;
}


}  // namespace weapon_tables
