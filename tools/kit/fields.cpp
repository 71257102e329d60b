// Prints each behaviour class's designer-set fields as JSON ({"class": ["field", ...]}), so the gun
// kit can reject a misspelt class or field at its description line, before the game loads it.
#include <iostream>

#include <nlohmann/json.hpp>

#include "engine/registry.h"

int main() {
  nlohmann::json out = nlohmann::json::object();
  for (const engine::ClassInfo* c : engine::Registry::instance().all()) {
    auto& names = out[c->name] = nlohmann::json::array();
    for (const auto& f : c->fields) names.push_back(f.name);
  }
  std::cout << out.dump(1) << "\n";
  return 0;
}
