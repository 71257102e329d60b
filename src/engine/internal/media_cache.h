#pragma once
// The media layer's caches kept by Assets: pictures (renderer side), sounds and clips.
// Each part of the media layer keeps its own members here.
#include <map>
#include <memory>
#include <string>

#include "engine/assets.h"

namespace engine {

struct Assets::MediaCache {
  // Pictures: sprites by resource path. A Sprite does not depend on the screen: the renderer
  // rasterises its source at the size each frame needs, so a new raster scale keeps these.
  std::map<std::string, SpritePtr, std::less<>> sprites;
  int raster_generation = 0;  // bumped when the screen's pixels per unit change
  // Sounds and clips.
  std::map<std::string, SoundClipPtr, std::less<>> sounds;
  std::map<std::string, AnimClipPtr, std::less<>> clips;
  void raster_scale_changed() { ++raster_generation; }
};

}  // namespace engine
