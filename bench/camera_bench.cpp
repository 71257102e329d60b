// What a live 1280x720 camera picture costs the main loop: a 1280x720 headless frame that draws
// the camera backdrop, once with the same picture as the frame before and once with a new one
// (published as the camera facility does, then uploaded by the renderer). The difference is the
// upload; at 30 pictures a second it falls on every other frame of a 60 Hz loop.
// Budget: under 1 ms per new picture. Run with LP_NUM_THREADS=2 (`make bench`).
#include <benchmark/benchmark.h>

#include "engine/camera.h"
#include "engine/picture.h"
#include "engine/platform/renderer.h"
#include "engine/platform/window.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/world.h"

namespace {

void camera_frame(benchmark::State& state, bool new_picture) {
  engine::platform::Window window;
  if (!window.open("bench", {1280, 720}, true)) return state.SkipWithError("no off-screen window");
  engine::platform::Renderer renderer(window);
  engine::World world;
  world.set_screen_size({1280, 720});
  auto* cam = world.create("Main Camera");
  cam->add<engine::Camera>()->orthographic_size = 5.0f;
  auto* plane = world.create("CameraPlane");
  plane->scale = {1.7778f, 1.7778f, 1.0f};
  auto* r = plane->add<engine::SpriteRenderer>();
  r->sprite = engine::make_sprite(std::make_shared<engine::Picture>(10, 10), {0.5f, 0.5f}, 1.0f);
  r->material = std::make_shared<engine::Material>();
  r->material->texture_scale = {0.5625f, 1.0f};
  auto picture = std::make_shared<engine::Picture>(1280, 720);
  // The camera's next picture waits in a buffer of its own; publishing swaps it in.
  std::vector<uint8_t> next(picture->rgba.size());
  for (size_t i = 0; i < next.size(); ++i) next[i] = uint8_t(i * 7), picture->rgba[i] = uint8_t(i * 3);
  r->material->main_texture = engine::make_sprite(picture);
  for (int i = 0; i < 3; ++i) world.step(), renderer.draw(world), world.end_frame(), renderer.finish();
  for (auto _ : state) {
    if (new_picture) std::swap(picture->rgba, next), ++picture->version;
    world.step();
    renderer.draw(world);
    world.end_frame();
    renderer.finish();
  }
}

void BM_CameraBackdrop_SamePicture(benchmark::State& s) { camera_frame(s, false); }
void BM_CameraBackdrop_NewPicture(benchmark::State& s) { camera_frame(s, true); }
BENCHMARK(BM_CameraBackdrop_SamePicture)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_CameraBackdrop_NewPicture)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
