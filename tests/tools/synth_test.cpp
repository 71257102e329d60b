// The sound synthesiser: the WAV files it writes, how it rejects bad recipes, and the shape of
// the shipped gunshots and loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "synth/analysis.h"
#include "synth/cli.h"
#include "synth/recipe.h"
#include "synth/render.h"
#include "synth/wav.h"

namespace {

namespace fs = std::filesystem;

// Opened in binary so that no byte is translated on the way in. A file that cannot be opened gives
// an empty vector, not an error, so callers assert the size before they read fields at fixed
// offsets.
std::vector<std::uint8_t> read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Little-endian fields read straight from the bytes, independently of the writer.
std::uint32_t u32(const std::vector<std::uint8_t>& b, size_t at) {
  // Bytes are widened to int before they are shifted. The top one is cast to unsigned first,
  // because a value of 0x80 or more shifted by 24 would run into the sign bit. The bytes 44 AC 00
  // 00 give 0xAC44, which is 44100. There is no bounds check: at + 3 must lie inside the vector.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t u16(const std::vector<std::uint8_t>& b, size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::string tag(const std::vector<std::uint8_t>& b, size_t at) {
  return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
}

// A scratch folder per test, for recipes and outputs.
class SynthTool : public ::testing::Test {
 protected:
  // mkdtemp replaces the six X characters in place and creates the folder, so it needs a writable
  // buffer and tmpl holds the real name only afterwards. The assertion is fatal, which makes gtest
  // skip the test body when there is no folder to work in.
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "salvo-synth-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The stream is a temporary, destroyed at the end of its statement. The recipe is therefore
  // flushed and closed before the caller hands its path to run().
  fs::path write_recipe(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  // Calls the tool's entry point inside the test process, with the arguments in command-line
  // order: recipe, then output. The messages go to a local stream, and err_text, when given, is
  // overwritten rather than appended to.
  int run(const fs::path& recipe, const fs::path& out, std::string* err_text = nullptr) {
    const std::vector<std::string> args{recipe.string(), out.string()};
    std::ostringstream err;
    const int status = synth::run(args, err);
    if (err_text) *err_text = err.str();
    return status;
  }

  fs::path dir_;
};

TEST_F(SynthTool, WritesMonoPcmWavWithTheRecipesLengthAndPeak) {
  const fs::path recipe = write_recipe("tone.json", R"({
    "duration": 0.3, "peak_db": -6.0,
    "layers": [ { "kind": "tone", "freq": 440, "envelope": { "decay": 0.2 } } ] })");
  const fs::path out = dir_ / "sounds" / "tone.wav";  // the folder does not exist yet
  ASSERT_EQ(run(recipe, out), 0);

  const std::vector<std::uint8_t> b = read_bytes(out);
  const size_t samples = 13230;  // 0.3 s at the default 44100 Hz
  // Fatal, because every read below uses a fixed offset. 13230 samples of two bytes after a
  // 44-byte header make 26504 bytes, and the RIFF size field, which leaves out its own first 8
  // bytes, must then be 26496.
  ASSERT_EQ(b.size(), 44 + 2 * samples);
  EXPECT_EQ(tag(b, 0), "RIFF");
  EXPECT_EQ(u32(b, 4), b.size() - 8);
  EXPECT_EQ(tag(b, 8), "WAVE");
  EXPECT_EQ(tag(b, 12), "fmt ");
  EXPECT_EQ(u32(b, 16), 16u);
  EXPECT_EQ(u16(b, 20), 1);  // PCM
  EXPECT_EQ(u16(b, 22), 1);  // mono
  EXPECT_EQ(u32(b, 24), 44100u);
  EXPECT_EQ(u32(b, 28), 88200u);  // byte rate
  EXPECT_EQ(u16(b, 32), 2);       // block align
  EXPECT_EQ(u16(b, 34), 16);      // bits
  EXPECT_EQ(tag(b, 36), "data");
  EXPECT_EQ(u32(b, 40), 2 * samples);

  int peak = 0;
  for (size_t i = 0; i < samples; ++i)
    peak = std::max(peak, std::abs(static_cast<int>(static_cast<std::int16_t>(u16(b, 44 + 2 * i)))));
  // -6 dB is a factor of 0.5012, so the loudest sample should be near 16422. The margin of two
  // steps leaves room for rounding to whole numbers.
  EXPECT_NEAR(peak, 32767 * std::pow(10.0, -6.0 / 20.0), 2.0);
}

TEST(WavEncoding, ClampsOverRangeSamplesInsteadOfWrapping) {
  // Full scale is 32767 on both sides, so -1.0 becomes -32767 and -32768 is not used. 0.5 scales
  // to 16383.5 and is expected as 16384, rounded away from zero, with -0.5 as its mirror. 1.7 and
  // -3.0 stop at the limits, and NaN must come out as silence.
  const synth::Clip clip{8000, {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 1.7f, -3.0f, NAN}, {}};
  const std::vector<std::uint8_t> b = synth::encode_wav(clip);
  ASSERT_EQ(b.size(), 44u + 16u);
  std::vector<int> got;
  for (size_t i = 0; i < clip.samples.size(); ++i) got.push_back(static_cast<std::int16_t>(u16(b, 44 + 2 * i)));
  EXPECT_EQ(got, (std::vector<int>{0, 16384, -16384, 32767, -32767, 32767, -32767, 0}));
}

// One faulty recipe and the two pieces of text its error message must contain. `what` also becomes
// the test's name, so it has to be unique among the rows and hold only letters, digits and spaces.
struct BadRecipe {
  const char* what;
  const char* json;
  const char* field;    // the place the message must name
  const char* problem;  // and what is wrong there
};

// SynthTool already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class BadRecipes : public SynthTool, public ::testing::WithParamInterface<BadRecipe> {};

TEST_P(BadRecipes, FailNamingFileAndFieldAndKeepThePreviousOutput) {
  const BadRecipe& c = GetParam();
  const fs::path recipe = write_recipe("broken.json", c.json);
  const fs::path out = dir_ / "broken.wav";
  // Stands in for the result of an earlier successful run. The failing run must leave these bytes
  // as they are and must not leave a ".part" file beside them.
  std::ofstream(out, std::ios::binary) << "previous";

  std::string err;
  EXPECT_EQ(run(recipe, out, &err), 1);
  EXPECT_NE(err.find(recipe.string()), std::string::npos) << err;
  // Rows about the recipe as a whole, such as "not JSON" and "silent", give the file name here,
  // since there is no single field to blame. The path check above already covers them, so for
  // those rows `problem` is the check that counts.
  EXPECT_NE(err.find(c.field), std::string::npos) << err;
  EXPECT_NE(err.find(c.problem), std::string::npos) << err;
  EXPECT_EQ(read_text(out), "previous");
  EXPECT_FALSE(fs::exists(dir_ / "broken.wav.part"));
}

// Each row breaks one rule and keeps the rest of the recipe plain, so the message can only be
// about that rule. For "above Nyquist", a rate of 22050 allows tones up to 11025 Hz and the recipe
// asks for 15000. For "runaway nesting", two scatters of 4096 inside each other ask for 16,777,216
// bursts of noise, which must be refused instead of rendered.
INSTANTIATE_TEST_SUITE_P(
    Synth, BadRecipes,
    ::testing::Values(
        BadRecipe{"unknown layer kind", R"({"duration": 0.1, "layers": [{"kind": "laser"}]})",
                  "layers[0].kind", "\"laser\""},
        BadRecipe{"missing field", R"({"duration": 0.1, "layers": [{"kind": "tone"}]})",
                  "layers[0].freq", "missing required field"},
        BadRecipe{"missing duration", R"({"layers": [{"kind": "noise"}]})", "duration",
                  "missing required field"},
        BadRecipe{"misspelt field", R"({"duration": 0.1, "layers": [{"kind": "tone", "freq": 99, "gian": 2}]})",
                  "layers[0].gian", "unknown field"},
        BadRecipe{"nested effect", R"({"duration": 0.1, "layers": [{"kind": "group", "layers": [
                    {"kind": "noise", "effects": [{"type": "lowpass"}]}]}]})",
                  "layers[0].layers[0].effects[0].freq", "missing required field"},
        BadRecipe{"wrong type", R"({"duration": 0.1, "layers": [{"kind": "tone", "freq": "high"}]})",
                  "layers[0].freq", "expected a number"},
        BadRecipe{"above Nyquist", R"({"duration": 0.1, "sample_rate": 22050,
                    "layers": [{"kind": "tone", "freq": 15000}]})",
                  "layers[0].freq", "out of range"},
        BadRecipe{"not JSON", R"({"duration": 0.1, "layers": [)", "broken.json", "not valid JSON"},
        BadRecipe{"number too large", R"({"duration": 0.1, "layers": [{"kind": "tone", "freq": 1e999}]})",
                  "layers[0].freq", "number overflow"},
        BadRecipe{"silent", R"({"duration": 0.1, "layers": [{"kind": "noise", "gain": 0}]})",
                  "broken.json", "renders silence"},
        BadRecipe{"runaway nesting", R"({"duration": 30, "layers": [{"kind": "group",
                    "scatter": {"count": 4096, "over": 1},
                    "layers": [{"kind": "group", "scatter": {"count": 4096, "over": 1},
                      "layers": [{"kind": "noise", "duration": 0.01}]}]}]})",
                  "layers[0]", "too much to render"}),
    [](const ::testing::TestParamInfo<BadRecipe>& info) {
      // gtest accepts only letters, digits and underscores in a parameter name, so "not JSON"
      // becomes "not_JSON".
      std::string name = info.param.what;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

// Printing a value into the error text walks it recursively: one nested deep enough would end
// the tool on a stack overflow instead of a message.
TEST_F(SynthTool, AValueNestedTooDeepIsRefusedNamingWhere) {
  // Makes a value of 400,000 brackets, far more than a recursive walk could be expected to
  // survive. The size limit at the end shows that the value is not echoed, and the failure texts
  // are cut to 300 characters in case it is.
  const size_t depth = 200000;
  const fs::path recipe = write_recipe("deep.json", R"({"duration": 0.1, "layers": [{"kind": "tone", "freq": )" +
                                                        std::string(depth, '[') + std::string(depth, ']') + "}]}");
  std::string err;
  EXPECT_EQ(run(recipe, dir_ / "deep.wav", &err), 1);
  EXPECT_NE(err.find(recipe.string() + ": layers[0].freq[0]"), std::string::npos) << err.substr(0, 300);
  EXPECT_NE(err.find("nested deeper than"), std::string::npos) << err.substr(0, 300);
  EXPECT_LT(err.size(), 400u) << "the message names the place, not the whole value";
}

// Runs the built program through the shell, which the in-process run() does not cover: the real
// exit code and the real stderr. std::system returns a wait status, so WIFEXITED has to hold
// before WEXITSTATUS means anything. The quotes keep a path with spaces in one argument.
TEST_F(SynthTool, TheProgramExitsNonZeroWithTheMessageOnStderr) {
  const fs::path recipe = write_recipe("kind.json", R"({"duration": 0.1, "layers": [{"kind": "laser"}]})");
  const fs::path err = dir_ / "stderr.txt";
  const std::string cmd = std::string("'") + SALVO_SYNTH_BINARY + "' '" + recipe.string() + "' '" +
                          (dir_ / "kind.wav").string() + "' 2>'" + err.string() + "'";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string text = read_text(err);
  EXPECT_NE(text.find(recipe.string() + ": layers[0].kind: unknown value \"laser\""), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(dir_ / "kind.wav"));
}

// rfind with position 0 is a starts-with test, so an empty prefix selects every recipe. The folder
// is listed in no particular order, and sorting keeps the order of checks the same from run to
// run.
std::vector<fs::path> shipped_recipes(const std::string& prefix) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(fs::path(SALVO_SOURCE_DIR) / "data" / "sounds"))
    if (e.path().extension() == ".json" && e.path().filename().string().rfind(prefix, 0) == 0)
      out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// Level of the samples in [from, to), as ten times the logarithm of the mean square: a constant
// 1.0 gives 0 dB and a constant 0.1 gives -20 dB. `to` is cut to the length of the data. An empty
// range sums to 0 and gives the floor of -200 dB, so neither a division by zero nor a logarithm of
// zero can occur.
double rms_db(const std::vector<float>& s, size_t from, size_t to) {
  double sum = 0;
  to = std::min(to, s.size());
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return 10.0 * std::log10(std::max(sum / static_cast<double>(std::max<size_t>(1, to - from)), 1e-20));
}

TEST(ShippedSounds, GunshotsPeakAtOnceAndDecayIntoATail) {
  const std::vector<fs::path> shots = shipped_recipes("shot_");
  ASSERT_GE(shots.size(), 10u);
  for (const fs::path& file : shots) {
    SCOPED_TRACE(file.filename().string());
    const synth::Recipe recipe = synth::load_recipe(file);
    const synth::Clip clip = synth::render(recipe);
    EXPECT_EQ(clip.sample_rate, 44100);
    EXPECT_GE(clip.take_count(), 3u) << "a gun needs several takes";
    const auto ms = [&](double t) { return static_cast<size_t>(t * clip.sample_rate / 1000.0); };
    for (size_t k = 0; k < clip.take_count(); ++k) {
      SCOPED_TRACE("take " + std::to_string(k + 1));
      const std::vector<float> s(clip.take(k).begin(), clip.take(k).end());
      EXPECT_GE(s.size(), ms(300));
      EXPECT_LE(s.size(), ms(1200));
      // Compares magnitudes, since the strongest swing of a blast may be negative. At 44100 Hz it
      // has to fall within the first 661 samples, the 15 ms limit rounded down.
      const auto peak = std::max_element(s.begin(), s.end(), [](float a, float b) { return std::abs(a) < std::abs(b); });
      EXPECT_LE(static_cast<size_t>(peak - s.begin()), ms(15)) << "peak is not in the blast";
      EXPECT_LE(20.0 * std::log10(std::abs(*peak)), recipe.peak_db + 0.01);

      // Falling energy: the blast, the body, the tail, and near silence at the end.
      const double blast = rms_db(s, 0, ms(50));
      const double body = rms_db(s, ms(50), ms(200));
      const double tail = rms_db(s, ms(200), ms(300));
      const double end = rms_db(s, s.size() - ms(30), s.size());
      // 6 dB means that the blast carries about four times the mean power of the body, and the 30
      // dB below means a thousand times that of the last 30 ms. The steps in between only have to
      // fall.
      EXPECT_GT(blast, body + 6.0);
      EXPECT_GT(body, tail);
      EXPECT_GT(tail, end);
      EXPECT_GT(blast, end + 30.0);
      EXPECT_GT(tail, -90.0) << "no tail at all";
    }
    // Compares the samples exactly, without a tolerance: the same recipe with the same seed has to
    // give the same floats each time.
    EXPECT_EQ(synth::render(recipe).samples, clip.samples) << "rendering is not repeatable";
  }
}

// ---- every gun's shot, as the player hears it ------------------------------------------------

enum class Calibre { intermediate, rifle, heavy };

// One row per gun. The name finds its description file, the calibre picks the limits it is judged
// by, and the pitch is applied wherever the shot is measured or mixed, because the recipe alone is
// not what the player hears.
struct Gun {
  const char* name;  // data/kit/guns/NAME.gun
  Calibre calibre;
  double pitch;  // the trigger's own pitch for this gun after its first shot
};
const Gun kGuns[] = {
    {"MG4", Calibre::intermediate, 1.0}, {"MG6", Calibre::intermediate, 1.0}, {"MG7", Calibre::intermediate, 1.0},
    {"MG8", Calibre::intermediate, 1.0}, {"MG10", Calibre::intermediate, 1.3}, {"M60", Calibre::rifle, 1.0},
    {"MG3", Calibre::rifle, 1.0},        {"MG5", Calibre::rifle, 1.0},        {"MG9", Calibre::rifle, 0.8},
    {"Volcano", Calibre::rifle, 1.0},    {"MG1", Calibre::heavy, 1.0},        {"MG2", Calibre::heavy, 1.0},
    {"MG11", Calibre::heavy, 1.3},
};

// The value after `key` in a gun description ("  fireRate 0.1").
std::string gun_line(const std::string& gun, const std::string& key) {
  // The first line whose first word equals the key wins, and only its second word is returned. A
  // missing key marks the test as failed and gives an empty string, on which the std::stod used
  // for fireRate would then throw.
  std::istringstream in(read_text(fs::path(SALVO_SOURCE_DIR) / "data" / "kit" / "guns" / (gun + ".gun")));
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string k, v;
    if (words >> k >> v && k == key) return v;
  }
  ADD_FAILURE() << gun << ".gun has no " << key;
  return "";
}

synth::Clip render_sound(const std::string& name) {
  return synth::render(synth::load_recipe(fs::path(SALVO_SOURCE_DIR) / "data" / "sounds" / (name + ".json")));
}

struct Heard {
  const Gun* gun;
  synth::Clip shot;
  double fire_rate;
  double seed_distance;
  std::vector<double> print;
};

// Rendered on the first call and kept for the whole process, since the tests below share the same
// shots and rendering them is the costly part. The `gun` pointers stay valid because they point
// into the static kGuns table.
const std::vector<Heard>& heard_guns() {
  static const std::vector<Heard> all = [] {
    std::vector<Heard> out;
    for (const Gun& g : kGuns) {
      const fs::path file = fs::path(SALVO_SOURCE_DIR) / "data" / "sounds" / (gun_line(g.name, "GunShot") + ".json");
      synth::Recipe recipe = synth::load_recipe(file);
      Heard h{&g, synth::render(recipe), std::stod(gun_line(g.name, "fireRate")), 0, {}};
      h.print = synth::takes_fingerprint(h.shot, g.pitch);
      // Changed only after the real shot and its print have been made. The second render differs
      // by its seed alone, so the distance between the two prints shows how far chance moves this
      // one gun.
      recipe.seed += 1;
      recipe.loudness = 0;  // level plays no part in a fingerprint
      h.seed_distance = synth::fingerprint_distance(h.print, synth::takes_fingerprint(synth::render(recipe), g.pitch));
      out.push_back(std::move(h));
    }
    return out;
  }();
  return all;
}

// The blast follows the calibre: its loudest octave, little of its energy in the sub-bass, the
// crackle of the first 20 ms, and one loudness for every take of a calibre.
TEST(ShippedGunshots, EachCalibreHasItsBandItsLoudnessAndItsCrackle) {
  std::map<Calibre, std::pair<double, double>> loudness;  // quietest, loudest take
  for (const Heard& h : heard_guns()) {
    SCOPED_TRACE(h.gun->name);
    for (size_t k = 0; k < h.shot.take_count(); ++k) {
      const synth::ShotFigures f = synth::shot_figures(h.shot.take(k), h.shot.sample_rate, h.gun->pitch);
      if (h.gun->calibre == Calibre::heavy) {
        EXPECT_GE(f.loudest_octave, 125);
        EXPECT_LE(f.loudest_octave, 500);
      } else {
        EXPECT_GE(f.loudest_octave, 250);
        EXPECT_LE(f.loudest_octave, 1000);
      }
      EXPECT_LE(f.low_share, 0.5) << "take " << k + 1 << ": a boom, not a blast";
      EXPECT_GE(f.high_share, 0.03) << "take " << k + 1 << ": no crackle in the first 20 ms";
      // The first take of a calibre sets both ends of the range, so no artificial start values are
      // needed, and later takes can only widen it. Takes at -12, -13.5 and -11.8 LUFS would give a
      // spread of 1.7, inside the limit of 2.
      auto [it, fresh] = loudness.try_emplace(h.gun->calibre, f.lufs, f.lufs);
      it->second.first = std::min(it->second.first, f.lufs);
      it->second.second = std::max(it->second.second, f.lufs);
    }
  }
  for (const auto& [calibre, range] : loudness)
    EXPECT_LE(range.second - range.first, 2.0) << "calibre " << int(calibre) << ": " << range.first << " to " << range.second << " LUFS";
  EXPECT_GT(loudness[Calibre::heavy].first, loudness[Calibre::intermediate].second) << "a 12.7 mm round is the loudest";
}

// No two guns sound alike: every pair lies further apart than twice what a new seed moves one
// gun (the median over the guns, so one noisy recipe does not set the bar for the rest).
TEST(ShippedGunshots, EveryPairOfGunsIsFurtherApartThanTwoSeedsOfOne) {
  const std::vector<Heard>& guns = heard_guns();
  std::vector<double> floors;
  for (const Heard& h : guns) floors.push_back(h.seed_distance);
  // Only the middle element is put in its sorted place: with 13 guns that is index 6, the seventh
  // smallest. The rest of `floors` is left in no useful order, which is fine because the per-gun
  // distances stay in `guns`.
  std::nth_element(floors.begin(), floors.begin() + long(floors.size() / 2), floors.end());
  const double floor = floors[floors.size() / 2];
  EXPECT_GT(floor, 0.1) << "takes that never change would pass any distance";
  for (size_t i = 0; i < guns.size(); ++i)
    for (size_t j = i + 1; j < guns.size(); ++j) {
      // Compares the samples before pitch is applied, so two guns that use one recipe are skipped
      // even when their pitches differ.
      if (guns[i].shot.samples == guns[j].shot.samples) continue;  // one sound shared on purpose
      EXPECT_GE(synth::fingerprint_distance(guns[i].print, guns[j].print), 2.0 * floor)
          << guns[i].gun->name << " and " << guns[j].gun->name << " (seed floor " << floor << " dB)";
    }
}

// A held trigger as the game mixes it: every shot at the gun's rate on the next take, each at the
// top of its level variation (the worst case), at the pitch extremes in turn, and the brass 1.3 s
// after each shot, thinned to one case in 0.09 s. Nothing reaches -1 dBFS and the brass stays
// far under the shots.
TEST(ShippedGunshots, AFullBurstStaysUnderFullScaleWithTheBrassFarUnderTheShots) {
  // The brass of one gun, MG4, is mixed under every gun's shots.
  const synth::Clip brass = render_sound(gun_line("MG4", "Shells_falls"));
  for (const Heard& h : heard_guns()) {
    SCOPED_TRACE(h.gun->name);
    const int sr = h.shot.sample_rate;
    constexpr double kBurst = 2.5, kFall = 1.3, kBrassGap = 0.09, kTopGain = 1.1885;  // +1.5 dB
    // The shots get 3.5 s and the cases 4.8 s, longer by the fall time so that the last ones still
    // land inside. The sum below starts from `cases` for that reason: adding the shorter `shots`
    // to it stays in bounds.
    std::vector<float> shots(static_cast<size_t>((kBurst + 1.0) * sr), 0.0f), cases(shots.size() + static_cast<size_t>(kFall * sr), 0.0f);
    // Plays a take at the given pitch and adds it to the mix from `at` seconds on. Shots overlap
    // by summing, and whatever runs past the end of the mix is dropped.
    const auto add = [&](std::vector<float>& mix, std::span<const float> take, double at, double pitch) {
      const std::vector<float> played = synth::resample(take, pitch);
      const size_t from = static_cast<size_t>(at * sr);
      for (size_t i = 0; i < played.size() && from + i < mix.size(); ++i) mix[from + i] += static_cast<float>(kTopGain * played[i]);
    };
    // Starts at -1 so that the first shot always drops a case. At a fire rate of 0.05 the shot at
    // 0.05 s is too soon and the one at 0.10 s counts, so every second shot is heard falling.
    double last_case = -1;
    size_t n = 0;
    // The fire rate has to be above zero for this loop to end. `n` counts shots and drives both
    // the take and the pitch, which alternates between 3% below and 3% above the gun's own.
    for (double t = 0; t < kBurst; t += h.fire_rate, ++n) {
      const double pitch = h.gun->pitch * (n % 2 ? 1.03 : 0.97);
      add(shots, h.shot.take(n % h.shot.take_count()), t, pitch);
      if (t - last_case >= kBrassGap) {
        add(cases, brass.take(n % brass.take_count()), t + kFall, pitch);
        last_case = t;
      }
    }
    std::vector<float> both(cases);
    for (size_t i = 0; i < shots.size(); ++i) both[i] += shots[i];
    EXPECT_LE(synth::peak_dbfs(both), -1.0) << "shots " << synth::peak_dbfs(shots) << " dBFS";
    const double shots_lufs = synth::loudness_lufs(shots, sr);
    const double cases_lufs = synth::loudness_lufs(cases, sr);
    EXPECT_GE(shots_lufs - cases_lufs, 15.0) << "shots " << shots_lufs << ", brass " << cases_lufs << " LUFS";
  }
}

TEST(ShippedSounds, LoopsJoinWithoutAClick) {
  size_t loops = 0;
  for (const fs::path& file : shipped_recipes("")) {
    const synth::Recipe recipe = synth::load_recipe(file);
    if (recipe.loop.mode == synth::LoopMode::none) continue;
    SCOPED_TRACE(file.filename().string());
    ++loops;
    const std::vector<float> s = synth::render(recipe).samples;
    std::vector<float> steps;
    for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
    std::sort(steps.begin(), steps.end());
    // The step that 99.9% of neighbouring samples stay within: of 44100 steps it is number 44055
    // from zero, with 44 above it. Using the largest step instead would let a single click inside
    // the loop excuse one at the join.
    const float usual = steps[steps.size() * 999 / 1000];
    EXPECT_LE(std::abs(s.front() - s.back()), usual) << "the step from the last sample to the first stands out";
  }
  // Guards against passing on nothing: if recipes lost their loop mode or were not found, the loop
  // above would check no sound at all.
  EXPECT_GE(loops, 7u);  // five ambiences, the motor loop and the menu music
}

}  // namespace
