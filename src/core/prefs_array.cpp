/*
 * Keeps bool and int arrays in the settings store as Base64 text around a binary block whose first
 * byte tells the kind. Writing encodes the block, then the text; reading goes the other way. A
 * present but unreadable value is logged and gives an empty array, while an absent key gives one
 * filled with the default. The merge uses the same coders to combine three versions of a value
 * element by element.
 */
#include "core/prefs_array.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <optional>

#include "engine/base64.h"
#include "engine/log.h"

namespace core {
namespace {

// One kind byte and a four-byte count, so the bits start at offset 5.
constexpr size_t kBoolHeader = 5;
// A count far beyond anything the game stores can only come from damage; honouring it would
// allocate up to 2^31 elements from four bytes of a file.
constexpr int32_t kMaxBoolCount = 1 << 20;

// Writes the low byte first whatever the machine's own order: 258 becomes 02 01 00 00.
void put_int32(std::vector<uint8_t>& out, int32_t v) {
  uint32_t u = uint32_t(v);
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(u >> (8 * i)));
}

// The caller must make sure that four bytes exist from `at` on. Each byte is widened to uint32_t
// before the shift, since 128 or more shifted by 24 would not fit a signed int.
int32_t get_int32(std::span<const uint8_t> bytes, size_t at) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= uint32_t(bytes[at + i]) << (8 * i);
  return int32_t(u);
}

std::string corrupt_text(std::string_view key) {
  return "Corrupt preference file for " + std::string(key);
}

// The stored block behind a present key, or nullopt when the value is no Base64 string.
std::optional<std::vector<uint8_t>> stored_block(const engine::SettingsStore& store,
                                                 const std::string& key) {
  auto value = store.get(key);
  const auto* text = value ? std::get_if<std::string>(&*value) : nullptr;
  // A value held as another type than string ends here too, and the readers then report it as
  // corrupt.
  if (!text) return std::nullopt;
  return engine::base64_decode(*text);
}

// These pairs map an element type to its coder, so exact_array and merge_as are written once for
// both kinds.
template <class T> DecodedArray<T> decode_block(std::span<const uint8_t> block);
template <> DecodedArray<bool> decode_block(std::span<const uint8_t> block) { return decode_bool_block(block); }
template <> DecodedArray<int> decode_block(std::span<const uint8_t> block) { return decode_int_block(block); }
template <class T> std::vector<uint8_t> encode_block(const std::vector<T>& values);
template <> std::vector<uint8_t> encode_block(const std::vector<bool>& values) { return encode_bool_block(values); }
template <> std::vector<uint8_t> encode_block(const std::vector<int>& values) { return encode_int_block(values); }

// The elements of a value that is an array of kind T exactly as this file writes it. The exact
// match keeps a text that merely happens to decode (a lenient bool block, another string) out.
template <class T>
std::optional<std::vector<T>> exact_array(const std::optional<engine::StoreValue>& value) {
  const auto* text = value ? std::get_if<std::string>(&*value) : nullptr;
  auto block = text ? engine::base64_decode(*text) : std::nullopt;
  if (!block) return std::nullopt;
  auto decoded = decode_block<T>(*block);
  // Encoding again exposes what the decoder tolerates. A bool block with count 3 and data byte
  // 0xFF decodes to three trues but encodes back to 0x07, so it is turned down.
  if (decoded.fault != ArrayFault::none || encode_block(decoded.values) != *block) return std::nullopt;
  return std::move(decoded.values);
}

// Starts from theirs and lays over it the elements that mine changed since base: base {1,2,3},
// mine {1,5,3} and theirs {9,2,3} give {9,5,3}. Where both sides changed an element, mine wins.
template <class T>
std::optional<engine::StoreValue> merge_as(const std::optional<engine::StoreValue>& base,
                                           const std::optional<engine::StoreValue>& mine,
                                           const std::optional<engine::StoreValue>& theirs) {
  auto was = exact_array<T>(base), now = exact_array<T>(mine), out = exact_array<T>(theirs);
  // Elements are compared by position, so base and mine must have equal lengths; theirs may be
  // shorter or longer.
  if (!was || !now || !out || now->size() != was->size()) return std::nullopt;
  for (size_t i = 0; i < now->size(); ++i) {
    // A changed element past the end of theirs first pulls in mine's elements up to it: theirs {9}
    // and mine {1,2,7}, changed at index 2, give {9,2,7}.
    if ((*now)[i] == (*was)[i]) continue;
    while (out->size() <= i) out->push_back((*now)[out->size()]);
    (*out)[i] = (*now)[i];
  }
  return engine::base64_encode(encode_block(*out));
}

}  // namespace

std::vector<uint8_t> encode_bool_block(const std::vector<bool>& values) {
  assert(values.size() <= size_t(INT32_MAX));
  std::vector<uint8_t> out;
  // Adding 7 rounds up to whole bytes: 9 values need 2 data bytes, 7 bytes in all.
  out.reserve(kBoolHeader + (values.size() + 7) / 8);
  out.push_back(kArrayKindBool);
  put_int32(out, int32_t(values.size()));
  out.resize(kBoolHeader + (values.size() + 7) / 8, 0);
  // The bit bytes start as zero, so just the true values are set, lowest bit first: {true, false,
  // true} gives 0x05.
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i]) out[kBoolHeader + i / 8] |= uint8_t(1u << (i % 8));
  return out;
}

// No count is stored, unlike in the bool block; the reader derives it from the length, 13 bytes
// meaning 3 values.
std::vector<uint8_t> encode_int_block(const std::vector<int>& values) {
  std::vector<uint8_t> out;
  out.reserve(1 + 4 * values.size());
  out.push_back(kArrayKindInt);
  for (int v : values) put_int32(out, v);
  return out;
}

DecodedArray<bool> decode_bool_block(std::span<const uint8_t> block) {
  // The length is checked first because the kind byte and the count in bytes 1 to 4 are read next.
  if (block.size() < kBoolHeader) return {{}, ArrayFault::corrupt};
  if (block[0] != kArrayKindBool) return {{}, ArrayFault::wrong_kind};
  int32_t count = get_int32(block, 1);
  // This must precede the cast to size_t, which would turn a negative count into a huge one.
  if (count < 0 || count > kMaxBoolCount) return {{}, ArrayFault::corrupt};
  // Elements past the stored bits read as false; bits past the count are ignored.
  std::vector<bool> values(size_t(count), false);
  // With a count of 12 and one data byte, 8 bits are read and the last 4 elements stay false.
  size_t stored_bits = (block.size() - kBoolHeader) * 8;
  for (size_t i = 0; i < std::min(values.size(), stored_bits); ++i)
    values[i] = (block[kBoolHeader + i / 8] >> (i % 8)) & 1;
  return {std::move(values), ArrayFault::none};
}

DecodedArray<int> decode_int_block(std::span<const uint8_t> block) {
  // Length is judged before kind, so a bool block of 6 bytes is reported as corrupt here, while
  // one of 5 bytes is wrong_kind.
  if (block.empty() || (block.size() - 1) % 4 != 0) return {{}, ArrayFault::corrupt};
  if (block[0] != kArrayKindInt) return {{}, ArrayFault::wrong_kind};
  std::vector<int> values((block.size() - 1) / 4);
  for (size_t i = 0; i < values.size(); ++i) values[i] = get_int32(block, 1 + 4 * i);
  return {std::move(values), ArrayFault::none};
}

std::string bool_fault_text(ArrayFault fault, std::string_view key) {
  if (fault == ArrayFault::wrong_kind) return std::string(key) + " is not a boolean array";
  return corrupt_text(key);
}

std::string int_fault_text(ArrayFault fault, std::string_view key) {
  if (fault == ArrayFault::wrong_kind) return std::string(key) + " is not a Int32 array";
  return corrupt_text(key);
}

void write_bool_array(engine::SettingsStore& store, const std::string& key,
                      const std::vector<bool>& values) {
  store.set_string(key, engine::base64_encode(encode_bool_block(values)));
}

void write_int_array(engine::SettingsStore& store, const std::string& key,
                     const std::vector<int>& values) {
  store.set_string(key, engine::base64_encode(encode_int_block(values)));
}

std::vector<bool> read_bool_array(const engine::SettingsStore& store, const std::string& key,
                                  bool dflt, int size) {
  // dflt and size count just for an absent key, and a negative size gives an empty array. A
  // present key keeps its stored length, so callers must not rely on getting `size` elements.
  if (!store.has(key)) return std::vector<bool>(size_t(std::max(size, 0)), dflt);
  auto block = stored_block(store, key);
  auto decoded = block ? decode_bool_block(*block) : DecodedArray<bool>{{}, ArrayFault::corrupt};
  if (decoded.fault != ArrayFault::none) engine::log_error(bool_fault_text(decoded.fault, key));
  return std::move(decoded.values);
}

std::vector<int> read_int_array(const engine::SettingsStore& store, const std::string& key,
                                int dflt, int size) {
  // The same rules as in read_bool_array: the result may be shorter or longer than `size` once the
  // key exists.
  if (!store.has(key)) return std::vector<int>(size_t(std::max(size, 0)), dflt);
  auto block = stored_block(store, key);
  auto decoded = block ? decode_int_block(*block) : DecodedArray<int>{{}, ArrayFault::corrupt};
  if (decoded.fault != ArrayFault::none) engine::log_error(int_fault_text(decoded.fault, key));
  return std::move(decoded.values);
}

std::optional<engine::StoreValue> merge_changed_elements(const std::optional<engine::StoreValue>& base,
                                                         const std::optional<engine::StoreValue>& mine,
                                                         const std::optional<engine::StoreValue>& theirs) {
  // All three values must be arrays of the same kind. If neither attempt fits, as with a plain
  // number or a missing value, mine is returned whole, even when it is nullopt.
  if (auto merged = merge_as<bool>(base, mine, theirs)) return merged;
  if (auto merged = merge_as<int>(base, mine, theirs)) return merged;
  return mine;
}

}  // namespace core
