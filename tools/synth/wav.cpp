/*
 * Builds a clip's complete 16-bit mono WAV image in memory, then puts it on disk through a
 * temporary sibling file. Encoding finishes before the disk is touched, so an overlong clip throws
 * without creating anything. The helpers append to one vector, so their call order is the file
 * layout.
 */
#include "synth/wav.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace synth {
namespace {

// Low byte first on any host, as RIFF requires: 0x1234 becomes 34 12.
void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}
void put_tag(std::vector<std::uint8_t>& out, std::string_view tag) {
  out.insert(out.end(), tag.begin(), tag.end());
}

}  // namespace

std::vector<std::uint8_t> encode_wav(const Clip& clip) {
  constexpr std::uint16_t kChannels = 1, kBits = 16;
  const auto rate = static_cast<std::uint32_t>(clip.sample_rate);
  const std::uint64_t data_bytes = clip.samples.size() * 2ull;
  // The 32-bit RIFF size counts 36 header bytes plus the data, so that sum must not wrap.
  if (data_bytes > 0xFFFFFFFFull - 36) throw std::runtime_error("clip too long for a WAV file");
  std::vector<std::uint8_t> out;
  out.reserve(44 + data_bytes);
  put_tag(out, "RIFF");
  put_u32(out, static_cast<std::uint32_t>(36 + data_bytes));
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  put_u32(out, 16);
  put_u16(out, 1);  // PCM
  put_u16(out, kChannels);
  put_u32(out, rate);
  put_u32(out, rate * kChannels * kBits / 8);
  put_u16(out, kChannels * kBits / 8);
  put_u16(out, kBits);
  put_tag(out, "data");
  put_u32(out, static_cast<std::uint32_t>(data_bytes));
  for (float x : clip.samples) {
    // std::clamp would let NaN through to lround, so non-finite samples become silence.
    const double clamped = std::isfinite(x) ? std::clamp(static_cast<double>(x), -1.0, 1.0) : 0.0;
    // Scaling by 32767 keeps +1.0 representable; -1.0 gives -32767.
    const auto v = static_cast<std::int16_t>(std::lround(clamped * 32767.0));
    put_u16(out, static_cast<std::uint16_t>(v));
  }
  return out;
}

void write_wav(const std::filesystem::path& file, const Clip& clip) {
  const std::vector<std::uint8_t> bytes = encode_wav(clip);
  std::error_code ec;
  // A failure here is ignored because opening the temporary file then fails and throws.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path temp = file;
  temp += ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error(file.string() + ": cannot write the output");
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing explicitly flushes, so late write errors reach the check below; the destructor would
    // hide them.
    out.close();
    if (!out) {
      std::filesystem::remove(temp, ec);
      throw std::runtime_error(file.string() + ": cannot write the output");
    }
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    // Copied first because remove() overwrites ec.
    const std::string why = ec.message();
    std::filesystem::remove(temp, ec);
    throw std::runtime_error(file.string() + ": cannot replace the output: " + why);
  }
}

}  // namespace synth
