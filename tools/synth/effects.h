#pragma once
// The effect chain run over one sound (a layer copy) or over the final mix.
#include <span>
#include <vector>

#include "synth/recipe.h"
#include "synth/rng.h"

namespace synth {

struct EffectContext {
  int sample_rate = 44100;
  double sound_length = 0.0;  // seconds of source material; the default sweep time
  double pitch = 1.0;         // scales filter frequencies along with the source
};

// Runs `effects` in order over `samples`, in place. The buffer should already hold room for
// the tails (see effects_tail).
void apply_effects(std::span<float> samples, const std::vector<Effect>& effects,
                   const EffectContext& ctx, Rng& rng);

// Seconds the chain keeps sounding after its input stops (echo repeats, reverb decay,
// filter ringing), so callers can size buffers.
double effects_tail(const std::vector<Effect>& effects);

}  // namespace synth
