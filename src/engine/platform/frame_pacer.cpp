#include "engine/platform/frame_pacer.h"

#include <SDL.h>

namespace engine::platform {
namespace {
constexpr unsigned kSyncGpuCommandsComplete = 0x9117;
constexpr unsigned kSyncFlushCommandsBit = 0x1;
constexpr unsigned kTimeoutExpired = 0x911B;
// A fence is waited on in steps of 0.1 s for at most 10 s: a hung driver must not hang the game.
constexpr unsigned long long kWaitStepNs = 100'000'000;

template <typename F>
void look_up(F& f, const char* name) {
  f = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}
}  // namespace

void FramePacer::start(SDL_Renderer* renderer, bool gl) {
  renderer_ = renderer;
  gl_ = gl;
  // EGL hands out an address for any name, so the extension is asked for, not the pointer.
  if (!gl || !SDL_GL_ExtensionSupported("GL_ARB_sync")) return;
  look_up(fence_sync_, "glFenceSync");
  look_up(client_wait_sync_, "glClientWaitSync");
  look_up(delete_sync_, "glDeleteSync");
  look_up(flush_, "glFlush");
  if (!fence_sync_ || !client_wait_sync_ || !delete_sync_ || !flush_) fence_sync_ = nullptr;
}

void FramePacer::stop() {
  for (Sync s : fences_) delete_sync_(s);
  fences_.clear();
  renderer_ = nullptr;
}

void FramePacer::frame_presented() {
  if (!renderer_ || !gl_) return;  // the software renderer draws before present returns
  if (!fence_sync_) {
    // No fences: reading a pixel back finishes the frame.
    Uint32 pixel = 0;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    return;
  }
  if (Sync s = fence_sync_(kSyncGpuCommandsComplete, 0)) fences_.push_back(s);
  flush_();
  while (int(fences_.size()) >= kFramesInFlight) wait_oldest();
}

void FramePacer::wait_oldest() {
  Sync s = fences_.front();
  for (int steps = 0; steps < 100 && client_wait_sync_(s, kSyncFlushCommandsBit, kWaitStepNs) == kTimeoutExpired;)
    ++steps;
  delete_sync_(s);
  fences_.pop_front();
}

}  // namespace engine::platform
