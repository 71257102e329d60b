#pragma once
// Reading JSON data files: every fault in the text, a number too large for a double included,
// comes back as a reason and the key path where it lies, never as an exception.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

struct JsonFault {
  std::string key;     // path to the value at fault ("tracks[0].keys[1].t"); empty at the top
  std::string reason;  // what is wrong, with the line and column where the parser knows them
};

// The document, or nothing with `fault` filled in.
std::optional<nlohmann::json> parse_json(std::string_view text, JsonFault& fault);

// A JSON number as the field's type; false when it is not a number or does not fit.
bool json_float(const nlohmann::json& j, float& out);
bool json_int(const nlohmann::json& j, int& out);

}  // namespace engine
