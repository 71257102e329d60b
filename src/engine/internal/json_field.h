#pragma once
// The engine's side of FieldData: codecs inside the engine read the parsed JSON directly.
#include <nlohmann/json.hpp>

#include "engine/field_codec.h"

namespace engine {

struct JsonField {
  static FieldData of(const nlohmann::json& j) { return FieldData(&j); }
  static const nlohmann::json& json(const FieldData& d) { return *static_cast<const nlohmann::json*>(d.node_); }
};

}  // namespace engine
