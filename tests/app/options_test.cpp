// The command line's edges: every value past its documented bound, overflowing or not a number
// stops the program with status 2 and a message that names the flag; values inside the bounds
// are taken as written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

namespace {

// Drives app::parse_options in-process with hand-built argument lists. Each FlagCase row runs
// through one parameterised test that judges only acceptance or refusal, from the returned
// optional and the captured stderr. A separate plain test then reads the parsed values back out of
// the Options object.
struct FlagCase {
  // The flag itself must come first: a refused case looks for args[0] in the error text.
  std::vector<std::string> args;
  bool good;
};

class FlagEdges : public ::testing::TestWithParam<FlagCase> {};

TEST_P(FlagEdges, BadValuesExitWithStatusTwoAndNameTheFlag) {
  const FlagCase& c = GetParam();
  std::vector<std::string> words{"salvo"};
  words.insert(words.end(), c.args.begin(), c.args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings held by words, so words must not grow or be reassigned once
  // this loop has run.
  for (auto& w : words) argv.push_back(w.data());
  app::Options o;
  testing::internal::CaptureStderr();
  std::optional<int> stop = app::parse_options(int(argv.size()), argv.data(), o);
  // Ends the capture before any check or the early return; GoogleTest allows one stderr capture at
  // a time, so one left open would abort the next case.
  std::string err = testing::internal::GetCapturedStderr();
  if (c.good) {
    EXPECT_EQ(stop, std::nullopt) << err;
    return;
  }
  EXPECT_EQ(stop, 2);
  EXPECT_NE(err.find(c.args[0]), std::string::npos) << err;
}

// 4294967312 is 2^32 + 16: cut to 32 bits it becomes 16, the smallest side accepted here, so those
// rows catch a check made after narrowing. Cases are named by index, so a row inserted midway
// renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Options, FlagEdges,
    ::testing::Values(
        FlagCase{{"--size", "1920x1080"}, true}, FlagCase{{"--size", "7680x4320"}, true},
        FlagCase{{"--size", "16x16"}, true}, FlagCase{{"--size", "4294967312x100"}, false},
        FlagCase{{"--size", "100x4294967312"}, false}, FlagCase{{"--size", "16384x16384"}, false},
        FlagCase{{"--size", "7681x100"}, false}, FlagCase{{"--size", "7680x4321"}, false},
        FlagCase{{"--size", "15x100"}, false}, FlagCase{{"--size", "-100x100"}, false},
        FlagCase{{"--size", "100x100junk"}, false}, FlagCase{{"--size", "x100"}, false},
        FlagCase{{"--fixed-dt", "0.016"}, true}, FlagCase{{"--fixed-dt", "1"}, true},
        FlagCase{{"--fixed-dt", "0.0001"}, true}, FlagCase{{"--fixed-dt", "nan"}, false},
        FlagCase{{"--fixed-dt", "inf"}, false}, FlagCase{{"--fixed-dt", "1e-300"}, false},
        FlagCase{{"--fixed-dt", "1e308"}, false}, FlagCase{{"--fixed-dt", "0"}, false},
        FlagCase{{"--fixed-dt", "-0.5"}, false}, FlagCase{{"--fixed-dt", "1.5"}, false},
        FlagCase{{"--fixed-dt", "0.01s"}, false},
        FlagCase{{"--banner-url", "http://127.0.0.1:8765"}, true},
        FlagCase{{"--banner-url", "HTTPS://banners.example.org/salvo"}, true},
        FlagCase{{"--banner-url", "ftp://127.0.0.1/x"}, false},
        FlagCase{{"--banner-url", "javascript:alert(1)"}, false}, FlagCase{{"--banner-url", "file:/dir"}, false},
        FlagCase{{"--banner-url", "file:///tmp/banners"}, false}, FlagCase{{"--banner-url", "http://"}, false},
        FlagCase{{"--banner-url", "https:///no-host"}, false},
        FlagCase{{"--banner-url", "http://example.org/a b"}, false},
        FlagCase{{"--banner-url", "http://example.org/\x1b[2J"}, false}),
    [](const auto& info) { return "case_" + std::to_string(info.index); });

TEST(Options, ValuesInsideTheBoundsAreTakenAsWritten) {
  std::vector<std::string> words{"salvo", "--size", "7680x4320", "--fixed-dt", "0.5", "--banner-url", "https://x.org/b"};
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  app::Options o;
  // Fatal on refusal, since the values below mean nothing unless all three flags parsed together.
  ASSERT_EQ(app::parse_options(int(argv.size()), argv.data(), o), std::nullopt);
  EXPECT_EQ(o.window_size(), glm::ivec2(7680, 4320));
  EXPECT_FLOAT_EQ(o.frame_time(), 0.5f);
  EXPECT_EQ(o.banner_url, "https://x.org/b");
}

}  // namespace
