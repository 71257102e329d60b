// salvo: the machine-gun firing simulator.
#include "app/app.h"
#include "app/options.h"

// A help request or a bad option ends here, before App is built.
int main(int argc, char** argv) {
  app::Options options;
  if (auto exit_code = app::parse_options(argc, argv, options)) return *exit_code;
  app::App game(std::move(options));
  return game.run();
}
