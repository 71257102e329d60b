#pragma once
// 16-bit PCM mono WAV files: written by the synthesiser, read back by its measurements.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "synth/render.h"

namespace synth {

// The whole file image: RIFF header, "fmt " chunk, a "cue " chunk marking where each take after
// the first begins (when there are several), "data" chunk. Samples are clamped to
// [-1, 1] and rounded to the nearest 16-bit step.
std::vector<std::uint8_t> encode_wav(const Clip& clip);

// Writes beside the target and renames over it, so a failed run never leaves a truncated
// file where the previous good one was. Throws std::runtime_error naming the path.
void write_wav(const std::filesystem::path& file, const Clip& clip);

// Reads a 16-bit PCM WAV (channels averaged to mono) with its takes. Throws std::runtime_error.
Clip read_wav(const std::filesystem::path& file);

}  // namespace synth
