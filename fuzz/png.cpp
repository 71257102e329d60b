// Downloaded pictures: any bytes fetched as a picture are checked before a decoder sees them and
// come back as a picture matching its header or as an error, never a crash.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/picture.h"
#include "engine/web.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::Web web(fuzz::scratch());
  auto file = fuzz::scratch() / "input.png";
  fuzz::write_file(file, fuzz::as_text(data, size));
  auto req = web.get("file:" + file.string(), engine::WebBody::picture);
  while (!req->done()) {
    web.deliver();
    if (!req->done()) std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  if (req->error().empty() && !req->picture()) std::abort();  // success carries the picture
  return 0;
}
