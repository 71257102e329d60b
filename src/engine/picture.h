#pragma once
// Pictures in memory: the pixels behind made-up sprites (downloaded banners, camera images) and
// what the renderer reads back. Decoding and encoding are safe on any thread.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets.h"

namespace engine {

// 8-bit RGBA, straight alpha, rows from the top.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  uint64_t version = 1;  // bump after changing the pixels: the renderer uploads them again
  Picture() = default;
  Picture(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
  uint32_t pixel(int x, int y) const;  // 0xRRGGBBAA
  void set_pixel(int x, int y, uint32_t rrggbbaa);
};
using PicturePtr = std::shared_ptr<Picture>;

// Decodes PNG (or any format SDL2_image reads) from bytes; null with `error` set when it fails.
// With `cover` set, a picture larger than needed comes out shrunk, keeping its shape, to the
// smallest size that covers `cover` (averaging the pixels each one takes in), without a
// full-size copy; `decoded` gets the size the bytes decoded to.
PicturePtr decode_picture(std::string_view bytes, std::string& error, glm::ivec2 cover = {0, 0},
                          glm::ivec2* decoded = nullptr);
// The size `size` shrinks to so as to just cover `cover` (unchanged when it is no larger, or
// `cover` is not given).
glm::ivec2 covering_size(glm::ivec2 size, glm::ivec2 cover);
// PNG bytes of a picture; empty with `error` set when it fails.
std::string encode_png(const Picture& picture, std::string& error);
// Writes a picture as a PNG file; false with `error` set when it fails.
bool save_png(const Picture& picture, const std::string& file, std::string& error);

// A sprite showing all of a picture. The picture may change later (bump its version).
SpritePtr make_sprite(PicturePtr picture, glm::vec2 pivot = {0.5f, 0.5f}, float pixels_per_unit = 100.0f);

}  // namespace engine
