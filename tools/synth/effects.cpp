#include "synth/effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "synth/dsp.h"

namespace synth {
namespace {

// Upper limit, in seconds, on the tail that effects_tail reports, however long the chain.
constexpr double kMaxTail = 10.0;

void run_filter(std::span<float> s, const Filter& f, const EffectContext& ctx, Rng& rng) {
  const int sr = ctx.sample_rate;
  const double top = sr * 0.45;
  const double f0 = f.freq * ctx.pitch;
  // A freq_end of 0 means no sweep. Pitch scales both ends, so the ratio between them stays the
  // same.
  const double f1 = (f.freq_end > 0 ? f.freq_end : f.freq) * ctx.pitch;
  const double sweep = f.sweep > 0 ? f.sweep : std::max(ctx.sound_length, 1e-3);
  const bool moving = f1 != f0 || f.lfo.depth > 0;
  LfoGen lfo(f.lfo, sr, rng);
  Biquad bq;
  auto freq_at = [&](size_t i, double wobble) {
    const double x = std::min(static_cast<double>(i) / sr / sweep, 1.0);
    // The sweep moves by equal ratios: from 200 to 800 Hz it is at 400 Hz halfway through, and x
    // stops at 1 so the end frequency holds. The modulator works in octaves, so depth 1 at full
    // wobble doubles the frequency.
    const double hz = f0 * std::pow(f1 / f0, x) * std::exp2(f.lfo.depth * wobble);
    return std::clamp(hz, 10.0, top);
  };
  bq.set(f.type, freq_at(0, 0), f.q, f.gain_db, sr);
  // Coefficients every 16 samples: smooth enough for sweeps, far cheaper than per sample.
  constexpr size_t kBlock = 16;
  double wobble = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (moving && i % kBlock == 0) {
      if (f.lfo.depth > 0) wobble = lfo.next();
      bq.set(f.type, freq_at(i, wobble), f.q, f.gain_db, sr);
    } else if (f.lfo.depth > 0) {
      // The modulator is stepped on the samples between updates too; without this it would run 16
      // times too slowly.
      lfo.next();
    }
    s[i] = bq.process(s[i]);
  }
}

void run_saturate(std::span<float> s, const Saturate& sat) {
  // Subtracting the offset keeps silence at zero despite the bias, and norm brings an unbiased
  // input of 1 back to 1. drive must not be zero.
  const double offset = std::tanh(sat.drive * sat.bias);
  const double norm = 1.0 / std::tanh(sat.drive);
  for (float& x : s) x = static_cast<float>((std::tanh(sat.drive * (x + sat.bias)) - offset) * norm);
}

void run_echo(std::span<float> s, const Echo& e, const EffectContext& ctx) {
  // At least one sample, so the line is not empty and the modulo below has a valid divisor.
  const size_t delay = std::max<size_t>(1, static_cast<size_t>(std::lround(e.delay * ctx.sample_rate)));
  std::vector<float> line(delay, 0.0f);
  OnePole damp;
  damp.set(e.damp, ctx.sample_rate);
  size_t pos = 0;
  // Every repeat, the first included, passes the damping: a far wall returns no treble.
  for (float& x : s) {
    // The cell is read before it is overwritten, so it still holds the value from `delay` samples
    // ago.
    const float delayed = damp.process(line[pos]);
    line[pos] = x + static_cast<float>(e.feedback) * delayed;
    pos = (pos + 1) % delay;
    x += static_cast<float>(e.mix) * delayed;
  }
}

// Early reflections (a few taps that spread with the room size), then a Schroeder-Moorer
// network: eight damped combs in parallel into four allpasses, with the classic mutually
// prime delays (tuned at 44.1 kHz, scaled for other rates). The taps fill the gap before the
// combs' first return, which otherwise sounds like a hole right after a transient.
class ReverbNet {
 public:
  ReverbNet(const Reverb& r, int sr) {
    constexpr std::array<int, 8> kCombs{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    constexpr std::array<int, 4> kAllpasses{556, 441, 341, 225};
    constexpr std::array<double, 6> kTapTimes{0.0043, 0.0097, 0.0151, 0.0213, 0.0287, 0.0341};
    constexpr std::array<double, 6> kTapGains{0.9, 0.75, 0.62, 0.5, 0.4, 0.3};
    const double scale = sr / 44100.0;
    for (int d : kCombs) {
      const size_t len = scaled(d, scale);
      // Each comb's feedback gives the same -60 dB time whatever its length.
      const double g = std::pow(10.0, -3.0 * static_cast<double>(len) / (r.decay * sr));
      combs_.push_back(Comb{std::vector<float>(len, 0.0f), 0, 0.0, g});
    }
    for (int d : kAllpasses) allpasses_.push_back(std::vector<float>(scaled(d, scale), 0.0f));
    const double spread = 0.5 + r.size;
    for (size_t i = 0; i < kTapTimes.size(); ++i)
      taps_.push_back({static_cast<size_t>(std::lround(kTapTimes[i] * spread * sr)), kTapGains[i]});
    // One cell more than the longest delay, because process() writes the new sample before it
    // reads the taps. Using back() relies on kTapTimes being in ascending order.
    early_.assign(taps_.back().delay + 1, 0.0f);
    damp_ = 0.4 * r.damp;
  }
  float process(float x) {
    early_[early_pos_] = x;
    double er = 0;
    // Adding the size before subtracting keeps the unsigned index from wrapping below zero.
    for (const Tap& t : taps_) er += t.gain * early_[(early_pos_ + early_.size() - t.delay) % early_.size()];
    early_pos_ = (early_pos_ + 1) % early_.size();

    double acc = 0;
    const double in = x * kInputGain;
    for (Comb& c : combs_) {
      const float out = c.line[c.pos];
      // A one-pole lowpass inside the loop: high frequencies lose more on each pass, so they die
      // away sooner than low ones.
      c.store = out * (1.0 - damp_) + c.store * damp_;
      c.line[c.pos] = static_cast<float>(in + c.store * c.feedback);
      c.pos = (c.pos + 1) % c.line.size();
      acc += out;
    }
    for (size_t k = 0; k < allpasses_.size(); ++k) {
      std::vector<float>& line = allpasses_[k];
      size_t& pos = ap_pos_[k];
      const double buffered = line[pos];
      // The line must take the incoming acc before the next statement replaces it with the output.
      line[pos] = static_cast<float>(acc + buffered * 0.5);
      acc = buffered - acc;
      pos = (pos + 1) % line.size();
    }
    return static_cast<float>(acc + er * kEarlyGain);
  }

 private:
  static constexpr double kInputGain = 0.05;
  static constexpr double kEarlyGain = 0.25;
  static size_t scaled(int d, double scale) { return std::max<size_t>(1, std::lround(d * scale)); }
  struct Comb {
    std::vector<float> line;
    size_t pos = 0;
    double store = 0;
    double feedback = 0.84;
  };
  struct Tap {
    size_t delay;
    double gain;
  };
  std::vector<Comb> combs_;
  std::vector<std::vector<float>> allpasses_;
  std::array<size_t, 4> ap_pos_{0, 0, 0, 0};
  std::vector<Tap> taps_;
  std::vector<float> early_;
  size_t early_pos_ = 0;
  double damp_ = 0.2;
};

void run_reverb(std::span<float> s, const Reverb& r, const EffectContext& ctx) {
  ReverbNet net(r, ctx.sample_rate);
  const size_t pre = static_cast<size_t>(std::lround(r.predelay * ctx.sample_rate));
  // With pre + 1 cells, the one after the newest is the oldest, written pre samples earlier. With
  // no predelay the line has one cell and returns x itself.
  std::vector<float> line(pre + 1, 0.0f);
  size_t pos = 0;
  const float dry = static_cast<float>(1.0 - r.mix);
  const float wet = static_cast<float>(r.mix);
  for (float& x : s) {
    line[pos] = x;
    const float delayed = line[(pos + 1) % line.size()];
    pos = (pos + 1) % line.size();
    x = dry * x + wet * net.process(delayed);
  }
}

void run_tremolo(std::span<float> s, const Tremolo& t, const EffectContext& ctx, Rng& rng) {
  LfoGen lfo(t.lfo, ctx.sample_rate, rng);
  // Maps the modulator from [-1, 1] to a gain between 1 - depth and 1: a depth of 0.4 moves
  // between 0.6 and 1.0.
  for (float& x : s) x *= static_cast<float>(1.0 - t.lfo.depth * (0.5 + 0.5 * lfo.next()));
}

// Tap times (seconds) and gains of each scene, as a listener at the gun hears them. On a range:
// the ground bounce, the firing point's roof, the side berms and the far backstop. Indoors: the
// floor, the ceiling and the walls of a small concrete room, coming back thick and fast.
struct Tap {
  double time, gain;
};
constexpr std::array<Tap, 6> kRangeTaps{{{0.0062, 0.55}, {0.021, 0.22}, {0.094, 0.26}, {0.15, 0.2}, {0.23, 0.13}, {0.31, 0.07}}};
constexpr std::array<Tap, 10> kIndoorTaps{{{0.0038, 0.72}, {0.0067, 0.66}, {0.0109, 0.58}, {0.0151, 0.52}, {0.0203, 0.46},
                                           {0.0262, 0.4}, {0.0329, 0.34}, {0.041, 0.28}, {0.052, 0.22}, {0.066, 0.16}}};

std::span<const Tap> taps_of(Scene scene) {
  if (scene == Scene::indoor) return kIndoorTaps;
  return kRangeTaps;
}

void run_reflections(std::span<float> s, const Reflections& r, const EffectContext& ctx, Rng& rng) {
  const std::vector<float> dry(s.begin(), s.end());
  const int sr = ctx.sample_rate;
  const std::span<const Tap> taps = taps_of(r.scene);
  for (size_t k = 0; k < taps.size(); ++k) {
    const double t = taps[k].time * r.size * (1.0 + r.jitter * rng.bipolar());
    const size_t delay = static_cast<size_t>(std::lround(t * sr));
    if (delay == 0 || delay >= s.size()) continue;
    // Each surface and each metre of air takes more of the top off the later returns.
    OnePole damp;
    damp.set(r.damp / (1.0 + 0.6 * static_cast<double>(k)), sr);
    const float g = static_cast<float>(r.mix * taps[k].gain);
    for (size_t i = delay; i < s.size(); ++i) s[i] += g * damp.process(dry[i - delay]);
  }
}

double tail_of(const Effect& e) {
  if (const auto* f = std::get_if<Filter>(&e)) return std::max(0.02, 7.0 * f->q / (kPi * f->freq));  // about the ring-down to -60 dB
  if (const auto* ec = std::get_if<Echo>(&e)) {
    const double repeats = ec->feedback > 0.001 ? std::log(0.001) / std::log(ec->feedback) : 1.0;
    return ec->delay * (repeats + 1.0);
  }
  if (const auto* r = std::get_if<Reverb>(&e)) {
    return r->predelay + r->decay;
  }
  if (const auto* r = std::get_if<Reflections>(&e)) return taps_of(r->scene).back().time * r->size * (1.0 + r->jitter) + 0.02;
  return 0.0;
}

}  // namespace

void apply_effects(std::span<float> samples, const std::vector<Effect>& effects,
                   const EffectContext& ctx, Rng& rng) {
  for (const Effect& e : effects) {
    std::visit(
        [&](const auto& fx) {
          using T = std::decay_t<decltype(fx)>;
          if constexpr (std::is_same_v<T, Filter>) run_filter(samples, fx, ctx, rng);
          else if constexpr (std::is_same_v<T, Saturate>) run_saturate(samples, fx);
          else if constexpr (std::is_same_v<T, Echo>) run_echo(samples, fx, ctx);
          else if constexpr (std::is_same_v<T, Reverb>) run_reverb(samples, fx, ctx);
          else if constexpr (std::is_same_v<T, Reflections>) run_reflections(samples, fx, ctx, rng);
          else run_tremolo(samples, fx, ctx, rng);
        },
        e);
  }
}

// The effects run in series, so one rings on after the other and their tails add up.
double effects_tail(const std::vector<Effect>& effects) {
  double tail = 0;
  for (const Effect& e : effects) tail += tail_of(e);
  return std::min(tail, kMaxTail);
}

}  // namespace synth
