#pragma once
// Keeps the GL driver from running ahead: a software rasteriser (llvmpipe) queues frame after
// frame when nothing waits for it, and each queued frame holds its own copy of the scene's
// commands. After every present the pacer fences the frame and waits for the one before it, so
// at most kFramesInFlight frames are with the driver at once: the one being prepared on the CPU
// and the one before it, still being drawn.
#include <deque>

struct SDL_Renderer;

namespace engine::platform {

class FramePacer {
 public:
  static constexpr int kFramesInFlight = 2;

  // `renderer` draws through OpenGL when `gl` is true (its context is current on this thread).
  void start(SDL_Renderer* renderer, bool gl);
  // Drops the fences; call while the renderer's context still lives.
  void stop();
  // Call right after each present.
  void frame_presented();
  // Frames presented and not yet known to be finished (below kFramesInFlight after a present).
  int in_flight() const { return int(fences_.size()); }
  // True when GL fences bound the queue; otherwise each frame is finished before the next.
  bool fenced() const { return fence_sync_ != nullptr; }

 private:
  using Sync = void*;
  void wait_oldest();

  SDL_Renderer* renderer_ = nullptr;
  bool gl_ = false;
  std::deque<Sync> fences_;
  // GL_ARB_sync entry points, looked up once.
  Sync (*fence_sync_)(unsigned condition, unsigned flags) = nullptr;
  unsigned (*client_wait_sync_)(Sync, unsigned flags, unsigned long long timeout_ns) = nullptr;
  void (*delete_sync_)(Sync) = nullptr;
  void (*flush_)() = nullptr;
};

}  // namespace engine::platform
