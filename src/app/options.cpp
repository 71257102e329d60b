#include "app/options.h"

#include <cstdio>
#include <cstdlib>

#include <CLI/CLI.hpp>

namespace app {

std::filesystem::path default_data_dir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "salvo";
  if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".local/share/salvo";
  return std::filesystem::current_path() / "salvo-data";
}

std::optional<int> parse_options(int argc, char** argv, Options& o) {
  CLI::App cli{"Salvo: a machine-gun firing simulator"};
  cli.set_version_flag("--version", "salvo " SALVO_VERSION, "print the version and exit");
  std::string size, date, script, screenshot, data_dir;
  unsigned long seed = 0;
  int gun = 0;
  cli.add_flag("--headless", o.headless, "no window and no audio device; frames are still drawn off screen");
  cli.add_flag("--audio", o.audio,
               "with --headless: open the sound output after all and keep frames to real time, so OpenAL Soft's "
               "wave backend can record what a player hears (see the README)");
  cli.add_option("--size", size, "window size WxH (default 1280x720 windowed, 1920x1080 headless)");
  cli.add_option("--data-dir", data_dir, "folder of settings.sqlite3 and the banner cache (default $XDG_DATA_HOME/salvo)");
  cli.add_option("--frames", o.frames, "stop after N frames")->check(CLI::NonNegativeNumber);
  cli.add_option("--fixed-dt", o.fixed_dt, "every frame lasts S seconds (headless default 1/60)")->check(CLI::PositiveNumber);
  auto* seed_opt = cli.add_option("--seed", seed, "seed of the random numbers");
  cli.add_option("--date", date, "the calendar date the game sees, YYYY-MM-DD");
  cli.add_flag("--device", o.device, "emulate the phone's host activity (adverts, vibration, torch, permission)");
  auto* gun_opt = cli.add_option("--gun", gun, "open the gun side at menu position P (0-12), skipping the menu")
                      ->check(CLI::Range(0, 12));
  cli.add_option("--scene", o.scene, "start in another scene, e.g. gallery");
  cli.add_option("--script", script, "run a scenario script (headless runs stop at its end)");
  cli.add_option("--screenshot", screenshot, "write the last frame to FILE.png");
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
    int w = 0, h = 0;
    char tail = 0;
    if (std::sscanf(size.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 16 || h < 16 || w > 16384 || h > 16384) {
      std::fprintf(stderr, "--size: expected WxH such as 1920x1080, got \"%s\"\n", size.c_str());
      return 2;
    }
    o.size = glm::ivec2{w, h};
  }
  if (!date.empty()) {
    o.date = engine::Date::parse(date);
    if (!o.date) {
      std::fprintf(stderr, "--date: expected a real date YYYY-MM-DD, got \"%s\"\n", date.c_str());
      return 2;
    }
  }
  if (*seed_opt) o.seed = seed;
  if (*gun_opt) o.gun = gun;
  o.script = script;
  o.screenshot = screenshot;
  o.data_dir = data_dir.empty() ? default_data_dir() : std::filesystem::path(data_dir);
  return std::nullopt;
}

}  // namespace app
