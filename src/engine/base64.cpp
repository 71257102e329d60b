/*
 * Converts bytes to Base64 text and back, three bytes to four characters at a time through a
 * 24-bit value. The reverse table is built at compile time from the same alphabet the encoder
 * uses, so the two directions cannot drift apart. Decoding gives up at the first fault it meets
 * and returns no partial result.
 */
#include "engine/base64.h"

#include <array>

namespace engine {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t kInvalid = -1;

constexpr std::array<int8_t, 256> make_reverse() {
  std::array<int8_t, 256> table{};
  table.fill(kInvalid);
  for (size_t i = 0; i < kAlphabet.size(); ++i) table[uint8_t(kAlphabet[i])] = int8_t(i);
  return table;
}
constexpr std::array<int8_t, 256> kReverse = make_reverse();

// The cast matters: char may be signed, and a negative index would fall outside the table.
int sextet(char c) { return kReverse[uint8_t(c)]; }

}  // namespace

std::string base64_encode(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(v >> shift) & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest == 0) return out;
  // One left-over byte 0x4D gives v = 0x4D0000, so sextets 19 and 16 and the text "TQ==".
  uint32_t v = uint32_t(bytes[i]) << 16 | (rest == 2 ? uint32_t(bytes[i + 1]) << 8 : 0u);
  out += kAlphabet[(v >> 18) & 63];
  out += kAlphabet[(v >> 12) & 63];
  out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
  out += '=';
  return out;
}

std::optional<std::vector<uint8_t>> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  size_t pad = 0;
  // The length is a multiple of four here, so non-empty text has a character before the last.
  if (!text.empty() && text.back() == '=') pad = text[text.size() - 2] == '=' ? 2 : 1;
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    size_t digits = last ? 4 - pad : 4;
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) {
      int s = k < digits ? sextet(text[i + k]) : 0;
      if (s == kInvalid) return std::nullopt;  // also catches "=" anywhere but the tail
      v = v << 6 | uint32_t(s);
    }
    out.push_back(uint8_t(v >> 16));
    if (digits > 2) out.push_back(uint8_t(v >> 8));
    if (digits > 3) out.push_back(uint8_t(v));
    // The bits after the last whole byte must be zero, or two texts would mean the same bytes.
    if (digits == 2 && (v & 0xFFFF) != 0) return std::nullopt;
    // "TWE=" decodes to two bytes, but "TWF=" leaves 0x40 in the low byte and is refused.
    if (digits == 3 && (v & 0xFF) != 0) return std::nullopt;
  }
  return out;
}

}  // namespace engine
