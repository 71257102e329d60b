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
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "synth/cli.h"
#include "synth/recipe.h"
#include "synth/render.h"
#include "synth/wav.h"

namespace {

namespace fs = std::filesystem;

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
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "salvo-synth-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path write_recipe(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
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
  EXPECT_NEAR(peak, 32767 * std::pow(10.0, -6.0 / 20.0), 2.0);
}

TEST(WavEncoding, ClampsOverRangeSamplesInsteadOfWrapping) {
  const synth::Clip clip{8000, {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 1.7f, -3.0f, NAN}};
  const std::vector<std::uint8_t> b = synth::encode_wav(clip);
  ASSERT_EQ(b.size(), 44u + 16u);
  std::vector<int> got;
  for (size_t i = 0; i < clip.samples.size(); ++i) got.push_back(static_cast<std::int16_t>(u16(b, 44 + 2 * i)));
  EXPECT_EQ(got, (std::vector<int>{0, 16384, -16384, 32767, -32767, 32767, -32767, 0}));
}

struct BadRecipe {
  const char* what;
  const char* json;
  const char* field;    // the place the message must name
  const char* problem;  // and what is wrong there
};

class BadRecipes : public SynthTool, public ::testing::WithParamInterface<BadRecipe> {};

TEST_P(BadRecipes, FailNamingFileAndFieldAndKeepThePreviousOutput) {
  const BadRecipe& c = GetParam();
  const fs::path recipe = write_recipe("broken.json", c.json);
  const fs::path out = dir_ / "broken.wav";
  std::ofstream(out, std::ios::binary) << "previous";

  std::string err;
  EXPECT_EQ(run(recipe, out, &err), 1);
  EXPECT_NE(err.find(recipe.string()), std::string::npos) << err;
  EXPECT_NE(err.find(c.field), std::string::npos) << err;
  EXPECT_NE(err.find(c.problem), std::string::npos) << err;
  EXPECT_EQ(read_text(out), "previous");
  EXPECT_FALSE(fs::exists(dir_ / "broken.wav.part"));
}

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
      std::string name = info.param.what;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

// Printing a value into the error text walks it recursively: one nested deep enough would end
// the tool on a stack overflow instead of a message.
TEST_F(SynthTool, AValueNestedTooDeepIsRefusedNamingWhere) {
  const size_t depth = 200000;
  const fs::path recipe = write_recipe("deep.json", R"({"duration": 0.1, "layers": [{"kind": "tone", "freq": )" +
                                                        std::string(depth, '[') + std::string(depth, ']') + "}]}");
  std::string err;
  EXPECT_EQ(run(recipe, dir_ / "deep.wav", &err), 1);
  EXPECT_NE(err.find(recipe.string() + ": layers[0].freq[0]"), std::string::npos) << err.substr(0, 300);
  EXPECT_NE(err.find("nested deeper than"), std::string::npos) << err.substr(0, 300);
  EXPECT_LT(err.size(), 400u) << "the message names the place, not the whole value";
}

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

std::vector<fs::path> shipped_recipes(const std::string& prefix) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(fs::path(SALVO_SOURCE_DIR) / "data" / "sounds"))
    if (e.path().extension() == ".json" && e.path().filename().string().rfind(prefix, 0) == 0)
      out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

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
    const std::vector<float>& s = clip.samples;
    const auto ms = [&](double t) { return static_cast<size_t>(t * clip.sample_rate / 1000.0); };

    EXPECT_EQ(clip.sample_rate, 44100);
    EXPECT_GE(s.size(), ms(400));
    EXPECT_LE(s.size(), ms(1200));
    const auto peak = std::max_element(s.begin(), s.end(), [](float a, float b) { return std::abs(a) < std::abs(b); });
    EXPECT_LE(static_cast<size_t>(peak - s.begin()), ms(2.5)) << "peak is not in the attack";
    EXPECT_NEAR(20.0 * std::log10(std::abs(*peak)), -1.0, 0.05);

    // Falling energy: the blast, the body, the tail, and near silence at the end.
    const double blast = rms_db(s, 0, ms(50));
    const double body = rms_db(s, ms(50), ms(200));
    const double tail = rms_db(s, ms(200), ms(350));
    const double end = rms_db(s, s.size() - ms(50), s.size());
    EXPECT_GT(blast, body + 3.0);
    EXPECT_GT(body, tail + 3.0);
    EXPECT_GT(tail, end);
    EXPECT_GT(blast, end + 30.0);
    EXPECT_GT(tail, -80.0) << "no tail at all";

    EXPECT_EQ(synth::render(recipe).samples, s) << "rendering is not repeatable";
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
    const float usual = steps[steps.size() * 999 / 1000];
    EXPECT_LE(std::abs(s.front() - s.back()), usual) << "the step from the last sample to the first stands out";
  }
  EXPECT_GE(loops, 7u);  // five ambiences, the motor loop and the menu music
}

}  // namespace
