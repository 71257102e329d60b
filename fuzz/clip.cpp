// Animation clips: any file loads as a clip or as the empty clip, with a logged error.
#include "engine/animation.h"
#include "engine/assets.h"
#include "engine/log.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::write_file(fuzz::scratch() / "clips/fuzz.json", fuzz::as_text(data, size));
  engine::LogCapture quiet;
  engine::Assets assets({fuzz::scratch()});
  engine::AnimClipPtr clip = assets.clip("fuzz");
  if (!clip) std::abort();  // never null: a broken clip is empty
  return 0;
}
