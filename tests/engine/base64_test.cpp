/*
 * Checks base64_encode and base64_decode against published vectors, against each other and against
 * text that must be refused. Decoding gives an optional: refused text is an empty optional, while
 * an empty string decodes to a present but empty byte vector. The cases share no mutable state, so
 * they can run in any order.
 */
#include "engine/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

struct Vector {
  const char* plain;
  const char* encoded;
};

// The test vectors of RFC 4648, section 10.
const Vector kRfcVectors[] = {
    {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
};

TEST(Base64, RfcVectorsEncodeAndDecode) {
  for (const auto& v : kRfcVectors) {
    SCOPED_TRACE(v.plain);
    EXPECT_EQ(engine::base64_encode(bytes_of(v.plain)), v.encoded);
    auto decoded = engine::base64_decode(v.encoded);
    // ASSERT leaves the test here on a refusal, so the next line never dereferences an empty
    // optional.
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, bytes_of(v.plain));
  }
}

// The last two letters of the alphabet and every byte value, at every tail length.
TEST(Base64, EveryByteValueRoundTrips) {
  // In groups of six bits these bytes are 62, 63, 62, 63.
  EXPECT_EQ(engine::base64_encode(std::vector<uint8_t>{0xFB, 0xFF, 0xBF}), "+/+/");
  std::vector<uint8_t> all;
  for (int i = 0; i < 256; ++i) all.push_back(uint8_t(255 - i));
  // 254, 255 and 256 leave 2, 0 and 1 bytes after the last full group of three.
  for (size_t n = 254; n <= 256; ++n) {
    std::vector<uint8_t> block(all.begin(), all.begin() + long(n));
    std::string text = engine::base64_encode(block);
    EXPECT_EQ(text.size() % 4, 0u);
    EXPECT_EQ(engine::base64_decode(text), block) << text;
  }
}

TEST(Base64, RejectsInvalidText) {
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"Zg=", "length not a multiple of four"},
      {"Zg", "padding missing"},
      {"Zm9vY", "one letter too many"},
      {"Zm9v!A==", "character outside the alphabet"},
      {"Zm-_", "URL-safe alphabet"},
      {"Zm9v\nYmFy", "line break"},
      {"Zm 9", "space"},
      {"Zg==Zg==", "padding before the end"},
      {"=Zg=", "padding at the start"},
      {"Z===", "three padding characters"},
      {"====", "only padding"},
      {"Zm=v", "padding inside a group"},
      {"Zh==", "set bits after the last byte (one-byte tail)"},
      {"Zm9=", "set bits after the last byte (two-byte tail)"},
  };
  for (const auto& c : cases) EXPECT_FALSE(engine::base64_decode(c.text).has_value()) << c.why;
  // The explicit length keeps the NULs; from a plain literal the string would end at "Zm9v", which
  // is valid.
  EXPECT_FALSE(engine::base64_decode(std::string("Zm9v\0\0\0\0", 8)).has_value()) << "NUL bytes";
}

}  // namespace
