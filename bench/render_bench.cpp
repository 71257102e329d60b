// A 1920x1080 frame of 300 sprites (a full-screen backdrop, two gun bodies, small parts and
// icons) and 200 particles, drawn headless on SDL's OpenGL renderer, two ways in the same run:
// through the engine (World + Renderer), and by a bare SDL2 loop that draws the same quads from
// plain arrays with one texture per picture (the floor). Each frame's GL work is finished before
// the clock stops. Run with LP_NUM_THREADS=2 (`make bench`), as a two-core CI machine would draw.
// Budget: engine <= 1.25 x floor.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "bare_sdl.h"
#include "engine/camera.h"
#include "engine/particles.h"
#include "engine/platform/renderer.h"
#include "engine/platform/sprite_source.h"
#include "engine/platform/window.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/world.h"

namespace {

constexpr int kW = 1920, kH = 1080;
// 1080 / 10 = 108 pixels per world unit. It has to agree with the camera's orthographic_size of 5,
// half the visible height; otherwise the two loops draw at different scales and the picture check
// fails.
constexpr float kPixelsPerUnit = kH / 10.0f;  // camera size 5

// One sprite in world units and degrees. The order belongs to the picture as much as to the
// sprite: Floor keeps a single order per texture, so sprites sharing a picture must share it.
struct Placed {
  std::string picture;
  glm::vec2 at;
  float angle, scale;
  int order;
};

// The same 300 sprites for both loops: seeded, layered by picture as a game scene is.
std::vector<Placed> layout() {
  std::vector<Placed> out;
  out.push_back({"scene_gun/Menu_Guns/blur", {0, 0}, 0, 0.93f, -100});
  out.push_back({"guns/MG4/body", {-1.0f, 0.8f}, 0, 0.85f, 0});
  out.push_back({"guns/MG7/body", {1.5f, -2.3f}, 8, 0.7f, 0});
  const char* small[] = {"guns/MG4/magazine", "guns/MG4/trigger", "guns/MG4/handle", "guns/MG4/selector",
                         "guns/MG6/front_handle", "fx/flash", "fx/shell", "fx/round", "scene_gun/Menu_Guns/00",
                         "scene_gun/Menu_Guns/03", "ui/toggle_on", "ui/slider_knob"};
  // A fixed seed gives the same scene in each run. The braces below evaluate left to right, so the
  // random draws also happen in a fixed order.
  engine::Random rnd(2024);
  for (int i = 0; i < 297; ++i) {
    // Cycles through the 12 small pictures, giving each its own order from 1 to 12. With the three
    // large sprites above, 297 makes 300.
    int k = i % 12;
    out.push_back({small[k], {rnd.range(-8.5f, 8.5f), rnd.range(-4.7f, 4.7f)}, rnd.range(-180.0f, 180.0f),
                   rnd.range(0.35f, 0.8f), 1 + k});
  }
  return out;
}

// ---- the floor: SDL2 alone -------------------------------------------------------------------

struct FloorQuad {
  SDL_Texture* texture;
  glm::vec2 at, half;  // pixels
  float angle;         // degrees
  SDL_Color color;
  bool additive;
};

// Does the projection, sorting and rasterising once in the constructor, so that frame() has only
// corners to compute and quads to send. It copies the particles as they stand, so it must be built
// after they have spread. Its destructor frees the textures, so it has to go before the window
// that owns the renderer.
class Floor {
 public:
  Floor(SDL_Renderer* r, const engine::Assets& assets, const std::vector<Placed>& sprites,
        const std::vector<std::pair<const engine::ParticleEmitter*, std::string>>& emitters)
      : r_(r) {
    for (auto& s : sprites) {
      // Sprites count 100 picture pixels to a world unit: a picture 200 pixels wide at scale 0.85
      // is drawn 200 * 0.85 * 108 / 100 = 183.6 pixels wide, and rasterised at 184 if this is its
      // first use.
      glm::vec2 size = natural(assets, s.picture) * s.scale * kPixelsPerUnit / 100.0f;
      quads_.push_back({texture(assets, s.picture, size.x), to_px(s.at), size * 0.5f, s.angle, {255, 255, 255, 255}, false});
    }
    for (auto& s : sprites) order_[textures_[s.picture]] = s.order;
    // Stable, so quads of equal order keep their layout order, as the two gun bodies at order 0
    // must. Equal pictures end up side by side, which lets QuadRuns send the 300 sprites in 15
    // calls.
    std::stable_sort(quads_.begin(), quads_.end(),
                     [&](const FloorQuad& a, const FloorQuad& b) { return order_[a.texture] < order_[b.texture]; });
    // Particles are appended after the sort, so they land on top of the sprites; the engine's side
    // gets the same result from the emitters' order of 20.
    for (auto& [e, picture] : emitters) {
      glm::vec2 nat = natural(assets, picture);
      SDL_Texture* t = texture(assets, picture, 64);
      for (const engine::Particle& p : e->particles()) {
        // A particle's size is its width; the height follows from the picture's proportions.
        glm::vec2 half = glm::vec2(p.size, p.size * nat.y / nat.x) * kPixelsPerUnit * 0.5f;
        // Clamped first, because converting a float beyond 255 to Uint8 is undefined.
        glm::vec4 c = glm::clamp(p.color, 0.0f, 1.0f) * 255.0f;
        quads_.push_back({t, to_px(p.position), half, p.angle, {Uint8(c.r), Uint8(c.g), Uint8(c.b), Uint8(c.a)},
                          e->additive});
      }
    }
  }
  ~Floor() {
    for (auto& [k, t] : textures_) SDL_DestroyTexture(t);
  }

  void frame() {
    runs_.begin();
    for (const FloorQuad& q : quads_) {
      float c = std::cos(glm::radians(q.angle)), s = std::sin(glm::radians(q.angle));
      // Half-axes of the turned quad in pixels, with y flipped so that positive angles turn
      // counter-clockwise on screen. At angle 0 they are (half.x, 0) and (0, -half.y), so the
      // corners run bottom left, bottom right, top right, top left, and v is 1 at the bottom.
      glm::vec2 ax{c * q.half.x, -s * q.half.x}, ay{-s * q.half.y, -c * q.half.y};  // y down
      const glm::vec2 p[4] = {q.at - ax - ay, q.at + ax - ay, q.at + ax + ay, q.at - ax + ay};
      static const glm::vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
      runs_.add(q.texture, q.additive, p, q.color, uv);
    }
    runs_.end();
  }
  int draw_calls() const { return runs_.draw_calls(); }  // in the last frame

 private:
  // The world origin falls on the screen's centre: (0, 0) becomes (960, 540) and (1, 1) becomes
  // (1068, 432).
  static glm::vec2 to_px(glm::vec2 w) { return {kW * 0.5f + w.x * kPixelsPerUnit, kH * 0.5f - w.y * kPixelsPerUnit}; }
  static glm::vec2 natural(const engine::Assets& assets, const std::string& picture) {
    std::string error;
    auto s = engine::load_sprite_file(assets, picture, error);
    return s->size_px;
  }
  SDL_Texture* texture(const engine::Assets& assets, const std::string& picture, float width_px) {
    // The first request for a picture fixes its raster width; later ones get the same texture
    // whatever width they ask for, and SDL scales it.
    if (auto it = textures_.find(picture); it != textures_.end()) return it->second;
    std::string error;
    auto s = engine::load_sprite_file(assets, picture, error);
    auto pic = engine::rasterise_svg(s->source->svg_text, int(std::ceil(width_px)), error);
    return textures_[picture] = bench::upload_picture(r_, *pic);
  }

  SDL_Renderer* r_;
  std::map<std::string, SDL_Texture*> textures_;
  std::map<SDL_Texture*, int> order_;
  std::vector<FloorQuad> quads_;
  // Initialised from r_, so r_ must stay declared above it.
  bench::QuadRuns runs_{r_};
};

// ---- the engine's scene ----------------------------------------------------------------------

engine::ParticleEmitter* emitter(engine::World& w, const char* name, glm::vec2 at, const char* sprite, bool additive) {
  engine::GameObject* o = w.create(name);
  o->position = glm::vec3(at, 0);
  auto* e = o->add<engine::ParticleEmitter>();
  e->sprite = w.assets().sprite(sprite);
  e->max_particles = 100;
  // Far longer than the 20 steps run before drawing, about a third of a second, so no particle
  // expires and both loops have 100 per emitter.
  e->lifetime = 1000.0f;
  e->start_size = additive ? 0.3f : 0.7f;
  e->velocity_spread = 3.0f;
  e->spin_spread = 90.0f;
  e->additive = additive;
  e->order = 20;
  e->start_color = additive ? glm::vec4(1, 0.8f, 0.4f, 1) : glm::vec4(1, 1, 1, 0.5f);
  e->emit(100);
  return e;
}

double ms_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

void BM_Frame1080p_300Sprites_200Particles_EngineVsBareSDL(benchmark::State& state) {
  engine::platform::Window window;
  if (!window.open("bench", {kW, kH}, true)) return state.SkipWithError("no off-screen window");
  engine::platform::Renderer renderer(window);
  engine::World world({SALVO_ASSETS_DIR});
  world.set_screen_size(window.size());
  world.time().fixed_dt = 1.0f / 60.0f;
  auto* cam = world.create("Main Camera")->add<engine::Camera>();
  cam->orthographic_size = 5.0f;

  auto sprites = layout();
  for (auto& s : sprites) {
    engine::GameObject* o = world.create(s.picture);
    o->position = glm::vec3(s.at, 0);
    o->set_angle(s.angle);
    o->scale = {s.scale, s.scale, 1};
    auto* r = o->add<engine::SpriteRenderer>();
    r->sprite = world.assets().sprite(s.picture);
    r->order = s.order;
  }
  auto* smoke = emitter(world, "smoke", {2, 1}, "fx/smoke", false);
  auto* sparks = emitter(world, "sparks", {-3, -1}, "fx/spark", true);
  world.run_frames(20);  // let the particles spread; no more steps, so they hold still
  Floor floor(window.sdl_renderer(), world.assets(), sprites, {{smoke, "fx/smoke"}, {sparks, "fx/spark"}});

  // Warm-up rounds keep the one-time costs of a first draw out of the timed loop.
  for (int i = 0; i < 5; ++i) renderer.draw(world), renderer.finish(), floor.frame(), renderer.finish();
  // Both must draw the same picture, or the comparison means nothing.
  auto grab = [&] {
    std::vector<uint8_t> px(size_t(kW) * kH * 4);
    SDL_RenderReadPixels(window.sdl_renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), kW * 4);
    return px;
  };
  renderer.draw(world);
  auto engine_px = grab();
  // Floor's frame starts with a clear, so nothing of the engine's picture is left for the second
  // grab.
  floor.frame();
  auto floor_px = grab();
  size_t differ = 0;
  for (size_t i = 0; i < engine_px.size(); i += 4)
    for (size_t c = 0; c < 3; ++c)
      if (std::abs(int(engine_px[i + c]) - int(floor_px[i + c])) > 48) {
        // Counted once per pixel, however many of its channels differ.
        ++differ;
        break;
      }
  double differ_pct = 100.0 * double(differ) / double(kW * kH);
  // 2 percent of 1920x1080 allows up to 41472 differing pixels.
  if (differ_pct > 2.0) return state.SkipWithError("the bare loop does not draw what the engine draws");
  double floor_ms = 0, engine_ms = 0;
  for (auto _ : state) {
    // Interleaved, so drift in the machine's speed hits both alike.
    auto t0 = std::chrono::steady_clock::now();
    floor.frame();
    renderer.finish();
    double f = ms_since(t0);
    auto t1 = std::chrono::steady_clock::now();
    renderer.draw(world);
    renderer.finish();
    double e = ms_since(t1);
    floor_ms += f, engine_ms += e;
    // Only the engine's time is reported as the benchmark's own, converted from milliseconds to
    // seconds; the floor's appears just in the counters.
    state.SetIterationTime(e / 1000.0);
  }
  double n = double(state.iterations());
  state.counters["floor_ms"] = floor_ms / n;
  state.counters["engine_ms"] = engine_ms / n;
  state.counters["ratio"] = floor_ms > 0 ? engine_ms / floor_ms : 0;
  state.counters["engine_draws"] = renderer.stats().draw_calls;
  state.counters["engine_quads"] = renderer.stats().quads;
  state.counters["floor_draws"] = floor.draw_calls();
  state.counters["differ_pct"] = differ_pct;
  const char* threads = std::getenv("LP_NUM_THREADS");
  state.SetLabel(std::string("LP_NUM_THREADS=") + (threads ? threads : "unset") + ", budget ratio <= 1.25");
}
BENCHMARK(BM_Frame1080p_300Sprites_200Particles_EngineVsBareSDL)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
