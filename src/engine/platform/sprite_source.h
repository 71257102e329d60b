#pragma once
// Inside the media layer: picture files as loaded, and the SVG rasteriser. The renderer turns a
// source into textures at the size the screen needs; nothing here touches a renderer.
#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/assets.h"
#include "engine/picture.h"

namespace engine {

struct SpriteSource {
  std::string file;        // the file on disk (or a description), for errors
  bool svg = false;
  std::string svg_text;    // the document, rasterised again whenever a new size is needed
  glm::ivec2 natural{0};   // the picture's own size in pixels
  // Soft pictures (out-of-focus backdrops) are rasterised at this fraction of the size they are
  // drawn at and scaled up by the GPU: the root's data-raster-scale attribute, in (0, 1].
  float raster_scale = 1.0f;
  PicturePtr bitmap;       // PNGs and placeholders: decoded once, never rescaled
};
using SpriteSourcePtr = std::shared_ptr<const SpriteSource>;

// Rasterises an SVG document to `width` pixels wide (height follows its aspect). Thread-safe.
PicturePtr rasterise_svg(std::string_view svg_text, int width, std::string& error);
// The height of a raster `width` pixels wide of a picture of the natural size.
int raster_height(glm::vec2 natural, int width);
// Rows y0 .. y0 + rows - 1 of that raster alone, so that parts of one large picture can be
// rasterised side by side; the parts put together match the whole. Thread-safe.
PicturePtr rasterise_svg_rows(std::string_view svg_text, glm::vec2 natural, int width, int y0, int rows,
                              std::string& error);
// The same rows written into `into` (as wide as the raster) from its row `into_row` on.
bool rasterise_svg_rows_into(std::string_view svg_text, glm::vec2 natural, int y0, int rows, Picture& into,
                             int into_row, std::string& error);
// The SVG's own size from its root element's width and height (else its viewBox).
bool svg_natural_size(std::string_view svg_text, glm::vec2& size);
// The magenta checker shown where a picture was expected and could not be had.
PicturePtr placeholder_picture();
// Loads "sprites/<path>.svg" or ".png". Never null: on failure a placeholder sprite, and `error`
// names the file and what went wrong. Does not cache.
SpritePtr load_sprite_file(const Assets& assets, std::string_view path, std::string& error);

}  // namespace engine
