#pragma once
// Rasters of SVG pictures kept on disk between runs, so that a start does not rasterise again
// what an earlier run already did (a full-screen backdrop takes a quarter of a second).
// Content-addressed: a file's name comes from the SVG text and the width, so an edited picture
// never meets an old raster. Writes happen on a thread of their own; the folder is kept under a
// size limit, oldest files going first.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "engine/picture.h"

namespace engine::platform {

class RasterCache {
 public:
  // $SALVO_RASTER_CACHE ("off" turns the cache off), else $XDG_CACHE_HOME/salvo/rasters, else
  // ~/.cache/salvo/rasters; empty when there is nowhere to keep it.
  static std::filesystem::path default_folder();

  explicit RasterCache(std::filesystem::path folder, uintmax_t limit_bytes = 96u << 20);  // empty: off
  ~RasterCache();  // finishes the writes still queued
  RasterCache(const RasterCache&) = delete;
  RasterCache& operator=(const RasterCache&) = delete;

  bool enabled() const { return !folder_.empty(); }
  // The raster made earlier for this text and width, or null. Safe on any thread.
  PicturePtr load(std::string_view svg_text, int width) const;
  // Keeps a raster for later runs (written in the background).
  void store(std::string_view svg_text, int width, PicturePtr picture);
  void flush();  // waits for the queued writes

 private:
  std::filesystem::path file_for(std::string_view svg_text, int width) const;
  void writer_loop();
  void prune();

  std::filesystem::path folder_;
  uintmax_t limit_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::pair<std::filesystem::path, PicturePtr>> queue_;
  bool stop_ = false, busy_ = false, pruned_ = false;
  std::thread writer_;
};

}  // namespace engine::platform
