// The script runner's check of a script before anything runs: numbers a player could not mean
// (infinite, not a number, negative counts, past the bound of an hour per line, a window past
// 8K) are bad input named by file and line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/runner.h"

namespace {

struct ScriptLine {
  const char* line;
  bool good;
};

class RunnerNumbers : public ::testing::TestWithParam<ScriptLine> {};

TEST_P(RunnerNumbers, OnlyFiniteNumbersAndPositiveCountsPassTheCheck) {
  engine::World world;
  std::ostringstream out, err;
  app::ScriptRunner runner({world, [] {}, [](const std::filesystem::path&) { return true; }, {}}, out, err);
  const ScriptLine& c = GetParam();
  bool loaded = runner.load_text(std::string("frames 1\n") + c.line + "\n", "numbers.script");
  EXPECT_EQ(loaded, c.good) << c.line << "\n" << err.str();
  if (!c.good) {
    EXPECT_EQ(err.str().rfind("numbers.script:2: ", 0), 0u) << err.str();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runner, RunnerNumbers,
    ::testing::Values(ScriptLine{"seconds 0.5", true}, ScriptLine{"seconds 0", true}, ScriptLine{"seconds inf", false},
                      ScriptLine{"seconds -inf", false}, ScriptLine{"seconds nan", false},
                      ScriptLine{"seconds 1e39", false},  // past a float: infinite
                      ScriptLine{"seconds -1", false}, ScriptLine{"frames -3", false},
                      ScriptLine{"hold trigger 0", false}, ScriptLine{"hold trigger -2", false},
                      ScriptLine{"key space -1", false}, ScriptLine{"move -3 4 2", true},
                      ScriptLine{"move 1 inf", false}, ScriptLine{"move nan 2", false}, ScriptLine{"move 1 2 -5", false},
                      ScriptLine{"swipe handle 10 -20 5", true}, ScriptLine{"swipe handle 10 -20", true},
                      ScriptLine{"swipe handle 10 0 -4", false}, ScriptLine{"swipe handle inf 0", false},
                      ScriptLine{"set volume float 0.25", true}, ScriptLine{"set volume float nan", false},
                      ScriptLine{"set volume float inf", false}, ScriptLine{"set volume double 1", false},
                      ScriptLine{"key space down", true}, ScriptLine{"key space sideways", false},
                      ScriptLine{"move2 1 2 0", false}, ScriptLine{"size 8x8", false},
                      ScriptLine{"release now", false}, ScriptLine{"jump trigger", false},
                      // One line runs at most an hour of game time or of frames at 60 Hz.
                      ScriptLine{"seconds 3600", true}, ScriptLine{"seconds 3600.5", false},
                      ScriptLine{"seconds 1e30", false}, ScriptLine{"frames 216000", true},
                      ScriptLine{"frames 216001", false}, ScriptLine{"frames 99999999999", false},
                      ScriptLine{"key space 216000", true}, ScriptLine{"key space 2000000000", false},
                      ScriptLine{"hold trigger 216001", false}, ScriptLine{"move 1 2 300000", false},
                      ScriptLine{"swipe handle 10 0 300000", false},
                      // The window takes what --size takes.
                      ScriptLine{"size 800x1280", true}, ScriptLine{"size 7680x4320", true},
                      ScriptLine{"size 4320x7680", true}, ScriptLine{"size 16384x16384", false},
                      ScriptLine{"size 7680x4321", false}, ScriptLine{"size 4294967312x100", false},
                      ScriptLine{"size 15x100", false}, ScriptLine{"size 100x100x1", false}),
    [](const auto& info) { return "line_" + std::to_string(info.index); });

}  // namespace
