/*
 * Turns one recipe file into one WAV by chaining load, render and write, and reports failures as a
 * message and an exit status.
 */
#include "synth/cli.h"

#include <exception>
#include <new>

#include "synth/recipe.h"
#include "synth/render.h"
#include "synth/wav.h"

namespace synth {

int run(std::span<const std::string> args, std::ostream& err) {
  if (args.size() != 2) {
    err << "usage: salvo_synth RECIPE.json OUT.wav\n";
    return 2;
  }
  try {
    const Recipe recipe = load_recipe(args[0]);
    write_wav(args[1], render(recipe));
    return 0;
  } catch (const std::bad_alloc&) {
    // bad_alloc carries no path, so the recipe's name is added here.
    err << "salvo_synth: error: " << args[0] << ": out of memory while rendering\n";
  } catch (const std::exception& e) {
    err << "salvo_synth: error: " << e.what() << "\n";
  }
  return 1;
}

}  // namespace synth
