#pragma once
// Bool and int arrays kept in the settings store as Base64 text of a small tagged byte block:
//   int array:  kind 1, then each element as 4 bytes little-endian (no count; it follows from
//               the length, 1 + 4n bytes);
//   bool array: kind 2, n as 4 bytes little-endian, then the elements as bits, element i at
//               bit (i mod 8) of byte 5 + i / 8 (5 + (n + 7) / 8 bytes).
// The byte order is fixed whatever the machine's, so files move between devices.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store.h"

namespace core {

// Kind codes of the block's first byte; only int and bool arrays are written or read here.
inline constexpr uint8_t kArrayKindInt = 1;
inline constexpr uint8_t kArrayKindBool = 2;

// Why a stored block could not be read as the array asked for.
enum class ArrayFault { none, corrupt, wrong_kind };

template <class T>
struct DecodedArray {
  std::vector<T> values;  // empty unless fault is none
  ArrayFault fault = ArrayFault::none;
};

std::vector<uint8_t> encode_bool_block(const std::vector<bool>& values);
std::vector<uint8_t> encode_int_block(const std::vector<int>& values);
DecodedArray<bool> decode_bool_block(std::span<const uint8_t> block);
DecodedArray<int> decode_int_block(std::span<const uint8_t> block);

// The error line logged for a fault met while reading `key`.
std::string bool_fault_text(ArrayFault fault, std::string_view key);
std::string int_fault_text(ArrayFault fault, std::string_view key);

void write_bool_array(engine::SettingsStore& store, const std::string& key,
                      const std::vector<bool>& values);
void write_int_array(engine::SettingsStore& store, const std::string& key,
                     const std::vector<int>& values);

// A missing key gives `size` copies of `dflt`. A key that is present but damaged, not a
// string, or holds the other kind of array logs one error and gives an empty array.
std::vector<bool> read_bool_array(const engine::SettingsStore& store, const std::string& key,
                                  bool dflt, int size);
std::vector<int> read_int_array(const engine::SettingsStore& store, const std::string& key,
                                int dflt, int size);

// How a key holding an array meets another copy's newer one (engine::SettingsStore::MergeRule):
// when base, mine and theirs are all arrays of one kind, as written here, the answer is theirs
// with each element this copy changed (mine differs from base there) set to this copy's; an
// element past the end of theirs grows it, the gap filled from mine. When this copy changed the
// length, or any of the three is no array, this copy's value stands whole.
std::optional<engine::StoreValue> merge_changed_elements(const std::optional<engine::StoreValue>& base,
                                                         const std::optional<engine::StoreValue>& mine,
                                                         const std::optional<engine::StoreValue>& theirs);

}  // namespace core
