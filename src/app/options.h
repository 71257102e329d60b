#pragma once
// The command line of `salvo`.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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
  std::filesystem::path files_used;  // write the asset files read to this file at the end
  bool bench = false;
  bool verbose = false;            // print the debug lines too
  float sample_every = 0.0f;       // print a resource sample every S game seconds (0: never)
  std::string banner_url;          // banner server folder replacing the scenes' ("" keeps theirs)
  std::string camera;              // "synthetic", "none", a V4L2 node; "" = the first webcam found

  glm::ivec2 window_size() const { return size ? *size : (headless ? glm::ivec2{1920, 1080} : glm::ivec2{1280, 720}); }
  float frame_time() const { return fixed_dt > 0.0f ? fixed_dt : (headless ? 1.0f / 60.0f : 0.0f); }
};

// Bounds of what the command line and scripts may ask for. A window of more than 8K UHD's
// pixels costs gigabytes of buffers and shows nothing a screen can; a frame outside these times
// is no frame a game runs at (and 0, NaN or infinity would stop game time or make one endless
// frame).
inline constexpr int kMinWindowSide = 16;
inline constexpr int kMaxWindowSide = 7680;
inline constexpr long kMaxWindowPixels = 7680L * 4320L;
inline constexpr float kMinFrameTime = 0.0001f;  // 10,000 frames a second
inline constexpr float kMaxFrameTime = 1.0f;

// "WxH" with each side from kMinWindowSide to kMaxWindowSide and at most kMaxWindowPixels in all:
// the window size --size and the script's `size` take. False for anything else, overflow included.
bool parse_window_size(std::string_view text, glm::ivec2& out);

// An http or https address with a host, no blanks or control characters: the only banner server
// folder --banner-url takes.
bool web_folder_address(std::string_view url);

// Parses argv. Returns the exit code to stop with (0 after --help or --version, 2 on bad input),
// or nothing to run.
std::optional<int> parse_options(int argc, char** argv, Options& out);

std::filesystem::path default_data_dir();
// Where the desktop keeps the user's pictures (the share button saves there); empty: nowhere.
std::filesystem::path pictures_dir();

}  // namespace app
