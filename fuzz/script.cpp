// Scenario scripts: any text is checked line by line and accepted or refused with its line number;
// nothing runs, so no frame is needed.
#include <sstream>

#include "app/runner.h"
#include "engine/log.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::LogCapture quiet;
  engine::World world;
  std::ostringstream out, err;
  app::ScriptRunner runner({world, [] {}, [](const std::filesystem::path&) { return true; }, {}}, out, err);
  runner.load_text(std::string(fuzz::as_text(data, size)), "fuzz.script");
  return 0;
}
