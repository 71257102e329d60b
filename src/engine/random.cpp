/*
 * Draws uniform numbers from gen_; an empty or reversed range yields lo without advancing it.
 */
#include "engine/random.h"

namespace engine {

int Random::range(int lo, int hi_exclusive) {
  if (hi_exclusive <= lo) return lo;
  // The distribution includes both ends: range(0, 6) gives 0 to 5.
  return std::uniform_int_distribution<int>(lo, hi_exclusive - 1)(gen_);
}

float Random::range(float lo, float hi_inclusive) {
  if (hi_inclusive <= lo) return lo;
  return std::uniform_real_distribution<float>(lo, hi_inclusive)(gen_);
}

}  // namespace engine
