// Web requests on libcurl and the data folder's file jobs, run by a few worker threads.
// libcurl is opened on the first web request, not linked: its TLS, Kerberos and LDAP libraries
// would otherwise be loaded (and their pages touched) by every start of the game.
#include "engine/web.h"

#include <SDL.h>
#include <curl/curl.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/platform/shared_library.h"
#include "engine/platform/web_shared.h"

namespace engine {

namespace {

// Three pictures of a rotator download at once; one more keeps a text file from queueing.
constexpr size_t kWorkerCount = 4;

// The libcurl calls this file makes, looked up in the platform's libcurl once.
struct Curl {
  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_perform) easy_perform = nullptr;
  decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_easy_strerror) easy_strerror = nullptr;
  std::string error;  // why there is no libcurl; empty when every call was found
};

// libcurl and its global set-up, made by the first request (any worker, once).
const Curl& curl() {
  static const Curl lib = [] {
    Curl c;
    // The soname the headers were written for, then the same ABI built on GnuTLS.
    platform::SharedLibrary so("libcurl", {"libcurl.so.4", "libcurl-gnutls.so.4"});
    so.find(c.global_init, "curl_global_init");
    so.find(c.easy_init, "curl_easy_init");
    so.find(c.easy_setopt, "curl_easy_setopt");
    so.find(c.easy_perform, "curl_easy_perform");
    so.find(c.easy_getinfo, "curl_easy_getinfo");
    so.find(c.easy_cleanup, "curl_easy_cleanup");
    so.find(c.easy_strerror, "curl_easy_strerror");
    if (so.error().empty() && c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) so.fail("libcurl cannot be set up");
    c.error = so.error().empty() ? "" : "web requests cannot be made: " + so.error();
    return c;
  }();
  return lib;
}

struct Transfer {
  std::string body;
  size_t cap = 0;
  bool over_cap = false;
  const std::atomic<bool>* stopping = nullptr;
};

// Counts what really arrives: a declared length is never trusted.
size_t on_body(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t len = size * n;
  if (t->body.size() + len > t->cap) {
    t->over_cap = true;
    return 0;  // curl ends the transfer with a write error
  }
  t->body.append(data, len);
  return len;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->stopping->load() ? 1 : 0;
}

// The body of an http or https address, or an error text.
std::string fetch_http(const std::string& url, size_t cap, const WebLimits& lim, const std::atomic<bool>& stopping,
                       std::string& body) {
  const Curl& lib = curl();
  if (!lib.error.empty()) return lib.error;
  CURL* c = lib.easy_init();
  if (!c) return "cannot start a web request";
  Transfer t;
  t.cap = cap;
  t.stopping = &stopping;
  char errbuf[CURL_ERROR_SIZE] = {};
  lib.easy_setopt(c, CURLOPT_URL, url.c_str());
  lib.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  lib.easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  lib.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  lib.easy_setopt(c, CURLOPT_MAXREDIRS, lim.max_redirects);
  lib.easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, lim.connect_timeout_ms);
  lib.easy_setopt(c, CURLOPT_TIMEOUT_MS, lim.total_timeout_ms);
  lib.easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, lim.low_speed_bytes);
  lib.easy_setopt(c, CURLOPT_LOW_SPEED_TIME, lim.low_speed_seconds);
  lib.easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  lib.easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  lib.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // signals and threads do not mix
  lib.easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  lib.easy_setopt(c, CURLOPT_WRITEDATA, &t);
  lib.easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  lib.easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  lib.easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  lib.easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  CURLcode rc = lib.easy_perform(c);
  long status = 0;
  lib.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  lib.easy_cleanup(c);
  if (t.over_cap) return "the body is over " + std::to_string(cap) + " bytes";
  if (rc != CURLE_OK) return std::string(lib.easy_strerror(rc)) + (errbuf[0] ? std::string(": ") + errbuf : "");
  if (status >= 400) return "HTTP " + std::to_string(status);
  body = std::move(t.body);
  return {};
}

}  // namespace

struct Web::Workers {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  std::vector<std::thread> threads;
  std::atomic<bool> stopping{false};
  std::vector<WebRequestPtr> pending;  // main loop side: submitted, not yet delivered

  void run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return stopping || !jobs.empty(); });
        if (stopping) break;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      job();
    }
    SDL_TLSCleanup();  // the decoder's error texts live in SDL's per-thread storage
  }
};

Web::Web(std::filesystem::path data_dir, WebLimits limits)
    : data_dir_(std::move(data_dir)), limits_(limits), workers_(std::make_unique<Workers>()) {}

Web::~Web() {
  {
    std::lock_guard lock(workers_->mutex);
    workers_->stopping = true;
  }
  workers_->wake.notify_all();
  for (auto& t : workers_->threads) t.join();
}

void Web::submit(WebRequestPtr request, std::function<void(WebRequest&)> job) {
  Workers& w = *workers_;
  w.pending.push_back(request);
  std::lock_guard lock(w.mutex);
  w.jobs.push_back([request, job = std::move(job)] {
    job(*request);
    request->finished_.store(true, std::memory_order_release);
  });
  // Threads start on first use, so a World that never asks for the web costs nothing.
  if (w.threads.size() < kWorkerCount) w.threads.emplace_back([&w] { w.run(); });
  w.wake.notify_one();
}

WebRequestPtr Web::get(std::string url, WebBody body, glm::ivec2 cover) {
  auto req = std::make_shared<WebRequest>(url);
  size_t cap = body == WebBody::text ? limits_.text_bytes : limits_.picture_bytes;
  WebLimits lim = limits_;
  const std::atomic<bool>& stopping = workers_->stopping;
  submit(req, [url = std::move(url), body, cap, lim, cover, &stopping](WebRequest& r) {
    std::string bytes, error;
    if (platform::starts_with_nocase(url, "file:"))
      error = platform::read_file_address(url, cap, bytes);
    else if (platform::starts_with_nocase(url, "http://") || platform::starts_with_nocase(url, "https://"))
      error = fetch_http(url, cap, lim, stopping, bytes);
    else
      error = "only http, https and file: addresses are fetched";
    complete(r, body, lim, cover, std::move(error), std::move(bytes));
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
  return true;
}

bool Web::open_external(const std::string& url) {
  if (!platform::openable_address(url)) {
    log_warning("refused to open \"" + url + "\": only https addresses open");
    return false;
  }
  if (opener_) return opener_(url);
  if (SDL_OpenURL(url.c_str()) != 0) {
    log_warning("cannot open " + url + ": " + SDL_GetError());
    return false;
  }
  return true;
}

void Web::deliver() {
  auto& p = workers_->pending;
  std::erase_if(p, [](const WebRequestPtr& r) {
    if (!r->finished_.load(std::memory_order_acquire)) return false;
    r->done_ = true;
    return true;
  });
}

size_t Web::in_flight() const { return workers_->pending.size(); }

WaitAwaiter wait_for(WebRequestPtr request) {
  return wait_until([request = std::move(request)] { return request->done(); });
}

}  // namespace engine
