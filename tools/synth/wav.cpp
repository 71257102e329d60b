/*
 * Converts clips to and from the bytes of a WAV file. Writing builds the complete image in memory
 * before touching the disk, so a clip that is too long fails with no file created. Reading loads
 * the file whole and walks its chunks in order, skipping kinds it does not use. Both directions go
 * through small byte helpers that fix little-endian order whatever the host. Take starts travel as
 * cue points, and are put in order only once the walk is over.
 */
#include "synth/wav.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace synth {
namespace {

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
  // Two bytes per sample keeps this even, so the data chunk needs no pad byte.
  const std::uint64_t data_bytes = clip.samples.size() * 2ull;
  // Takes after the first are marked by cue points, the usual way of naming places in a WAV.
  const std::uint64_t cue_bytes = clip.takes.empty() ? 0 : 8 + 4 + 24ull * clip.takes.size();
  // The RIFF size field is 32 bits and counts everything after its own first 8 bytes, hence 36 of
  // the 44 header bytes. Beyond this limit the casts below would wrap.
  if (data_bytes + cue_bytes > 0xFFFFFFFFull - 36) throw std::runtime_error("clip too long for a WAV file");
  std::vector<std::uint8_t> out;
  out.reserve(44 + cue_bytes + data_bytes);
  put_tag(out, "RIFF");
  put_u32(out, static_cast<std::uint32_t>(36 + cue_bytes + data_bytes));
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  put_u32(out, 16);
  put_u16(out, 1);  // PCM
  put_u16(out, kChannels);
  put_u32(out, rate);
  put_u32(out, rate * kChannels * kBits / 8);
  put_u16(out, kChannels * kBits / 8);
  put_u16(out, kBits);
  if (!clip.takes.empty()) {
    put_tag(out, "cue ");
    // A chunk size leaves out its own 8-byte header: two cues take 8 + 4 + 48 = 60 bytes and store
    // 52.
    put_u32(out, static_cast<std::uint32_t>(cue_bytes - 8));
    put_u32(out, static_cast<std::uint32_t>(clip.takes.size()));
    for (size_t i = 0; i < clip.takes.size(); ++i) {
      const auto at = static_cast<std::uint32_t>(clip.takes[i]);
      put_u32(out, static_cast<std::uint32_t>(i + 1));  // cue id
      put_u32(out, at);                                 // position
      put_tag(out, "data");
      put_u32(out, 0);   // chunk start
      put_u32(out, 0);   // block start
      put_u32(out, at);  // sample offset
    }
  }
  put_tag(out, "data");
  put_u32(out, static_cast<std::uint32_t>(data_bytes));
  for (float x : clip.samples) {
    // NaN would pass through clamp and has no valid integer value, so non-finite samples become
    // silence.
    const double clamped = std::isfinite(x) ? std::clamp(static_cast<double>(x), -1.0, 1.0) : 0.0;
    // Scaling by 32767 keeps +1 inside int16: 1.0 gives 32767, -1.0 gives -32767, and 0.5 gives
    // 16384.
    const auto v = static_cast<std::int16_t>(std::lround(clamped * 32767.0));
    put_u16(out, static_cast<std::uint16_t>(v));
  }
  return out;
}

namespace {
// Does no bounds check, so the caller must ensure at + 3 is inside b. The top byte is widened
// first because shifting it as an int could reach the sign bit.
std::uint32_t get_u32(const std::vector<std::uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t get_u16(const std::vector<std::uint8_t>& b, size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
}  // namespace

Clip read_wav(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot open it");
  const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto fail = [&](const char* why) { return std::runtime_error(file.string() + ": " + why); };
  if (b.size() < 12 || std::string_view(reinterpret_cast<const char*>(b.data()), 4) != "RIFF" ||
      std::string_view(reinterpret_cast<const char*>(b.data()) + 8, 4) != "WAVE")
    throw fail("not a RIFF/WAVE file");
  Clip clip;
  std::uint16_t channels = 0, bits = 0;
  bool have_data = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string_view id(reinterpret_cast<const char*>(b.data()) + at, 4);
    // The loop condition keeps the subtraction from wrapping. A declared size past the end of the
    // file is cut to the bytes present.
    const size_t size = std::min<size_t>(get_u32(b, at + 4), b.size() - at - 8), body = at + 8;
    if (id == "fmt " && size >= 16) {
      if (get_u16(b, body) != 1) throw fail("not PCM");
      channels = get_u16(b, body + 2);
      clip.sample_rate = static_cast<int>(get_u32(b, body + 4));
      bits = get_u16(b, body + 14);
      if (bits != 16 || channels == 0) throw fail("only 16-bit PCM is read");
    } else if (id == "cue " && size >= 4) {
      // The count is limited to the 24-byte entries that fit; the sample offset is the last field,
      // 20 bytes into each.
      const size_t n = std::min<size_t>(get_u32(b, body), (size - 4) / 24);
      for (size_t i = 0; i < n; ++i) clip.takes.push_back(get_u32(b, body + 4 + 24 * i + 20));
    } else if (id == "data") {
      if (!channels) throw fail("the data chunk comes before the fmt chunk");
      // An incomplete last frame is dropped: 7 bytes of stereo give one frame.
      const size_t frames = size / (2u * channels);
      clip.samples.resize(frames);
      for (size_t i = 0; i < frames; ++i) {
        double sum = 0;
        for (size_t c = 0; c < channels; ++c) sum += static_cast<std::int16_t>(get_u16(b, body + 2 * (i * channels + c)));
        clip.samples[i] = static_cast<float>(sum / channels / 32768.0);
      }
      have_data = true;
    }
    // Chunks start on even offsets, so a 5-byte body advances by 6.
    at = body + size + (size & 1u);
  }
  if (!have_data) throw fail("no data chunk");
  // This waits for the end because cues may precede the data that sets the length. With 400
  // samples, 500, 0, 200, 200 becomes just 200; the first take is implied.
  std::sort(clip.takes.begin(), clip.takes.end());
  std::erase_if(clip.takes, [&](size_t t) { return t == 0 || t >= clip.samples.size(); });
  clip.takes.erase(std::unique(clip.takes.begin(), clip.takes.end()), clip.takes.end());
  return clip;
}

void write_wav(const std::filesystem::path& file, const Clip& clip) {
  const std::vector<std::uint8_t> bytes = encode_wav(clip);
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path temp = file;
  temp += ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error(file.string() + ": cannot write the output");
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write error shows up in the check below, before the
    // rename.
    out.close();
    if (!out) {
      std::filesystem::remove(temp, ec);
      throw std::runtime_error(file.string() + ": cannot write the output");
    }
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    // Saved first, because remove overwrites ec.
    const std::string why = ec.message();
    std::filesystem::remove(temp, ec);
    throw std::runtime_error(file.string() + ": cannot replace the output: " + why);
  }
}

}  // namespace synth
