#pragma once
// A sound recipe: a declarative list of layers (noise, oscillators, pulses, resonant modes,
// notes, nested groups) placed in time, each with an envelope and an effect chain, mixed and
// run through a master chain. Loaded from JSON with defaults first, then the file's values,
// then a range check of every field; any problem is a RecipeError naming the file and field.
// Any object may hold a "comment" string; every other unknown key is an error.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace synth {

// Bad recipe data. what() reads "<file>: <field path>: <problem>".
class RecipeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Wave { sine, saw, square, triangle };
enum class NoiseColor { white, pink, brown };
enum class PulseShape { click, nwave, friedlander };
enum class LfoShape { sine, random };
enum class FilterType { lowpass, highpass, bandpass, peak };
enum class LoopMode { none, crossfade, wrap };

// Attack ramp, hold at full level, exponential fall toward `sustain` (decay is the time to fall
// 60 dB; 0 keeps the full level), and a release fade inside the end of the sound.
struct Envelope {
  double attack = 0.002;
  double hold = 0.0;
  double decay = 0.0;
  double sustain = 0.0;
  double release = 0.005;
};

// Low-frequency modulator: depth is in the unit of what it modulates (octaves, semitones, gain).
struct Lfo {
  double rate = 0.0;
  double depth = 0.0;
  LfoShape shape = LfoShape::sine;
};

struct Filter {
  FilterType type = FilterType::lowpass;
  double freq = 1000.0;
  double freq_end = 0.0;  // 0: no sweep
  double sweep = 0.0;     // seconds to reach freq_end; 0: the sound's own length
  double q = 0.707;
  double gain_db = 0.0;   // peak filters only
  Lfo lfo;                // depth in octaves
};
struct Saturate {
  double drive = 1.0;
  double bias = 0.0;  // asymmetry: adds even harmonics
};
struct Echo {
  double delay = 0.1;
  double feedback = 0.3;
  double mix = 0.3;
  double damp = 4000.0;  // lowpass in the feedback path, Hz
};
struct Reverb {
  double decay = 1.0;  // seconds for the tail to fall 60 dB
  double size = 0.5;   // 0..1, spread of the early reflections
  double damp = 0.5;
  double mix = 0.25;
  double predelay = 0.01;
};
struct Tremolo {
  Lfo lfo;  // depth 0..1 of gain reduction
};
// Where the listener stands, which decides the discrete reflections of a blast.
enum class Scene { range, indoor };
// Single delayed, darkened copies of the sound, as the ground, berms or walls return it. The
// tap times and gains come from the scene; `size` stretches the times and `jitter` moves each
// one at random (a fraction of its time), so takes of one recipe differ in their echoes too.
struct Reflections {
  Scene scene = Scene::range;
  double size = 1.0;
  double mix = 0.5;
  double damp = 3000.0;  // lowpass on every reflection, Hz; later ones are darker still
  double jitter = 0.05;
};
using Effect = std::variant<Filter, Saturate, Echo, Reverb, Tremolo, Reflections>;

struct Mode {
  double freq = 0.0;
  double decay = 0.1;  // seconds to fall 60 dB
  double gain = 1.0;
};
struct Note {
  double at = 0.0;
  double len = 0.25;
  double midi = 69.0;
  double gain = 1.0;
};

struct Layer;
struct NoiseSource {
  NoiseColor color = NoiseColor::white;
};
struct ToneSource {
  Wave wave = Wave::sine;
  double freq = 0.0;
  double freq_end = 0.0;  // 0: steady pitch
  double glide = 0.0;     // seconds to reach freq_end; 0: the sound's own length
  double duty = 0.5;      // square only
  Lfo vibrato;            // depth in semitones
};
// click: a raised-cosine bump; nwave: a shock front's jump, linear fall and jump back;
// friedlander: a blast wave's positive phase of `width` seconds, then its longer, shallower
// negative phase, (1 - t/width) * exp(-decay * t/width), over 6 widths.
struct PulseSource {
  PulseShape shape = PulseShape::click;
  double width = 0.0005;
  double decay = 1.5;  // friedlander only
};
struct ModesSource {
  std::vector<Mode> modes;
};
struct NotesSource {
  Wave wave = Wave::saw;
  std::vector<Note> notes;
  int voices = 1;
  double detune = 0.0;  // cents between the outermost unison voices
};
struct GroupSource {
  std::vector<Layer> layers;
};
using Source =
    std::variant<NoiseSource, ToneSource, PulseSource, ModesSource, NotesSource, GroupSource>;

// Copies of a layer at random times (rain drops, shells, birds): the first at the layer's
// start, the others within `over` seconds of it.
struct Scatter {
  int count = 0;  // 0: no scatter, the layer plays once
  double over = 0.0;
  double gain_jitter = 0.0;   // 0..1, fraction of gain taken off at random
  double pitch_jitter = 0.0;  // 0..1, +/- fraction of pitch
};
// A series of repeats of each copy, optionally bouncing (intervals and gains shrinking).
struct Repeat {
  int count = 1;
  double interval = 0.1;
  double interval_ratio = 1.0;
  double gain_ratio = 1.0;
  double pitch_ratio = 1.0;
  double time_jitter = 0.0;   // seconds, +/-
  double pitch_jitter = 0.0;  // +/- fraction
};

struct Layer {
  std::string path;  // "layers[2].layers[0]", for messages and stable seeding
  Source source;
  double start = 0.0;
  double duration = -1.0;  // < 0: the kind's natural length (see natural_length)
  double gain = 1.0;
  double pitch = 1.0;
  Envelope envelope;
  std::vector<Effect> effects;
  Scatter scatter;
  Repeat repeat;
};

struct Loop {
  LoopMode mode = LoopMode::none;
  double crossfade = 0.5;  // crossfade mode: seconds of the end faded into the start
  double tail = 1.0;       // wrap mode: seconds rendered past the end and folded onto the start
  bool equal_power = true; // crossfade curve; equal gain suits periodic material
};

// Several renders of one recipe, each with its own seed and a small change of pitch, written
// into one file one after another; the player picks one per play.
struct Takes {
  int count = 1;
  double pitch = 0.0;  // +/- fraction, spread evenly over the takes
};

struct Recipe {
  std::string file;  // where it was read from, for messages
  int sample_rate = 44100;
  double duration = 0.0;
  std::uint64_t seed = 1;
  double peak_db = -1.0;  // the peak each take is scaled to, or with `loudness` the most allowed
  double loudness = 0.0;  // < 0: each take is scaled to this integrated loudness (LUFS)
  Takes takes;
  double fade_out = 0.01;
  Loop loop;
  std::vector<Layer> layers;
  std::vector<Effect> effects;  // master chain, after mixing
};

// Limits that keep a hostile or mistaken recipe from exhausting time or memory.
inline constexpr double kMaxDuration = 60.0;
inline constexpr int kMaxCopies = 4096;
inline constexpr int kMaxDepth = 8;
inline constexpr int kMaxNesting = 32;  // JSON levels of any value in a recipe, the file itself being one
inline constexpr double kMaxPulseWidth = 0.1;
inline constexpr int kMaxTakes = 16;

// Parses and checks a recipe; `file` names it in errors. Throws RecipeError.
Recipe parse_recipe(const nlohmann::json& doc, std::string_view file);
Recipe parse_recipe_text(std::string_view text, std::string_view file);
// Reads a recipe file. Throws RecipeError (unreadable file, bad JSON, bad field).
Recipe load_recipe(const std::filesystem::path& file);

}  // namespace synth
