// The gun's shared state: every class-level field is registered, so one reset between tests
// covers all of them, including the ones no hand-kept list remembered.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "core/save_load_GlobalSettings.h"
#include "engine/registry.h"
#include "firing/counters.h"
#include "flow/start_init.h"
#include "../support/gun_fixture.h"
#include "gunscene/main_init.h"
#include "handling/btn_Zoom.h"

namespace {

TEST(SharedState, TheFixtureResetCoversFieldsTheOldListsLeftOut) {
  btn_Zoom::zoom_ratio = 2;
  main_init::advOnStart = true;
  main_init::checkKontrole_b.assign(20, true);
  save_load_GlobalSettings::br_dostupnih_oruzja = 12;
  save_load_GlobalSettings::vr_Oruzja = {3, 1, 2};
  start_init::hasCameraPremission = true;
  bulletSS::Bullets = 3;
  bench::reset_shared_state();
  EXPECT_EQ(btn_Zoom::zoom_ratio, 0);
  EXPECT_FALSE(main_init::advOnStart);
  EXPECT_TRUE(main_init::checkKontrole_b.empty());
  EXPECT_EQ(save_load_GlobalSettings::br_dostupnih_oruzja, 10);
  EXPECT_TRUE(save_load_GlobalSettings::vr_Oruzja.empty());
  EXPECT_FALSE(start_init::hasCameraPremission);
  EXPECT_EQ(bulletSS::Bullets, 30);
}

// A class-level field left out of its class's registration would escape the reset (and `print`).
// Pointers to live objects are set and cleared by their owners. A class template's fields belong
// to each class that derives from it; a class the registry does not know is no behaviour (a
// program option), except in shared/, whose structs are the shared part of a behaviour.
TEST(SharedState, EveryClassLevelFieldOfTheGameIsRegistered) {
  const std::regex class_line(R"(^(?:template\s*<[^>]*>\s*)?(?:class|struct)\s+(\w+))");
  const std::regex derived_line(R"(^(?:class|struct)\s+(\w+)\s*(?:final\s*)?:\s*public\s+(\w+)<)");
  const std::regex field_line(R"(^\s*static\s+inline\s+([^=;{]+?)\s+(\w+)\s*(?:=|;|\{))");
  int seen = 0;
  for (auto& e : std::filesystem::recursive_directory_iterator(SALVO_SOURCE_DIR "/src")) {
    std::string rel = std::filesystem::relative(e.path(), SALVO_SOURCE_DIR).string();
    if (e.path().extension() != ".h" || rel.starts_with("src/engine/")) continue;
    std::ifstream in(e.path());
    std::string line, cls;
    std::smatch m;
    std::vector<std::pair<std::string, std::string>> fields;  // class, field
    std::map<std::string, std::vector<std::string>> derived;  // class template -> its classes
    while (std::getline(in, line)) {
      if (std::regex_search(line, m, derived_line)) derived[m[2]].push_back(m[1]);
      if (std::regex_search(line, m, class_line)) cls = m[1];
      if (!std::regex_search(line, m, field_line) || m[1].str().ends_with("*")) continue;
      std::string name = m[2];
      if (name.ends_with("_")) name.pop_back();  // auto_ is "auto" in data and scripts
      fields.emplace_back(cls, name);
    }
    for (const auto& [owner, name] : fields) {
      ++seen;
      auto d = derived.find(owner);
      for (const std::string& c : d == derived.end() ? std::vector<std::string>{owner} : d->second) {
        const engine::ClassInfo* info = engine::Registry::instance().find(c);
        if (!info && !rel.starts_with("src/shared/")) continue;
        EXPECT_TRUE(info && info->static_field(name)) << rel << ": " << c << "." << name << " is not registered";
      }
    }
  }
  EXPECT_GT(seen, 40) << "the scan found the game's class-level fields";
}

}  // namespace
