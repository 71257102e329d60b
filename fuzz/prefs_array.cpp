// The settings arrays as stored: Base64 text of a typed block. Any text decodes to a fault or to
// values that encode back to a block holding the same values; Base64 that decodes encodes back to itself.
#include <cstdlib>
#include <span>

#include "core/prefs_array.h"
#include "engine/base64.h"
#include "fuzz_util.h"

namespace {
template <class Decode, class Encode> void round_trip(std::span<const uint8_t> block, Decode decode, Encode encode) {
  auto first = decode(block);
  if (first.fault != core::ArrayFault::none) return;
  auto again = decode(encode(first.values));
  if (again.fault != core::ArrayFault::none || again.values != first.values) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto text = fuzz::as_text(data, size);
  auto bytes = engine::base64_decode(text);
  if (!bytes) return 0;
  if (engine::base64_encode(*bytes) != text) std::abort();  // strict: only canonical text decodes
  round_trip(*bytes, core::decode_bool_block, core::encode_bool_block);
  round_trip(*bytes, core::decode_int_block, core::encode_int_block);
  return 0;
}
