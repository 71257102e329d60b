#pragma once
// The one argument an operation called by name may carry (messages, delayed calls, bindings).
#include <string>
#include <variant>

namespace engine {

using Value = std::variant<std::monostate, bool, int, float, std::string>;

std::string to_string(const Value& v);
// Reads the value as the type an operation wants; false when it cannot.
bool value_as(const Value& v, bool& out);
bool value_as(const Value& v, int& out);
bool value_as(const Value& v, float& out);
bool value_as(const Value& v, std::string& out);

}  // namespace engine
