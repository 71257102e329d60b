#pragma once
// 16-bit PCM mono WAV output.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "synth/render.h"

namespace synth {

// The whole file image: RIFF header, "fmt " chunk, "data" chunk. Samples are clamped to
// [-1, 1] and rounded to the nearest 16-bit step.
std::vector<std::uint8_t> encode_wav(const Clip& clip);

// Writes beside the target and renames over it, so a failed run never leaves a truncated
// file where the previous good one was. Throws std::runtime_error naming the path.
void write_wav(const std::filesystem::path& file, const Clip& clip);

}  // namespace synth
