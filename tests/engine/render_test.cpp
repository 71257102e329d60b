// The renderer, checked on frames read back from SDL's offscreen OpenGL renderer: transforms,
// pivots, projections, colour, order, materials, rasterising for the drawn size, atlases,
// broken pictures, screenshots and the interface layer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/camera.h"
#include "engine/frame_work.h"
#include "engine/picture.h"
#include "engine/internal/templates.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/platform/raster_cache.h"
#include "engine/platform/renderer.h"
#include "engine/platform/sprite_source.h"
#include "engine/platform/window.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "../support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::PicturePtr;

// Colours are packed as 0xRRGGBBAA, red in the top byte, which is the layout Picture::pixel is
// compared against throughout.
constexpr uint32_t kRed = 0xff0000ff, kBlue = 0x0000ffff, kGreen = 0x00ff00ff, kBlack = 0x000000ff;

// The viewBox equals the pixel size, so body coordinates are plain pixels. At the 100 pixels per
// unit these tests use, a 100 x 50 picture is 1 x 0.5 world units.
std::string svg(int w, int h, const std::string& body) {
  std::ostringstream s;
  s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h << "\" viewBox=\"0 0 " << w
    << " " << h << "\">" << body << "</svg>";
  return s.str();
}
// The rectangle starts at the top edge, and extra is pasted into the tag as it stands, so it has
// to be complete attributes such as fill-opacity="0.5".
std::string rect(int x, int w, int h, const char* fill, const char* extra = "") {
  std::ostringstream s;
  s << "<rect x=\"" << x << "\" y=\"0\" width=\"" << w << "\" height=\"" << h << "\" fill=\"" << fill << "\" " << extra
    << "/>";
  return s.str();
}

// Compares channel by channel, alpha included, so one channel that is far off fails even if the
// others match. The bytes become int before the subtraction because an unsigned difference would
// wrap round instead of going negative.
bool near(uint32_t a, uint32_t b, int tol = 6) {
  for (int shift : {24, 16, 8, 0})
    if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > tol) return false;
  return true;
}
std::string hex(uint32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08x", c);
  return buf;
}

// A 320x240 off-screen frame whose camera shows 2.4 units of height: 100 pixels per unit, the
// world origin at pixel (160, 120), y up.
class RenderFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = scratch_dir("salvo-render");
    fs::remove_all(dir);
    fs::create_directories(dir / "sprites/t");
    write("sprites/t/red.svg", svg(100, 50, rect(0, 100, 50, "#ff0000")));
    write("sprites/t/blue.svg", svg(100, 50, rect(0, 100, 50, "#0000ff")));
    write("sprites/t/white.svg", svg(100, 50, rect(0, 100, 50, "#ffffff")));
    write("sprites/t/halves.svg", svg(100, 50, rect(0, 50, 50, "#ff0000") + rect(50, 50, 50, "#0000ff")));
    write("sprites/t/square.svg", svg(50, 50, rect(0, 50, 50, "#00ff00")));
    world = std::make_unique<engine::World>(std::vector<fs::path>{dir, SALVO_ASSETS_DIR});
    setenv("SALVO_RASTER_CACHE", "off", 1);  // every raster made here, none read from earlier runs
    ASSERT_TRUE(window.open("render test", {320, 240}, true));
    renderer = std::make_unique<engine::platform::Renderer>(window);
    world->set_screen_size(window.size());
    // The small frame stands for a full-size screen: at this density it is 640 CSS pixels
    // across, clear of the narrow layout.
    world->set_screen_dpi(48.0f);
    GameObject* cam = world->create("Main Camera");
    cam->tag = "MainCamera";
    camera = cam->add<engine::Camera>();
    camera->orthographic_size = 1.2f;
    camera->background = {0, 0, 0, 1};
  }
  void TearDown() override {
    renderer.reset();
    world.reset();
    fs::remove_all(dir);
  }
  void write(const std::string& rel, const std::string& text) {
    std::ofstream(dir / rel, std::ios::binary) << text;
  }
  engine::SpriteRenderer* sprite(const char* path, glm::vec2 at = {0, 0}, GameObject* parent = nullptr) {
    GameObject* o = world->create(path, parent);
    o->position = glm::vec3(at, 0.0f);
    auto* r = o->add<engine::SpriteRenderer>();
    r->sprite = world->assets().sprite(path);
    return r;
  }
  PicturePtr frame() {
    renderer->draw(*world);
    return renderer->read_frame();
  }
  // Runs `step` until `done` holds, for up to thirty seconds of real time: rasters come back from
  // a worker, which a loaded machine may leave waiting, and a count of frames would not wait for it.
  static bool steps_until(const std::function<bool()>& done, const std::function<void()>& step) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      step();
    }
    return true;
  }
  // The colour at a world point (the centre of the pixel it falls in).
  static uint32_t at(const PicturePtr& p, glm::vec2 w) {
    int x = int(std::floor(160.0f + w.x * 100.0f)), y_up = int(std::floor(120.0f + w.y * 100.0f));
    return p->pixel(std::clamp(x, 0, p->width - 1), std::clamp(p->height - 1 - y_up, 0, p->height - 1));
  }
  static uint32_t at_screen(const PicturePtr& p, int x, int y_up) { return p->pixel(x, p->height - 1 - y_up); }

  fs::path dir;
  engine::platform::Window window;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<engine::platform::Renderer> renderer;
  // Borrowed from the world, so it must not be used once the world has been reset.
  engine::Camera* camera = nullptr;
};

// One parent and one child are reused for every case, so both transforms are set in full each time
// and nothing carries over from the case before.
TEST_F(RenderFrame, RotatedAndScaledSpritesCoverTheExpectedPixels) {
  // The red sprite is 1 x 0.5 units about its centre.
  const struct {
    const char* name;
    float angle;
    glm::vec2 scale;
    float parent_angle;
    glm::vec2 parent_scale;
    // Probe points lie at least 0.05 units, five pixels, from an edge, so smoothing there can't
    // decide the result. In "turned and stretched" the sprite is 2 x 0.5 before the turn and 0.5 x
    // 2 after it, so (0.2, 0.9) is inside and (0.3, 0) outside.
    std::vector<glm::vec2> inside, outside;
  } cases[] = {
      {"plain", 0, {1, 1}, 0, {1, 1}, {{0.45f, 0.2f}, {-0.45f, -0.2f}}, {{0.55f, 0}, {0, 0.3f}}},
      {"turned and stretched", 90, {2, 1}, 0, {1, 1}, {{0.2f, 0.9f}, {-0.2f, -0.9f}}, {{0.3f, 0}, {0, 1.1f}}},
      {"diagonal", 45, {1, 1}, 0, {1, 1}, {{0.3f, 0.3f}, {-0.3f, -0.3f}}, {{0.35f, -0.35f}, {0.45f, 0}}},
      // A turned child of a stretched parent: the stretch lands on the child's height.
      {"through the parent", 90, {1, 1}, 0, {2, 1}, {{0.45f, 0.45f}, {-0.45f, -0.45f}}, {{0.55f, 0}, {0, 0.55f}}},
      {"turned parent", 0, {1, 1}, 90, {1, 1}, {{0.2f, 0.45f}}, {{0.3f, 0}, {0.45f, 0.2f}}},
  };
  GameObject* parent = world->create("parent");
  engine::SpriteRenderer* r = sprite("t/red", {0, 0}, parent);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    parent->set_angle(c.parent_angle);
    parent->scale = glm::vec3(c.parent_scale, 1.0f);
    r->object().set_angle(c.angle);
    r->object().scale = glm::vec3(c.scale, 1.0f);
    PicturePtr f = frame();
    for (glm::vec2 p : c.inside) EXPECT_TRUE(near(at(f, p), kRed)) << p.x << "," << p.y << " " << hex(at(f, p));
    for (glm::vec2 p : c.outside) EXPECT_TRUE(near(at(f, p), kBlack)) << p.x << "," << p.y << " " << hex(at(f, p));
  }
}

// The pivot is a fraction of the picture with (0, 0) at its bottom left. Turned 90 degrees about
// that corner, the 1 x 0.5 sprite covers x from -0.5 to 0 and y from 0 to 1, which is why (-0.4,
// 0.9) is red in the last case.
TEST_F(RenderFrame, PivotIsWhereTheObjectsPositionSitsAndWhatItTurnsAbout) {
  const struct {
    glm::vec2 pivot;
    float angle;
    glm::vec2 inside, outside;
  } cases[] = {
      {{0, 0}, 0, {0.9f, 0.4f}, {-0.1f, 0.2f}},     // grows right and up from the object
      {{1, 1}, 0, {-0.9f, -0.4f}, {0.1f, -0.2f}},   // hangs left and down
      {{0, 0.5f}, 0, {0.9f, 0.2f}, {-0.1f, 0}},     // left edge on the object
      {{0, 0}, 90, {-0.4f, 0.9f}, {0.4f, 0.9f}},    // turned about its bottom-left corner
  };
  GameObject* o = world->create("pivoted");
  auto* r = o->add<engine::SpriteRenderer>();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "pivot " << c.pivot.x << "," << c.pivot.y << " angle " << c.angle);
    // A copy is changed, so the new pivot stays off the sprite that the asset store hands out to
    // others.
    auto s = std::make_shared<engine::Sprite>(*world->assets().sprite("t/red"));
    s->pivot = c.pivot;
    r->sprite = s;
    o->set_angle(c.angle);
    PicturePtr f = frame();
    EXPECT_TRUE(near(at(f, c.inside), kRed)) << hex(at(f, c.inside));
    EXPECT_TRUE(near(at(f, c.outside), kBlack)) << hex(at(f, c.outside));
  }
}

TEST_F(RenderFrame, MirroredProjectionAndFlipDrawMirrored) {
  // With its centre at 0.5 the sprite spans x from 0 to 1. Standing off the origin lets the test
  // tell a mirrored view, which moves it, from a flip, which does not.
  engine::SpriteRenderer* r = sprite("t/halves", {0.5f, 0});  // red on its left, blue on its right
  PicturePtr f = frame();
  EXPECT_TRUE(near(at(f, {0.25f, 0}), kRed));
  EXPECT_TRUE(near(at(f, {0.75f, 0}), kBlue));
  EXPECT_TRUE(near(at(f, {-0.5f, 0}), kBlack));

  // Scaling on the left negates x after projection, so the picture lands on -1 to 0 with red still
  // nearest the middle. It also reverses the winding of the quads, so a renderer that culled back
  // faces would draw nothing here.
  camera->set_projection(glm::scale(glm::mat4(1.0f), {-1, 1, 1}) * camera->default_projection());
  f = frame();
  EXPECT_TRUE(near(at(f, {-0.25f, 0}), kRed)) << hex(at(f, {-0.25f, 0}));
  EXPECT_TRUE(near(at(f, {-0.75f, 0}), kBlue));
  EXPECT_TRUE(near(at(f, {0.5f, 0}), kBlack));

  // The normal projection comes back first so that flip_x is tested alone. The pivot is the
  // centre, so the sprite stays on 0 to 1 and just swaps its halves.
  camera->reset_projection();
  r->flip_x = true;
  f = frame();
  EXPECT_TRUE(near(at(f, {0.25f, 0}), kBlue));
  EXPECT_TRUE(near(at(f, {0.75f, 0}), kRed));
}

// Works on numbers alone, with no frame drawn. In the second case the sprite is 2 x 0.5, turned to
// 0.5 x 2 about (1, 0), which gives 0.75 to 1.25 across and -1 to 1 up.
TEST_F(RenderFrame, RendererBoundsAreTheWorldBoxOfWhatItDraws) {
  const struct {
    glm::vec2 pivot;
    float angle;
    glm::vec2 scale;
    bool flip;
    glm::vec2 lo, hi;
  } cases[] = {
      {{0.5f, 0.5f}, 0, {1, 1}, false, {0.5f, -0.25f}, {1.5f, 0.25f}},
      {{0.5f, 0.5f}, 90, {2, 1}, false, {0.75f, -1.0f}, {1.25f, 1.0f}},
      {{0, 0}, 0, {1, 1}, false, {1.0f, 0}, {2.0f, 0.5f}},
      {{0, 0}, 0, {1, 1}, true, {0, 0}, {1.0f, 0.5f}},  // mirrored about the pivot
  };
  engine::SpriteRenderer* r = sprite("t/red", {1, 0});
  glm::vec2 lo, hi;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "angle " << c.angle << " pivot " << c.pivot.x << " flip " << c.flip);
    auto s = std::make_shared<engine::Sprite>(*world->assets().sprite("t/red"));
    s->pivot = c.pivot;
    r->sprite = s;
    r->flip_x = c.flip;
    r->object().set_angle(c.angle);
    r->object().scale = glm::vec3(c.scale, 1.0f);
    r->bounds(lo, hi);
    EXPECT_NEAR(lo.x, c.lo.x, 1e-4f);
    EXPECT_NEAR(lo.y, c.lo.y, 1e-4f);
    EXPECT_NEAR(hi.x, c.hi.x, 1e-4f);
    EXPECT_NEAR(hi.y, c.hi.y, 1e-4f);
  }
  // Without a sprite the box shrinks to the object's own position, so bounds still gives a usable
  // point rather than leaving lo and hi from the last case.
  r->sprite = nullptr;
  r->bounds(lo, hi);
  EXPECT_EQ(lo, glm::vec2(1, 0));
  EXPECT_EQ(hi, glm::vec2(1, 0));
}

// The picture's alpha and the renderer's colour alpha multiply. In the last case 0.5 x 0.5 = 0.25,
// so green is 0.25 x 255 = 64 (0x40) and the blue background keeps 0.75 x 255 = 191, within
// tolerance of 0xc0.
TEST_F(RenderFrame, ColourAndAlphaBlendOverTheBackground) {
  write("sprites/t/faint.svg", svg(100, 50, rect(0, 100, 50, "#ffffff", "fill-opacity=\"0.5\"")));
  camera->background = {0, 0, 1, 1};
  const struct {
    const char* path;
    glm::vec4 color;
    uint32_t expected;
  } cases[] = {
      {"t/white", {1, 1, 1, 1}, 0xffffffff},
      {"t/white", {1, 0, 0, 1}, 0xff0000ff},
      {"t/white", {1, 0, 0, 0.5f}, 0x800080ff},
      {"t/faint", {1, 1, 1, 1}, 0x8080ffff},
      {"t/faint", {0, 1, 0, 0.5f}, 0x0040c0ff},
  };
  engine::SpriteRenderer* r = sprite("t/white");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.path << " " << c.color.r << c.color.g << c.color.b << c.color.a);
    r->sprite = world->assets().sprite(c.path);
    r->color = c.color;
    PicturePtr f = frame();
    // The tolerance is tighter than the default: it leaves room for rounding the halves and
    // quarters, not for a different blend.
    EXPECT_TRUE(near(at(f, {0, 0}), c.expected, 3)) << hex(at(f, {0, 0}));
    // The sprite ends at x = 0.5, so this point shows that the background keeps its colour
    // whatever the sprite's tint.
    EXPECT_TRUE(near(at(f, {0.8f, 0}), 0x0000ffff));
  }
}

// Red spans x from -0.5 to 0.5, blue from -0.2 to 0.8 and green from 0.25 to 0.75, so each probe
// below picks a different overlap.
TEST_F(RenderFrame, SortingOrderFirstThenHierarchyAndOnlyShownActiveRenderers) {
  engine::SpriteRenderer* red = sprite("t/red", {0, 0});
  red->order = 1;
  engine::SpriteRenderer* blue = sprite("t/blue", {0.3f, 0});  // later in the tree, lower order
  engine::SpriteRenderer* green = sprite("t/square", {0.5f, 0}, &blue->object());  // child: after its parent
  // Relative to blue at 0.3, so green's centre ends up at 0.5 in the world.
  green->object().position = {0.2f, 0, 0};
  engine::SpriteRenderer* hidden = sprite("t/white", {0, 0});
  // The two white sprites get the highest orders, so if either were drawn it would cover the
  // coloured ones and fail the probes.
  hidden->order = 5;
  hidden->shown = false;
  engine::SpriteRenderer* asleep = sprite("t/white", {0.3f, 0});
  asleep->order = 6;
  asleep->object().set_active(false);

  PicturePtr f = frame();
  EXPECT_TRUE(near(at(f, {0.4f, 0}), kRed));    // red over blue: higher order
  EXPECT_TRUE(near(at(f, {0.77f, 0}), kBlue));  // blue alone
  EXPECT_TRUE(near(at(f, {0.55f, 0.15f}), kGreen));  // green over blue: same order, later in hierarchy
  EXPECT_TRUE(near(at(f, {-0.4f, 0}), kRed));   // nothing white anywhere
}

TEST_F(RenderFrame, MaterialTextureScaleCropsAndRepeatsTheMainTexture) {
  const struct {
    glm::vec2 scale, offset;
    uint32_t quarters[4];  // left to right across the quad
  } cases[] = {
      {{1, 1}, {0, 0}, {kRed, kRed, kBlue, kBlue}},
      {{0.5f, 1}, {0, 0}, {kRed, kRed, kRed, kRed}},  // a square crop from the left edge
      {{0.5f, 1}, {0.5f, 0}, {kBlue, kBlue, kBlue, kBlue}},
      {{2, 1}, {0, 0}, {kRed, kBlue, kRed, kBlue}},    // the picture repeats
  };
  engine::SpriteRenderer* r = sprite("t/white");
  r->material = std::make_shared<engine::Material>();
  // The white sprite still gives the quad its size, while the colours now come from this texture.
  r->material->main_texture = world->assets().sprite("t/halves");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale.x << " offset " << c.offset.x);
    r->material->texture_scale = c.scale;
    r->material->texture_offset = c.offset;
    PicturePtr f = frame();
    for (int q = 0; q < 4; ++q) {
      // Samples the middle of each quarter, at -0.375, -0.125, 0.125 and 0.375, well away from the
      // colour changes.
      glm::vec2 p{-0.375f + 0.25f * float(q), 0.0f};
      EXPECT_TRUE(near(at(f, p), c.quarters[q])) << "quarter " << q << " " << hex(at(f, p));
    }
  }
}

TEST_F(RenderFrame, SvgIsRasterisedAtTheAskedSize) {
  std::string error;
  // Just the width is asked for. The height follows from the picture's 2:1 shape, so 300 gives
  // 150.
  PicturePtr p = engine::rasterise_svg(svg(100, 50, rect(0, 50, 50, "#ff0000") + rect(50, 50, 50, "#0000ff")), 300, error);
  ASSERT_TRUE(p) << error;
  EXPECT_EQ(p->width, 300);
  EXPECT_EQ(p->height, 150);
  EXPECT_TRUE(near(p->pixel(10, 140), kRed));
  EXPECT_TRUE(near(p->pixel(290, 10), kBlue));
  glm::vec2 size;
  // Units convert at 96 pixels to the inch: 2in is 192, and 48pt is 48 x 96 / 72 = 64. Both kinds
  // of quote have to work, and the opening tag is enough.
  EXPECT_TRUE(engine::svg_natural_size("<svg xmlns='x' width='2in' height=\"48pt\">", size));
  EXPECT_EQ(size, glm::vec2(192, 64));
  // The width inside stroke-width must not be taken for the picture's width. With no width or
  // height of its own, the size comes from the last two viewBox numbers.
  EXPECT_TRUE(engine::svg_natural_size("<svg stroke-width='3' viewBox='0 0 30 40'>", size));
  EXPECT_EQ(size, glm::vec2(30, 40));
}

TEST_F(RenderFrame, LargePicturesRasterisedInBandsMatchTheWholeRaster) {
  // Shapes and a gradient that cross every band boundary, in a viewBox that is not the pixel size.
  std::string text =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"700\" height=\"300\" viewBox=\"-35 10 350 150\">"
      "<defs><radialGradient id=\"g\" cx=\"140\" cy=\"85\" r=\"120\" gradientUnits=\"userSpaceOnUse\">"
      "<stop offset=\"0\" stop-color=\"#ffe080\"/><stop offset=\"1\" stop-color=\"#203040\"/></radialGradient></defs>"
      "<rect x=\"-35\" y=\"10\" width=\"350\" height=\"150\" fill=\"url(#g)\"/>"
      "<polygon points=\"-20,20 300,150 120,155\" fill=\"#c03020\" fill-opacity=\"0.7\"/>"
      "<circle cx=\"200\" cy=\"80\" r=\"55\" fill=\"none\" stroke=\"#10ff40\" stroke-width=\"3\"/></svg>";
  std::string error;
  glm::vec2 natural;
  ASSERT_TRUE(engine::svg_natural_size(text, natural));
  PicturePtr whole = engine::rasterise_svg(text, 1050, error);
  ASSERT_TRUE(whole) << error;
  // 700 x 300 drawn 1050 wide is a scale of 1.5, so 450 rows. The bands have to be cut from the
  // same height as the whole raster or their rows would not line up.
  int h = engine::raster_height(natural, 1050);
  ASSERT_EQ(h, 450);
  int worst = 0, differ = 0;
  // 97 does not divide 450, so this makes four full bands and a last one of 62 rows, which covers
  // the short band at the bottom.
  for (int y0 = 0; y0 < h; y0 += 97) {
    int rows = std::min(97, h - y0);
    PicturePtr band = engine::rasterise_svg_rows(text, natural, 1050, y0, rows, error);
    ASSERT_TRUE(band) << error;
    ASSERT_EQ(band->width, 1050);
    ASSERT_EQ(band->height, rows);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < 1050; ++x) {
        uint32_t a = band->pixel(x, y), b = whole->pixel(x, y0 + y);
        int d = 0;
        // Takes the largest difference over the four channels, so an error in one channel isn't
        // averaged away.
        for (int shift : {24, 16, 8, 0}) d = std::max(d, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
        worst = std::max(worst, d);
        // Adds one for a pixel more than 3 levels off; smaller differences count as rounding.
        differ += d > 3;
      }
  }
  // The rasteriser steps along each edge from where its surface starts, so along a long slanted
  // edge a pixel or two per row comes out a shade different; nothing else may.
  EXPECT_LE(worst, 48);
  // Allows 1050 x 450 / 200 = 2362 pixels, half of one per cent. A band shifted by a row would
  // change far more along the gradient and the edges.
  EXPECT_LT(differ, 1050 * 450 / 200);
}

TEST_F(RenderFrame, RastersAreKeptOnDiskForTheNextRunAndDamagedFilesAreIgnored) {
  fs::path folder = dir / "rasters";
  std::string text = svg(300, 300, rect(0, 300, 300, "#00ff00"));
  // This picture deliberately has nothing to do with the SVG text. Getting it back, odd pixel and
  // all, proves that the cache returned what was stored and did not rasterise the text again.
  auto pic = std::make_shared<engine::Picture>(300, 300);
  pic->set_pixel(7, 9, 0x12345678);
  {
    engine::platform::RasterCache cache(folder);
    EXPECT_FALSE(cache.load(text, 300));
    cache.store(text, 300, pic);
    // Flushing before the load keeps the check from depending on when the stored picture reaches
    // the disk.
    cache.flush();
    PicturePtr back = cache.load(text, 300);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rgba, pic->rgba);
    // The key is made of both the exact text and the width, so one pixel more or one trailing
    // space is a miss.
    EXPECT_FALSE(cache.load(text, 301));             // another size
    EXPECT_FALSE(cache.load(text + " ", 300));       // another picture
  }
  for (auto& f : fs::directory_iterator(folder)) fs::resize_file(f.path(), 1000);  // cut short
  // A new cache object has just the damaged files to go by, so nothing held in memory by the first
  // one can answer.
  EXPECT_FALSE(engine::platform::RasterCache(folder).load(text, 300));

  // Through the renderer: a second run reads what the first one rasterised.
  write("sprites/t/big.svg", svg(300, 300, rect(0, 300, 300, "#00ff00")));
  // Set before the renderers below are built, and inside the test's own folder, so the first run
  // is sure to find it empty.
  setenv("SALVO_RASTER_CACHE", (dir / "run_cache").c_str(), 1);
  const int expected_from_disk[] = {0, 1};
  for (int run : {0, 1}) {
    SCOPED_TRACE(run);
    // A new renderer and a new world for each turn stand in for a new run of the program; the
    // folder on disk is all that they share.
    auto r = std::make_unique<engine::platform::Renderer>(window);
    engine::World w({dir});
    w.set_screen_size(window.size());
    w.create("cam")->add<engine::Camera>()->orthographic_size = 1.2f;
    w.create("big")->add<engine::SpriteRenderer>()->sprite = w.assets().sprite("t/big");
    r->draw(w);
    // A raster read from disk counts here as well, so this is 1 in both runs and from_disk is what
    // tells them apart.
    EXPECT_EQ(r->stats().rasterised, 1);
    EXPECT_EQ(r->stats().from_disk, expected_from_disk[run]);
    EXPECT_TRUE(near(at(r->read_frame(), {0, 0}), kGreen));
  }
  // The environment belongs to the whole process, so the setting would otherwise outlive this
  // test.
  setenv("SALVO_RASTER_CACHE", "off", 1);
}

// The steps build on one another: each expected count depends on the raster left by the step
// before, so they can't be reordered or run alone.
TEST_F(RenderFrame, PicturesAreRasterisedForTheSizeTheyAreDrawnAtAndAgainWhenItChanges) {
  engine::SpriteRenderer* r = sprite("t/halves");  // 100 x 50 pixels in its file, 100 on screen at scale 1
  const struct {
    float scale;
    int rasterised;  // pictures made for this frame
  } steps[] = {
      {1.0f, 1},   // first use
      {1.0f, 0},   // cached
      {2.2f, 1},   // drawn larger than its raster: a sharper one
      {2.0f, 0},   // a little smaller: the raster still serves
      {0.9f, 1},   // more than twice too big now: a smaller raster
      {0.85f, 0},
      {40.0f, 1},  // far larger than any texture may be: as large as allowed
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << "scale " << s.scale);
    r->object().scale = {s.scale, s.scale, 1};
    frame();
    // The count is for the latest frame, which is why it can go back to 0 after a frame that made
    // a raster.
    EXPECT_EQ(renderer->stats().rasterised, s.rasterised);
    float drawn = std::min(100.0f * s.scale, 4096.0f);
    glm::ivec2 held = renderer->texture_size(*r->sprite);
    // The raster kept may be slightly smaller than drawn, or up to twice as large. At scale 0.9
    // the sprite is 90 pixels wide, so the raster made for 220 is over the 180 limit and has to be
    // replaced; at 2.0 it was still within range.
    EXPECT_GE(float(held.x), drawn * 0.94f - 1.0f);
    EXPECT_LE(float(held.x), drawn * 2.0f + 1.0f);
    // The picture is 2:1, so the height must follow the width, give or take a pixel of rounding.
    EXPECT_NEAR(float(held.y), float(held.x) / 2.0f, 1.0f);
  }
}

// A soft picture carries a hint to rasterise it smaller than drawn; the GPU scales it up, so it
// still covers its whole size on screen. A hint that is no fraction is reported and ignored.
TEST_F(RenderFrame, SoftPicturesAreRasterisedAtTheirHintedFractionAndStillFillTheirSize) {
  auto soft = [](const char* hint) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\" viewBox=\"0 0 200 100\" "
           "data-raster-scale=\"" + std::string(hint) + "\">" + rect(0, 100, 100, "#ff0000") +
           rect(100, 100, 100, "#0000ff") + "</svg>";
  };
  const struct {
    const char* hint;
    int held_width;  // drawn 200 pixels wide
    int warnings;
  } cases[] = {
      {"0.25", 50, 0},
      {"0.5", 100, 0},
      {"1", 200, 0},
      {"0", 200, 1},
      {"1.5", 200, 1},
      {"quarter", 200, 1},
      {"0.25px", 200, 1},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hint);
    std::string name = "t/soft" + std::to_string(n++);
    write("sprites/" + name + ".svg", soft(c.hint));
    engine::LogCapture log;
    engine::SpriteRenderer* r = sprite(name.c_str());
    EXPECT_EQ(log.count(engine::LogLevel::warning), c.warnings);
    EXPECT_TRUE(c.warnings == 0 || log.contains(name + ".svg"));
    PicturePtr f = frame();
    glm::ivec2 held = renderer->texture_size(*r->sprite);
    EXPECT_NEAR(held.x, c.held_width, 1);
    EXPECT_NEAR(held.y, c.held_width / 2, 1);
    EXPECT_EQ(r->sprite->size_px, glm::vec2(200, 100));  // its size in the world is the picture's own
    EXPECT_TRUE(near(at(f, {-0.9f, 0.0f}), kRed, 12));
    EXPECT_TRUE(near(at(f, {0.9f, 0.0f}), kBlue, 12));
    EXPECT_TRUE(near(at(f, {-0.5f, 0.45f}), kRed, 12));
    EXPECT_TRUE(near(at(f, {0.0f, 0.55f}), kBlack));  // nothing beyond its edges
    r->object().set_active(false);
  }
}

TEST_F(RenderFrame, InAWindowLargerRastersAreMadeInTheBackgroundWhileTheOldOneStandsIn) {
  renderer = std::make_unique<engine::platform::Renderer>(window, true);
  engine::SpriteRenderer* r = sprite("t/halves");
  frame();  // the first raster is made at once: there is nothing to stand in for it
  EXPECT_EQ(renderer->stats().rasterised, 1);
  glm::ivec2 first = renderer->texture_size(*r->sprite);
  r->object().scale = {2, 2, 1};
  PicturePtr f = frame();
  EXPECT_EQ(renderer->stats().rasterised, 0);
  EXPECT_EQ(renderer->texture_size(*r->sprite), first);
  EXPECT_TRUE(near(at(f, {-0.5f, 0}), kRed));  // drawn all the same, from the old raster
  steps_until([&] { return renderer->texture_size(*r->sprite) != first; }, [&] { frame(); });
  EXPECT_GE(renderer->texture_size(*r->sprite).x, 188);
  EXPECT_EQ(renderer->stats().pending, 0);
}

TEST_F(RenderFrame, SmallPicturesShareAnAtlasSoManySpritesGoOutInOneDraw) {
  for (int i = 0; i < 20; ++i) {
    // Sprites 0.1 wide stand 0.14 apart, so they don't overlap. The pictures alternate, so with
    // separate textures each sprite would need its own draw; one draw call proves that they share
    // a page.
    engine::SpriteRenderer* r = sprite(i % 2 ? "t/red" : "t/blue", {-1.4f + 0.14f * float(i), 0});
    r->object().scale = {0.1f, 0.1f, 1};
  }
  PicturePtr f = frame();
  EXPECT_EQ(renderer->stats().quads, 20);
  EXPECT_EQ(renderer->stats().draw_calls, 1);
  EXPECT_TRUE(near(at(f, {-1.4f, 0}), kBlue));
  EXPECT_TRUE(near(at(f, {-1.26f, 0}), kRed));
}

// The world is never stepped, so the particles neither move nor age and all lie on the spot where
// they were emitted.
TEST_F(RenderFrame, EachEmittersParticlesGoOutTogether) {
  GameObject* o = world->create("sparks");
  o->position = {-0.5f, 0, 0};
  auto* e = o->add<engine::ParticleEmitter>();
  e->sprite = world->assets().sprite("t/square");
  e->start_size = 0.4f;
  e->lifetime = 10.0f;
  e->max_particles = 50;
  e->emit(30);
  engine::SpriteRenderer* other = sprite("t/red", {0.6f, 0});
  other->object().scale = {0.5f, 0.5f, 1};
  PicturePtr f = frame();
  // Thirty particles and one sprite.
  EXPECT_EQ(renderer->stats().quads, 31);
  EXPECT_EQ(renderer->stats().draw_calls, 1);  // particles and sprite share the atlas page
  // At size 0.4 the particles reach 0.2 from their centre, so 0.15 above is green and 0.25 above
  // is background.
  EXPECT_TRUE(near(at(f, {-0.5f, 0.15f}), kGreen)) << hex(at(f, {-0.5f, 0.15f}));
  EXPECT_TRUE(near(at(f, {-0.5f, 0.25f}), kBlack));

  // Additive particles need their own draw; in local space they move with their object.
  e->additive = true;
  e->local_space = true;
  // Removes the first thirty, which would otherwise still be drawn and hide whether the new ones
  // follow the object.
  e->clear();
  e->emit(5);
  // The object moves after the particles were emitted. In local space they must turn up at the new
  // place and leave nothing at the old one.
  o->position = {0.2f, 0.5f, 0};
  f = frame();
  EXPECT_EQ(renderer->stats().draw_calls, 2);
  EXPECT_TRUE(near(at(f, {0.2f, 0.5f}), kGreen)) << hex(at(f, {0.2f, 0.5f}));
  EXPECT_TRUE(near(at(f, {-0.5f, 0}), kBlack));
}

TEST_F(RenderFrame, BrokenOrMissingPicturesAreReportedOnceAndShownAsACheckerPlaceholder) {
  write("sprites/t/broken.svg", "this is not a picture");
  write("sprites/t/damaged.png", "\x89PNG\r\n\x1a\nrest is gone");
  // Well-formed XML whose root is not <svg>: the rasteriser would draw it as nothing at all.
  write("sprites/t/renamed.svg",
        "<?xml version=\"1.0\"?>\n<!-- a part -->\n<picture xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" "
        "height=\"10\"><rect width=\"10\" height=\"10\" fill=\"red\"/></picture>");
  const struct {
    const char* path;
    const char* named;  // what the error must name
  } cases[] = {
      {"t/broken", "sprites/t/broken.svg"},
      {"t/damaged", "sprites/t/damaged.png"},
      {"t/renamed", "sprites/t/renamed.svg"},
      {"t/missing", "sprites/t/missing.svg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    engine::LogCapture log;
    engine::SpritePtr s = world->assets().sprite(c.path);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->placeholder);
    EXPECT_EQ(log.count(engine::LogLevel::error), 1);
    EXPECT_TRUE(log.contains(c.named));
    world->assets().sprite(c.path);
    EXPECT_EQ(log.count(engine::LogLevel::error), 1);  // once, not at every use
  }
  engine::SpriteRenderer* r = sprite("t/broken");
  r->object().scale = {1.2f, 1.2f, 1};
  PicturePtr f = frame();
  int magenta = 0, black = 0;
  for (float x = -0.55f; x < 0.55f; x += 0.02f) {
    uint32_t c = at(f, {x, 0.05f});
    magenta += near(c, 0xff00ffff, 20);
    black += near(c, kBlack, 20);
  }
  EXPECT_GT(magenta, 10);
  EXPECT_GT(black, 10);
}

TEST_F(RenderFrame, MissingSpriteInATemplateNamesTheObjectAndFieldAndStillShowsAPlaceholder) {
  // write() does not make folders, so this one has to exist before the template is saved.
  fs::create_directories(dir / "templates");
  write("templates/Thing.json",
        R"({ "name": "Thing", "components": [ { "class": "SpriteRenderer", "sprite": "t/nowhere" } ],
             "children": [ { "name": "cut", "components": [ { "class": "SpriteRenderer",
               "sprite": { "path": "t/halves", "rect": [0.5, 0, 1, 1], "pivot": [0, 0] } } ] } ] })");
  engine::LogCapture log;
  GameObject* o = world->instantiate(world->load_template("Thing"));
  ASSERT_TRUE(o);
  EXPECT_TRUE(log.contains("Thing")) << (log.lines().empty() ? "" : log.lines()[0].text);
  // The log has to give the object, the component with its field, and the file, so that whoever
  // reads it can find the faulty entry in the template.
  EXPECT_TRUE(log.contains("SpriteRenderer.sprite"));
  EXPECT_TRUE(log.contains("sprites/t/nowhere.svg"));
  ASSERT_TRUE(o->get<engine::SpriteRenderer>()->sprite);
  EXPECT_TRUE(o->get<engine::SpriteRenderer>()->sprite->placeholder);

  // The cut sprite is the blue half only, half a unit wide, growing right from its object.
  auto cut = o->find_child("cut")->get<engine::SpriteRenderer>()->sprite;
  // The rect is given as two corners in fractions of the picture: 0.5 to 1 of 100 pixels across
  // and 0 to 1 of 50 up, which makes 50 x 50.
  EXPECT_EQ(cut->size_px, glm::vec2(50, 50));
  // Takes the placeholder and the template's own cut sprite off the screen, so that the probes see
  // just the holder's sprite.
  o->set_active(false);
  GameObject* holder = world->create("holder");
  holder->position = {0.5f, 0, 0};
  holder->add<engine::SpriteRenderer>()->sprite = cut;
  PicturePtr f = frame();
  // With its pivot at the bottom left and the holder at 0.5, the sprite covers x from 0.5 to 1 and
  // y from 0 to 0.5. The two black probes lie 0.05 beyond either side.
  EXPECT_TRUE(near(at(f, {0.75f, 0.25f}), kBlue));
  EXPECT_TRUE(near(at(f, {0.45f, 0.25f}), kBlack));
  EXPECT_TRUE(near(at(f, {1.05f, 0.25f}), kBlack));
}

TEST_F(RenderFrame, ScreenshotWritesTheLastFrameAsPngEvenAfterItWasShown) {
  sprite("t/red", {-1.0f, 0});
  renderer->draw(*world);
  window.present();  // the back buffer is undefined now; the screenshot must still be this frame
  fs::path file = dir / "shot.png";
  ASSERT_TRUE(renderer->screenshot(file));
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  // Decoding the file again checks the stored pixels, size and orientation, not just that
  // something was written.
  PicturePtr p = engine::decode_picture(bytes, error);
  ASSERT_TRUE(p) << error;
  EXPECT_EQ(p->width, 320);
  EXPECT_EQ(p->height, 240);
  EXPECT_TRUE(near(at(p, {-1.0f, 0}), kRed));
  EXPECT_TRUE(near(at(p, {1.0f, 0}), kBlack));

  engine::LogCapture log;
  // The folder does not exist and is not created: the call returns false and logs a single error.
  EXPECT_FALSE(renderer->screenshot(dir / "no such folder" / "shot.png"));
  EXPECT_EQ(log.count(engine::LogLevel::error), 1);
}

TEST_F(RenderFrame, PicturesInMemoryAreUploadedAgainWhenTheyChange) {
  auto pic = std::make_shared<engine::Picture>(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) pic->set_pixel(x, y, kRed);
  GameObject* o = world->create("live");
  // Four pixels at 4 pixels per unit make a sprite one unit wide, so it ends at 0.5 and the probe
  // at 0.6 sees background.
  o->add<engine::SpriteRenderer>()->sprite = engine::make_sprite(pic, {0.5f, 0.5f}, 4.0f);  // 1 x 1 unit
  PicturePtr f = frame();
  EXPECT_TRUE(near(at(f, {0.4f, 0.4f}), kRed));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) pic->set_pixel(x, y, kGreen);
  // Raising the version marks the pixels as changed. It comes after the last pixel is written,
  // since the sprite and the picture object stay the same and the next frame has to show the whole
  // edit.
  ++pic->version;
  f = frame();
  EXPECT_TRUE(near(at(f, {0.4f, 0.4f}), kGreen));
  EXPECT_TRUE(near(at(f, {0.6f, 0}), kBlack));
}

// ---- the interface layer -------------------------------------------------------------------
// The screen is 320x240, so a reference pixel (1280x720 layout) is a third of a screen pixel.

class RenderInterface : public RenderFrame {
 protected:
  // Sizes are in reference pixels and the screen's height sets the scale: 240 / 720 is a third, so
  // 300 x 150 comes out as 100 x 50. At the default position a widget sits in the middle of the
  // screen.
  GameObject* widget(const char* name, glm::vec2 size_ref, glm::vec2 at_ref = {0, 0}) {
    GameObject* o = world->create(name);
    auto* r = o->add<engine::UiRect>();
    r->size = size_ref;
    r->anchored_position = at_ref;
    return o;
  }
  // The box of pixels that differ from the background, in screen pixels (y up).
  static bool lit_box(const PicturePtr& p, glm::ivec2& lo, glm::ivec2& hi) {
    // The box starts inside out, so the first lit pixel sets both corners. If nothing is lit hi
    // stays at -1, which makes the function return false.
    lo = {p->width, p->height}, hi = {-1, -1};
    for (int y = 0; y < p->height; ++y)
      for (int x = 0; x < p->width; ++x)
        if (!near(at_screen(p, x, y), kBlack, 40)) lo = glm::min(lo, {x, y}), hi = glm::max(hi, {x, y});
    return hi.x >= 0;
  }
};

TEST_F(RenderInterface, ImageFillsFromTheLeftAndKeepsItsAspectWhenAsked) {
  // The rect covers x from 110 to 210 and y from 95 to 145. Filled to a half, the bar ends at 160,
  // which the probes at 158 and 162 straddle.
  auto* img = widget("bar", {300, 150})->add<engine::UiImage>();  // 100 x 50 pixels about the centre
  img->color = {1, 0, 0, 1};
  img->fill_amount = 0.5f;
  PicturePtr f = frame();
  EXPECT_TRUE(near(at_screen(f, 112, 120), kRed));
  EXPECT_TRUE(near(at_screen(f, 158, 120), kRed));
  EXPECT_TRUE(near(at_screen(f, 162, 120), kBlack));
  EXPECT_TRUE(near(at_screen(f, 112, 150), kBlack));

  img->fill_amount = 1.0f;
  // The colour tints the sprite too; left red, it would turn the green picture black.
  img->color = {1, 1, 1, 1};
  img->sprite = world->assets().sprite("t/square");
  img->keep_aspect = true;  // a square picture in a 2:1 rect: 50 x 50 in the middle
  f = frame();
  // The fitted picture covers x from 135 to 185. The probes at 125 and 195 are inside the rect but
  // outside the picture and must stay empty.
  EXPECT_TRUE(near(at_screen(f, 140, 120), kGreen));
  EXPECT_TRUE(near(at_screen(f, 180, 120), kGreen));
  EXPECT_TRUE(near(at_screen(f, 125, 120), kBlack));
  EXPECT_TRUE(near(at_screen(f, 195, 120), kBlack));
}

TEST_F(RenderInterface, InterfaceDrawsOverTheWorldInHierarchyOrder) {
  // Red covers the same 100 x 50 pixels as the blue image, so the probe at 115 would be red if the
  // world were drawn last.
  sprite("t/red")->order = 1000;  // no sorting order lifts the world over the interface
  auto* under = widget("under", {300, 150})->add<engine::UiImage>();
  under->color = {0, 0, 1, 1};
  // Made after its sibling and 50 pixels wide, it covers x from 135 to 185 and leaves the blue
  // image showing at 115.
  auto* over = widget("over", {150, 150})->add<engine::UiImage>();
  over->color = {0, 1, 0, 1};
  PicturePtr f = frame();
  EXPECT_TRUE(near(at_screen(f, 160, 120), kGreen));
  EXPECT_TRUE(near(at_screen(f, 115, 120), kBlue));
}

TEST_F(RenderInterface, TextIsDrawnInLinesAndWrapsAtTheRectWidth) {
  auto* t = widget("label", {900, 600})->add<engine::UiText>();  // 300 x 200 pixels
  t->font_size = 60;  // 20 pixels
  t->text = "Salvo";
  glm::ivec2 lo, hi;
  ASSERT_TRUE(lit_box(frame(), lo, hi));
  // The size of a single line is measured here and used as the yardstick below, so the test needs
  // no fixed glyph sizes.
  int one_line = hi.y - lo.y, width = hi.x - lo.x;
  EXPECT_GT(width, 30);
  EXPECT_NEAR((lo.x + hi.x) / 2, 160, 3);  // centred
  EXPECT_NEAR((lo.y + hi.y) / 2, 120, 4);

  t->text = "Salvo\nSalvo";
  ASSERT_TRUE(lit_box(frame(), lo, hi));
  // Lines are set further apart than the letters are tall, so two lines together take up more than
  // twice the height of one.
  EXPECT_GT(hi.y - lo.y, 2 * one_line);
  EXPECT_NEAR(hi.x - lo.x, width, 2);

  t->text = "Salvo Salvo Salvo Salvo Salvo Salvo Salvo";  // wider than 300 pixels on one line
  ASSERT_TRUE(lit_box(frame(), lo, hi));
  // 300 pixels is the width of the rect; the text has no line breaks of its own, so the extra
  // height checked next can come just from wrapping.
  EXPECT_LE(hi.x - lo.x, 300);
  EXPECT_GT(hi.y - lo.y, 2 * one_line);

  t->align = engine::UiText::Align::left;
  t->text = "Salvo";
  ASSERT_TRUE(lit_box(frame(), lo, hi));
  // The rect is 300 wide about x = 160. The tolerance leaves room for the small gap before the
  // first letter.
  EXPECT_NEAR(lo.x, 10, 3);  // the rect starts at x = 10
}

// ---- readying what is hidden ---------------------------------------------------------------

// The pictures and labels a frame made for itself (the frame-cost notes), or "" when none.
std::string first_uses() {
  std::string out;
  for (auto& n : engine::take_frame_work())
    if (n.kind == engine::FrameWork::picture || n.kind == engine::FrameWork::text) out += n.what + "; ";
  return out;
}

TEST_F(RenderInterface, AStagedSceneIsReadiedBeforeItShowsAtTheSizesItsOwnCameraDraws) {
  fs::create_directories(dir / "scenes");
  // Its camera shows twice the height of the one on screen now: its sprite is drawn 50 pixels wide.
  write("scenes/warm.json", R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "components": [{"class": "Camera", "orthographic_size": 2.4}]},
    {"name": "big", "position": [-1, 0], "components": [{"class": "SpriteRenderer", "sprite": "t/halves"}]},
    {"name": "panel", "components": [
      {"class": "UiRect", "size": [300, 150]},
      {"class": "UiImage", "sprite": "t/square", "keep_aspect": true}],
     "children": [{"name": "title", "components": [
      {"class": "UiRect", "size": [600, 90]}, {"class": "UiText", "text": "READY", "font_size": 60}]}]}]})");
  engine::SceneLoad* load = world->load_scene_async("warm");
  load->allow_activation = false;
  auto step = [&] {
    world->step();
    renderer->draw(*world);
    world->end_frame();
  };
  auto halves = world->assets().sprite("t/halves"), square = world->assets().sprite("t/square");
  steps_until([&] { return renderer->texture_size(*halves).x > 0 && renderer->texture_size(*square).x > 0; }, step);
  ASSERT_FALSE(load->done);
  EXPECT_NEAR(load->progress, 0.9f, 1e-6f);
  glm::ivec2 big = renderer->texture_size(*halves), small = renderer->texture_size(*square);
  EXPECT_GE(big.x, 47);  // 50 pixels wide under the staged camera, not the 100 of the shown one
  EXPECT_LT(big.x, 94);
  EXPECT_GE(small.x, 47);  // 50 x 50 kept inside a 100 x 50 rect
  EXPECT_LE(small.x, 100);
  for (int i = 0; i < 3; ++i) step();  // the label is made within those frames too
  first_uses();

  load->allow_activation = true;
  world->step();
  ASSERT_TRUE(load->done);
  PicturePtr f = frame();
  world->end_frame();
  EXPECT_EQ(first_uses(), "");  // nothing rasterised or rendered for the frame that shows it
  EXPECT_EQ(renderer->stats().rasterised, 0);
  EXPECT_EQ(renderer->texture_size(*halves), big);
  // And it shows, from the readied rasters: the sprite 50 pixels wide left of the middle, the
  // square in the middle.
  EXPECT_TRUE(near(at_screen(f, 95, 120), kRed));
  EXPECT_TRUE(near(at_screen(f, 125, 120), kBlue));
  EXPECT_TRUE(near(at_screen(f, 140, 100), kGreen));  // below the label
}

TEST_F(RenderInterface, HiddenPanelsAreReadiedWithinTheBudgetAndShowWithoutFirstUses) {
  const struct {
    long budget_us;
    int per_frame;  // labels readied a frame
  } cases[] = {{0, 1}, {1'000'000, 5}};  // at least one piece of work a frame, however small the budget
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "budget " << c.budget_us << " us");
    renderer = std::make_unique<engine::platform::Renderer>(window);
    renderer->set_warm_budget(std::chrono::microseconds(c.budget_us));
    GameObject* menu = widget("menu", {900, 600});
    GameObject* panel = world->create("panel", menu);
    panel->add<engine::UiRect>()->size = {900, 600};
    panel->set_active(false);  // shown by a tap later
    for (int i = 0; i < 5; ++i) {
      GameObject* o = world->create("label", panel);
      auto* r = o->add<engine::UiRect>();
      r->size = {600, 60}, r->anchored_position = {0, 80.0f * float(i - 2)};
      auto* t = o->add<engine::UiText>();
      t->text = "OPTION " + std::to_string(i) + " " + std::to_string(c.budget_us);
      t->font_size = 40;
    }
    first_uses();
    int readied = 0;
    for (int i = 0; i < 10; ++i) {
      frame();
      EXPECT_LE(renderer->stats().warmed, c.per_frame);
      readied += renderer->stats().warmed;
      world->end_frame();
    }
    EXPECT_EQ(readied, 5);
    first_uses();

    panel->set_active(true);
    frame();
    EXPECT_EQ(first_uses(), "");
    world->destroy(menu);
    world->end_frame();
  }
}

// A carousel names its neighbours: they are readied at the shown image's size as soon as the
// list changes (not after the pass's quiet frames), so a step shows them without first uses.
TEST_F(RenderInterface, WhatAShownImageAndLabelMayShowNextIsReadiedBeforeTheStep) {
  GameObject* card = widget("card", {400, 200});
  auto* img = card->add<engine::UiImage>();
  img->sprite = world->assets().sprite("t/red");
  img->keep_aspect = true;
  auto* t = card->add<engine::UiText>();
  t->text = "FIRST";
  for (int i = 0; i < 40; ++i) frame(), world->end_frame();  // the pass has gone quiet
  first_uses();

  auto blue = world->assets().sprite("t/blue");
  img->upcoming = {blue};
  t->upcoming = {"SECOND"};
  frame(), world->end_frame();
  EXPECT_GE(renderer->stats().warmed, 1) << "readied at once, not after the quiet frames";
  steps_until([&] { return renderer->texture_size(*blue).x > 0; }, [&] { frame(), world->end_frame(); });
  ASSERT_GT(renderer->texture_size(*blue).x, 0) << "the neighbour was not readied";
  EXPECT_GE(renderer->texture_size(*blue).x, 125);  // at the card's size, 133 x 67 pixels on screen
  first_uses();

  img->sprite = blue, t->text = "SECOND";
  PicturePtr f = frame();
  world->end_frame();
  EXPECT_EQ(first_uses(), "");
  EXPECT_TRUE(near(at_screen(f, 110, 130), kBlue));
}

}  // namespace

namespace {

// SDL's software renderer is the last fallback; a large sprite drawn as one quad there would show
// a seam of wrong colours along its diagonal, so the renderer tiles it.
TEST(RenderSoftware, LargeSpritesMatchTheirPictureAcrossTheWholeQuad) {
  namespace fs = std::filesystem;
  fs::path dir = scratch_dir("salvo-render");
  fs::create_directories(dir / "sprites");
  // A horizontal ramp: every column has its own colour, so any mis-mapped texel shows.
  std::ofstream(dir / "sprites/ramp.svg")
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1400\" height=\"420\" viewBox=\"0 0 1400 420\">"
         "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"1400\" y2=\"0\" gradientUnits=\"userSpaceOnUse\">"
         "<stop offset=\"0\" stop-color=\"#000000\"/><stop offset=\"1\" stop-color=\"#ff0000\"/></linearGradient></defs>"
         "<rect width=\"1400\" height=\"420\" fill=\"url(#g)\"/></svg>";
  engine::platform::Window window;
  ASSERT_TRUE(window.open("software", {1600, 600}, true, "software"));
  engine::platform::Renderer renderer(window);
  ASSERT_TRUE(renderer.software());
  engine::World world({dir});
  world.set_screen_size(window.size());
  GameObject* cam = world.create("cam");
  auto* camera = cam->add<engine::Camera>();
  camera->orthographic_size = 3.0f;  // 100 pixels per unit: the sprite at its own size
  camera->background = {0, 0, 1, 1};
  world.create("ramp")->add<engine::SpriteRenderer>()->sprite = world.assets().sprite("ramp");
  renderer.draw(world);
  PicturePtr f = renderer.read_frame();
  ASSERT_TRUE(f);
  int bad = 0;
  for (int y = 100; y < 500; y += 7)
    for (int x = 110; x < 1490; x += 3) {
      uint32_t c = f->pixel(x, y);
      int red = int(c >> 24), expected = int(255.0f * (float(x - 100) + 0.5f) / 1400.0f);
      bad += std::abs(red - expected) > 6 || ((c >> 8) & 0xff) > 6;
    }
  EXPECT_EQ(bad, 0);
  fs::remove_all(dir);
}

}  // namespace

TEST_F(RenderInterface, AFrameThatWouldShowWhatTheLastShowedIsNotDrawnAgain) {
  engine::SpriteRenderer* red = sprite("t/red", {-0.5f, 0});
  auto* label = widget("label", {600, 90})->add<engine::UiText>();
  label->text = "READY";
  auto pic = std::make_shared<engine::Picture>(4, 4);
  world->create("live")->add<engine::SpriteRenderer>()->sprite = engine::make_sprite(pic, {0.5f, 0.5f}, 4.0f);
  const struct {
    const char* change;
    std::function<void()> make;
    bool drawn;
  } cases[] = {
      {"nothing", [] {}, false},
      {"a sprite moved by a hair", [&] { red->object().position.x += 0.001f; }, true},
      {"a sprite's colour", [&] { red->color.g = 0.5f; }, true},
      {"a sprite hidden", [&] { red->shown = false; }, true},
      {"a label's text", [&] { label->text = "STEADY"; }, true},
      {"a picture in memory", [&] { pic->set_pixel(0, 0, kGreen), ++pic->version; }, true},
      {"the background", [&] { camera->background = {0, 0, 0.5f, 1}; }, true},
      {"nothing again", [] {}, false},
  };
  renderer->draw(*world);
  window.present();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    c.make();
    EXPECT_EQ(renderer->draw(*world, true), c.drawn);
    EXPECT_EQ(renderer->stats().unchanged, !c.drawn);
    if (c.drawn) window.present();
  }
  // Asked for a whole frame (the window was uncovered), it draws even though nothing changed.
  EXPECT_TRUE(renderer->draw(*world, false));
  window.present();
  // A frame left undrawn is still the one a screenshot shows.
  red->shown = true;
  renderer->draw(*world, false);
  window.present();
  EXPECT_FALSE(renderer->draw(*world, true));
  EXPECT_TRUE(near(at(renderer->read_frame(), {-0.5f, 0}), kRed));
}
