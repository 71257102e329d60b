#pragma once
// The media layer's caches kept by Assets: pictures (renderer side), sounds and clips.
// Each part of the media layer keeps its own members here.
#include <map>
#include <memory>
#include <string>

#include "engine/assets.h"

namespace engine {

struct Assets::MediaCache {
  std::map<std::string, SpritePtr, std::less<>> sprites;
  std::map<std::string, SoundClipPtr, std::less<>> sounds;
  std::map<std::string, AnimClipPtr, std::less<>> clips;
  // Pictures are rasterised for the screen; a new scale drops the rasterised ones.
  void raster_scale_changed() { sprites.clear(); }
};

}  // namespace engine
