/*
 * Saves finished rasters as raw pixel files and reads them back by SVG text and width. store()
 * queues a picture and wakes the writer thread, which does the disk work outside the lock; load()
 * reads files directly in the caller's thread and never looks at the queue, so a raster still
 * waiting there is a miss. One mutex guards the queue and the writer's flags. Failures on disk are
 * never fatal: a load returns null and a failed write costs just the saved copy.
 */
#include "engine/platform/raster_cache.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/log.h"

namespace engine::platform {
namespace fs = std::filesystem;
namespace {
constexpr char kMagic[4] = {'S', 'L', 'V', 'R'};
// Raise this when the file layout changes; load() treats files with another number as misses.
constexpr uint32_t kVersion = 1;

// File names must come out the same in each run, which std::hash does not promise.
uint64_t fnv1a(std::string_view s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

void put32(std::string& out, uint32_t v) {
  // Lowest byte first on any machine: 1 is written as 01 00 00 00.
  for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 255);
}
uint32_t get32(const char* p) {
  uint32_t v = 0;
  // Without the unsigned cast, a byte of 128 or more could be sign-extended and spoil the higher
  // bits.
  for (int i = 0; i < 4; ++i) v |= uint32_t(static_cast<unsigned char>(p[i])) << (8 * i);
  return v;
}
}  // namespace

fs::path RasterCache::default_folder() {
  if (const char* env = std::getenv("SALVO_RASTER_CACHE")) {
    std::string v = env;
    // Set but empty also turns the cache off, whereas an empty XDG_CACHE_HOME or HOME counts as
    // unset.
    if (v.empty() || v == "off" || v == "0") return {};
    return v;
  }
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return fs::path(xdg) / "salvo" / "rasters";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".cache" / "salvo" / "rasters";
  return {};
}

RasterCache::RasterCache(fs::path folder, uintmax_t limit) : folder_(std::move(folder)), limit_(limit) {}

RasterCache::~RasterCache() {
  {
    // Changed under the lock, so the writer cannot miss it between testing its condition and going
    // to sleep.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();
}

fs::path RasterCache::file_for(std::string_view svg, int width) const {
  char name[48];
  // A hash of 0xab at width 640 gives "00000000000000ab-640.rgba".
  std::snprintf(name, sizeof name, "%016llx-%d.rgba", static_cast<unsigned long long>(fnv1a(svg)), width);
  return folder_ / name;
}

PicturePtr RasterCache::load(std::string_view svg, int width) const {
  if (!enabled()) return nullptr;
  fs::path file = file_for(svg, width);
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  char head[16];
  if (!in.read(head, sizeof head) || std::memcmp(head, kMagic, 4) != 0 || get32(head + 4) != kVersion) return nullptr;
  uint32_t w = get32(head + 8), h = get32(head + 12);
  // Checked before allocating, so a damaged header cannot ask for an enormous picture.
  if (int(w) != width || h == 0 || h > 16384) return nullptr;
  auto pic = std::make_shared<Picture>(int(w), int(h));
  if (!in.read(reinterpret_cast<char*>(pic->rgba.data()), std::streamsize(pic->rgba.size()))) {
    std::error_code ec;
    fs::remove(file, ec);  // cut short: make it again
    return nullptr;
  }
  std::error_code ec;
  fs::last_write_time(file, fs::file_time_type::clock::now(), ec);  // recently used: pruned last
  return pic;
}

void RasterCache::store(std::string_view svg, int width, PicturePtr picture) {
  if (!enabled() || !picture) return;
  {
    std::lock_guard lock(mutex_);
    queue_.emplace_back(file_for(svg, width), std::move(picture));
    // The thread starts with the first store; doing this under the lock keeps two callers from
    // starting two.
    if (!writer_.joinable()) writer_ = std::thread([this] { writer_loop(); });
  }
  wake_.notify_one();
}

void RasterCache::flush() {
  std::unique_lock lock(mutex_);
  // An empty queue is not enough: the last picture leaves it before it is written, and busy_
  // covers that time.
  idle_.wait(lock, [&] { return queue_.empty() && !busy_; });
}

void RasterCache::writer_loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and everything is written
    auto [file, pic] = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    // Pruning happens once per object, after its first write.
    bool prune_now = !pruned_;
    pruned_ = true;
    lock.unlock();
    std::error_code ec;
    fs::create_directories(folder_, ec);
    std::string head(kMagic, 4);
    put32(head, kVersion), put32(head, uint32_t(pic->width)), put32(head, uint32_t(pic->height));
    // Written aside and renamed: a reader (another run) never sees half a file.
    fs::path tmp = file;
    // The process number keeps two runs apart, and the changed extension makes prune() pass over
    // the file.
    tmp += ".tmp" + std::to_string(::getpid());
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out.write(head.data(), std::streamsize(head.size()));
      out.write(reinterpret_cast<const char*>(pic->rgba.data()), std::streamsize(pic->rgba.size()));
      if (!out) ec = std::make_error_code(std::errc::io_error);
    }
    if (!ec) fs::rename(tmp, file, ec);
    if (ec) {
      fs::remove(tmp, ec);
      static bool warned = false;
      if (!warned) log_warning("cannot keep rasters in " + folder_.string() + ": " + ec.message());
      warned = true;
    }
    if (prune_now) prune();
    lock.lock();
    busy_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
}

void RasterCache::prune() {
  std::error_code ec;
  struct Item {
    fs::file_time_type when;
    uintmax_t size;
    fs::path path;
  };
  std::vector<Item> items;
  uintmax_t total = 0;
  for (auto it = fs::directory_iterator(folder_, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != ".rgba") continue;
    Item item{it->last_write_time(ec), it->file_size(ec), it->path()};
    total += item.size;
    items.push_back(std::move(item));
  }
  // load() renews the write time, so the front holds what was unused longest. With a limit of 96
  // MB, files of 50, 40 and 30 MB in that order lose just the first, leaving 70.
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.when < b.when; });
  for (auto& item : items) {
    if (total <= limit_) break;
    fs::remove(item.path, ec);
    total -= item.size;
  }
}

}  // namespace engine::platform
