// Prints what the gun kit checks a description against, as JSON:
//   {"classes": {"class": {"field": "type", ...}, ...}, "belts": {"class": rounds, ...}}
// so the kit can reject a misspelt class or field, or a value of the wrong type, at its
// description line, before the game loads it. "belts" names the triggers that draw a belt of a
// fixed number of rounds.
#include <iostream>

#include <nlohmann/json.hpp>

#include "engine/registry.h"
#include "firing/gatlingtrigger.h"

int main() {
  nlohmann::json classes = nlohmann::json::object();
  for (const engine::ClassInfo* c : engine::Registry::instance().all()) {
    auto& fields = classes[c->name] = nlohmann::json::object();
    for (const auto& f : c->fields) fields[f.name] = f.type;
  }
  nlohmann::json out = {{"classes", classes}, {"belts", {{"gatlingtrigger", gatlingtrigger::kBeltRounds}}}};
  std::cout << out.dump(1) << "\n";
  return 0;
}
