#include "synth/cli.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <vector>

#include "synth/analysis.h"
#include "synth/recipe.h"
#include "synth/render.h"
#include "synth/wav.h"

namespace synth {
namespace {

constexpr const char* kUsage =
    "usage: salvo_synth RECIPE.json OUT.wav\n"
    "       salvo_synth --measure RECIPE.json[@PITCH]...\n"
    "       salvo_synth --loudness FILE.wav [FROM TO]   (16-bit PCM; seconds)\n";

struct Measured {
  std::string name;
  Clip clip;
  double pitch = 1.0;
  double seed_distance = 0;  // against the same recipe with another seed
  std::vector<double> print;  // the takes' fingerprints averaged
};

// RECIPE.json@0.8: the recipe as a source playing at pitch 0.8 would sound.
Measured measure_one(const std::string& arg) {
  Measured m;
  std::string file = arg;
  if (const size_t at = arg.rfind('@'); at != std::string::npos && at > arg.rfind('/') + 1) {
    file = arg.substr(0, at);
    m.pitch = std::stod(arg.substr(at + 1));
    if (!(m.pitch > 0.05 && m.pitch < 20)) throw RecipeError(arg + ": the pitch after @ must lie between 0.05 and 20");
  }
  Recipe recipe = load_recipe(file);
  m.name = std::filesystem::path(file).stem().string();
  m.clip = render(recipe);
  m.print = takes_fingerprint(m.clip, m.pitch);
  recipe.seed += 1;
  recipe.loudness = 0;  // the level does not enter a fingerprint, and another seed may peak higher
  m.seed_distance = fingerprint_distance(m.print, takes_fingerprint(render(recipe), m.pitch));
  return m;
}

int measure(std::span<const std::string> args, std::ostream& out) {
  std::vector<Measured> all;
  for (const std::string& a : args) all.push_back(measure_one(a));
  char line[256];
  std::snprintf(line, sizeof line, "%-14s %5s %6s %9s %6s %6s %7s %6s  %s\n", "sound", "takes", "octave", "under200",
                "2-8k", "LUFS", "peak", "seed", "nearest");
  out << line;
  for (const Measured& m : all) {
    const ShotFigures f = shot_figures(m.clip.take(0), m.clip.sample_rate, m.pitch);
    double lufs_lo = f.lufs, lufs_hi = f.lufs;
    for (size_t k = 1; k < m.clip.take_count(); ++k) {
      const double l = loudness_lufs(resample(m.clip.take(k), m.pitch), m.clip.sample_rate);
      lufs_lo = std::min(lufs_lo, l), lufs_hi = std::max(lufs_hi, l);
    }
    const Measured* near = nullptr;
    double near_d = 0;
    for (const Measured& o : all) {
      if (&o == &m) continue;
      const double d = fingerprint_distance(m.print, o.print);
      if (!near || d < near_d) near = &o, near_d = d;
    }
    std::snprintf(line, sizeof line, "%-14s %5zu %6.0f %8.0f%% %5.0f%% %6.1f %+7.1f %6.2f  %s %.2f\n", m.name.c_str(),
                  m.clip.take_count(), f.loudest_octave, 100 * f.low_share, 100 * f.high_share, f.lufs, f.peak_db,
                  m.seed_distance, near ? near->name.c_str() : "-", near_d);
    out << line;
  }
  return 0;
}

// The loudness and peak of a stretch of a recording, such as the game's mix written by OpenAL
// Soft's wave backend (converted to 16-bit PCM).
int loudness(std::span<const std::string> args, std::ostream& out) {
  const Clip clip = read_wav(args[0]);
  const auto at = [&](const std::string& text) {
    const double t = std::stod(text);
    if (!(t >= 0)) throw RecipeError(text + ": not a time in seconds");
    return std::min(clip.samples.size(), static_cast<size_t>(t * clip.sample_rate));
  };
  const size_t from = args.size() > 1 ? at(args[1]) : 0;
  const size_t to = args.size() > 2 ? at(args[2]) : clip.samples.size();
  if (to <= from) throw RecipeError(args[0] + ": the stretch is empty");
  const std::span<const float> part = std::span<const float>(clip.samples).subspan(from, to - from);
  char line[160];
  std::snprintf(line, sizeof line, "%s: %.1f LUFS, peak %+.1f dBFS over %.2f s\n", args[0].c_str(),
                loudness_lufs(part, clip.sample_rate), peak_dbfs(part), double(part.size()) / clip.sample_rate);
  out << line;
  return 0;
}

}  // namespace

int run(std::span<const std::string> args, std::ostream& err) {
  const bool measuring = !args.empty() && args[0] == "--measure";
  const bool metering = !args.empty() && args[0] == "--loudness";
  if (metering ? args.size() != 2 && args.size() != 4 : measuring ? args.size() < 2 : args.size() != 2) {
    err << kUsage;
    return 2;
  }
  try {
    if (measuring) return measure(args.subspan(1), std::cout);
    if (metering) return loudness(args.subspan(1), std::cout);
    const Recipe recipe = load_recipe(args[0]);
    write_wav(args[1], render(recipe));
    return 0;
  } catch (const std::bad_alloc&) {
    err << "salvo_synth: error: " << args[0] << ": out of memory while rendering\n";
  } catch (const std::exception& e) {
    err << "salvo_synth: error: " << e.what() << "\n";
  }
  return 1;
}

}  // namespace synth
