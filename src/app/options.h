#pragma once
// The command line of `salvo`.
#include <filesystem>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/calendar.h"

namespace app {

struct Options {
  bool headless = false;
  bool audio = false;              // headless: open the sound output anyway, frames kept to real time
  std::optional<glm::ivec2> size;  // default 1280x720 windowed, 1920x1080 headless
  std::filesystem::path data_dir;  // default $XDG_DATA_HOME/salvo
  long frames = -1;                // stop after N frames; -1 runs until closed (or the script ends)
  float fixed_dt = 0.0f;           // 0: headless 1/60, windowed real time
  std::optional<unsigned long> seed;
  std::optional<engine::Date> date;
  bool device = false;
  bool virtual_gamepad = false;    // for tests: a gamepad worked through standard input
  std::optional<int> gun;          // menu position to open, skipping the menu
  std::string scene;               // start scene ("" = the default)
  std::filesystem::path script;
  std::filesystem::path screenshot;
  bool bench = false;
  bool verbose = false;            // print the debug lines too
  float sample_every = 0.0f;       // print a resource sample every S game seconds (0: never)
  std::string banner_url;          // banner server folder replacing the scenes' ("" keeps theirs)
  std::string camera;              // "synthetic", "none", a V4L2 node; "" = the first webcam found

  glm::ivec2 window_size() const { return size ? *size : (headless ? glm::ivec2{1920, 1080} : glm::ivec2{1280, 720}); }
  float frame_time() const { return fixed_dt > 0.0f ? fixed_dt : (headless ? 1.0f / 60.0f : 0.0f); }
};

// Parses argv. Returns the exit code to stop with (0 after --help or --version, 2 on bad input),
// or nothing to run.
std::optional<int> parse_options(int argc, char** argv, Options& out);

std::filesystem::path default_data_dir();

}  // namespace app
