#include "app/options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <CLI/CLI.hpp>

#include "engine/platform/main_loop.h"
#include "shared/weapon_tables.h"

namespace app {

// A variable that is set but empty counts as unset, so the choice falls from XDG_DATA_HOME to HOME
// and then to the working directory.
std::filesystem::path default_data_dir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "salvo";
  if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".local/share/salvo";
  return std::filesystem::current_path() / "salvo-data";
}

namespace {
bool whole_number(std::string_view s, int& v) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

// A frame time in seconds, read as a double so that 1e-300 is seen as the tiny number it is.
bool frame_time(const std::string& s, float& out) {
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v) || v < kMinFrameTime || v > kMaxFrameTime)
    return false;
  out = float(v);
  return true;
}

int bad(const char* flag, const std::string& got, const std::string& expected) {
  std::fprintf(stderr, "%s: expected %s, got \"%s\"\n", flag, expected.c_str(), got.c_str());
  return 2;
}
}  // namespace

bool parse_window_size(std::string_view text, glm::ivec2& out) {
  size_t x = text.find('x');
  glm::ivec2 v;
  if (x == std::string_view::npos || !whole_number(text.substr(0, x), v.x) || !whole_number(text.substr(x + 1), v.y))
    return false;
  if (v.x < kMinWindowSide || v.y < kMinWindowSide || v.x > kMaxWindowSide || v.y > kMaxWindowSide ||
      long(v.x) * long(v.y) > kMaxWindowPixels)
    return false;
  out = v;
  return true;
}

bool web_folder_address(std::string_view url) {
  std::string_view rest;
  for (std::string_view scheme : {"http://", "https://"}) {
    if (url.size() < scheme.size()) continue;
    bool same = true;
    for (size_t i = 0; i < scheme.size(); ++i)
      same = same && std::tolower(static_cast<unsigned char>(url[i])) == scheme[i];
    if (same) rest = url.substr(scheme.size());
  }
  if (rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#' || rest[0] == '@') return false;
  for (unsigned char ch : url)
    if (ch <= 0x20 || ch == 0x7f || ch == '\\') return false;
  return true;
}

// The user's pictures folder as the desktop names it: $XDG_PICTURES_DIR, else the line in
// $XDG_CONFIG_HOME/user-dirs.dirs (XDG_PICTURES_DIR="$HOME/Pictures"), else ~/Pictures. The
// browser keeps no files of the user's: none there.
std::filesystem::path pictures_dir() {
  if (engine::platform::in_browser()) return {};
  namespace fs = std::filesystem;
  const char* home_env = std::getenv("HOME");
  std::string home = home_env ? home_env : "";
  if (const char* x = std::getenv("XDG_PICTURES_DIR"); x && *x && fs::path(x).is_absolute()) return x;
  fs::path config = std::getenv("XDG_CONFIG_HOME") && *std::getenv("XDG_CONFIG_HOME") ? fs::path(std::getenv("XDG_CONFIG_HOME"))
                                                                                     : fs::path(home) / ".config";
  std::ifstream dirs(config / "user-dirs.dirs");
  for (std::string line; std::getline(dirs, line);) {
    const std::string key = "XDG_PICTURES_DIR=\"";
    if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string v = line.substr(key.size(), line.size() - key.size() - 1);
    if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
    if (fs::path(v).is_absolute()) return v;
  }
  if (home.empty()) return {};
  return fs::path(home) / "Pictures";
}

std::optional<int> parse_options(int argc, char** argv, Options& o) {
  CLI::App cli{"Salvo: a machine-gun firing simulator"};
  cli.set_version_flag("--version", "salvo " SALVO_VERSION, "print the version and exit");
  std::string size, date, script, screenshot, data_dir, fixed_dt, files_used;
  unsigned long seed = 0;
  int gun = 0;
  cli.add_flag("--headless", o.headless, "no window and no audio device; frames are still drawn off screen");
  cli.add_flag("--audio", o.audio,
               "with --headless: open the sound output after all and keep frames to real time, so OpenAL Soft's "
               "wave backend can record what a player hears (see the README)");
  cli.add_option("--size", size, "window size WxH, sides 16 to 7680, at most 7680x4320 pixels (default 1280x720 windowed, 1920x1080 headless)");
  cli.add_option("--data-dir", data_dir, "folder of settings.sqlite3 and the banner cache (default $XDG_DATA_HOME/salvo)");
  cli.add_option("--frames", o.frames, "stop after N frames")->check(CLI::NonNegativeNumber);
  cli.add_option("--fixed-dt", fixed_dt, "every frame lasts S seconds, 0.0001 to 1 (headless default 1/60)");
  auto* seed_opt = cli.add_option("--seed", seed, "seed of the random numbers");
  cli.add_option("--date", date, "the calendar date the game sees, YYYY-MM-DD");
  cli.add_flag("--device", o.device, "emulate the phone's host activity (adverts, vibration, torch, permission)");
  auto* gun_opt = cli.add_option("--gun", gun, "open the gun side at menu position P (0-" +
                                                   std::to_string(weapon_tables::kLastPosition) + "), skipping the menu")
                      ->check(CLI::Range(0, weapon_tables::kLastPosition));
  cli.add_option("--scene", o.scene, "start in another scene, e.g. gallery");
  cli.add_option("--script", script, "run a scenario script (headless runs stop at its end)");
  cli.add_option("--screenshot", screenshot, "write the last frame to FILE.png");
  cli.add_option("--files-used", files_used,
                 "at the end, write the asset files the run read to FILE, one per line (the browser build sends the "
                 "first frame's before the game starts)");
  cli.add_flag("--bench", o.bench, "print frame-cost figures at exit");
  cli.add_flag("--verbose", o.verbose, "also print the debug lines: every click, shot and swipe, and how the run started")
      ->envname("SALVO_VERBOSE");
  cli.add_option("--sample-every", o.sample_every,
                 "print live objects, sequences, resident memory and open files every S seconds of game time")
      ->check(CLI::PositiveNumber);
  cli.add_flag("--virtual-gamepad", o.virtual_gamepad,
               "for tests: attach a gamepad worked by lines \"BUTTON down|up\" on standard input (a, b, x, y, back ...)");
  cli.add_option("--banner-url", o.banner_url, "the banner server folder (http or https); without it or the bannerUrl setting the banners are off");
  cli.add_option("--camera", o.camera,
                 "the camera backdrop's cameras: synthetic, none or a V4L2 device such as /dev/video0 "
                 "(default: the first V4L2 webcam, else none)");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    cli.exit(e);
    return 2;
  }
  if (!size.empty()) {
    glm::ivec2 wh;
    if (!parse_window_size(size, wh))
      return bad("--size", size, "WxH such as 1920x1080, each side from 16 to 7680 and at most 7680x4320 pixels");
    o.size = wh;
  }
  if (!fixed_dt.empty() && !frame_time(fixed_dt, o.fixed_dt))
    return bad("--fixed-dt", fixed_dt, "seconds from 0.0001 to 1");
  if (!o.banner_url.empty() && !web_folder_address(o.banner_url))
    return bad("--banner-url", o.banner_url, "an http:// or https:// address with a host");
  if (!date.empty()) {
    o.date = engine::Date::parse(date);
    if (!o.date) {
      return bad("--date", date, "a real date YYYY-MM-DD");
    }
  }
  if (*seed_opt) o.seed = seed;
  if (*gun_opt) o.gun = gun;
  o.script = script;
  o.screenshot = screenshot;
  o.files_used = files_used;
  o.data_dir = data_dir.empty() ? default_data_dir() : std::filesystem::path(data_dir);
  return std::nullopt;
}

}  // namespace app
