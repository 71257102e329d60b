// The weapon tables, checked against the rules players see: which tool buttons each gun shows
// and what the weapon chooser says about it.
#include <iterator>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/registry.h"
#include "gunscene/main_init.h"
#include "shared/weapon_tables.h"

namespace {

// Cells 1 to 9 of a row stand for the nine buttons, and a single space means "no button". The row
// for MG2 has cells 1 to 4 filled, which gives {1, 2, 3, 4}.
std::set<int> shown_buttons(int w) {
  std::set<int> shown;
  for (int k = 1; k <= 9; ++k)
    if (main_init::oruzja_podaci[size_t(w)][size_t(k)] != " ") shown.insert(k);
  return shown;
}

// The first thirteen guns and their places, as every install stores them; guns added later
// follow them.
const char* const kFirstGuns[] = {"MG2", "MG4", "MG5", "MG6", "MG7", "M60", "MG1",
                                  "MG3", "MG8", "MG9", "MG10", "MG11", "Volcano"};
constexpr int kFirst = int(std::size(kFirstGuns));

// Read before any scene object exists: the weapon chooser does so in the menu.
TEST(WeaponTables, EveryGunsToolButtonsFollowTheArmouryRules) {
  ASSERT_EQ(main_init::oruzja_podaci.size(), size_t(weapon_tables::kWeapons));
  ASSERT_GE(weapon_tables::kWeapons, kFirst);
  const char* const* names = kFirstGuns;
  for (int w = 0; w < kFirst; ++w) {
    const auto& row = main_init::oruzja_podaci[size_t(w)];
    SCOPED_TRACE(names[w]);
    ASSERT_EQ(row.size(), 12u);
    EXPECT_EQ(row[0], names[w]);
    EXPECT_EQ(row[10], " ");
    EXPECT_EQ(row[11], " ");
    std::set<int> expected = {1, 2, 3, 4};
    std::string n = names[w];
    if (n == "MG3") expected = {1, 2, 5};
    if (n == "Volcano") expected = {1, 3, 4};
    if (n == "MG6") expected.insert(8);
    if (n == "MG7" || n == "M60") expected.insert(7);
    EXPECT_EQ(shown_buttons(w), expected);
  }
}

TEST(WeaponTables, DescriptionsAreThreeLinesForTheChooser) {
  ASSERT_EQ(main_init::oruzja_opis.size(), size_t(weapon_tables::kWeapons));
  for (size_t w = 0; w < size_t(kFirst); ++w) {
    ASSERT_EQ(main_init::oruzja_opis[w].size(), 2u);
    std::istringstream lines(main_init::oruzja_opis[w][1]);
    std::vector<std::string> got;
    for (std::string l; std::getline(lines, l);) got.push_back(l);
    ASSERT_EQ(got.size(), 3u) << "weapon " << w;
    if (w == 12) {
      EXPECT_EQ(got[1], "Maximum range: 1.000 m, 1.093 yd");
      EXPECT_EQ(got[2], "CARTRIDGE: 7.62\u00d751mm");
    }
  }
  EXPECT_EQ(main_init::oruzja_opis[5][0], "60' M");
  EXPECT_EQ(main_init::oruzja_opis[6][1].substr(0, 23), "CARTRIGE BELT SIZE: 100");
}

TEST(WeaponTables, TablesCanBePrintedByTheScriptRunner) {
  // Found by its registered name, without creating a controller.
  const engine::ClassInfo* info = engine::Registry::instance().find("main_init");
  ASSERT_NE(info, nullptr);
  const engine::StaticFieldInfo* podaci = info->static_field("oruzja_podaci");
  ASSERT_NE(podaci, nullptr);
  // The first 27 characters end after the third blank cell, which prints as its own space between
  // the separators.
  EXPECT_EQ(podaci->show().substr(0, 27), "[[MG2, P, 3, 1, 1,  ,  ,  ,");
}

}  // namespace
