#pragma once
// Base64 with the standard alphabet ("A-Z a-z 0-9 + /"), "=" padding and no line breaks.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

std::string base64_encode(std::span<const uint8_t> bytes);

// Strict: only the canonical text base64_encode could have produced decodes. Anything else
// (a foreign character, whitespace, a length that is not a multiple of four, misplaced or
// extra "=", set bits after the last byte) gives nullopt.
std::optional<std::vector<uint8_t>> base64_decode(std::string_view text);

}  // namespace engine
