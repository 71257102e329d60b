#pragma once
// Seeded random numbers; `--seed` makes a run repeatable.
#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 0x5a17f0u) : gen_(seed) {}
  void seed(uint64_t s) { gen_.seed(s); }
  int range(int lo, int hi_exclusive);         // [lo, hi)
  float range(float lo, float hi_inclusive);   // [lo, hi]
  float value() { return range(0.0f, 1.0f); }

 private:
  std::mt19937_64 gen_;
};

}  // namespace engine
