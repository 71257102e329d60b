/*
 * Computes the filters, oscillators, noise, modulators and envelopes one sample at a time. Callers
 * configure an object and then call it once per sample in order, because phase, filter memory and
 * envelope position move on with the calls. The random generators draw from an Rng that belongs to
 * the caller, so the output depends on the order in which they are built and stepped.
 */
#include "synth/dsp.h"

#include <algorithm>
#include <cmath>

namespace synth {

// Replaces the coefficients and leaves z1_ and z2_ alone, so it may be called in the middle of a
// sound. q must be above zero, and dividing by a0 lets process() do without that term.
void Biquad::set(FilterType type, double freq, double q, double gain_db, int sample_rate) {
  const double w0 = 2.0 * kPi * freq / sample_rate;
  const double cw = std::cos(w0);
  const double alpha = std::sin(w0) / (2.0 * q);
  double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
  switch (type) {
    case FilterType::lowpass:
      b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2;
      a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
      break;
    case FilterType::highpass:
      b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2;
      a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
      break;
    case FilterType::bandpass:  // unity gain at the centre
      b0 = alpha, b1 = 0, b2 = -alpha;
      a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
      break;
    case FilterType::peak: {
      // Dividing by 40 gives the square root of the gain, because the centre gain comes out as a *
      // a: for 12 dB, a is about 1.995 and the gain about 3.98.
      const double a = std::pow(10.0, gain_db / 40.0);
      b0 = 1 + alpha * a, b1 = -2 * cw, b2 = 1 - alpha * a;
      a0 = 1 + alpha / a, a1 = -2 * cw, a2 = 1 - alpha / a;
      break;
    }
  }
  b0_ = b0 / a0, b1_ = b1 / a0, b2_ = b2 / a0, a1_ = a1 / a0, a2_ = a2 / a0;
}

void OnePole::set(double freq, int sample_rate) {
  k_ = 1.0 - std::exp(-2.0 * kPi * freq / sample_rate);
}

namespace {
// Measured so pink and brown noise come out near white noise's RMS.
constexpr double kPinkScale = 0.285;
constexpr double kBrownScale = 8.7;

// Correction for a unit step at phase 0, spread over one sample either side.
double poly_blep(double t, double dt) {
  // At t = 0 this gives -1, so a saw that would jump to -1 lands on 0, halfway down the step.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}
}  // namespace

float Oscillator::next(double freq, int sample_rate) {
  // The cap keeps the two correction zones from overlapping and lets a single subtraction wrap the
  // phase.
  const double dt = std::min(freq / sample_rate, 0.5);
  double v = 0;
  switch (wave_) {
    case Wave::sine: v = std::sin(2.0 * kPi * phase_); break;
    case Wave::saw: v = 2.0 * phase_ - 1.0 - poly_blep(phase_, dt); break;
    case Wave::square: {
      v = phase_ < duty_ ? 1.0 : -1.0;
      v += poly_blep(phase_, dt);
      // Shifts the phase so the falling edge at duty_ sits at 0, where the correction expects its
      // step.
      v -= poly_blep(std::fmod(phase_ + 1.0 - duty_, 1.0), dt);
      break;
    }
    case Wave::triangle: {
      // The quarter-cycle shift makes the triangle start at 0 and rise, as the sine does.
      const double p = std::fmod(phase_ + 0.25, 1.0);
      v = 1.0 - 4.0 * std::abs(p - 0.5);
      break;
    }
  }
  phase_ += dt;
  if (phase_ >= 1.0) phase_ -= 1.0;
  return static_cast<float>(v);
}

float NoiseGen::next() {
  const double w = rng_.bipolar();
  switch (color_) {
    case NoiseColor::white: return static_cast<float>(w * 0.87);
    case NoiseColor::pink: {
      // Kellet's weighted sum of one-pole filters: -3 dB/octave within 0.05 dB.
      b_[0] = 0.99886 * b_[0] + w * 0.0555179;
      b_[1] = 0.99332 * b_[1] + w * 0.0750759;
      b_[2] = 0.96900 * b_[2] + w * 0.1538520;
      b_[3] = 0.86650 * b_[3] + w * 0.3104856;
      b_[4] = 0.55000 * b_[4] + w * 0.5329522;
      b_[5] = -0.7616 * b_[5] - w * 0.0168980;
      const double pink = b_[0] + b_[1] + b_[2] + b_[3] + b_[4] + b_[5] + b_[6] + w * 0.5362;
      // Stored after the sum, so this term adds the previous sample's noise.
      b_[6] = w * 0.115926;
      return static_cast<float>(pink * kPinkScale);
    }
    case NoiseColor::brown: {
      // Leaky integration keeps the walk from drifting away from zero.
      b_[0] = (b_[0] + 0.02 * w) / 1.02;
      return static_cast<float>(b_[0] * kBrownScale);
    }
  }
  return 0.0f;
}

// Draws three random numbers for either shape, so changing the shape does not shift the numbers
// later users of rng receive.
LfoGen::LfoGen(const Lfo& lfo, int sample_rate, Rng& rng)
    : lfo_(lfo), step_(lfo.rate / sample_rate), pos_(rng.unit()), rng_(rng) {
  from_ = rng_.bipolar();
  to_ = rng_.bipolar();
}

double LfoGen::next() {
  double v = 0;
  if (lfo_.shape == LfoShape::sine) {
    v = std::sin(2.0 * kPi * pos_);
  } else {
    v = from_ + (to_ - from_) * (0.5 - 0.5 * std::cos(kPi * pos_));
  }
  pos_ += step_;
  if (pos_ >= 1.0) {
    pos_ -= 1.0;
    // The old target becomes the new start, which keeps the random curve continuous.
    from_ = to_;
    to_ = rng_.bipolar();
  }
  return v;
}

EnvelopeGen::EnvelopeGen(const Envelope& env, size_t samples, int sample_rate)
    : env_(env), sr_(sample_rate), n_(samples) {
  const auto at = [&](double seconds) { return static_cast<size_t>(std::llround(seconds * sr_)); };
  attack_end_ = at(env.attack);
  decay_start_ = at(env.attack + env.hold);
  const size_t release = at(env.release);
  release_start_ = release < n_ ? n_ - release : 0;
  // Falls by 60 dB in env.decay seconds: 0.2 s at 44100 Hz is 8820 steps, which multiply to 0.001.
  if (env.decay > 0) step_ = std::pow(10.0, -3.0 / (env.decay * sr_));
}

double EnvelopeGen::next() {
  const size_t i = i_++;
  double g = 1.0;
  if (i < attack_end_) {
    g = (i + 0.5) / attack_end_;
  } else if (env_.decay > 0 && i >= decay_start_) {
    g = env_.sustain + (1.0 - env_.sustain) * fall_;
    fall_ *= step_;
  }
  if (i >= release_start_ && n_ > release_start_)
    g *= fade_down((i - release_start_ + 0.5) / static_cast<double>(n_ - release_start_));
  return g;
}

// Release is measured back from the end of the span, so pass exactly the sound to be shaped.
void apply_envelope(std::span<float> samples, const Envelope& env, int sample_rate) {
  EnvelopeGen gen(env, samples.size(), sample_rate);
  for (float& x : samples) x *= static_cast<float>(gen.next());
}

}  // namespace synth
