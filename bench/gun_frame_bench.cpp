// MG4 and MG11 (a belt gun) at full automatic fire on the gun side of "main", the whole frame at 1920x1080 on the
// headless OpenGL path, two ways in the same run and alternating frame by frame:
//  - the engine: World::step, Renderer::draw, the GL work finished, World::end_frame;
//  - the floor: a bare SDL2 loop drawing that same frame's quads (sprites, particles and the
//    interface's images and labels) with SDL_RenderGeometry, from its own textures, one per
//    picture rasterised once at the size drawn, and its own vertex arrays.
// The floor takes the engine's draw list of the frame, so it draws exactly what the engine drew
// and pays nothing for the world, the projection or the sorting. Run with LP_NUM_THREADS=2.
// Budget: engine <= 1.25 x floor.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>
#include <unordered_map>

#include "engine/platform/renderer.h"
#include "engine/platform/sprite_source.h"
#include "engine/platform/text.h"
#include "engine/platform/window.h"
#include "bare_sdl.h"
#include "firing_gun.h"

namespace {

using engine::platform::DrawnQuad;

constexpr int kW = 1920, kH = 1080;

class Floor {
 public:
  Floor(SDL_Renderer* r, engine::Assets& assets) : r_(r), assets_(assets), text_(r) {}
  ~Floor() {
    for (auto& [key, t] : textures_) SDL_DestroyTexture(t.texture);
  }
  Floor(const Floor&) = delete;
  Floor& operator=(const Floor&) = delete;

  // Notes the size each picture is drawn at; `make_textures` then rasterises them once.
  void survey(const std::vector<DrawnQuad>& list) {
    for (const DrawnQuad& q : list) {
      const void* key = picture_key(q);
      if (!key) continue;
      Wanted& w = wanted_[key];
      w.quad = q;
      w.width = std::max(w.width, drawn_width(q));
    }
  }
  void make_textures() {
    for (auto& [key, w] : wanted_)
      if (!textures_.count(key)) textures_[key] = make_texture(w.quad, w.width);
  }

  // Takes a frame's list: its textures are looked up here, before the clock starts, as a bare
  // loop knows which texture each of its quads uses.
  void prepare(const std::vector<DrawnQuad>& list) {
    quads_.clear();
    late_ = 0;
    for (const DrawnQuad& q : list) {
      SDL_Texture* t = texture_for(q);
      if (t) quads_.push_back({t, &q});
    }
  }

  void frame() {
    runs_.begin();
    for (const Quad& q : quads_) {
      const DrawnQuad& d = *q.drawn;
      runs_.add(q.texture, d.additive, d.p, {d.color.r, d.color.g, d.color.b, d.color.a}, d.uv);
    }
    runs_.end();
  }

  int draw_calls() const { return runs_.draw_calls(); }
  int textures() const { return int(textures_.size()); }
  int late_textures() const { return late_total_; }  // made during the timed frames

 private:
  struct Texture {
    SDL_Texture* texture = nullptr;
    int width = 0;
  };
  struct Wanted {
    DrawnQuad quad;
    float width = 0;
  };
  struct Quad {
    SDL_Texture* texture;
    const DrawnQuad* drawn;
  };
  using TextKey = std::tuple<std::string, int, int, int>;

  static const void* picture_key(const DrawnQuad& q) {
    return q.picture ? static_cast<const void*>(q.picture.get()) : static_cast<const void*>(q.source.get());
  }
  static glm::vec2 natural(const DrawnQuad& q) {
    if (q.picture) return {float(q.picture->width), float(q.picture->height)};
    return glm::max(glm::vec2(q.source->natural), glm::vec2(1.0f));
  }
  // The whole picture's width in output pixels, from whichever edge of the quad says more.
  static float drawn_width(const DrawnQuad& q) {
    float du = std::abs(q.uv[1].x - q.uv[0].x), dv = std::abs(q.uv[3].y - q.uv[0].y);
    glm::vec2 nat = natural(q);
    float w = 1.0f;
    if (du > 1e-4f) w = std::max(w, glm::length(q.p[1] - q.p[0]) / du);
    if (dv > 1e-4f) w = std::max(w, glm::length(q.p[3] - q.p[0]) / dv * nat.x / nat.y);
    return std::min(w, 4096.0f);
  }

  SDL_Texture* texture_for(const DrawnQuad& q) {
    if (!q.text.empty()) {
      auto align = engine::platform::TextAlign(q.text_align);
      TextKey key{q.text, q.text_px, q.text_wrap, q.text_align};
      auto it = labels_.find(key);
      if (it != labels_.end()) return it->second;
      // The floor's own label textures stay for the whole run: it never lets them go.
      const auto* img = text_.get(assets_, q.text, q.text_px, q.text_wrap, align);
      return labels_[key] = img ? img->texture : nullptr;
    }
    const void* key = picture_key(q);
    if (!key) return nullptr;
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second.texture;
    ++late_, ++late_total_;
    return (textures_[key] = make_texture(q, drawn_width(q))).texture;
  }

  Texture make_texture(const DrawnQuad& q, float width) {
    engine::PicturePtr pic;
    std::string error;
    if (q.picture) pic = std::make_shared<engine::Picture>(*q.picture);
    else if (q.source->svg) pic = engine::rasterise_svg(q.source->svg_text, int(std::ceil(width)), error);
    else pic = q.source->bitmap;
    if (!pic) return {};
    return {bench::upload_picture(r_, *pic), pic->width};
  }


  SDL_Renderer* r_;
  engine::Assets& assets_;
  engine::platform::TextRenderer text_;
  std::unordered_map<const void*, Wanted> wanted_;
  std::unordered_map<const void*, Texture> textures_;
  std::map<TextKey, SDL_Texture*> labels_;
  std::vector<Quad> quads_;
  bench::QuadRuns runs_{r_};
  int late_ = 0, late_total_ = 0;
};

double ms_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

std::vector<uint8_t> grab(SDL_Renderer* r) {
  std::vector<uint8_t> px(size_t(kW) * kH * 4);
  SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), kW * 4);
  return px;
}

// The share of pixels not left black by the clear.
double drawn_pct(const std::vector<uint8_t>& a) {
  size_t drawn = 0;
  for (size_t i = 0; i < a.size(); i += 4) drawn += (a[i] | a[i + 1] | a[i + 2]) != 0;
  return 100.0 * double(drawn) / double(kW * kH);
}

// The share of pixels where some colour channel differs by more than 48 of 255.
double differ_pct(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t differ = 0;
  for (size_t i = 0; i < a.size(); i += 4)
    for (size_t c = 0; c < 3; ++c)
      if (std::abs(int(a[i + c]) - int(b[i + c])) > 48) {
        ++differ;
        break;
      }
  return 100.0 * double(differ) / double(kW * kH);
}

struct EngineFrame {
  bench::FiringGun& gun;
  engine::platform::Renderer& renderer;
  void operator()() {
    if (bulletsNo::Bullets < 3) gun.reload();
    gun.world.step();
    renderer.draw(gun.world);
    renderer.finish();
    gun.world.end_frame();
  }
};

void BM_FullAutoWholeFrameVsBareSDL(benchmark::State& state, int weapon) {
  engine::platform::Window window;
  if (!window.open("bench", {kW, kH}, true)) return state.SkipWithError("no off-screen window");
  engine::platform::Renderer renderer(window);
  bench::FiringGun gun(weapon);
  if (!gun.world.find("trigger")) return state.SkipWithError("the gun did not open");
  gun.world.set_screen_size(window.size());
  gun.reload();
  std::vector<DrawnQuad> list;
  renderer.record_draws(&list);
  EngineFrame engine_frame{gun, renderer};
  Floor floor(window.sdl_renderer(), gun.world.assets());

  // Several magazines' worth, so every picture, size and counter label has been seen.
  for (int i = 0; i < 300; ++i) engine_frame(), floor.survey(list);
  floor.make_textures();
  floor.prepare(list);
  floor.frame();
  renderer.finish();
  int late_before = floor.late_textures();

  // Both must draw the same picture, or the comparison means nothing.
  renderer.draw(gun.world);
  auto engine_px = grab(window.sdl_renderer());
  floor.prepare(list);
  floor.frame();
  auto floor_px = grab(window.sdl_renderer());
  // Most of this frame is background: the difference is held against the pixels drawn.
  double drawn = drawn_pct(engine_px), differ = differ_pct(engine_px, floor_px);
  if (drawn < 5.0) return state.SkipWithError("the engine drew almost nothing");
  if (differ > 0.02 * drawn) return state.SkipWithError("the bare loop does not draw what the engine draws");

  double floor_ms = 0, engine_ms = 0;
  int texts = 0, quads = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    engine_frame();
    double e = ms_since(t0);
    floor.prepare(list);
    auto t1 = std::chrono::steady_clock::now();
    floor.frame();
    renderer.finish();
    double f = ms_since(t1);
    engine_ms += e, floor_ms += f;
    state.SetIterationTime(e / 1000.0);
  }
  for (const DrawnQuad& q : list) texts += !q.text.empty(), ++quads;
  double n = double(std::max<int64_t>(1, state.iterations()));
  state.counters["engine_ms"] = engine_ms / n;
  state.counters["floor_ms"] = floor_ms / n;
  state.counters["ratio"] = floor_ms > 0 ? engine_ms / floor_ms : 0;
  state.counters["quads"] = quads;
  state.counters["labels"] = texts;
  state.counters["engine_draws"] = renderer.stats().draw_calls;
  state.counters["floor_draws"] = floor.draw_calls();
  state.counters["floor_textures"] = floor.textures();
  state.counters["floor_late_textures"] = floor.late_textures() - late_before;
  state.counters["objects"] = double(gun.world.live_objects());
  state.counters["differ_pct"] = differ;
  state.counters["drawn_pct"] = drawn;
  renderer.record_draws(nullptr);
  const char* threads = std::getenv("LP_NUM_THREADS");
  state.SetLabel(std::string("LP_NUM_THREADS=") + (threads ? threads : "unset") + ", budget ratio <= 1.25");
}
BENCHMARK_CAPTURE(BM_FullAutoWholeFrameVsBareSDL, MG4, bench::kMG4)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK_CAPTURE(BM_FullAutoWholeFrameVsBareSDL, MG11, bench::kMG11)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
