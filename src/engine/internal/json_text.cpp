/*
 * Parses JSON text and narrows its numbers for the engine. While nlohmann's parser runs, a
 * callback keeps a stack of open containers; if the parser throws, that stack becomes the fault's
 * key path. The number readers work on the parsed values afterwards and leave their output
 * untouched on failure.
 */
#include "engine/internal/json_text.h"

#include <cmath>
#include <limits>
#include <vector>

namespace engine {
namespace {
using nlohmann::json;

// Where the parser is: one entry per open object or list.
struct Level {
  bool list = false;
  size_t index = 0;  // lists: the element being read
  std::string key;   // objects: the key last read
};

std::string key_path(const std::vector<Level>& levels) {
  std::string path;
  for (const Level& l : levels) {
    if (l.list) {
      path += '[';
      path += std::to_string(l.index);
      path += ']';
    } else if (!l.key.empty()) {
      if (!path.empty()) path += '.';
      path += l.key;
    }
  }
  return path;
}

// nlohmann's texts open with "[json.exception.parse_error.101] "; the reader needs the rest.
std::string reason_of(const json::exception& e) {
  std::string_view what = e.what();
  if (what.starts_with("[json.exception.")) {
    size_t end = what.find("] ");
    if (end != std::string_view::npos) what.remove_prefix(end + 2);
  }
  return std::string(what);
}
}  // namespace

std::optional<json> parse_json(std::string_view text, JsonFault& fault) {
  std::vector<Level> levels;
  auto track = [&levels](int, json::parse_event_t event, json& parsed) {
    auto next_element = [&levels] {
      // The index moves on only after an element is complete, so a fault inside one names that
      // element: in {"a":[1,1e999]} the path is a[1].
      if (!levels.empty() && levels.back().list) ++levels.back().index;
    };
    switch (event) {
      case json::parse_event_t::object_start: levels.push_back({}); break;
      case json::parse_event_t::array_start: levels.push_back({.list = true, .index = 0, .key = {}}); break;
      case json::parse_event_t::key: levels.back().key = parsed.get<std::string>(); break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        // Pop first: the closed container may itself be an element of the list around it.
        levels.pop_back();
        next_element();
        break;
      case json::parse_event_t::value: next_element(); break;
    }
    // False would drop the value from the result.
    return true;
  };
  try {
    return json::parse(text, track);
  } catch (const json::exception& e) {  // syntax errors, and numbers out of a double's range
    fault = {key_path(levels), reason_of(e)};
    return std::nullopt;
  }
}

bool json_float(const json& j, float& out) {
  if (!j.is_number()) return false;
  double v = j.get<double>();
  // Checked before narrowing, since converting a double beyond float's range is undefined.
  if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max())) return false;
  out = float(v);
  return true;
}

bool json_int(const json& j, int& out) {
  constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  // Unsigned values are compared as unsigned: 18446744073709551615 read as int64 would become -1
  // and pass. A float such as 3.0 is refused.
  if (j.is_number_unsigned()) {
    if (j.get<std::uint64_t>() > std::uint64_t(hi)) return false;
  } else if (!j.is_number_integer() || j.get<std::int64_t>() < lo || j.get<std::int64_t>() > hi) {
    return false;
  }
  out = int(j.get<std::int64_t>());
  return true;
}

}  // namespace engine
