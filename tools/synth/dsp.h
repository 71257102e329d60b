#pragma once
// Signal building blocks shared by the sources and effects: filters, oscillators, noise,
// modulators and envelopes. All run sample by sample with double-precision state.
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "synth/recipe.h"
#include "synth/rng.h"

namespace synth {

inline constexpr double kPi = 3.14159265358979323846;

// Biquad from the usual cookbook formulas, transposed direct form II so the coefficients can
// move during a sweep without blowing up.
class Biquad {
 public:
  void set(FilterType type, double freq, double q, double gain_db, int sample_rate);
  float process(float x) {
    const double y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return static_cast<float>(y);
  }

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double z1_ = 0, z2_ = 0;
};

// One-pole lowpass, used for damping inside feedback loops.
class OnePole {
 public:
  void set(double freq, int sample_rate);
  float process(float x) {
    y_ += k_ * (x - y_);
    return static_cast<float>(y_);
  }

 private:
  double k_ = 1, y_ = 0;
};

// Band-limited (polyBLEP) saw and square, plain sine and triangle. Phase in cycles.
class Oscillator {
 public:
  Oscillator(Wave wave, double duty, double phase = 0.0) : wave_(wave), duty_(duty), phase_(phase) {}
  float next(double freq, int sample_rate);

 private:
  Wave wave_;
  double duty_;
  double phase_;
};

// White, pink or brown noise, each scaled to roughly the same loudness (RMS about 0.5).
class NoiseGen {
 public:
  NoiseGen(NoiseColor color, Rng& rng) : color_(color), rng_(rng) {}
  float next();

 private:
  NoiseColor color_;
  Rng& rng_;
  double b_[7] = {0, 0, 0, 0, 0, 0, 0};
};

// Low-frequency modulator in [-1, 1]: a sine with a random start phase, or smoothly
// interpolated random values, `rate` of them per second.
class LfoGen {
 public:
  LfoGen(const Lfo& lfo, int sample_rate, Rng& rng);
  double next();

 private:
  Lfo lfo_;
  double step_;  // cycles (or random points) per sample
  double pos_;
  Rng& rng_;
  double from_ = 0, to_ = 0;
};

// Envelope gains, sample by sample, of a sound lasting `samples` samples. The decay runs as
// a running product rather than a pow per sample.
class EnvelopeGen {
 public:
  EnvelopeGen(const Envelope& env, size_t samples, int sample_rate);
  double next();

 private:
  Envelope env_;
  double sr_;
  size_t n_, i_ = 0;
  size_t attack_end_, decay_start_, release_start_;
  double fall_ = 1.0, step_ = 1.0;
};

void apply_envelope(std::span<float> samples, const Envelope& env, int sample_rate);

// Raised-cosine fade from 1 to 0 as x goes 0 -> 1.
inline double fade_down(double x) {
  if (x <= 0) return 1.0;
  if (x >= 1) return 0.0;
  return 0.5 + 0.5 * std::cos(kPi * x);
}

}  // namespace synth
