#pragma once
// Turns a recipe into samples: every layer copy rendered with its envelope and effects,
// mixed at its start time, the master chain, then loop folding, end fade and peak
// normalisation.
#include <span>
#include <vector>

#include "synth/recipe.h"

namespace synth {

struct Clip {
  int sample_rate = 44100;
  std::vector<float> samples;  // mono, within [-1, 1]; takes back to back
  std::vector<size_t> takes;   // first sample of each take after the first (empty: one take)

  size_t take_count() const { return takes.size() + 1; }
  std::span<const float> take(size_t k) const;
};

// Deterministic for a given recipe. Throws RecipeError when the recipe cannot give a usable
// clip (it renders silence, or asks for more work than any sound effect needs).
Clip render(const Recipe& recipe);

}  // namespace synth
