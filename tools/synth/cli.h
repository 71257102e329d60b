#pragma once
// The salvo_synth command: salvo_synth RECIPE.json OUT.wav
#include <ostream>
#include <span>
#include <string>

namespace synth {

// Renders one recipe to one WAV file. Returns the process exit status: 0 on success, 1 for a
// bad recipe or an unwritable output, 2 for bad usage; messages go to `err`.
int run(std::span<const std::string> args, std::ostream& err);

}  // namespace synth
