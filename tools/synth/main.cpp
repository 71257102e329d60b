/*
 * Passes the arguments, without the program name, to synth::run.
 */
#include <iostream>
#include <string>
#include <vector>

#include "synth/cli.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return synth::run(args, std::cerr);
}
