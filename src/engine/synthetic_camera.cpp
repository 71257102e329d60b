// The synthetic camera: a moving test pattern, for tests and machines without a webcam. It
// behaves as a real device does where that matters: the first pictures come a few frames after
// opening, a device can be busy, refuse its format or be unplugged while it runs.
#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "engine/camera_device.h"

namespace engine {

struct SyntheticCameras::State {
  mutable std::mutex mutex;
  std::vector<SyntheticDevice> devices;
  std::map<std::string, Fault> faults;
  int open_streams = 0;
  CameraClock clock;  // null: pictures come by the wall clock

  Fault fault(const std::string& name) const {
    std::lock_guard lock(mutex);
    auto it = faults.find(name);
    return it == faults.end() ? Fault::none : it->second;
  }
};

namespace {

using Clock = std::chrono::steady_clock;

// Eight colour bars over a grey ramp, a white stripe sweeping across once every two seconds and
// a band of squares that counts the pictures; the front camera's bars run the other way, so a
// picture tells which device it came from.
void draw_pattern(CameraFrame& f, const SyntheticDevice& d, long n) {
  static constexpr uint32_t bars[8] = {0xC0C0C0, 0xC0C000, 0x00C0C0, 0x00C000,
                                       0xC000C0, 0xC00000, 0x0000C0, 0x101010};
  f.width = d.width, f.height = d.height;
  f.rgba.resize(size_t(f.width) * size_t(f.height) * 4);
  int stripe = int((n % 60) * f.width / 60), stripe_w = std::max(2, f.width / 40);
  int ramp_top = f.height * 2 / 3, band_top = f.height * 5 / 6;
  for (int y = 0; y < f.height; ++y) {
    uint8_t* row = f.rgba.data() + size_t(y) * size_t(f.width) * 4;
    for (int x = 0; x < f.width; ++x) {
      uint32_t rgb;
      if (x >= stripe && x < stripe + stripe_w) {
        rgb = 0xFFFFFF;
      } else if (y < ramp_top) {
        int bar = x * 8 / f.width;
        rgb = bars[d.info.front_facing ? 7 - bar : bar];
      } else if (y < band_top) {
        uint32_t g = uint32_t(x * 255 / std::max(1, f.width - 1));
        rgb = g << 16 | g << 8 | g;
      } else {
        int cell = x * 16 / f.width;  // the frame number in binary, 16 cells
        rgb = (n >> (15 - cell)) & 1 ? 0xF0F0F0 : 0x202020;
      }
      row[4 * x] = uint8_t(rgb >> 16), row[4 * x + 1] = uint8_t(rgb >> 8), row[4 * x + 2] = uint8_t(rgb);
      row[4 * x + 3] = 255;
    }
  }
}

class SyntheticStream : public CameraStream {
 public:
  SyntheticStream(std::shared_ptr<SyntheticCameras::State> s, SyntheticDevice d, CameraClock clock)
      : state_(std::move(s)), device_(std::move(d)), clock_(std::move(clock)), held_(device_.late_frames),
        period_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / std::max(1.0f, device_.fps)))),
        next_(Clock::now() + period_) {}
  ~SyntheticStream() override {
    std::lock_guard lock(state_->mutex);
    --state_->open_streams;
  }

  Read read(CameraFrame& out, int timeout_ms, std::string& error) override {
    if (state_->fault(device_.info.name) == SyntheticCameras::Fault::unplugged) {
      error = "it was unplugged";
      return Read::lost;
    }
    if (clock_) return read_by_clock(out, timeout_ms);
    auto now = Clock::now();
    if (now < next_) {
      std::this_thread::sleep_for(std::min<Clock::duration>(next_ - now, std::chrono::milliseconds(timeout_ms)));
      if (Clock::now() < next_) return Read::none;
    }
    next_ = std::max(next_ + period_, Clock::now());
    if (held_ > 0) return --held_, Read::none;
    draw_pattern(out, device_, count_++);
    return Read::frame;
  }

  double caught_up() const override { return caught_; }

 private:
  // Picture n is due 1/fps seconds of the clock after the one before, the first (held back ones
  // included) 1/fps after the first read. With nothing due, the read waits for the clock to move.
  Read read_by_clock(CameraFrame& out, int timeout_ms) {
    const double now = clock_->load(), period = 1.0 / std::max(1.0f, device_.fps);
    if (next_s_ < 0.0) next_s_ = now + period;
    if (now + 1e-9 < next_s_) {
      caught_ = now;
      auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
      while (clock_->load() == now && Clock::now() < until) std::this_thread::sleep_for(std::chrono::microseconds(200));
      return Read::none;
    }
    next_s_ += period;
    if (held_ > 0) return --held_, Read::none;
    draw_pattern(out, device_, count_++);
    return Read::frame;
  }

  CameraClock clock_;
  double next_s_ = -1.0, caught_ = -1.0;
  std::shared_ptr<SyntheticCameras::State> state_;
  SyntheticDevice device_;
  int held_;
  Clock::duration period_;
  Clock::time_point next_;
  long count_ = 0;
};

}  // namespace

std::vector<SyntheticDevice> SyntheticCameras::default_devices() {
  return {SyntheticDevice{{"Synthetic Front Camera", true, 0}},
          SyntheticDevice{{"Synthetic Rear Camera", false, 0}}};
}

SyntheticCameras::SyntheticCameras(std::vector<SyntheticDevice> devices) : state_(std::make_shared<State>()) {
  state_->devices = std::move(devices);
}

SyntheticCameras::~SyntheticCameras() = default;

void SyntheticCameras::set_fault(const std::string& name, Fault fault) {
  std::lock_guard lock(state_->mutex);
  state_->faults[name] = fault;
}

bool SyntheticCameras::follow_clock(CameraClock clock) {
  std::lock_guard lock(state_->mutex);
  state_->clock = std::move(clock);
  return true;
}

int SyntheticCameras::open_streams() const {
  std::lock_guard lock(state_->mutex);
  return state_->open_streams;
}

std::vector<CameraDeviceInfo> SyntheticCameras::devices() {
  std::lock_guard lock(state_->mutex);
  std::vector<CameraDeviceInfo> out;
  for (const SyntheticDevice& d : state_->devices) {
    auto it = state_->faults.find(d.info.name);
    if (it == state_->faults.end() || it->second != Fault::unplugged) out.push_back(d.info);
  }
  return out;
}

std::unique_ptr<CameraStream> SyntheticCameras::open(const std::string& name, std::string& error) {
  std::lock_guard lock(state_->mutex);
  auto it = std::find_if(state_->devices.begin(), state_->devices.end(),
                         [&](const SyntheticDevice& d) { return d.info.name == name; });
  auto fault = state_->faults.find(name);
  Fault f = fault == state_->faults.end() ? Fault::none : fault->second;
  if (it == state_->devices.end() || f == Fault::unplugged) return error = "no such device", nullptr;
  if (f == Fault::busy) return error = "the device is busy (another program is using it)", nullptr;
  if (f == Fault::refuses_format) return error = "the device offers no picture format Salvo reads (YUYV or MJPEG)", nullptr;
  ++state_->open_streams;
  return std::make_unique<SyntheticStream>(state_, *it, state_->clock);
}

}  // namespace engine
