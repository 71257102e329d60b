// Language files: any text parses to a table without crashing.
#include "core/localisation.h"
#include "engine/log.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::LogCapture quiet;
  TextTable table = TextManager::parse(fuzz::as_text(data, size), "fuzz");
  (void)table;
  return 0;
}
