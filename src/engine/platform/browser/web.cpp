// Web requests and the data folder's file jobs in the browser build, which has neither libcurl nor
// worker threads: http and https go through the page's fetch(), file jobs run at once on the
// in-memory file system. The contract is the desktop's (engine/web.h): a result is handed over in
// deliver(), never inside the call that asked for it, and every body is capped as it arrives.
#include "engine/web.h"

#include <emscripten.h>

#include <cstdlib>
#include <functional>
#include <map>

#include "engine/log.h"
#include "engine/platform/main_loop.h"
#include "engine/platform/web_shared.h"

// Starts fetch() for `url`. The body is read as it streams and the transfer is aborted once it
// passes `cap` bytes or `timeout_ms`; the page's credentials (cookies) are never sent.
EM_JS(void, start_fetch, (int id, const char* url, double cap, double timeout_ms), {
  const finish = (buf, n, error) => {
    let text = 0;
    if (error) {
      const len = lengthBytesUTF8(error) + 1;
      text = _malloc(len);
      stringToUTF8(error, text, len);
    }
    _salvo_fetch_done(id, buf, n, text);
  };
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), timeout_ms);
  fetch(UTF8ToString(url), { signal: abort.signal, credentials: 'omit', redirect: 'follow' })
    .then(async (response) => {
      if (!response.ok) throw new Error('HTTP ' + response.status);
      const reader = response.body.getReader();
      const parts = [];
      let n = 0;
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        n += value.length;
        if (n > cap) {
          abort.abort();
          throw new Error('the body is over ' + cap + ' bytes');
        }
        parts.push(value);
      }
      const buf = _malloc(Math.max(n, 1));
      let at = buf;
      for (const part of parts) {
        HEAPU8.set(part, at);
        at += part.length;
      }
      clearTimeout(timer);
      finish(buf, n, null);
    })
    .catch((e) => {
      clearTimeout(timer);
      finish(0, 0, abort.signal.aborted && !String(e.message).startsWith('the body') ? 'timed out' : String(e.message || e));
    });
});

namespace engine {

namespace {

// Transfers the page is running, by id, each with what fills its request when it ends. They
// belong to no Web, so a transfer that outlives its Web finishes into its request alone.
using Finish = std::function<void(std::string error, std::string body)>;
std::map<int, Finish>& transfers() {
  static std::map<int, Finish> all;
  return all;
}

}  // namespace

// Called by the page when a transfer ends: the body (malloc'd, taken here) or an error text.
extern "C" EMSCRIPTEN_KEEPALIVE void salvo_fetch_done(int id, char* body, int length, char* error) {
  auto it = engine::transfers().find(id);
  if (it != engine::transfers().end()) {
    engine::Finish finish = std::move(it->second);
    engine::transfers().erase(it);
    finish(error ? std::string(error) : std::string(), body ? std::string(body, size_t(length)) : std::string());
  }
  std::free(body);
  std::free(error);
}

struct Web::Workers {
  std::atomic<bool> stopping{false};
  std::vector<WebRequestPtr> pending;  // submitted, not yet delivered
};

Web::Web(std::filesystem::path data_dir, WebLimits limits)
    : data_dir_(std::move(data_dir)), limits_(limits), workers_(std::make_unique<Workers>()) {}

Web::~Web() = default;

// No workers here: the job runs now and its result waits for deliver().
void Web::submit(WebRequestPtr request, std::function<void(WebRequest&)> job) {
  workers_->pending.push_back(request);
  job(*request);
  request->finished_.store(true);
}

// The browser build has no workers: a picture is checked, decoded and shrunk as its transfer
// ends, in the callback the page makes between frames.
WebRequestPtr Web::get(std::string url, WebBody body, glm::ivec2 cover) {
  auto req = std::make_shared<WebRequest>(url);
  size_t cap = body == WebBody::text ? limits_.text_bytes : limits_.picture_bytes;
  WebLimits lim = limits_;
  auto finish = [body, lim, cover](WebRequest& r, std::string error, std::string bytes) {
    complete(r, body, lim, cover, std::move(error), std::move(bytes));
    r.finished_.store(true);
  };
  if (platform::starts_with_nocase(url, "http://") || platform::starts_with_nocase(url, "https://")) {
    static int next_id = 0;
    int id = ++next_id;
    transfers()[id] = [req, finish](std::string error, std::string bytes) { finish(*req, std::move(error), std::move(bytes)); };
    workers_->pending.push_back(req);
    start_fetch(id, url.c_str(), double(cap), double(limits_.total_timeout_ms));
    return req;
  }
  submit(req, [url = std::move(url), cap, finish](WebRequest& r) {
    std::string bytes, error;
    if (platform::starts_with_nocase(url, "file:")) error = platform::read_file_address(url, cap, bytes);
    else error = "only http, https and file: addresses are fetched";
    finish(r, std::move(error), std::move(bytes));
  });
  return req;
}

WebRequestPtr Web::save_png(PicturePtr picture, std::string file_name) {
  auto file = data_dir_ / file_name;
  auto req = std::make_shared<WebRequest>("file:" + file.string());
  bool usable = !data_dir_.empty() && platform::plain_file_name(file_name) && picture;
  submit(req, [picture = std::move(picture), file, usable](WebRequest& r) {
    if (!usable) {
      r.error_ = file.string() + ": not a file the data folder can take";
      return;
    }
    std::string error;
    std::string bytes = encode_png(*picture, error);
    r.error_ = bytes.empty() ? error : platform::write_atomically(file, bytes);
    if (r.error_.empty()) platform::files_saved();
  });
  return req;
}

bool Web::remove(const std::string& file_name, std::string& error) {
  if (data_dir_.empty() || !platform::plain_file_name(file_name)) return error = file_name + ": not a file of the data folder", false;
  std::error_code ec;
  if (!std::filesystem::remove(data_dir_ / file_name, ec)) {
    error = (data_dir_ / file_name).string() + ": " + (ec ? ec.message() : "no such file");
    return false;
  }
  platform::files_saved();
  return true;
}

// A new tab, the page's own staying where it is; the opened page gets no handle back to this one.
bool Web::open_external(const std::string& url) {
  if (!platform::openable_address(url)) {
    log_warning("refused to open \"" + url + "\": only https addresses open");
    return false;
  }
  if (opener_) return opener_(url);
  log_info("open " + url + " in a new tab");
  EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url.c_str());
  return true;
}

void Web::deliver() {
  std::erase_if(workers_->pending, [](const WebRequestPtr& r) {
    if (!r->finished_.load()) return false;
    r->done_ = true;
    return true;
  });
}

size_t Web::in_flight() const { return workers_->pending.size(); }

WaitAwaiter wait_for(WebRequestPtr request) {
  return wait_until([request = std::move(request)] { return request->done(); });
}

}  // namespace engine
