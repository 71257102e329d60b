/*
 * Keeps the textures sprites are drawn from, and rasterises SVG sources again when their drawn
 * size changes enough. In a frame, begin_frame uploads what the worker finished, request notes the
 * largest scale each picture is drawn at, resolve makes the textures, and region tells where to
 * sample; warm follows resolve, and end_frame closes the frame. SDL calls, entries and pages stay
 * on the calling thread. The worker takes jobs and returns pictures through queues guarded by
 * mutex_, naming entries by id so that a late result cannot reach the wrong one.
 */
#include "engine/platform/textures.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/frame_work.h"
#include "engine/log.h"
#include "engine/platform/main_loop.h"
#include "engine/render.h"

namespace engine::platform {
namespace {
// Marks the absence of a level. Real levels can be negative, so 0 or -1 would not do.
constexpr int kNone = INT_MIN;
constexpr int kBorder = 2;             // repeated edge pixels around each atlas picture
constexpr int kAtlasItem = 384 + 2 * kBorder;
constexpr int kMaxRaster = 4096;
constexpr long kForgetFrames = 600;    // a picture not drawn for this long gives its texture back
constexpr int kLevelsPerOctave = 8;
// A raster this much smaller than drawn still looks sharp after linear filtering.
constexpr float kSlack = 0.94f;

// Level 0 is the natural size, 8 is twice that and -8 is half.
float level_scale(int level) { return std::exp2(float(level) / kLevelsPerOctave); }

SDL_Texture* make_texture(SDL_Renderer* r, int w, int h, SDL_TextureAccess access) {
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, access, w, h);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

// The picture with its edge pixels repeated `kBorder` times around it.
std::vector<uint8_t> with_border(const Picture& p) {
  int w = p.width + 2 * kBorder, h = p.height + 2 * kBorder;
  std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y) {
    // Rows outside the picture repeat the nearest one: with 10 rows, output rows 0 to 2 copy row 0
    // and rows 11 to 13 copy row 9. The picture must not be empty.
    int sy = std::clamp(y - kBorder, 0, p.height - 1);
    const uint8_t* row = &p.rgba[size_t(sy) * size_t(p.width) * 4];
    uint8_t* dst = &out[size_t(y) * size_t(w) * 4];
    std::memcpy(dst + kBorder * 4, row, size_t(p.width) * 4);
    for (int b = 0; b < kBorder; ++b) {
      std::memcpy(dst + b * 4, row, 4);
      std::memcpy(dst + size_t(kBorder + p.width + b) * 4, row + size_t(p.width - 1) * 4, 4);
    }
  }
  return out;
}
}  // namespace

// A texture and the record of its free space. Pictures stand side by side on shelves, and shelves
// stack downwards from the top. Space inside a shelf is not reclaimed piece by piece: the page is
// reused once its last picture has gone.
struct TextureCache::Page {
  SDL_Texture* texture = nullptr;
  int w = 0, h = 0;
  bool single = false;  // one picture, no border
  // Slots handed out and not yet released; at 0 the page can be rewound or destroyed.
  int live = 0;
  struct Shelf {
    // The height includes the border, and x is where the next picture on the shelf begins.
    int y, h, x;
  };
  std::vector<Shelf> shelves;
  int top = 0;
};

// What is known of one picture. The level is what its texture holds, pending_level what the worker
// was last asked for, and target what rasterise_now is to make. The owner is weak, so the cache
// does not keep a picture alive.
struct TextureCache::Entry {
  std::weak_ptr<const void> owner;          // the sprite source or live picture
  const SpriteSource* source = nullptr;     // valid while owner lives
  Picture* picture = nullptr;               // valid while owner lives
  uint64_t id = 0;
  Region region;
  Slot slot;
  glm::ivec2 size{0};  // raster in the texture
  int level = kNone, pending_level = kNone, target = kNone;
  float need = 0.0f;
  // The need counts just for the frame in need_frame; starting at -1 makes a request in frame 0 a
  // first one.
  long need_frame = -1, last_used = 0;
  uint64_t version = 0;
  // Keeps the error from being logged again and makes resolve leave files and bitmaps alone. A
  // live picture is still tried.
  bool failed = false;
};

TextureCache::TextureCache(SDL_Renderer* renderer, bool background, std::filesystem::path disk)
    : renderer_(renderer), background_(background), disk_(std::move(disk)) {
  SDL_RendererInfo info{};
  // Without a usable answer from the renderer, the default limit in the header stands.
  if (SDL_GetRendererInfo(renderer, &info) == 0 && info.max_texture_width > 0)
    max_texture_ = std::min(info.max_texture_width, info.max_texture_height);
  atlas_size_ = std::min(1024, max_texture_);
  // This slot is not released before the cache ends, so its page keeps a live count of at least 1
  // and white_ stays valid.
  white_slot_ = allocate(4, 4);
  if (white_slot_.page) {
    Picture white(4, 4);
    std::fill(white.rgba.begin(), white.rgba.end(), uint8_t(255));
    auto buf = with_border(white);
    SDL_Rect r{white_slot_.x - kBorder, white_slot_.y - kBorder, 4 + 2 * kBorder, 4 + 2 * kBorder};
    SDL_UpdateTexture(white_slot_.page->texture, &r, buf.data(), r.w * 4);
    // Every corner samples the middle of the square: a flat white whatever the quad.
    float u = (float(white_slot_.x) + 2.0f) / float(white_slot_.page->w);
    float v = (float(white_slot_.y) + 2.0f) / float(white_slot_.page->h);
    white_ = {white_slot_.page->texture, u, v, u, v, white_slot_.page->w, white_slot_.page->h};
  }
}

// The worker uses the queues and the disk cache, so it has to end before members are destroyed.
TextureCache::~TextureCache() {
  stop_worker();
  for (auto& p : pages_) SDL_DestroyTexture(p->texture);
}

void TextureCache::stop_worker() {
  {
    // Set under the lock, so the worker cannot miss it between testing its condition and going to
    // sleep. A raster being made is finished first; jobs still queued are left undone. The flag
    // stays set, so a worker started later returns at once.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void TextureCache::finish_disk_writes() {
  stop_worker();  // the raster it is making may be kept on disk too
  disk_.flush();
}

// ---- atlas pages ---------------------------------------------------------------------------

TextureCache::Slot TextureCache::allocate(int w, int h) {
  // The limit includes the border: a side of 384 still goes into an atlas page, 385 gets a texture
  // of its own. An empty slot comes back when the picture exceeds the renderer's limit or no
  // texture can be made.
  if (w + 2 * kBorder > kAtlasItem || h + 2 * kBorder > kAtlasItem) {
    if (w > max_texture_ || h > max_texture_) return {};
    auto page = std::make_unique<Page>();
    page->texture = make_texture(renderer_, w, h, SDL_TEXTUREACCESS_STATIC);
    if (!page->texture) return {};
    page->w = w, page->h = h, page->single = true, page->live = 1;
    pages_.push_back(std::move(page));
    return {pages_.back().get(), 0, 0, w, h};
  }
  int pw = w + 2 * kBorder, ph = h + 2 * kBorder;
  for (auto& page : pages_) {
    if (page->single) continue;
    // The first picture fixes a shelf's height: one of 40 rows with its border goes on shelves 40
    // to 54 high (40 + 40 / 4 + 4).
    for (auto& shelf : page->shelves) {
      // Shelves only take pictures close to their height, so short ones do not waste tall rows.
      if (shelf.h >= ph && shelf.h <= ph + ph / 4 + 4 && page->w - shelf.x >= pw) {
        Slot s{page.get(), shelf.x + kBorder, shelf.y + kBorder, w, h};
        shelf.x += pw;
        ++page->live;
        return s;
      }
    }
    // No shelf suits, so a new one exactly this high is opened below the last.
    if (page->h - page->top >= ph && page->w >= pw) {
      page->shelves.push_back({page->top, ph, pw});
      Slot s{page.get(), kBorder, page->top + kBorder, w, h};
      page->top += ph;
      ++page->live;
      return s;
    }
  }
  auto page = std::make_unique<Page>();
  page->texture = make_texture(renderer_, atlas_size_, atlas_size_, SDL_TEXTUREACCESS_STATIC);
  if (!page->texture) return {};
  page->w = page->h = atlas_size_;
  pages_.push_back(std::move(page));
  // With pages at least kAtlasItem a side, the second call opens a shelf on this empty page, so
  // the recursion is one deep. That call also counts the slot in live.
  return allocate(w, h);
}

// Gives a slot back; an empty slot is ignored, so releasing twice does no harm. A Region made from
// the slot still names the texture, so a caller that keeps its entry must reset the region too.
void TextureCache::release(Slot& slot) {
  if (!slot.page) return;
  Page* page = slot.page;
  slot = {};
  if (--page->live > 0) return;
  if (page->single) {
    SDL_DestroyTexture(page->texture);
    std::erase_if(pages_, [&](auto& p) { return p.get() == page; });
    return;
  }
  page->shelves.clear();  // empty: its space can be handed out again from the top
  page->top = 0;
}

void TextureCache::collect_pages() {
  bool kept_empty = false;
  // Pages are held by pointer, so slots on the remaining pages stay valid when the vector closes
  // its gaps.
  std::erase_if(pages_, [&](std::unique_ptr<Page>& p) {
    if (p->single || p->live > 0) return false;
    // Sets the flag and returns false: the first empty page is kept for pictures to come, further
    // ones are destroyed.
    if (!kept_empty) return !(kept_empty = true);
    SDL_DestroyTexture(p->texture);
    return true;
  });
}

// ---- entries -------------------------------------------------------------------------------

TextureCache::Entry* TextureCache::entry_for(const Sprite& s) {
  // The address of the shared object is the key, so sprites sharing a picture share one texture. A
  // live picture takes precedence over a source.
  const void* key = s.picture ? static_cast<const void*>(s.picture.get()) : static_cast<const void*>(s.source.get());
  if (!key) return nullptr;
  auto& slot = entries_[key];
  if (slot && slot->owner.expired()) {  // the old owner died and its address came back
    release(slot->slot);
    slot.reset();
  }
  if (!slot) {
    static uint64_t serial = 0;
    slot = std::make_unique<Entry>();
    // Ids are not reused, unlike addresses: a raster made for a dead entry cannot land in a new
    // one at the same address.
    slot->id = ++serial;
    if (s.picture) slot->owner = s.picture, slot->picture = s.picture.get();
    else slot->owner = s.source, slot->source = s.source.get();
  }
  return slot.get();
}

TextureCache::Entry* TextureCache::request(const Sprite& s, float scale) {
  Entry* e = entry_for(s);
  if (!e) return nullptr;
  e->last_used = frame_;
  // The first request of a frame queues the entry once; later ones just raise the need. Drawn at
  // 0.5 and at 1.2, it is rasterised for 1.2.
  if (e->need_frame != frame_) {
    e->need_frame = frame_;
    e->need = scale;
    requested_.push_back(e);
  } else {
    e->need = std::max(e->need, scale);
  }
  return e;
}

const Region& TextureCache::region(const Entry* e) const { return e ? e->region : white_; }

glm::ivec2 TextureCache::held_size(const Sprite& s) const {
  const void* key = s.picture ? static_cast<const void*>(s.picture.get()) : static_cast<const void*>(s.source.get());
  auto it = entries_.find(key);
  // An expired owner counts as nothing held, because the key may now be the address of another
  // picture.
  return it == entries_.end() || it->second->owner.expired() ? glm::ivec2(0) : it->second->size;
}

// Gives back e.level itself when the raster held will do, so callers compare the two to see
// whether there is work.
int TextureCache::wanted_level(const Entry& e, float need) const {
  glm::vec2 natural = glm::vec2(e.source->natural);
  // The highest level whose longer side fits the limit: a picture 1000 wide under a limit of 4096
  // gets 16, which is four times natural, or 4000 pixels.
  int top = int(std::floor(kLevelsPerOctave * std::log2(float(std::min(kMaxRaster, max_texture_)) /
                                                        std::max(natural.x, natural.y))));
  // The lowest level that leaves the shorter side about 2 pixels.
  int bottom = int(std::ceil(kLevelsPerOctave * std::log2(2.0f / std::min(natural.x, natural.y))));
  // A very long, thin picture can put bottom above top; std::clamp needs them in order, and the
  // size limit wins.
  bottom = std::min(bottom, top);
  // The floor keeps a scale of zero out of the logarithm.
  need = std::max(need * e.source->raster_scale, 1e-6f);
  // At level 8 the raster is twice natural size and serves needs from 1.0 to about 2.13. Past top
  // or bottom it stays as well, since no better level exists.
  if (e.level != kNone) {
    float have = level_scale(e.level);
    // Within a factor of two above what is drawn, the raster stays: zooming does not thrash.
    if ((have >= need * kSlack && have <= need * 2.0f) || (e.level >= top && need >= have) ||
        (e.level <= bottom && need <= have))
      return e.level;
  }
  // Rounds up to the next level: a need of 1.5 times the slack is 1.41, which gives level 4. The
  // small subtraction stops a rounding error from pushing an exact level one higher.
  int level = int(std::ceil(kLevelsPerOctave * std::log2(need * kSlack) - 1e-3f));
  return std::clamp(level, bottom, top);
}

void TextureCache::upload(Entry& e, const Picture& pic, int level, bool warm) {
  // The old slot goes first so that its space can serve the new raster. If no new slot is found,
  // the entry therefore holds nothing and its region has no texture.
  release(e.slot);
  e.region = {};
  e.size = {0, 0};
  if (pic.width <= 0 || pic.height <= 0) return;
  Slot s = allocate(pic.width, pic.height);
  if (!s.page) {
    if (!e.failed) log_error("cannot make a " + std::to_string(pic.width) + "x" + std::to_string(pic.height) +
                             " texture for " + (e.source ? e.source->file : std::string("a picture")) + ": " + SDL_GetError());
    e.failed = true;
    return;
  }
  if (s.page->single) {
    SDL_UpdateTexture(s.page->texture, nullptr, pic.rgba.data(), pic.width * 4);
  } else {
    auto buf = with_border(pic);
    // Writes the border as well, while the slot and the region below cover the picture alone. The
    // border is then reached just by filtering at the edges.
    SDL_Rect r{s.x - kBorder, s.y - kBorder, s.w + 2 * kBorder, s.h + 2 * kBorder};
    SDL_UpdateTexture(s.page->texture, &r, buf.data(), r.w * 4);
  }
  e.slot = s;
  e.size = {pic.width, pic.height};
  e.level = level;
  note_frame_work(FrameWork::picture, e.source ? e.source->file : std::string("a picture in memory"));
  float W = float(s.page->w), H = float(s.page->h);
  e.region = {s.page->texture, float(s.x) / W, float(s.y) / H, float(s.x + s.w) / W, float(s.y + s.h) / H,
              s.page->w, s.page->h};
  if (!warm) ++rasterised_;
}

void TextureCache::upload_live(Entry& e) {
  const Picture& p = *e.picture;
  // A change is seen by version or size, so pixels altered in place without a new version are not
  // uploaded.
  if (e.region.texture && e.version == p.version && e.size == glm::ivec2(p.width, p.height)) return;
  // A buffer shorter than its size claims would be read past its end, so the picture gives up its
  // texture instead.
  if (p.width <= 0 || p.height <= 0 || p.rgba.size() < size_t(p.width) * size_t(p.height) * 4) {
    release(e.slot);
    e.region = {};
    e.size = {0, 0};
    e.version = p.version;
    return;
  }
  if (e.region.texture && e.size == glm::ivec2(p.width, p.height) && e.slot.page->single) {
    SDL_UpdateTexture(e.region.texture, nullptr, p.rgba.data(), p.width * 4);  // same size: reuse
    ++rasterised_;
  } else {
    // Live pictures change often: a texture of their own, never an atlas slot.
    release(e.slot);
    e.region = {};
    auto page = std::make_unique<Page>();
    page->texture = make_texture(renderer_, p.width, p.height, SDL_TEXTUREACCESS_STATIC);
    if (!page->texture) {
      if (!e.failed) log_error("cannot make a texture for a " + std::to_string(p.width) + "x" + std::to_string(p.height) +
                               " picture: " + SDL_GetError());
      e.failed = true;
      return;
    }
    // This bypasses allocate, which would put a small picture on an atlas page, so the count of
    // one is set by hand.
    page->w = p.width, page->h = p.height, page->single = true, page->live = 1;
    SDL_UpdateTexture(page->texture, nullptr, p.rgba.data(), p.width * 4);
    // The slot takes the page's address before the pointer is moved; moving it does not move the
    // page.
    e.slot = {page.get(), 0, 0, p.width, p.height};
    e.region = {page->texture, 0, 0, 1, 1, p.width, p.height};
    pages_.push_back(std::move(page));
    ++rasterised_;
  }
  e.size = {p.width, p.height};
  e.version = p.version;
  note_frame_work(FrameWork::upload, "of a " + std::to_string(p.width) + "x" + std::to_string(p.height) + " picture in memory");
}

// For entries with a source. The flag is set before the upload, so a placeholder that cannot be
// uploaded logs no second error. The placeholder then stays, because resolve skips failed entries.
void TextureCache::raster_failed(Entry& e, const std::string& why) {
  if (!e.failed) log_error(e.source->file + ": " + why);
  e.failed = true;
  upload(e, *placeholder_picture(), 0);
}

// ---- rasterising ---------------------------------------------------------------------------

namespace {
int raster_width(const SpriteSource& s, int level) {
  return std::max(1, int(std::lround(float(s.natural.x) * level_scale(level))));
}
}  // namespace

void TextureCache::resolve() {
  std::vector<Entry*> now;
  for (Entry* e : requested_) {
    if (e->picture) {
      upload_live(*e);
      continue;
    }
    if (e->failed) continue;
    const SpriteSource& src = *e->source;
    if (!src.svg) {
      // A bitmap is uploaded once at its own size; the scale it is drawn at does not matter.
      if (!e->region.texture) upload(*e, *src.bitmap, 0);
      continue;
    }
    int want = wanted_level(*e, e->need);
    // With no raster yet there is nothing to show meanwhile, so it is made now even when a warmed
    // one is on its way. In background mode a later change of level goes to the worker and the old
    // texture stands in.
    if (e->level == kNone || (!background_ && want != e->level)) {
      e->target = want;
      now.push_back(e);
    } else if (want != e->level && want != e->pending_level) {
      enqueue(*e, want);
    }
  }
  // Handed over together, so that the pictures share the threads.
  rasterise_now(now);
}

namespace {
constexpr int kKeepPixels = 256 * 256;    // smaller rasters are quicker to make than to read back
constexpr int kBandPixels = 256 * 1024;   // larger ones are rasterised in bands side by side

// Calls f once for each index, in no fixed order, and returns when all are done. The caller works
// too, so one thread means no new ones. Since calls overlap, f may write just to what belongs to
// its own index.
template <class F> void run_parallel(size_t count, unsigned threads, F f) {
  if (count == 0) return;
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < count;) f(i);
  };
  std::vector<std::thread> pool;
  for (size_t i = 1; i < std::min<size_t>(count, threads); ++i) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
}

bool worth_keeping(const SpriteSource& s, int width) {
  return int64_t(width) * raster_height(glm::vec2(s.natural), width) >= kKeepPixels;
}
}  // namespace

// Start-up draws many pictures at once: they are read back from the disk or rasterised side by
// side, and large ones in bands, so that the first frame waits for the slowest band only.
void TextureCache::rasterise_now(std::vector<Entry*>& list, bool warm) {
  if (list.empty()) return;
  const size_t n = list.size();
  // The browser build has no threads: there every picture is rasterised here, one after another.
  const unsigned threads = in_browser() ? 1u : std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<PicturePtr> out(n);
  std::vector<int> width(n);
  // Filled in after the threads have joined: neighbouring elements of a vector<bool> share memory,
  // so they could not be set side by side.
  std::vector<bool> loaded(n, false);
  for (size_t i = 0; i < n; ++i) width[i] = raster_width(*list[i]->source, list[i]->target);
  run_parallel(n, threads, [&](size_t i) {
    const SpriteSource& src = *list[i]->source;
    if (disk_.enabled() && worth_keeping(src, width[i])) out[i] = disk_.load(src.svg_text, width[i]);
  });

  struct Task {
    size_t job;
    int y0, rows;  // rows < 0: the whole picture
  };
  std::vector<Task> tasks;
  for (size_t i = 0; i < n; ++i) {
    if ((loaded[i] = out[i] != nullptr)) continue;
    const SpriteSource& src = *list[i]->source;
    int h = raster_height(glm::vec2(src.natural), width[i]);
    int64_t pixels = int64_t(width[i]) * h;
    // A raster of 1024 x 1024 makes 4 bands if there are as many threads; one of exactly
    // kBandPixels makes 2. A single thread always gives 1, the whole picture.
    int bands = pixels >= kBandPixels ? int(std::min<int64_t>(threads, std::max<int64_t>(2, pixels / kBandPixels))) : 1;
    if (bands <= 1) {
      tasks.push_back({i, 0, -1});
      continue;
    }
    // The bands are drawn straight into the picture: no second copy of a large raster.
    out[i] = std::make_shared<Picture>(width[i], h);
    // Rounded up so that no rows are left over: 1000 rows in 3 bands are 334, 334 and 332.
    int rows = (h + bands - 1) / bands;
    for (int y0 = 0; y0 < h; y0 += rows) tasks.push_back({i, y0, std::min(rows, h - y0)});
  }
  // One string per task lets bands of the same picture report errors without a lock.
  std::vector<std::string> errors(tasks.size());
  run_parallel(tasks.size(), threads, [&](size_t t) {
    const Task& k = tasks[t];
    const SpriteSource& src = *list[k.job]->source;
    if (k.rows < 0) out[k.job] = rasterise_svg(src.svg_text, width[k.job], errors[t]);
    else rasterise_svg_rows_into(src.svg_text, glm::vec2(src.natural), k.y0, k.rows, *out[k.job], k.y0, errors[t]);
  });

  for (size_t t = 0; t < tasks.size(); ++t)
    if (!errors[t].empty()) raster_failed(*list[tasks[t].job], errors[t]);
  for (size_t i = 0; i < n; ++i) {
    Entry& e = *list[i];
    // A banded picture exists even if one of its bands failed; this keeps a half-drawn one from
    // being uploaded or stored.
    if (e.failed) continue;
    if (!out[i]) {
      raster_failed(e, "could not be rasterised at " + std::to_string(width[i]) + " pixels wide");
      continue;
    }
    if (loaded[i]) ++from_disk_;
    else if (disk_.enabled() && worth_keeping(*e.source, width[i])) disk_.store(e.source->svg_text, width[i], out[i]);
    upload(e, *out[i], e.target, warm);
    e.pending_level = kNone;  // a raster still on its way is not wanted any more
  }
}

bool TextureCache::warm(const Sprite& s, float scale) {
  Entry* e = entry_for(s);
  if (!e || e->picture || e->failed) return false;
  // Stamped before the early returns below, so a picture that is already made is kept too.
  e->last_used = frame_;
  if (e->need_frame == frame_) return false;
  const SpriteSource& src = *e->source;
  if (!src.svg) {
    if (e->region.texture) return false;
    upload(*e, *src.bitmap, 0, true);
    return true;
  }
  int want = wanted_level(*e, scale);
  if (want == e->level || want == e->pending_level) return false;
  if (in_browser()) {  // no worker there: made here, one picture at a time
    e->target = want;
    std::vector<Entry*> one{e};
    rasterise_now(one, true);
  } else {
    // The worker is used here even when background_ is off; the raster arrives through a later
    // begin_frame.
    enqueue(*e, want, true);
  }
  return true;
}

void TextureCache::enqueue(Entry& e, int level, bool warm) {
  auto owner = e.owner.lock();
  if (!owner) return;
  // Replaces an earlier wish: if level 8 is still being made when 12 is asked for, begin_frame
  // drops the 8 when it comes back.
  e.pending_level = level;
  // The job shares ownership of the source, so the worker can read it even after the last sprite
  // has gone.
  Job job{e.id, std::static_pointer_cast<const SpriteSource>(owner), level,
          raster_width(*e.source, level), warm};
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    // The thread starts with the first job, so a run that queues none has no worker.
    if (!worker_.joinable()) worker_ = std::thread([this] { worker_loop(); });
  }
  wake_.notify_one();
}

void TextureCache::worker_loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
    if (stop_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // Counted under the same lock as the removal from the queue, so pending does not lose sight of
    // the job between the two.
    ++in_flight_;
    // Reading and rasterising are slow; without the lock, the frame can queue jobs and collect
    // results meanwhile.
    lock.unlock();
    Done d{job.entry, job.level, nullptr, {}, job.warm};
    bool keep = disk_.enabled() && worth_keeping(*job.source, job.width);
    if (keep) d.picture = disk_.load(job.source->svg_text, job.width);
    if (!d.picture) {
      d.picture = rasterise_svg(job.source->svg_text, job.width, d.error);
      if (d.picture && keep) disk_.store(job.source->svg_text, job.width, d.picture);
    }
    // This may be the last owner; letting go here destroys the source before the lock is taken.
    job.source.reset();
    lock.lock();
    --in_flight_;
    done_.push_back(std::move(d));
  }
}

int TextureCache::pending() const {
  std::lock_guard lock(mutex_);
  return int(jobs_.size()) + in_flight_ + int(done_.size());
}

void TextureCache::begin_frame() {
  requested_.clear();
  rasterised_ = from_disk_ = 0;
  std::vector<Done> done;
  {
    std::lock_guard lock(mutex_);
    // The swap keeps the lock short: the uploads below run without holding up the worker.
    done.swap(done_);
  }
  for (auto& d : done) {
    for (auto& [key, e] : entries_) {
      if (e->id != d.entry) continue;
      if (e->owner.expired() || e->pending_level != d.level) break;
      e->pending_level = kNone;
      if (d.picture) upload(*e, *d.picture, d.level, d.warm);
      else raster_failed(*e, d.error);
      break;
    }
  }
}

void TextureCache::end_frame() {
  ++frame_;
  // Sweeps every 60 frames: a picture last used in frame 100 is over the limit from 701 on and is
  // first looked at in 720.
  if (frame_ % 60 != 0) return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    Entry& e = *it->second;
    bool gone = e.owner.expired() || frame_ - e.last_used > kForgetFrames;
    if (gone && e.pending_level == kNone) {
      // Without this the page's live count would stay too high and its space would not come back.
      release(e.slot);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  // Run after the entries, so that pages emptied by this sweep are seen at once.
  collect_pages();
}

}  // namespace engine::platform
