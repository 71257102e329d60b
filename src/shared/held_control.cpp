/*
 * Collects the addresses of the controls' held flags and answers whether at least one is currently
 * set.
 */
#include "shared/held_control.h"

#include <algorithm>
#include <vector>

namespace shared {
namespace {

// Filled during start-up, read-only afterwards.
std::vector<const bool*>& entered_flags() {
  // Built on first use, so flags can be entered during static initialization in whatever order
  // units run.
  static std::vector<const bool*> flags;
  return flags;
}

}  // namespace

bool held_detail::enter(bool& prstDole) {
  auto& flags = entered_flags();
  // Stores the address, not the value, so the flag must outlive the list; entering it twice
  // changes nothing.
  if (std::find(flags.begin(), flags.end(), &prstDole) == flags.end()) flags.push_back(&prstDole);
  return true;
}

bool finger_on_a_control() {
  const auto& flags = entered_flags();
  return std::any_of(flags.begin(), flags.end(), [](const bool* f) { return *f; });
}

}  // namespace shared
