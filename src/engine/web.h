#pragma once
// Web requests and the app's private data folder. All slow work runs on workers; a frame never
// waits on the network or the disk.
//
//   auto req = world().web().get(url, engine::WebBody::picture);
//   co_await engine::wait_for(req);
//   if (req->error().empty()) use(req->picture());
//
// A request's result is handed to the main loop in World::step (step 1, before the moments), so a
// sequence waiting on it resumes in that frame's sequence pass and sees a complete result.
//
// Addresses: "http" and "https" through libcurl, redirects too but never to another scheme, with
// connect and low-speed time-outs and TLS verification; and "file:" + an absolute path, read from
// disk. Every body is capped while it arrives, whatever length it declares. A picture must be a
// PNG, JPEG, GIF or WebP whose header declares a size within the limits (each side and the pixels
// in all); it is decoded on the worker and, when the caller says how large it is drawn, shrunk
// there to that size, so the main loop never holds or uploads more pixels than it shows.
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/picture.h"
#include "engine/sequence.h"

namespace engine {

// text: a small body kept as it came; bytes: a body up to the picture cap, raw; picture: a
// picture decoded into a Picture.
enum class WebBody { text, bytes, picture };

struct WebLimits {
  long connect_timeout_ms = 10000;
  long low_speed_bytes = 64;     // slower than this many bytes a second ...
  long low_speed_seconds = 15;   // ... for this long fails the request
  long total_timeout_ms = 120000;
  size_t text_bytes = 64 * 1024;
  size_t picture_bytes = 4 * 1024 * 1024;
  int picture_side = 4096;       // the largest width or height a picture may declare
  // The most pixels a picture may declare in all (2 megapixels: full HD fits). Decoding one
  // takes 4 bytes a pixel for a moment, however small its file is.
  long picture_pixels = 2048L * 1024L;
  long max_redirects = 5;
};

// One request or file job. Shared by the worker and the caller; read it on the main loop only.
class WebRequest {
 public:
  explicit WebRequest(std::string url) : url_(std::move(url)) {}
  const std::string& url() const { return url_; }
  bool done() const { return done_; }
  // Empty on success. The rest is valid once done().
  const std::string& error() const { return error_; }
  const std::string& text() const { return text_; }       // text requests: the body
  const PicturePtr& picture() const { return picture_; }  // picture requests: the decoded picture

 private:
  friend class Web;
  std::string url_;
  bool done_ = false;               // main loop side
  std::atomic<bool> finished_{false};  // worker side: the fields below are complete
  std::string error_, text_;
  PicturePtr picture_;
};
using WebRequestPtr = std::shared_ptr<WebRequest>;

// Resumes the sequence once the request is done.
WaitAwaiter wait_for(WebRequestPtr request);

class Web {
 public:
  // `data_dir` is the app's private data folder; without one, file jobs fail with an error.
  explicit Web(std::filesystem::path data_dir = {}, WebLimits limits = {});
  ~Web();  // stops the workers; transfers still running end at once
  Web(const Web&) = delete;
  Web& operator=(const Web&) = delete;

  // `cover`: for pictures, the size in pixels they are drawn at; a larger picture comes back
  // shrunk to the smallest size that still covers it. {0, 0} keeps every picture as it is.
  WebRequestPtr get(std::string url, WebBody body, glm::ivec2 cover = {0, 0});
  // Encodes the picture as PNG into the data folder under `file_name`, a plain name the program
  // makes (no folders). Written to a temporary name first and renamed, so a kill never leaves a
  // half-written file under the real name.
  WebRequestPtr save_png(PicturePtr picture, std::string file_name);
  // Deletes a file of the data folder; false with `error` set when it could not.
  bool remove(const std::string& file_name, std::string& error);
  const std::filesystem::path& data_dir() const { return data_dir_; }

  // Opens an https address outside the app (browser, store); anything else is refused and logged.
  // The opener is the platform's (never a shell) unless replaced (headless runs, tests).
  bool open_external(const std::string& url);
  void set_opener(std::function<bool(const std::string&)> opener) { opener_ = std::move(opener); }

  // Main loop: marks finished requests done. World::step calls it.
  void deliver();
  size_t in_flight() const;

 private:
  struct Workers;
  // Fills a finished request from what its transfer gave: the body as text or bytes, or the
  // checked, decoded (and shrunk) picture; `error` non-empty ends it with that error.
  static void complete(WebRequest& r, WebBody body, const WebLimits& limits, glm::ivec2 cover, std::string error,
                       std::string bytes);
  void submit(WebRequestPtr request, std::function<void(WebRequest&)> job);
  std::filesystem::path data_dir_;
  WebLimits limits_;
  std::function<bool(const std::string&)> opener_;
  std::unique_ptr<Workers> workers_;
};

}  // namespace engine
