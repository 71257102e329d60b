#pragma once
// Inside the renderer: the textures behind sprites. A file's picture is rasterised at a level of
// detail (an eighth of an octave apart) chosen from the size it is drawn at, kept while the drawn
// size stays within a factor of two below it, and done again otherwise. Pictures up to 384 pixels share
// atlas pages (with their edges repeated around them so filtering never picks up a neighbour);
// larger ones and pictures that change (camera images) get a texture each.
//
// Pictures that are built but not drawn yet (a scene a background load staged, a hidden panel)
// can be warmed: rasterised on the worker and uploaded as they come back, so the frame that
// first draws them finds them ready.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/picture.h"
#include "engine/platform/raster_cache.h"
#include "engine/platform/sprite_source.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {
struct Sprite;
}

namespace engine::platform {

// Where a picture lies in a texture: normalised, v down from the picture's top.
struct Region {
  SDL_Texture* texture = nullptr;
  float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
  int texture_w = 1, texture_h = 1;
};

class TextureCache {
 public:
  struct Entry;
  // `background`: re-rasterise in a worker while the old texture stands in (windowed runs);
  // otherwise at once, so that every headless frame is the same for the same input.
  // `disk`: where rasters are kept between runs (empty: nowhere).
  TextureCache(SDL_Renderer* renderer, bool background, std::filesystem::path disk = RasterCache::default_folder());
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  void begin_frame();  // takes the rasters finished in the background
  // Notes that this frame draws the sprite's picture at `scale` screen pixels per picture pixel.
  // Null for a sprite without pixels (it draws as a plain colour). Valid until end_frame.
  Entry* request(const Sprite& sprite, float scale);
  void resolve();  // makes every requested picture available, rasterising what is missing
  const Region& region(const Entry* e) const;  // the white square for null
  const Region& white() const { return white_; }
  void end_frame();  // lets pictures nobody draws or holds go
  // Readies a picture that is not drawn yet at `scale`, and keeps it from being let go: an SVG
  // is rasterised on the worker (in the browser, here), a bitmap uploaded now. True when that
  // started work; false when the picture is ready, on its way, or drawn this frame (a picture
  // on screen keeps the size it is drawn at). Call after resolve.
  bool warm(const Sprite& sprite, float scale);

  // After the last frame: stops the background rasteriser and waits until the rasters queued
  // for later runs are written. Nothing is rasterised in the background after it.
  void finish_disk_writes();

  int rasterised() const { return rasterised_; }  // this frame
  int from_disk() const { return from_disk_; }    // of those, rasters an earlier run made
  int pending() const;                             // background rasters not yet back
  // The size of the texture held now for a sprite's picture ({0, 0} when none), for tests and figures.
  glm::ivec2 held_size(const Sprite& sprite) const;

 private:
  struct Page;
  struct Slot {
    Page* page = nullptr;
    int x = 0, y = 0, w = 0, h = 0;  // the picture inside the page, without its border
  };
  struct Job {
    uint64_t entry;  // Entry::id: the entry may be gone when the raster comes back
    SpriteSourcePtr source;
    int level;
    int width;
    bool warm;  // readied ahead of a first draw
  };
  struct Done {
    uint64_t entry;
    int level;
    PicturePtr picture;
    std::string error;
    bool warm;
  };

  Entry* entry_for(const Sprite& s);
  void stop_worker();
  void upload(Entry& e, const Picture& pic, int level, bool warm = false);  // warm: not counted as this frame's
  void upload_live(Entry& e);
  Slot allocate(int w, int h);
  void release(Slot& slot);
  void collect_pages();
  int wanted_level(const Entry& e, float need) const;
  void rasterise_now(std::vector<Entry*>& list, bool warm = false);
  void worker_loop();
  void enqueue(Entry& e, int level, bool warm = false);
  void raster_failed(Entry& e, const std::string& why);

  SDL_Renderer* renderer_;
  bool background_;
  int max_texture_ = 2048;
  int atlas_size_ = 1024;
  std::vector<std::unique_ptr<Page>> pages_;
  std::unordered_map<const void*, std::unique_ptr<Entry>> entries_;
  std::vector<Entry*> requested_;
  Region white_;
  Slot white_slot_;
  long frame_ = 0;
  int rasterised_ = 0, from_disk_ = 0;
  RasterCache disk_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::vector<Done> done_;
  int in_flight_ = 0;
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace engine::platform
