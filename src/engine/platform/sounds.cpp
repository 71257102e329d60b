// Sound clips: sounds/<path>.wav decoded to mono 16-bit samples, cached by Assets, and the field
// codec. A file that does not parse is reported once and becomes a silent clip.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/field_codec.h"
#include "engine/frame_work.h"
#include "engine/internal/load_context.h"
#include "engine/internal/media_cache.h"
#include "engine/log.h"

namespace engine {
namespace {
constexpr std::uintmax_t kMaxWavBytes = 64u << 20;  // far beyond any effect; guards memory

// Drops one leading "sounds/", so "sounds/shot" and "shot" share a cache entry.
std::string sound_key(std::string_view path) {
  constexpr std::string_view prefix = "sounds/";
  if (path.substr(0, prefix.size()) == prefix) path.remove_prefix(prefix.size());
  return std::string(path);
}

// Built byte by byte, low byte first, so neither the host's byte order nor the pointer's alignment
// matters.
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// `block` is the bytes of one frame, a sample for every channel: 4 for 16-bit stereo.
struct Format {
  uint16_t tag = 0, channels = 0, block = 0, bits = 0;
  uint32_t rate = 0;
};

// What passes here is what the decoding relies on: `block` is never zero, so it can divide the
// data size, and it equals channels times sample width, so each sample read stays inside its
// frame.
bool read_format(const uint8_t* p, uint32_t size, Format& f, std::string& err) {
  if (size < 16) return err = "the fmt chunk is too short", false;
  f.tag = u16(p);
  f.channels = u16(p + 2);
  f.rate = u32(p + 4);
  f.block = u16(p + 12);
  f.bits = u16(p + 14);
  if (f.tag == 0xFFFE && size >= 40) f.tag = u16(p + 24);  // WAVE_FORMAT_EXTENSIBLE: the sub-format
  bool pcm = f.tag == 1 && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
  bool flt = f.tag == 3 && f.bits == 32;
  if (!pcm && !flt)
    return err = "unsupported sample format (tag " + std::to_string(f.tag) + ", " + std::to_string(f.bits) +
                 " bits); use 8, 16 or 24-bit PCM", false;
  if (f.channels < 1 || f.channels > 8) return err = std::to_string(f.channels) + " channels", false;
  if (f.rate < 1000 || f.rate > 384000) return err = "a sample rate of " + std::to_string(f.rate) + " Hz", false;
  if (f.block != f.channels * (f.bits / 8)) return err = "the block size does not match the format", false;
  return true;
}

// Scales each integer width by half its range, so 8-bit 0 becomes -1 and 128 becomes 0. Float
// samples may lie outside -1..1; mix_down clamps the average.
float sample_at(const uint8_t* p, const Format& f) {
  if (f.bits == 8) return (float(p[0]) - 128.0f) / 128.0f;  // 8-bit PCM is unsigned
  if (f.bits == 16) return float(int16_t(u16(p))) / 32768.0f;
  // The sample's sign bit lands in the word's sign bit, so the cast gives negative values without
  // a separate sign extension.
  if (f.bits == 24) {  // the three bytes as the top of a 32-bit word
    const uint8_t w[4] = {0, p[0], p[1], p[2]};
    return float(int32_t(u32(w))) / 2147483648.0f;
  }
  if (f.tag == 3) {
    float v;
    uint32_t bits = u32(p);
    std::memcpy(&v, &bits, sizeof v);
    // A NaN would pass through the clamp in mix_down and leave lround without a meaningful result.
    return std::isfinite(v) ? v : 0.0f;
  }
  return float(int32_t(u32(p))) / 2147483648.0f;
}

// Averages the channels of each frame; `data` must hold `frames` whole blocks. A 16-bit stereo
// frame of 16384 and 0 averages 0.25 and is stored as 8192.
void mix_down(const uint8_t* data, size_t frames, const Format& f, SoundClip& out) {
  out.samples.resize(frames);
  const size_t width = f.bits / 8;
  for (size_t i = 0; i < frames; ++i) {
    float sum = 0.0f;
    for (size_t ch = 0; ch < f.channels; ++ch) {
      sum += sample_at(data + i * f.block + ch * width, f);
    }
    float v = std::clamp(sum / float(f.channels), -1.0f, 1.0f);
    out.samples[i] = int16_t(std::lround(v * 32767.0f));
  }
}

// Cue points past the first sample split the clip into takes: the clip keeps the first, and
// each further take becomes a clip of its own.
void split_takes(SoundClip& out, std::vector<uint32_t> cues) {
  // Sorted, distinct cues strictly inside the clip mean that the first part and every take hold at
  // least one sample.
  std::sort(cues.begin(), cues.end());
  cues.erase(std::unique(cues.begin(), cues.end()), cues.end());
  std::erase_if(cues, [&](uint32_t at) { return at == 0 || at >= out.samples.size(); });
  if (cues.empty()) return;
  // The end of the clip closes the last take. With 1000 samples and cues at 400 and 700, take "#2"
  // is 400 to 699, "#3" is 700 to 999, and the clip keeps 0 to 399.
  cues.push_back(uint32_t(out.samples.size()));
  for (size_t k = 0; k + 1 < cues.size(); ++k) {
    auto take = std::make_shared<SoundClip>();
    take->path = out.path + "#" + std::to_string(k + 2);
    take->sample_rate = out.sample_rate;
    take->samples.assign(out.samples.begin() + cues[k], out.samples.begin() + cues[k + 1]);
    out.takes.push_back(std::move(take));
  }
  // Cut only now, because the takes above are copied out of these samples.
  out.samples.resize(cues.front());
}

// RIFF/WAVE with a fmt and a data chunk, in any order of other chunks; a "cue " chunk marks takes.
bool decode_wav(const std::vector<uint8_t>& b, SoundClip& out, std::string& err, std::string& warning) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return err = "not a RIFF/WAVE file", false;
  Format f;
  bool have_format = false, have_data = false;
  std::vector<uint32_t> cues;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const uint8_t* head = b.data() + at;
    uint32_t size = u32(head + 4);
    // The loop condition leaves at least the 8 header bytes, so `room` cannot wrap below zero.
    size_t body = at + 8, room = b.size() - body;
    bool is_data = std::memcmp(head, "data", 4) == 0;
    // Only a data chunk may overrun the file: a truncated recording still has samples worth
    // playing.
    if (size > room && !is_data) return err = "a chunk runs past the end of the file", false;
    if (std::memcmp(head, "fmt ", 4) == 0) {
      if (!read_format(b.data() + body, size, f, err)) return false;
      have_format = true;
    } else if (std::memcmp(head, "cue ", 4) == 0 && size >= 4) {
      // The declared count is limited to the 24-byte entries that fit after the 4-byte count, so a
      // 52-byte chunk yields at most two.
      const size_t n = std::min<size_t>(u32(b.data() + body), (size - 4) / 24);
      for (size_t i = 0; i < n; ++i) cues.push_back(u32(b.data() + body + 4 + 24 * i + 20));  // sample offset
    } else if (is_data && !have_data) {
      // Samples are decoded as soon as they are met, which needs the format already read.
      if (!have_format) return err = "the data chunk comes before the fmt chunk", false;
      if (size > room) {
        warning = "the data chunk is cut short (" + std::to_string(room) + " of " + std::to_string(size) + " bytes)";
        size = uint32_t(room);
      }
      out.sample_rate = int(f.rate);
      // The division drops an incomplete last frame: 10 bytes in blocks of 4 give 2 frames.
      mix_down(b.data() + body, size / f.block, f, out);
      have_data = true;
    }
    // Only a further data chunk that overruns gets here with `size` above `room`; the first had
    // its size cut to fit.
    if (size > room) break;
    at = body + size + (size & 1u);  // chunks are padded to even sizes
  }
  if (!have_data) return err = have_format ? "no data chunk" : "no fmt chunk", false;
  // Split after the walk, since the cue chunk may follow the data.
  split_takes(out, std::move(cues));
  return true;
}

std::shared_ptr<SoundClip> silent(const std::string& key) {
  auto c = std::make_shared<SoundClip>();
  c->path = key;
  c->silent_placeholder = true;
  return c;
}

// Silent clips are cached like decoded ones, so a missing or broken file is not searched for and
// logged at every request.
SoundClipPtr remember(Assets& assets, const std::string& key, SoundClipPtr c) {
  assets.media().sounds.emplace(key, c);
  return c;
}

// The size is checked before anything is read, so an oversized file never fills memory.
bool read_bytes(const std::filesystem::path& file, std::vector<uint8_t>& out, std::string& err) {
  std::error_code ec;
  auto size = std::filesystem::file_size(file, ec);
  if (ec) return err = "cannot read it: " + ec.message(), false;
  if (size > kMaxWavBytes) return err = "it is larger than " + std::to_string(kMaxWavBytes >> 20) + " MB", false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return err = "cannot open it", false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}
}  // namespace

// Failure yields a silent clip instead of null. Work is noted only after the cache misses, so
// repeated requests cost just the lookup.
SoundClipPtr Assets::sound(std::string_view path) {
  const std::string key = sound_key(path);
  if (auto it = media().sounds.find(key); it != media().sounds.end()) return it->second;
  note_frame_work(FrameWork::sound, key);
  auto file = resolve("sounds/" + key, {".wav"});
  if (!file) {
    log_error("no sound \"" + key + "\" (looked for sounds/" + key + ".wav); it is silent");
    return remember(*this, key, silent(key));
  }
  std::vector<uint8_t> bytes;
  std::string err, warning;
  auto clip = std::make_shared<SoundClip>();
  clip->path = key;
  if (!read_bytes(*file, bytes, err) || !decode_wav(bytes, *clip, err, warning)) {
    log_error(file->string() + ": not a usable WAV file: " + err + "; the sound is silent");
    // A fresh clip replaces the decoded one, which may already hold samples when a later chunk
    // fails.
    return remember(*this, key, silent(key));
  }
  if (!warning.empty()) log_warning(file->string() + ": " + warning + "; playing what is there");
  return remember(*this, key, clip);
}

// Looks in the cache and on disk before calling Assets::sound, so a missing file is reported
// through `err` and not logged there as well. The field still gets a silent clip, and later fields
// with the same key find it cached and load without an error.
bool FieldCodec<SoundClipPtr>::load(SoundClipPtr& f, const FieldData& data, LoadContext& ctx, std::string& err) {
  if (data.is_null()) return f = nullptr, true;
  std::string path;
  if (!path_of(data, path, err)) return false;
  const std::string key = sound_key(path);
  if (!ctx.assets.media().sounds.count(key) && !ctx.assets.resolve("sounds/" + key, {".wav"})) {
    f = remember(ctx.assets, key, silent(key));  // reported by the loader, with the object and field
    return err = "no sound \"" + path + "\" (looked for sounds/" + key + ".wav)", false;
  }
  f = ctx.assets.sound(key);
  return true;
}

std::string FieldCodec<SoundClipPtr>::show(const SoundClipPtr& v) { return v ? v->path : "null"; }

}  // namespace engine
