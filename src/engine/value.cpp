/*
 * Converts the one argument of a named operation to text or to the type the operation wants. Each
 * value_as() tries the alternatives it accepts in turn and returns false when none fits; strings
 * go through the same parsers as field data.
 */
#include "engine/value.h"

#include <charconv>
#include <cstdlib>

#include "engine/field_codec.h"

namespace engine {

std::string to_string(const Value& v) {
  // One overload per alternative: a type added to Value does not compile until it is handled here.
  struct {
    std::string operator()(std::monostate) const { return ""; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int i) const { return std::to_string(i); }
    std::string operator()(float f) const { return show_float(f); }
    std::string operator()(const std::string& s) const { return s; }
  } visit;
  return std::visit(visit, v);
}

bool value_as(const Value& v, bool& out) {
  if (auto* b = std::get_if<bool>(&v)) return out = *b, true;
  if (auto* i = std::get_if<int>(&v)) return out = *i != 0, true;
  if (auto* s = std::get_if<std::string>(&v)) return parse_bool_text(*s, out);
  return false;
}

bool value_as(const Value& v, int& out) {
  if (auto* i = std::get_if<int>(&v)) return out = *i, true;
  // The cast drops the fraction: 2.9 gives 2, -2.9 gives -2.
  if (auto* f = std::get_if<float>(&v)) return out = int(*f), true;
  if (auto* b = std::get_if<bool>(&v)) return out = *b, true;
  if (auto* s = std::get_if<std::string>(&v)) return FieldCodec<int>::parse(*s, out);
  return false;
}

bool value_as(const Value& v, float& out) {
  if (auto* f = std::get_if<float>(&v)) return out = *f, true;
  if (auto* i = std::get_if<int>(&v)) return out = float(*i), true;
  if (auto* s = std::get_if<std::string>(&v)) return FieldCodec<float>::parse(*s, out);
  return false;
}

bool value_as(const Value& v, std::string& out) {
  // No argument reads as empty text and succeeds, unlike in the other overloads.
  if (std::holds_alternative<std::monostate>(v)) return out.clear(), true;
  out = to_string(v);
  return true;
}

}  // namespace engine
