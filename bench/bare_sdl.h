#pragma once
// The pieces the bare SDL2 floors of the benchmarks share: a picture as a texture, and quads sent
// as one SDL_RenderGeometry call per run of one texture and blend mode.
#include <SDL.h>

#include <vector>

#include <glm/glm.hpp>

#include "engine/picture.h"

namespace bench {

// A static, linearly filtered texture with alpha blending.
inline SDL_Texture* upload_picture(SDL_Renderer* r, const engine::Picture& pic) {
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, pic.width, pic.height);
  SDL_UpdateTexture(t, nullptr, pic.rgba.data(), pic.width * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

class QuadRuns {
 public:
  explicit QuadRuns(SDL_Renderer* r) : r_(r) {}
  // Starts a frame: clears to black and forgets the last frame's count.
  void begin() {
    calls_ = 0;
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
    SDL_RenderClear(r_);
  }
  // Adds a quad (corners in output pixels, in order around it); a new texture or blend mode sends
  // the run so far.
  void add(SDL_Texture* t, bool additive, const glm::vec2 (&p)[4], SDL_Color c, const glm::vec2 (&uv)[4]) {
    if (t != texture_ || additive != additive_) flush(), texture_ = t, additive_ = additive;
    int base = int(verts_.size());
    for (int i = 0; i < 4; ++i) verts_.push_back({{p[i].x, p[i].y}, c, {uv[i].x, uv[i].y}});
    for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
  }
  void end() {
    flush();
    texture_ = nullptr;
  }
  int draw_calls() const { return calls_; }  // in the last frame

 private:
  void flush() {
    if (texture_ && !indices_.empty()) {
      SDL_SetTextureBlendMode(texture_, additive_ ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
      SDL_RenderGeometry(r_, texture_, verts_.data(), int(verts_.size()), indices_.data(), int(indices_.size()));
      ++calls_;
    }
    verts_.clear();
    indices_.clear();
  }

  SDL_Renderer* r_;
  SDL_Texture* texture_ = nullptr;
  bool additive_ = false;
  std::vector<SDL_Vertex> verts_;
  std::vector<int> indices_;
  int calls_ = 0;
};

}  // namespace bench
