// salvo: the machine-gun firing simulator.
#include <memory>

#include "app/app.h"
#include "app/options.h"
#include "engine/log.h"
#include "engine/platform/main_loop.h"

int main(int argc, char** argv) {
  app::Options options;
  if (auto exit_code = app::parse_options(argc, argv, options)) return *exit_code;
  engine::set_log_verbose(options.verbose);
  auto game = std::make_unique<app::App>(std::move(options));
  int status = game->run();
  // In the browser run() returns at once and the game goes on, one animation frame at a time, after
  // main() has returned: it lives until the page ends the program.
  if (engine::platform::in_browser()) {
    game.release();
    return status;
  }
  if (!engine::platform::tears_down_at_exit()) {
    game->close_what_must_close();
    engine::platform::end_process(status);
  }
  return status;
}
