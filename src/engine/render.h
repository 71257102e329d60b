#pragma once
// What is drawn: sprites (a picture, its rect, pivot and pixels per unit) and sprite renderers.
// Drawing order: sorting order, then hierarchy order (parents before children, siblings in order).
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/assets.h"
#include "engine/scene.h"

namespace engine {

struct Texture;       // owned by the renderer backend
struct Picture;       // engine/picture.h
struct SpriteSource;  // a picture file as loaded (renderer side)

struct Sprite {
  std::string path;            // resource path, "" for made-up sprites
  glm::vec2 size_px{0.0f};     // the sprite's rect in source pixels (the SVG's own size)
  glm::vec2 rect_min{0, 0}, rect_max{1, 1};  // normalised texture rect
  glm::vec2 pivot{0.5f, 0.5f};               // normalised, y up from the bottom
  float pixels_per_unit = 100.0f;
  bool placeholder = false;    // the file was missing or did not decode
  // Where the pixels come from: a file (rasterised at the size the screen needs), or a picture in
  // memory for made-up sprites. Sprites cut from one file share its source.
  std::shared_ptr<const SpriteSource> source;
  std::shared_ptr<Picture> picture;
  // World size in units.
  glm::vec2 world_size() const { return size_px / pixels_per_unit; }
};

// A material: the main texture (a sprite's picture or a live camera image) and its scale.
struct Material {
  SpritePtr main_texture;
  glm::vec2 texture_scale{1.0f, 1.0f};
  glm::vec2 texture_offset{0.0f, 0.0f};
};

class SpriteRenderer : public Component {
 public:
  SpritePtr sprite;
  glm::vec4 color{1.0f};
  int order = 0;        // sorting order; higher draws later (on top)
  bool shown = true;    // the renderer's enabled flag
  bool flip_x = false;
  std::shared_ptr<Material> material;  // optional; overrides the sprite's picture
  // World-space bounds (min, max) of what it draws, from the sprite and the world matrix.
  void bounds(glm::vec2& lo, glm::vec2& hi) const;
};

}  // namespace engine
