#include "synth/render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

#include "synth/dsp.h"
#include "synth/effects.h"
#include "synth/analysis.h"
#include "synth/rng.h"

namespace synth {
namespace {

// Samples all layer copies may process: a few seconds of CPU at most. Nested scatters
// multiply, so a recipe could otherwise ask for hours.
constexpr double kWorkBudget = 2e8;

// One playing of a layer: seconds after the layer's start, and factors that multiply the layer's
// own gain and pitch.
struct Copy {
  double time = 0;
  double gain = 1;
  double pitch = 1;
};

// Scatter makes the base copies, then each base gets its own run of repeats, so scatter 3 with
// repeat 4 gives 12 copies. Each random draw advances the shared stream, so adding or reordering
// draws changes the placement of everything after them.
std::vector<Copy> copies_of(const Layer& layer, Rng& rng) {
  std::vector<Copy> bases;
  if (layer.scatter.count == 0) {
    bases.push_back({});
  } else {
    const Scatter& s = layer.scatter;
    double earliest = s.over;
    for (int i = 0; i < s.count; ++i) {
      Copy c;
      c.time = rng.unit() * s.over;
      c.gain = 1.0 - s.gain_jitter * rng.unit();
      c.pitch = 1.0 + s.pitch_jitter * rng.bipolar();
      earliest = std::min(earliest, c.time);
      bases.push_back(c);
    }
    // The first copy sounds at the layer's start, so `start` keeps its meaning.
    for (Copy& c : bases) c.time -= earliest;
  }
  std::vector<Copy> out;
  const Repeat& r = layer.repeat;
  for (const Copy& base : bases) {
    Copy c = base;
    double interval = r.interval;
    for (int j = 0; j < r.count; ++j) {
      Copy emitted = c;
      // Jitter goes into the emitted copy only, so timing and pitch errors don't build up along
      // the series. The clamp keeps an early jitter from placing a copy before the layer's start.
      emitted.time = std::max(0.0, c.time + r.time_jitter * rng.bipolar());
      emitted.pitch = c.pitch * (1.0 + r.pitch_jitter * rng.bipolar());
      out.push_back(emitted);
      // The gap is used before it shrinks: interval 0.1 with ratio 0.5 puts copies at 0, 0.1, 0.15
      // and 0.175 s.
      c.time += interval;
      interval *= r.interval_ratio;
      c.gain *= r.gain_ratio;
      c.pitch *= r.pitch_ratio;
    }
  }
  return out;
}

// Rounds to the nearest sample. Negative times become 0 before the cast, because converting a
// negative double to an unsigned type is undefined.
size_t seconds_to_samples(double s, int sr) {
  return static_cast<size_t>(std::max(0.0, std::round(s * sr)));
}

// Pitch shortens a pulse as it raises it; a very low pitch stops at the widest pulse allowed.
double pulse_width(const PulseSource& p, double pitch) { return std::min(p.width / pitch, kMaxPulseWidth); }
// A blast wave's negative phase runs on for several times its positive one.
constexpr double kFriedlanderSpan = 6.0;
double pulse_span(const PulseSource& p) { return p.shape == PulseShape::friedlander ? kFriedlanderSpan : 1.0; }

class Renderer {
 public:
  Renderer(const Recipe& r, std::uint64_t seed) : r_(r), seed_(seed), sr_(r.sample_rate) {}

  // Adds to `out` and doesn't clear it. `pitch` is the product of the enclosing factors, and
  // `salt` makes the same nested layer differ between copies of its group.
  void mix_layers(const std::vector<Layer>& layers, std::span<float> out, double pitch,
                  std::uint64_t salt) {
    for (const Layer& layer : layers) mix_layer(layer, out, pitch, salt);
  }

 private:
  void mix_layer(const Layer& layer, std::span<float> out, double parent_pitch, std::uint64_t salt) {
    const std::uint64_t id = seed_ ^ hash_name(layer.path) ^ salt;
    Rng placement(mix64(id));
    const std::vector<Copy> copies = copies_of(layer, placement);
    for (size_t k = 0; k < copies.size(); ++k) {
      const Copy& c = copies[k];
      const size_t at = seconds_to_samples(layer.start + c.time, sr_);
      if (at >= out.size()) continue;
      const double pitch = parent_pitch * layer.pitch * c.pitch;
      const size_t avail = out.size() - at;
      const size_t length = std::min(avail, natural_length(layer, pitch, avail));
      if (length == 0) continue;
      const size_t tail = seconds_to_samples(effects_tail(layer.effects), sr_);
      std::vector<float> buf(std::min(avail, length + tail), 0.0f);

      const std::uint64_t copy_salt = mix64(id ^ ((k + 1) * 0x9E3779B97F4A7C15ull));
      Rng rng(copy_salt);
      std::span<float> body(buf.data(), length);
      render_source(layer, body, pitch, rng, copy_salt);
      if (!std::holds_alternative<NotesSource>(layer.source)) apply_envelope(body, layer.envelope, sr_);
      EffectContext ctx{sr_, static_cast<double>(length) / sr_, pitch};
      apply_effects(buf, layer.effects, ctx, rng);

      const float g = static_cast<float>(layer.gain * c.gain);
      for (size_t i = 0; i < buf.size(); ++i) out[at + i] += g * buf[i];
    }
  }

  size_t natural_length(const Layer& layer, double pitch, size_t avail) const {
    if (layer.duration >= 0) return std::max<size_t>(1, seconds_to_samples(layer.duration, sr_));
    if (const auto* p = std::get_if<PulseSource>(&layer.source))
      return std::max<size_t>(2, seconds_to_samples(pulse_width(*p, pitch) * pulse_span(*p), sr_));
    if (const auto* m = std::get_if<ModesSource>(&layer.source)) {
      double longest = 0;
      for (const Mode& mode : m->modes) longest = std::max(longest, mode.decay);
      return seconds_to_samples(longest, sr_) + 1;
    }
    if (const auto* n = std::get_if<NotesSource>(&layer.source)) {
      double end = 0;
      for (const Note& note : n->notes) end = std::max(end, note.at + note.len);
      return seconds_to_samples(end, sr_) + 1;
    }
    return avail;
  }

  // A group passes its own buffer down as the output, so nested start times count from the group
  // copy's start and nested sound is cut at its end.
  void render_source(const Layer& layer, std::span<float> buf, double pitch, Rng& rng,
                     std::uint64_t salt) {
    std::visit(
        [&](const auto& src) {
          using T = std::decay_t<decltype(src)>;
          if constexpr (std::is_same_v<T, NoiseSource>) render_noise(src, buf, rng);
          else if constexpr (std::is_same_v<T, ToneSource>) render_tone(src, buf, pitch, rng);
          else if constexpr (std::is_same_v<T, PulseSource>) render_pulse(src, buf, pitch);
          else if constexpr (std::is_same_v<T, ModesSource>) render_modes(src, buf, pitch);
          else if constexpr (std::is_same_v<T, NotesSource>) render_notes(src, layer.envelope, buf, pitch, rng);
          else mix_layers(src.layers, buf, pitch, salt);
        },
        layer.source);
  }

  void render_noise(const NoiseSource& src, std::span<float> buf, Rng& rng) {
    NoiseGen gen(src.color, rng);
    for (float& x : buf) x = gen.next();
  }

  void render_tone(const ToneSource& t, std::span<float> buf, double pitch, Rng& rng) {
    Oscillator osc(t.wave, t.duty);
    LfoGen vibrato(t.vibrato, sr_, rng);
    const double f0 = t.freq * pitch;
    const double f1 = (t.freq_end > 0 ? t.freq_end : t.freq) * pitch;
    const double glide = t.glide > 0 ? t.glide : static_cast<double>(buf.size()) / sr_;
    const double top = sr_ * 0.45;
    for (size_t i = 0; i < buf.size(); ++i) {
      const double x = std::min(static_cast<double>(i) / sr_ / glide, 1.0);
      // The glide is exponential, covering equal musical intervals in equal times: from 200 to 800
      // Hz it is at 400 Hz halfway. Once x reaches 1 the pitch holds at f1.
      double hz = f0 * std::pow(f1 / f0, x);
      if (t.vibrato.depth > 0) hz *= std::exp2(t.vibrato.depth / 12.0 * vibrato.next());
      // Samples at or above 0.45 of the sample rate (19845 Hz at 44100) are silent, which keeps
      // the pitch below the Nyquist limit.
      buf[i] = hz < top ? osc.next(hz, sr_) : 0.0f;
    }
  }

  void render_pulse(const PulseSource& p, std::span<float> buf, double pitch) {
    const double width = std::max(pulse_width(p, pitch) * sr_, 2.0);
    const size_t n = std::min(buf.size(), static_cast<size_t>(std::ceil(width * pulse_span(p))));
    for (size_t i = 0; i < n; ++i) {
      const double x = (i + 0.5) / width;
      switch (p.shape) {
        case PulseShape::click: buf[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * kPi * x)); break;
        // An N-wave is the pressure signature of a shock front: a jump, a linear fall, a jump back.
        case PulseShape::nwave: buf[i] = static_cast<float>(1.0 - 2.0 * x); break;
        // The muzzle blast: an instant rise, the overpressure falling through zero at `width`,
        // and the suction after it easing back to ambient.
        case PulseShape::friedlander: buf[i] = static_cast<float>((1.0 - x) * std::exp(-p.decay * x)); break;
      }
    }
  }

  void render_modes(const ModesSource& m, std::span<float> buf, double pitch) {
    const double top = sr_ * 0.45;
    for (const Mode& mode : m.modes) {
      const double hz = mode.freq * pitch;
      if (hz >= top) continue;
      // A decaying phasor: one complex multiply per sample instead of sin and exp.
      const double w = 2.0 * kPi * hz / sr_;
      // Per-sample decay factor: after decay * sr samples the level is 10^-3, which is 60 dB down.
      // A decay of 0.1 s at 44100 takes 4410 samples.
      const double r = std::pow(10.0, -3.0 / (mode.decay * sr_));
      const double c = std::cos(w) * r, s = std::sin(w) * r;
      double re = 1.0, im = 0.0;
      for (float& x : buf) {
        // The imaginary part is a sine starting at 0, so a mode begins without a jump. Modes share
        // the buffer, hence the addition.
        x += static_cast<float>(mode.gain * im);
        const double nre = re * c - im * s;
        im = re * s + im * c;
        re = nre;
      }
    }
  }

  void render_notes(const NotesSource& n, const Envelope& env, std::span<float> buf, double pitch,
                    Rng& rng) {
    // Detuned voices add roughly in power, so the square root keeps loudness about even as voices
    // are added: four voices play at 0.5 each.
    const double voice_gain = 1.0 / std::sqrt(static_cast<double>(n.voices));
    for (const Note& note : n.notes) {
      const size_t at = seconds_to_samples(note.at, sr_);
      if (at >= buf.size()) continue;
      // A note running past the buffer is shortened before its envelope is built, so the envelope
      // is fitted to the length that is actually heard.
      const size_t len = std::min(buf.size() - at, std::max<size_t>(1, seconds_to_samples(note.len, sr_)));
      const double hz = 440.0 * std::exp2((note.midi - 69.0) / 12.0) * pitch;
      if (hz >= sr_ * 0.45) continue;
      for (int v = 0; v < n.voices; ++v) {
        // Spreads voices evenly from -0.5 to 0.5: three voices with detune 20 sit at -10, 0 and
        // +10 cents. A lone voice is handled apart to avoid dividing by zero.
        const double spread = n.voices > 1 ? (static_cast<double>(v) / (n.voices - 1) - 0.5) : 0.0;
        const double vhz = hz * std::exp2(n.detune * spread / 1200.0);
        // Unison voices start at scattered phases; a lone voice starts at zero for a clean onset.
        Oscillator osc(n.wave, 0.5, n.voices > 1 ? rng.unit() : 0.0);
        EnvelopeGen envelope(env, len, sr_);
        for (size_t i = 0; i < len; ++i) {
          const double e = envelope.next();
          buf[at + i] += static_cast<float>(note.gain * voice_gain * e * osc.next(vhz, sr_));
        }
      }
    }
  }

  const Recipe& r_;
  std::uint64_t seed_;
  int sr_;
};

// An upper bound on the samples a layer list will process inside `span` samples: every copy
// at full length, tails included, nested groups multiplied through.
double work_of(const std::vector<Layer>& layers, double span, int sr);

double work_of(const Layer& layer, double span, int sr) {
  double body = span;
  if (layer.duration >= 0) body = layer.duration * sr;
  else if (std::holds_alternative<PulseSource>(layer.source)) body = kMaxPulseWidth * kFriedlanderSpan * sr;
  else if (const auto* m = std::get_if<ModesSource>(&layer.source)) {
    body = 0;
    for (const Mode& mode : m->modes) body = std::max(body, mode.decay * sr);
  } else if (const auto* n = std::get_if<NotesSource>(&layer.source)) {
    body = 0;
    for (const Note& note : n->notes) body = std::max(body, (note.at + note.len) * sr);
  }
  body = std::min(body + 1, span);
  const double length = std::min(span, body + effects_tail(layer.effects) * sr);
  double per_copy = length * static_cast<double>(1 + layer.effects.size());
  if (const auto* g = std::get_if<GroupSource>(&layer.source)) per_copy += work_of(g->layers, body, sr);
  if (const auto* m = std::get_if<ModesSource>(&layer.source))
    per_copy += static_cast<double>(m->modes.size()) * body;
  if (const auto* n = std::get_if<NotesSource>(&layer.source))
    for (const Note& note : n->notes) per_copy += std::min(note.len * sr, body) * n->voices;
  return per_copy * std::max(1, layer.scatter.count) * layer.repeat.count;
}

double work_of(const std::vector<Layer>& layers, double span, int sr) {
  double total = 0;
  for (const Layer& layer : layers) total += work_of(layer, span, sr);
  return total;
}

// Refuses, before any work, a recipe whose copies multiply far beyond any sound clip.
void check_work(const Recipe& r, size_t span) {
  double total = static_cast<double>(span) * static_cast<double>(r.effects.size());
  for (const Layer& layer : r.layers) {
    total += work_of(layer, static_cast<double>(span), r.sample_rate);
    // Tested after each layer, so the message names the layer that took the running total over the
    // budget, which need not be the most costly one.
    if (total > kWorkBudget)
      throw RecipeError(r.file + ": " + layer.path +
                        ": too much to render (copies times length is far beyond any sound clip)");
  }
}

// One-pole highpass with its corner near 10 Hz. A constant input cancels in x - x1, and what is
// left shrinks by r per sample, about 0.9986 at 44100.
void remove_dc(std::vector<float>& s, int sr) {
  const double r = 1.0 - 2.0 * kPi * 10.0 / sr;
  double x1 = 0, y1 = 0;
  for (float& x : s) {
    const double y = x - x1 + r * y1;
    x1 = x;
    y1 = y;
    x = static_cast<float>(y);
  }
}

// The rendered overhang past the loop point is faded into the start, so the last sample
// flows into the first exactly as the render flowed past the loop point.
std::vector<float> fold_crossfade(const std::vector<float>& s, size_t n, size_t x, bool equal_power) {
  std::vector<float> out(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
  // At i = 0 the output is almost entirely s[n], the sample that followed s[n - 1] in the render,
  // which is what joins the loop. `x` must not exceed `n`, since `out` holds only n samples.
  for (size_t i = 0; i < x && n + i < s.size(); ++i) {
    const double t = (i + 0.5) / x;
    const double in = equal_power ? std::sin(0.5 * kPi * t) : t;
    const double fade = equal_power ? std::cos(0.5 * kPi * t) : 1.0 - t;
    out[i] = static_cast<float>(s[i] * in + s[n + i] * fade);
  }
  return out;
}

// Tails that ring past the loop point are added onto the start, as the next pass would hear them.
std::vector<float> fold_wrap(const std::vector<float>& s, size_t n) {
  std::vector<float> out(n, 0.0f);
  // The modulo lets a tail longer than the loop wrap several times: with n = 100, sample 250 lands
  // on 50. `n` must not be 0.
  for (size_t i = 0; i < s.size(); ++i) out[i % n] += s[i];
  return out;
}

void fade_end(std::vector<float>& s, double seconds, int sr) {
  const size_t n = std::min(s.size(), seconds_to_samples(seconds, sr));
  for (size_t i = 0; i < n; ++i) {
    const size_t idx = s.size() - n + i;
    // The position runs up to exactly 1 on the last sample: with n = 4 it is 0.25, 0.5, 0.75, 1.
    s[idx] *= static_cast<float>(fade_down((i + 1.0) / n));
  }
}

// Scales one take to the recipe's loudness, or to its peak when it names none. A loudness that
// would push the peak over `peak_db` is refused: the clip would distort once it plays.
void normalise(std::vector<float>& s, const Recipe& r, size_t take) {
  double peak = 0;
  for (float x : s) {
    if (!std::isfinite(x)) throw RecipeError(r.file + ": rendering produced invalid samples");
    peak = std::max(peak, static_cast<double>(std::abs(x)));
  }
  if (peak < 1e-9) throw RecipeError(r.file + ": the recipe renders silence");
  double k = std::pow(10.0, r.peak_db / 20.0) / peak;
  if (r.loudness < 0) {
    const double now = loudness_lufs(s, r.sample_rate);
    k = std::pow(10.0, (r.loudness - now) / 20.0);
    const double peak_db = 20.0 * std::log10(peak * k);
    if (peak_db > r.peak_db + 1e-6) {
      char text[160];
      std::snprintf(text, sizeof text, ": loudness %.1f LUFS puts the peak of take %zu at %+.1f dBFS, over peak_db %.1f",
                    r.loudness, take + 1, peak_db, r.peak_db);
      throw RecipeError(r.file + text);
    }
  }
  for (float& x : s) x *= static_cast<float>(k);
}

// One take: the layers with this take's seed and pitch, the master chain, the loop folding.
std::vector<float> render_take(const Recipe& recipe, std::uint64_t seed, double pitch) {
  const int sr = recipe.sample_rate;
  const size_t n = std::max<size_t>(1, seconds_to_samples(recipe.duration, sr));
  size_t extra = 0;
  if (recipe.loop.mode == LoopMode::crossfade) extra = seconds_to_samples(recipe.loop.crossfade, sr);
  if (recipe.loop.mode == LoopMode::wrap) extra = seconds_to_samples(recipe.loop.tail, sr);

  check_work(recipe, n + extra);
  std::vector<float> mix(n + extra, 0.0f);
  Renderer renderer(recipe, seed);
  renderer.mix_layers(recipe.layers, mix, pitch, 0);
  Rng master(mix64(seed ^ 0x6D6173746572ull));
  apply_effects(mix, recipe.effects, EffectContext{sr, recipe.duration, 1.0}, master);
  remove_dc(mix, sr);

  switch (recipe.loop.mode) {
    case LoopMode::none: fade_end(mix, recipe.fade_out, sr); return mix;
    case LoopMode::crossfade: return fold_crossfade(mix, n, extra, recipe.loop.equal_power);
    case LoopMode::wrap: return fold_wrap(mix, n);
  }
  return mix;
}

}  // namespace

std::span<const float> Clip::take(size_t k) const {
  const size_t from = k == 0 ? 0 : takes.at(k - 1);
  const size_t to = k < takes.size() ? takes[k] : samples.size();
  return std::span<const float>(samples).subspan(from, to - from);
}

Clip render(const Recipe& recipe) {
  Clip clip;
  clip.sample_rate = recipe.sample_rate;
  const int count = recipe.takes.count;
  for (int k = 0; k < count; ++k) {
    // The first take keeps the recipe's own seed, so a recipe that gains takes keeps its sound.
    const std::uint64_t seed = k == 0 ? recipe.seed : mix64(recipe.seed ^ (0x74616B65ull * static_cast<std::uint64_t>(k)));
    const double spread = count > 1 ? 2.0 * k / (count - 1) - 1.0 : 0.0;
    std::vector<float> take = render_take(recipe, seed, 1.0 + recipe.takes.pitch * spread);
    normalise(take, recipe, static_cast<size_t>(k));
    if (k > 0) clip.takes.push_back(clip.samples.size());
    clip.samples.insert(clip.samples.end(), take.begin(), take.end());
  }
  return clip;
}

}  // namespace synth
