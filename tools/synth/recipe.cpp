#include "synth/recipe.h"

#include <array>
#include <cmath>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/internal/json_text.h"

namespace synth {
namespace {

using nlohmann::json;

// Shared by reference with the Fields objects, so a change to sample_rate in parse_recipe is seen
// by those that already exist.
struct Context {
  std::string file;
  int sample_rate = 44100;
  double nyquist() const { return sample_rate * 0.5; }
};

// Builds the paths shown in errors: "layers[0]" and "freq" give "layers[0].freq", while an empty
// path, the top level, gives just the key.
std::string join(std::string_view path, std::string_view key) {
  if (path.empty()) return std::string(key);
  return std::string(path) + "." + std::string(key);
}

std::string indexed(std::string_view path, std::string_view key, size_t i) {
  return join(path, key) + "[" + std::to_string(i) + "]";
}

// One JSON object being read: hands out fields with defaults and ranges, remembers which keys
// were read, and rejects any key left over so a misspelt field never passes silently.
class Fields {
 public:
  // Keeps references to the JSON value and the context, so both must outlive this object.
  // Non-objects are refused here, before the lookups below could meet one.
  Fields(const json& j, std::string path, const Context& ctx)
      : j_(j), path_(std::move(path)), ctx_(ctx) {
    if (!j_.is_object()) fail_here("expected an object");
  }

  [[noreturn]] void fail(std::string_view key, const std::string& msg) const {
    throw RecipeError(ctx_.file + ": " + join(path_, key) + ": " + msg);
  }
  [[noreturn]] void fail_here(const std::string& msg) const {
    throw RecipeError(ctx_.file + ": " + (path_.empty() ? "(top level)" : path_) + ": " + msg);
  }

  // Does not mark the key as read, so a check with has() alone still leaves the key for finish()
  // to reject.
  bool has(std::string_view key) const { return j_.contains(key); }

  // Marks the key as read whether or not it is there. The pointer leads into the document and is
  // null only for an absent key; an explicit JSON null is returned like any other value and then
  // fails the caller's type check.
  const json* child(std::string_view key) {
    used_.insert(std::string(key));
    auto it = j_.find(key);
    return it == j_.end() ? nullptr : &*it;
  }

  // The fallback skips the range check. Callers use this to give "not set" a value outside the
  // accepted range, such as 0 for a freq_end whose minimum is 10.
  double number(std::string_view key, double fallback, double lo, double hi) {
    const json* v = child(key);
    if (!v) return fallback;
    return checked_number(key, *v, lo, hi);
  }
  double required_number(std::string_view key, double lo, double hi) {
    const json* v = child(key);
    if (!v) fail(key, "missing required field");
    return checked_number(key, *v, lo, hi);
  }
  // A value written as 3.0 is refused, since JSON reads it as a float. The range is checked in 64
  // bits, before the result is narrowed to int.
  int integer(std::string_view key, int fallback, int lo, int hi) {
    const json* v = child(key);
    if (!v) return fallback;
    if (!v->is_number_integer()) fail(key, "expected a whole number, got " + v->dump());
    const auto n = v->get<std::int64_t>();
    if (n < lo || n > hi) fail(key, range_text(v->dump(), lo, hi));
    return static_cast<int>(n);
  }
  // Covers the whole 64-bit range, which the double used by number() could not hold exactly.
  // Negative and fractional values are refused.
  std::uint64_t unsigned_integer(std::string_view key, std::uint64_t fallback) {
    const json* v = child(key);
    if (!v) return fallback;
    if (!v->is_number_unsigned()) fail(key, "expected a whole number >= 0, got " + v->dump());
    return v->get<std::uint64_t>();
  }
  bool boolean(std::string_view key, bool fallback) {
    const json* v = child(key);
    if (!v) return fallback;
    if (!v->is_boolean()) fail(key, "expected true or false, got " + v->dump());
    return v->get<bool>();
  }

  // Looks the string up in a table of names, with exact case. A value that is not a string matches
  // nothing and ends in the same error, which lists the accepted names. With `required` set, the
  // fallback is never returned.
  template <typename E, size_t N>
  E word(std::string_view key, E fallback, const std::array<std::pair<const char*, E>, N>& names,
         bool required = false) {
    const json* v = child(key);
    if (!v) {
      if (required) fail(key, "missing required field");
      return fallback;
    }
    if (v->is_string()) {
      for (const auto& [name, value] : names)
        if (v->get<std::string>() == name) return value;
    }
    std::string expected;
    for (const auto& [name, value] : names) expected += (expected.empty() ? "" : ", ") + std::string(name);
    fail(key, "unknown value " + v->dump() + " (expected one of " + expected + ")");
  }

  // An absent optional list comes back as a shared static empty array, so callers can loop over
  // the reference without a null check. An empty list is an error only when the field is required.
  const json& array(std::string_view key, bool required, size_t max_items) {
    static const json empty = json::array();
    const json* v = child(key);
    if (!v) {
      if (required) fail(key, "missing required field");
      return empty;
    }
    if (!v->is_array()) fail(key, "expected a list, got " + v->dump());
    if (required && v->empty()) fail(key, "must not be empty");
    if (v->size() > max_items) fail(key, "more than " + std::to_string(max_items) + " entries");
    return *v;
  }

  // Call last: every key the object holds must have been read. Any object may carry a
  // "comment" string for the people editing the recipe.
  void finish() const {
    for (const auto& [key, value] : j_.items()) {
      if (key == "comment" && value.is_string()) continue;
      // A key counts as known only if this object's parser asked for it: gain_db is accepted on a
      // peak filter but is an unknown field on a lowpass, where nothing reads it.
      if (!used_.count(key)) fail(key, key == "comment" ? "expected a string" : "unknown field");
    }
  }

  const std::string& path() const { return path_; }
  const Context& ctx() const { return ctx_; }

 private:
  static std::string range_text(const std::string& got, double lo, double hi) {
    std::ostringstream s;
    s << got << " is out of range [" << lo << ", " << hi << "]";
    return s.str();
  }
  // Whole numbers are accepted as well as fractions. Both ends of the range are allowed, and the
  // isfinite test is needed because NaN would pass both comparisons.
  double checked_number(std::string_view key, const json& v, double lo, double hi) const {
    if (!v.is_number()) fail(key, "expected a number, got " + v.dump());
    const double x = v.get<double>();
    if (!std::isfinite(x) || x < lo || x > hi) fail(key, range_text(v.dump(), lo, hi));
    return x;
  }

  const json& j_;
  std::string path_;
  const Context& ctx_;
  std::set<std::string> used_;
};

constexpr std::array kWaves{std::pair{"sine", Wave::sine}, std::pair{"saw", Wave::saw},
                            std::pair{"square", Wave::square}, std::pair{"triangle", Wave::triangle}};
constexpr std::array kColors{std::pair{"white", NoiseColor::white}, std::pair{"pink", NoiseColor::pink},
                             std::pair{"brown", NoiseColor::brown}};
constexpr std::array kPulses{std::pair{"click", PulseShape::click}, std::pair{"nwave", PulseShape::nwave},
                             std::pair{"friedlander", PulseShape::friedlander}};
constexpr std::array kScenes{std::pair{"range", Scene::range}, std::pair{"indoor", Scene::indoor}};
constexpr std::array kLfoShapes{std::pair{"sine", LfoShape::sine}, std::pair{"random", LfoShape::random}};
constexpr std::array kLoopModes{std::pair{"crossfade", LoopMode::crossfade},
                                std::pair{"wrap", LoopMode::wrap}};

// Known only to the parser: it selects which source type parse_source builds, and the Layer keeps
// that source instead of the kind.
enum class Kind { noise, tone, pulse, modes, notes, group };
constexpr std::array kKinds{std::pair{"noise", Kind::noise}, std::pair{"tone", Kind::tone},
                            std::pair{"pulse", Kind::pulse}, std::pair{"modes", Kind::modes},
                            std::pair{"notes", Kind::notes}, std::pair{"group", Kind::group}};

enum class EffectKind { lowpass, highpass, bandpass, peak, saturate, echo, reverb, tremolo, reflections };
constexpr std::array kEffects{
    std::pair{"lowpass", EffectKind::lowpass},   std::pair{"highpass", EffectKind::highpass},
    std::pair{"bandpass", EffectKind::bandpass}, std::pair{"peak", EffectKind::peak},
    std::pair{"saturate", EffectKind::saturate}, std::pair{"echo", EffectKind::echo},
    std::pair{"reverb", EffectKind::reverb},     std::pair{"tremolo", EffectKind::tremolo},
    std::pair{"reflections", EffectKind::reflections}};

// Rate and depth must both be given once a modulator is present. The depth limit comes from the
// caller, because its meaning differs: filters allow 6 octaves, vibrato goes up to 24.
Lfo parse_lfo(const json& j, const std::string& path, const Context& ctx, double max_depth) {
  Fields f(j, path, ctx);
  Lfo lfo;
  lfo.rate = f.required_number("rate", 0.0, 200.0);
  lfo.depth = f.required_number("depth", 0.0, max_depth);
  lfo.shape = f.word("shape", lfo.shape, kLfoShapes);
  f.finish();
  return lfo;
}

// Returns nothing for an absent key, so the caller's struct keeps its default modulator.
std::optional<Lfo> optional_lfo(Fields& f, std::string_view key, double max_depth) {
  const json* v = f.child(key);
  if (!v) return std::nullopt;
  return parse_lfo(*v, join(f.path(), key), f.ctx(), max_depth);
}

// Reads from the effect's own Fields and leaves finish() to parse_effect, which has already taken
// "type" from the same object.
Filter parse_filter(Fields& f, FilterType type) {
  // Stays 5% below Nyquist: at 44100 Hz the limit is 22050 * 0.95 = 20947.5 Hz.
  const double top = f.ctx().nyquist() * 0.95;
  Filter flt;
  flt.type = type;
  flt.freq = f.required_number("freq", 10.0, top);
  // Left out, this stays 0, which the filter takes as no sweep.
  flt.freq_end = f.number("freq_end", 0.0, 10.0, top);
  flt.sweep = f.number("sweep", 0.0, 0.0, kMaxDuration);
  flt.q = f.number("q", flt.q, 0.1, 40.0);
  if (type == FilterType::peak) flt.gain_db = f.required_number("gain_db", -48.0, 48.0);
  if (auto lfo = optional_lfo(f, "lfo", 6.0)) flt.lfo = *lfo;
  return flt;
}

Effect parse_effect(const json& j, const std::string& path, const Context& ctx) {
  Fields f(j, path, ctx);
  const auto kind = f.word("type", EffectKind::lowpass, kEffects, /*required=*/true);
  Effect out;
  switch (kind) {
    case EffectKind::lowpass: out = parse_filter(f, FilterType::lowpass); break;
    case EffectKind::highpass: out = parse_filter(f, FilterType::highpass); break;
    case EffectKind::bandpass: out = parse_filter(f, FilterType::bandpass); break;
    case EffectKind::peak: out = parse_filter(f, FilterType::peak); break;
    case EffectKind::saturate: {
      Saturate s;
      s.drive = f.required_number("drive", 0.1, 100.0);
      s.bias = f.number("bias", 0.0, -1.0, 1.0);
      out = s;
      break;
    }
    case EffectKind::echo: {
      Echo e;
      e.delay = f.required_number("delay", 0.001, 5.0);
      e.feedback = f.number("feedback", e.feedback, 0.0, 0.95);
      e.mix = f.number("mix", e.mix, 0.0, 1.0);
      e.damp = f.number("damp", e.damp, 100.0, ctx.nyquist() * 0.95);
      out = e;
      break;
    }
    case EffectKind::reverb: {
      Reverb r;
      r.decay = f.number("decay", r.decay, 0.05, 20.0);
      r.size = f.number("size", r.size, 0.0, 1.0);
      r.damp = f.number("damp", r.damp, 0.0, 1.0);
      r.mix = f.number("mix", r.mix, 0.0, 1.0);
      r.predelay = f.number("predelay", r.predelay, 0.0, 1.0);
      out = r;
      break;
    }
    case EffectKind::tremolo: {
      Tremolo t;
      t.lfo.rate = f.required_number("rate", 0.0, 200.0);
      t.lfo.depth = f.required_number("depth", 0.0, 1.0);
      t.lfo.shape = f.word("shape", t.lfo.shape, kLfoShapes);
      out = t;
      break;
    }
    case EffectKind::reflections: {
      Reflections r;
      r.scene = f.word("scene", r.scene, kScenes, /*required=*/true);
      r.size = f.number("size", r.size, 0.1, 4.0);
      r.mix = f.number("mix", r.mix, 0.0, 2.0);
      r.damp = f.number("damp", r.damp, 100.0, ctx.nyquist() * 0.95);
      r.jitter = f.number("jitter", r.jitter, 0.0, 0.5);
      out = r;
      break;
    }
  }
  f.finish();
  return out;
}

// Keeps the order of the list, which is the order in which the effects are applied.
std::vector<Effect> parse_effects(Fields& f, const Context& ctx) {
  std::vector<Effect> out;
  const json& list = f.array("effects", false, 64);
  for (size_t i = 0; i < list.size(); ++i)
    out.push_back(parse_effect(list[i], indexed(f.path(), "effects", i), ctx));
  return out;
}

// Starts from the envelope passed in, so fields left out keep the defaults the caller chose for
// that kind of layer.
Envelope parse_envelope(const json& j, const std::string& path, const Context& ctx, Envelope e) {
  Fields f(j, path, ctx);
  e.attack = f.number("attack", e.attack, 0.0, kMaxDuration);
  e.hold = f.number("hold", e.hold, 0.0, kMaxDuration);
  e.decay = f.number("decay", e.decay, 0.0, kMaxDuration);
  e.sustain = f.number("sustain", e.sustain, 0.0, 1.0);
  e.release = f.number("release", e.release, 0.0, kMaxDuration);
  f.finish();
  return e;
}

Scatter parse_scatter(const json& j, const std::string& path, const Context& ctx) {
  Fields f(j, path, ctx);
  Scatter s;
  // The 0 is a placeholder for a missing count, which the next line turns into an error. A count
  // that is present must be at least 1.
  s.count = f.integer("count", 0, 1, kMaxCopies);
  if (!f.has("count")) f.fail("count", "missing required field");
  s.over = f.required_number("over", 0.0, kMaxDuration);
  s.gain_jitter = f.number("gain_jitter", 0.0, 0.0, 1.0);
  s.pitch_jitter = f.number("pitch_jitter", 0.0, 0.0, 0.9);
  f.finish();
  return s;
}

Repeat parse_repeat(const json& j, const std::string& path, const Context& ctx) {
  Fields f(j, path, ctx);
  Repeat r;
  r.count = f.integer("count", 1, 1, kMaxCopies);
  // integer() has no required form, so presence is checked separately; otherwise the fallback of 1
  // would hide a missing count.
  if (!f.has("count")) f.fail("count", "missing required field");
  r.interval = f.required_number("interval", 0.0, kMaxDuration);
  r.interval_ratio = f.number("interval_ratio", 1.0, 0.05, 4.0);
  r.gain_ratio = f.number("gain_ratio", 1.0, 0.0, 4.0);
  r.pitch_ratio = f.number("pitch_ratio", 1.0, 0.25, 4.0);
  r.time_jitter = f.number("time_jitter", 0.0, 0.0, 5.0);
  r.pitch_jitter = f.number("pitch_jitter", 0.0, 0.0, 0.9);
  f.finish();
  return r;
}

// "A4" = 69; sharps with '#', flats with 'b'; a bare number is a MIDI note.
std::optional<double> note_number(const json& v) {
  // Numbers are passed on without a range check, which parse_note does for both forms. Fractions
  // are allowed and give pitches between the semitones.
  if (v.is_number()) return v.get<double>();
  if (!v.is_string()) return std::nullopt;
  const std::string s = v.get<std::string>();
  static constexpr std::array<int, 7> kSemis{9, 11, 0, 2, 4, 5, 7};  // A..G
  if (s.size() < 2 || s[0] < 'A' || s[0] > 'G') return std::nullopt;
  // Semitones above C, since octave numbers change at C and not at A. For "A4" this is 9, and 12 *
  // (4 + 1) + 9 = 69.
  int semi = kSemis[static_cast<size_t>(s[0] - 'A')];
  size_t pos = 1;
  // The accidental may carry the note over an octave border: "Cb4" has semi = -1 and gives 60 - 1
  // = 59, the same as "B3".
  if (s[pos] == '#') semi += 1, ++pos;
  else if (s[pos] == 'b') semi -= 1, ++pos;
  // Catches names that end after the accidental, such as "C#", before the octave is read.
  if (pos >= s.size()) return std::nullopt;
  int octave = 0;
  bool negative = s[pos] == '-';
  if (negative) ++pos;
  if (pos >= s.size()) return std::nullopt;
  for (; pos < s.size(); ++pos) {
    if (s[pos] < '0' || s[pos] > '9') return std::nullopt;
    octave = octave * 10 + (s[pos] - '0');
    // Checked after each digit, so a long run of digits is refused before octave can overflow.
    if (octave > 10) return std::nullopt;
  }
  // The + 1 puts "C-1" at 0, the lowest MIDI note.
  return 12.0 * ((negative ? -octave : octave) + 1) + semi;
}

Note parse_note(const json& j, const std::string& path, const Context& ctx) {
  Fields f(j, path, ctx);
  Note n;
  n.at = f.required_number("at", 0.0, kMaxDuration);
  n.len = f.required_number("len", 0.001, kMaxDuration);
  const json* v = f.child("note");
  if (!v) f.fail("note", "missing required field");
  const auto midi = note_number(*v);
  // note_number only checks the spelling, so valid names can still be out of range: "G9" is 127
  // and passes, "A9" is 129 and is refused.
  if (!midi || *midi < 0.0 || *midi > 127.0)
    f.fail("note", "expected a note name such as \"A4\" or \"C#3\", or a MIDI number 0-127, got " + v->dump());
  n.midi = *midi;
  n.gain = f.number("gain", 1.0, 0.0, 10.0);
  f.finish();
  return n;
}

Mode parse_mode(const json& j, const std::string& path, const Context& ctx) {
  Fields f(j, path, ctx);
  Mode m;
  m.freq = f.required_number("freq", 1.0, ctx.nyquist() * 0.95);
  m.decay = f.required_number("decay", 0.001, kMaxDuration);
  m.gain = f.number("gain", 1.0, 0.0, 10.0);
  f.finish();
  return m;
}

// Declared early because groups make the parsers recursive: parse_layers calls parse_layer, that
// calls parse_source, and a group leads back here.
std::vector<Layer> parse_layers(Fields& f, const Context& ctx, int depth);

Source parse_source(Kind kind, Fields& f, const Context& ctx, int depth) {
  const double top = ctx.nyquist() * 0.95;
  switch (kind) {
    case Kind::noise: return NoiseSource{f.word("color", NoiseColor::white, kColors)};
    case Kind::tone: {
      ToneSource t;
      t.wave = f.word("wave", t.wave, kWaves);
      t.freq = f.required_number("freq", 0.1, top);
      t.freq_end = f.number("freq_end", 0.0, 0.1, top);
      t.glide = f.number("glide", 0.0, 0.0, kMaxDuration);
      t.duty = f.number("duty", t.duty, 0.01, 0.99);
      if (auto lfo = optional_lfo(f, "vibrato", 24.0)) t.vibrato = *lfo;
      return t;
    }
    case Kind::pulse: {
      PulseSource p;
      p.shape = f.word("shape", p.shape, kPulses);
      p.width = f.number("width", p.width, 2.0 / ctx.sample_rate, kMaxPulseWidth);
      if (p.shape == PulseShape::friedlander) p.decay = f.number("decay", p.decay, 0.1, 10.0);
      return p;
    }
    case Kind::modes: {
      ModesSource m;
      const json& list = f.array("modes", true, 256);
      for (size_t i = 0; i < list.size(); ++i)
        m.modes.push_back(parse_mode(list[i], indexed(f.path(), "modes", i), ctx));
      return m;
    }
    case Kind::notes: {
      NotesSource n;
      n.wave = f.word("wave", n.wave, kWaves);
      n.voices = f.integer("voices", 1, 1, 16);
      n.detune = f.number("detune", 0.0, 0.0, 100.0);
      const json& list = f.array("notes", true, kMaxCopies);
      for (size_t i = 0; i < list.size(); ++i)
        n.notes.push_back(parse_note(list[i], indexed(f.path(), "notes", i), ctx));
      return n;
    }
    case Kind::group: {
      if (depth >= kMaxDepth) f.fail_here("groups nested deeper than " + std::to_string(kMaxDepth));
      if (!f.has("layers")) f.fail("layers", "missing required field");
      return GroupSource{parse_layers(f, ctx, depth + 1)};
    }
  }
  f.fail_here("unhandled layer kind");
}

// The order matters: the source comes first, then the default envelope for that kind, and last the
// recipe's own envelope on top of it.
Layer parse_layer(const json& j, const std::string& path, const Context& ctx, int depth) {
  Fields f(j, path, ctx);
  const auto kind = f.word("kind", Kind::noise, kKinds, /*required=*/true);
  Layer layer;
  layer.path = path;
  layer.source = parse_source(kind, f, ctx, depth);
  // A pulse is its own attack and a mode starts from zero; the usual ramp would blunt both.
  if (kind == Kind::pulse) layer.envelope = Envelope{0.0, 0.0, 0.0, 0.0, 0.0};
  if (kind == Kind::modes) layer.envelope.attack = 0.0;
  layer.start = f.number("start", 0.0, 0.0, kMaxDuration);
  // An absent duration stays at -1, outside the accepted range, so it can be told from one that
  // was given.
  layer.duration = f.number("duration", -1.0, 0.0001, kMaxDuration);
  layer.gain = f.number("gain", 1.0, 0.0, 100.0);
  layer.pitch = f.number("pitch", 1.0, 0.01, 100.0);
  // Passes the envelope as adjusted above, so a pulse whose recipe sets only a decay still has no
  // attack.
  if (const json* e = f.child("envelope")) layer.envelope = parse_envelope(*e, join(path, "envelope"), ctx, layer.envelope);
  if (const json* s = f.child("scatter")) layer.scatter = parse_scatter(*s, join(path, "scatter"), ctx);
  if (const json* r = f.child("repeat")) layer.repeat = parse_repeat(*r, join(path, "repeat"), ctx);
  // Both counts may be within their own limits while their product is far beyond: 100 scattered
  // copies repeated 100 times are 10000. The cast makes the multiplication run in long.
  if (static_cast<long>(layer.scatter.count) * layer.repeat.count > kMaxCopies)
    f.fail("repeat.count", "scatter count times repeat count exceeds " + std::to_string(kMaxCopies));
  layer.effects = parse_effects(f, ctx);
  f.finish();
  return layer;
}

// Hands depth on unchanged, since sibling layers share a level; only the group case adds one.
std::vector<Layer> parse_layers(Fields& f, const Context& ctx, int depth) {
  std::vector<Layer> out;
  const json& list = f.array("layers", true, 256);
  for (size_t i = 0; i < list.size(); ++i)
    out.push_back(parse_layer(list[i], indexed(f.path(), "layers", i), ctx, depth));
  return out;
}

Takes parse_takes(const json& j, const Context& ctx) {
  Fields f(j, "takes", ctx);
  Takes t;
  t.count = f.integer("count", 1, 1, kMaxTakes);
  if (!f.has("count")) f.fail("count", "missing required field");
  t.pitch = f.number("pitch", 0.0, 0.0, 0.2);
  f.finish();
  return t;
}

// A loop object without a mode means crossfade. LoopMode::none has no word in kLoopModes, so a
// recipe gets an unlooped clip by leaving the object out.
Loop parse_loop(const json& j, const Context& ctx) {
  Fields f(j, "loop", ctx);
  Loop loop;
  loop.mode = f.word("mode", LoopMode::crossfade, kLoopModes);
  loop.crossfade = f.number("crossfade", loop.crossfade, 0.001, kMaxDuration);
  loop.tail = f.number("tail", loop.tail, 0.0, kMaxDuration);
  loop.equal_power = f.boolean("equal_power", loop.equal_power);
  f.finish();
  return loop;
}

// Refuses values nested deeper than any recipe needs before anything reads them: printing one
// into an error text, as the field checks do, recurses once per level and would overflow the
// stack. Walked with a list of its own for the same reason.
void check_nesting(const json& doc, const std::string& file) {
  struct Pending {
    const json* value;
    std::string path;
    int depth;
  };
  std::vector<Pending> todo{{&doc, "", 1}};
  while (!todo.empty()) {
    Pending p = std::move(todo.back());
    todo.pop_back();
    if (!p.value->is_structured()) continue;
    if (p.depth > kMaxNesting)
      throw RecipeError(file + ": " + p.path + ": nested deeper than " + std::to_string(kMaxNesting) + " levels");
    if (p.value->is_object()) {
      for (const auto& item : p.value->items()) todo.push_back({&item.value(), join(p.path, item.key()), p.depth + 1});
    } else {
      for (size_t i = 0; i < p.value->size(); ++i)
        todo.push_back({&(*p.value)[i], p.path + "[" + std::to_string(i) + "]", p.depth + 1});
    }
  }
}

}  // namespace

Recipe parse_recipe(const json& doc, std::string_view file) {
  check_nesting(doc, std::string(file));
  Context ctx{std::string(file), 44100};
  Fields f(doc, "", ctx);
  Recipe r;
  r.file = ctx.file;
  r.sample_rate = f.integer("sample_rate", r.sample_rate, 8000, 96000);
  ctx.sample_rate = r.sample_rate;
  r.duration = f.required_number("duration", 0.001, kMaxDuration);
  r.seed = f.unsigned_integer("seed", r.seed);
  r.peak_db = f.number("peak_db", r.peak_db, -60.0, 0.0);
  r.loudness = f.number("loudness", r.loudness, -70.0, -1.0);
  r.fade_out = f.number("fade_out", r.fade_out, 0.0, kMaxDuration);
  if (const json* t = f.child("takes")) r.takes = parse_takes(*t, ctx);
  if (const json* l = f.child("loop")) r.loop = parse_loop(*l, ctx);
  if (r.loop.mode != LoopMode::none && r.takes.count > 1) f.fail("takes", "a loop has one take");
  if (r.loop.mode == LoopMode::crossfade && r.loop.crossfade > r.duration * 0.5)
    f.fail("loop.crossfade", "longer than half the duration");
  if (!f.has("layers")) f.fail("layers", "missing required field");
  r.layers = parse_layers(f, ctx, 0);
  for (const Layer& layer : r.layers)
    if (layer.start >= r.duration)
      throw RecipeError(r.file + ": " + layer.path + ".start: starts after the clip ends");
  r.effects = parse_effects(f, ctx);
  f.finish();
  return r;
}

Recipe parse_recipe_text(std::string_view text, std::string_view file) {
  engine::JsonFault fault;
  std::optional<json> doc = engine::parse_json(text, fault);
  // The reason carries the line and column.
  if (!doc) throw RecipeError(std::string(file) + ": " + (fault.key.empty() ? "" : fault.key + ": ") + "not valid JSON: " + fault.reason);
  return parse_recipe(*doc, file);
}

Recipe load_recipe(const std::filesystem::path& file) {
  std::error_code ec;
  // Opening a folder as a stream can succeed on Linux and fail only on reading, so it gets its own
  // message. With the error_code overload a missing file does not throw here and is reported by
  // the open below.
  if (std::filesystem::is_directory(file, ec)) throw RecipeError(file.string() + ": is a folder, not a recipe");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw RecipeError(file.string() + ": cannot open the recipe");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw RecipeError(file.string() + ": cannot read the recipe");
  return parse_recipe_text(text.str(), file.string());
}

}  // namespace synth
