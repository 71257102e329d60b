// Scenes and templates: any file given as a scene, and as a template the scene spawns, loads or
// is refused with a logged error, through the same path a game start takes.
#include "engine/log.h"
#include "engine/world.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto text = fuzz::as_text(data, size);
  fuzz::write_file(fuzz::scratch() / "scenes/fuzz.json", text);
  fuzz::write_file(fuzz::scratch() / "templates/Fuzz/fuzz.json", text);
  engine::LogCapture quiet;
  engine::World world({fuzz::scratch()});
  if (world.load_scene("fuzz")) {
    for (int i = 0; i < 3; ++i) world.step(), world.end_frame();
  }
  if (engine::TemplatePtr tpl = world.load_template("Fuzz/fuzz")) {
    world.instantiate(tpl);
    world.step(), world.end_frame();
  }
  return 0;
}
