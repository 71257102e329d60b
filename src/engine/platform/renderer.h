#pragma once
// Draws a World into a Window with SDL's renderer: the main camera's background, every shown
// sprite renderer and particle emitter (sorting order, then hierarchy order) through the camera's
// projection, then the screen-space interface. Every quad is two textured triangles
// (SDL_RenderGeometry) carrying its full 2D affine transform, colour and alpha. Triangles are
// never culled, so a mirrored projection draws everything whichever way the culling switch
// stands. The camera object's components get on_pre_cull and on_pre_render before the world is
// collected and on_post_render once the frame is submitted.
//
// Pictures become textures at the size the screen needs: SVGs are rasterised again when a sprite
// is drawn much larger or smaller than its texture (headless: at once; windowed: in the
// background while the old texture stands in). Small pictures share atlas pages so that a frame
// switches textures rarely; consecutive quads of one texture go out as one draw.
//
// After each frame the renderer readies, within a small time budget, the pictures and labels of
// what is built but hidden: a scene a background load has staged, and the inactive panels of the
// shown one. Their rasters are made on a worker, so the frame that first shows them finds them.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/picture.h"
#include "engine/render.h"

namespace engine {
class World;
}

namespace engine::platform {

class Window;

// What the last frame cost the renderer.
struct RenderStats {
  int quads = 0;             // sprite, particle and interface quads drawn
  int draw_calls = 0;        // SDL_RenderGeometry calls (one per run of one texture and blend)
  int textures = 0;          // distinct textures used
  int rasterised = 0;        // pictures rasterised or uploaded for this frame
  int from_disk = 0;         // of those, rasters read back from an earlier run
  int pending = 0;           // re-rasterisations still running in the background
  int warmed = 0;            // pictures and labels of hidden objects readied ahead of their first draw
  bool unchanged = false;    // the frame was the last one again, and was not drawn
};

// One quad of a drawn frame as it went out, for tools that draw the same frame another way.
struct DrawnQuad {
  std::shared_ptr<const SpriteSource> source;  // the picture's file, or
  std::shared_ptr<const Picture> picture;      // a picture in memory; both null for a label
  std::string text;                            // a label: its text, pixel size, wrap width and
  int text_px = 0, text_wrap = 0, text_align = 0;  // alignment (a TextAlign)
  glm::vec2 p[4];   // output pixels, y down: bottom-left, bottom-right, top-right, top-left
  glm::vec2 uv[4];  // in the whole picture (or label), v down from its top
  glm::u8vec4 color{255};
  bool additive = false;
};

class Renderer {
 public:
  explicit Renderer(Window& window);  // draws into the window's SDL renderer
  // `background_rasters`: re-rasterise in a worker while the old texture stands in (the default
  // for a real window); otherwise at once (the default headless, so runs repeat exactly).
  Renderer(Window& window, bool background_rasters);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws the world's frame (not shown until Window::present); returns whether it drew. With
  // `only_if_changed` a frame that would be exactly the last one drawn (the same quads, colours,
  // pictures and labels, no picture uploaded anew) is not drawn: the window keeps showing the last
  // frame presented, and nothing need be presented.
  bool draw(World& world, bool only_if_changed = false);
  // Work under way that changes a later frame by itself: background rasters not yet back, or
  // hidden pictures still being readied (each frame readies a few).
  bool busy() const;
  // Writes the last frame as a PNG; false, logged, on failure. The last drawn world must still live.
  bool screenshot(const std::filesystem::path& file);
  // The last frame's pixels, read back from the renderer.
  PicturePtr read_frame();
  // Waits until the frame's GPU work is complete (reads one pixel back), for honest timings.
  void finish();
  // Waits until the pictures it keeps for later runs are on disk, and makes no more in the
  // background (before an exit that does not destroy the renderer).
  void finish_disk_writes();

  const RenderStats& stats() const { return stats_; }
  // From the next draw on, each frame's quads go into `out` in drawing order (null: stop).
  void record_draws(std::vector<DrawnQuad>* out);
  // The size of the texture the renderer holds for a sprite's picture ({0, 0} before it is drawn).
  glm::ivec2 texture_size(const Sprite& sprite) const;
  // Main-thread time each frame may spend readying hidden pictures and labels (2 ms unless set);
  // one piece of that work is done each frame whatever the budget.
  void set_warm_budget(std::chrono::microseconds budget);
  // True when SDL's software renderer is the fallback (large sprites are then tiled).
  bool software() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  RenderStats stats_;
};

}  // namespace engine::platform
