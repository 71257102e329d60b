/*
 * Runs the capture of each playing texture on its own thread and hands the pictures to the main
 * loop. play creates a Capture that worker and texture both hold; Cameras::update then publishes
 * the newest picture or notices a failure. Stopping only raises a flag and moves the Capture to
 * the retired list, where a later update joins the thread once it has finished. The Capture's
 * mutex guards the picture and the failure, while the two atomic flags can be read without it.
 */
#include "engine/camera_device.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/log.h"
#include "engine/picture.h"

namespace engine {

// What a capture worker and its texture share. The worker owns the stream; the texture reads
// `ready` and the failure under the lock.
struct CameraTexture::Capture {
  // Must be joined before the Capture dies, since destroying a joinable std::thread ends the
  // program; reap does it, or stop when the owner is gone.
  std::thread thread;
  std::atomic<bool> stop{false};
  std::atomic<bool> finished{false};
  std::mutex mutex;
  std::condition_variable read_done;  // after each read
  double caught_up = -1.0;            // the stream's, after its last read
  CameraFrame ready;
  // Set while `ready` holds a picture not yet taken. A slow main loop finds it overwritten by a
  // newer one, so pictures are skipped and never queued.
  bool fresh = false;
  bool failed = false;
  std::string error;
};

namespace {

void capture_loop(CameraTexture::Capture& c, CameraBackend& backend, const std::string& name) {
  std::string error;
  std::unique_ptr<CameraStream> stream = backend.open(name, error);
  if (!stream) {
    std::lock_guard lock(c.mutex);
    c.failed = true, c.error = error.empty() ? "it could not be opened" : error;
  }
  CameraFrame back;
  while (stream && !c.stop) {
    error.clear();
    // The 50 ms timeout brings the loop back to check `stop` even when the device sends nothing.
    CameraStream::Read r = stream->read(back, 50, error);
    {
      std::lock_guard lock(c.mutex);
      if (r == CameraStream::Read::frame) {
        std::swap(back, c.ready);  // the buffers go round; nothing is allocated per picture
        c.fresh = true;
      } else if (r == CameraStream::Read::lost) {
        c.failed = true, c.error = error.empty() ? "the device is gone" : error;
      }
      // Published after a read without a picture too, because a lockstep frame with no picture due
      // must also end its wait.
      c.caught_up = stream->caught_up();
    }
    c.read_done.notify_all();
    if (r == CameraStream::Read::lost) break;
  }
  // Closing comes before `finished` is set, so a reap that waits for that flag does not wait on
  // the device.
  stream.reset();  // the device closes here, on the worker
  {
    std::lock_guard lock(c.mutex);
    // Set under the lock although it is atomic: otherwise catch_up could test it, miss the
    // notification and sleep until its timeout.
    c.finished = true;
  }
  c.read_done.notify_all();
}

}  // namespace

// ---- CameraTexture ---------------------------------------------------------------------------

CameraTexture::CameraTexture(Cameras& owner, std::shared_ptr<CameraBackend> backend, CameraDeviceInfo info)
    : owner_(&owner), backend_(std::move(backend)), name_(std::move(info.name)), rotation_(info.rotation),
      picture_(std::make_shared<Picture>(kUnknownSize, kUnknownSize)), sprite_(make_sprite(picture_)) {}

CameraTexture::~CameraTexture() {
  stop();
}

void CameraTexture::play() {
  if (capture_) return;
  failure_.clear();
  playing_ = true;
  if (!backend_) {
    failure_ = "there is no camera on this machine";
    playing_ = false;
    log_error("camera \"" + name_ + "\" cannot start: " + failure_);
    return;
  }
  capture_ = std::make_shared<Capture>();
  // The worker holds its own references, so a texture may go while its device is still closing.
  capture_->thread = std::thread([c = capture_, b = backend_, n = name_] { capture_loop(*c, *b, n); });
  // In lockstep the device's first read happens at the frame it was started in, not whenever the
  // worker gets round to it.
  if (owner_ && owner_->clock_) catch_up(owner_->clock_->load());
}

void CameraTexture::catch_up(double now) {
  if (!capture_) return;
  std::unique_lock lock(capture_->mutex);
  // `caught_up` starts at -1, so even a wait for time 0 lasts until the first read. A failed or
  // finished worker ends the wait early, as it will read nothing more.
  capture_->read_done.wait_for(lock, std::chrono::seconds(5), [&] {
    return capture_->caught_up >= now || capture_->failed || capture_->finished;
  });
}

void CameraTexture::stop() {
  playing_ = false;
  if (!capture_) return;
  capture_->stop = true;
  // The move leaves capture_ null, so play can start a fresh worker while the old one is still
  // closing.
  if (owner_) owner_->retire(std::move(capture_));
  else capture_->thread.join(), capture_.reset();  // the facility is gone: nothing else will join
}

bool CameraTexture::is_playing() const { return playing_; }
int CameraTexture::width() const { return frames_ > 0 ? picture_->width : kUnknownSize; }
int CameraTexture::height() const { return frames_ > 0 ? picture_->height : kUnknownSize; }

void CameraTexture::update() {
  if (!capture_) return;
  bool failed = false;
  std::string error;
  {
    std::lock_guard lock(capture_->mutex);
    CameraFrame& f = capture_->ready;
    // A buffer too short for its stated size is dropped: 1280x720 needs 3,686,400 bytes.
    if (capture_->fresh && f.width > 0 && f.height > 0 && f.rgba.size() >= size_t(f.width) * size_t(f.height) * 4) {
      // The swap hands the old pixels back through `ready` for the worker to refill.
      std::swap(picture_->rgba, f.rgba);
      std::swap(picture_->width, f.width);
      std::swap(picture_->height, f.height);
      ++picture_->version;
      ++frames_;
    }
    capture_->fresh = false;
    // Copied out so that logging and stop run after the lock is released; stop gives the Capture
    // away.
    failed = capture_->failed, error = capture_->error;
  }
  if (!failed) return;
  failure_ = error;
  log_error("camera \"" + name_ + "\" " + (frames_ > 0 ? "stopped sending pictures: " : "cannot start: ") + error +
            (frames_ > 0 ? "; the picture stays as it was" : ""));
  stop();
}

// ---- Cameras ---------------------------------------------------------------------------------

Cameras::Cameras(std::shared_ptr<CameraBackend> backend) : backend_(std::move(backend)) {}

Cameras::~Cameras() {
  for (auto& w : textures_)
    if (auto t = w.lock()) {
      // Stopping while owner_ is still set retires the worker here for the reap below. Clearing
      // owner_ afterwards lets a texture that outlives this object join its own later workers.
      t->stop();
      t->owner_ = nullptr;
    }
  reap(true);
}

std::vector<CameraDeviceInfo> Cameras::devices() const {
  return backend_ ? backend_->devices() : std::vector<CameraDeviceInfo>{};
}

CameraTexturePtr Cameras::make_texture(const std::string& device_name) {
  CameraDeviceInfo info{device_name, false, 0};
  for (const CameraDeviceInfo& d : devices())
    if (d.name == device_name) info = d;
  // The constructor is private, so std::make_shared could not call it.
  CameraTexturePtr t(new CameraTexture(*this, backend_, info));
  textures_.push_back(t);
  return t;
}

bool Cameras::set_lockstep() {
  auto clock = std::make_shared<std::atomic<double>>(0.0);
  if (!backend_ || !backend_->follow_clock(clock)) return false;
  // Kept only once the backend has accepted it; a set clock_ is what makes play and update wait.
  clock_ = std::move(clock);
  return true;
}

void Cameras::update(double now_s) {
  reap(false);
  std::erase_if(textures_, [](const std::weak_ptr<CameraTexture>& w) { return w.expired(); });
  // The new time must be stored before any catch_up, or the workers would not yet know which
  // pictures are due.
  if (clock_) clock_->store(now_s);
  for (size_t i = 0; i < textures_.size(); ++i)  // by index: no copy per frame; update adds none
    if (auto t = textures_[i].lock()) {
      // Waiting first lets the update below publish this frame's picture rather than the previous
      // one.
      if (clock_) t->catch_up(now_s);
      t->update();
    }
}

bool Cameras::playing() const {
  return std::any_of(textures_.begin(), textures_.end(), [](const std::weak_ptr<CameraTexture>& w) {
    auto t = w.lock();
    return t && t->is_playing();
  });
}

int Cameras::workers() const {
  // Stopped workers count until they are joined, so the number can stay above zero for a while
  // after stop.
  int n = int(retired_.size());
  for (auto& w : textures_)
    if (auto t = w.lock(); t && t->capture_) ++n;
  return n;
}

void Cameras::retire(std::shared_ptr<CameraTexture::Capture> capture) { retired_.push_back(std::move(capture)); }

void Cameras::reap(bool wait) {
  std::erase_if(retired_, [wait](const std::shared_ptr<CameraTexture::Capture>& c) {
    // Without `wait`, a worker still closing its device is left for a later call, which keeps the
    // frame from blocking.
    if (!wait && !c->finished) return false;
    c->stop = true;
    c->thread.join();
    return true;
  });
}

// ---- the --camera choice ---------------------------------------------------------------------

std::shared_ptr<CameraBackend> make_cameras_from_option(const std::string& choice, std::string& error) {
  // Null with `error` untouched means no cameras by choice; an unknown word such as "webcam" gives
  // null with `error` set.
  if (choice == "none") return nullptr;
  if (choice == "synthetic") return std::make_shared<SyntheticCameras>();
  if (choice.empty() || choice.starts_with("/dev/")) return make_v4l2_cameras(choice);
  error = "unknown camera \"" + choice + "\": use synthetic, none or a V4L2 device such as /dev/video0";
  return nullptr;
}

}  // namespace engine
