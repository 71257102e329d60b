// salvo_icon: rasterises the program's SVG icon to the PNG sizes a desktop looks for.
// Usage: salvo_icon ICON.svg OUT_DIR NAME SIZE... writes OUT_DIR/<S>x<S>/apps/NAME.png per size.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/platform/sprite_source.h"

// Draws one SVG at each size given and saves each result in its own folder. Sizes are handled in
// order and the first failure ends the run, so PNGs already written stay. Exit code 2 means bad
// arguments, 1 a file that could not be read, drawn or saved.
int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: salvo_icon ICON.svg OUT_DIR NAME SIZE...\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "salvo_icon: cannot read %s\n", argv[1]);
    return 1;
  }
  for (int i = 4; i < argc; ++i) {
    int size = std::atoi(argv[i]);
    // Text that is not a number becomes 0 in atoi and is refused here too.
    if (size < 8 || size > 1024) {
      std::fprintf(stderr, "salvo_icon: size %s is not between 8 and 1024\n", argv[i]);
      return 2;
    }
    std::string error;
    engine::PicturePtr picture = engine::rasterise_svg(text.str(), size, error);
    std::string px = std::to_string(size);
    auto folder = std::filesystem::path(argv[2]) / (px + "x" + px) / "apps";
    std::filesystem::create_directories(folder);
    if (!picture || !engine::save_png(*picture, (folder / (std::string(argv[3]) + ".png")).string(), error)) {
      std::fprintf(stderr, "salvo_icon: %s at %d px: %s\n", argv[1], size, error.c_str());
      return 1;
    }
  }
  return 0;
}
