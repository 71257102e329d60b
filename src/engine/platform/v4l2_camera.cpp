// Webcams through V4L2, the kernel's video interface: a small capture loop of its own with
// memory-mapped buffers. YUYV pictures are converted, MJPEG pictures decoded (camera_decode.h).
// Everything but the device list runs on the capture worker.
#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/camera_device.h"
#include "engine/platform/camera_decode.h"

namespace engine {

namespace {

// These are wishes only: the driver may settle on another picture size and buffer count, and the
// code below goes by its answers.
constexpr int kWantWidth = 1280, kWantHeight = 720, kBuffers = 4;

// Repeats a call that a signal interrupted, so a -1 seen by the callers is a real failure with its
// errno still set.
int xioctl(int fd, unsigned long request, void* arg) {
  int r;
  do r = ioctl(fd, request, arg);
  while (r == -1 && errno == EINTR);
  return r;
}

std::string why(int err, const std::string& path) {
  if (err == EBUSY) return "the device is busy (another program is using it)";
  if (err == EACCES || err == EPERM) return "no permission to open " + path + " (is this user in the video group?)";
  if (err == ENOENT || err == ENODEV || err == ENXIO) return "no such device";
  return std::strerror(err);
}

// A webcam faces the user unless its name says otherwise.
bool faces_user(const std::string& card) {
  // Works on a lower-case copy, so "Rear Camera" matches "rear". The unsigned char matters:
  // tolower is undefined for negative values, which bytes outside ASCII can be.
  std::string n = card;
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return n.find("rear") == std::string::npos && n.find("back") == std::string::npos &&
         n.find("world") == std::string::npos;
}

// The capture device at `path`, or nothing (not a V4L2 node, no capture, cannot open).
bool probe(const std::string& path, CameraDeviceInfo& out) {
  int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  v4l2_capability cap{};
  bool ok = xioctl(fd, VIDIOC_QUERYCAP, &cap) == 0;
  ::close(fd);
  if (!ok) return false;
  // `capabilities` covers the whole physical device, `device_caps` just this node. A webcam's
  // metadata node would pass as a capture device by the first.
  uint32_t caps = cap.capabilities & V4L2_CAP_DEVICE_CAPS ? cap.device_caps : cap.capabilities;
  if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) return false;
  // strnlen stops at the end of the field if the driver left no terminating zero.
  std::string card(reinterpret_cast<const char*>(cap.card), strnlen(reinterpret_cast<const char*>(cap.card), sizeof cap.card));
  // V4l2Cameras::open() cuts the path back out of this "(path)" tail, so the two must change
  // together.
  out = {card + " (" + path + ")", faces_user(card), 0};
  return true;
}

// One open camera. start() may fail at any step and cleans up nothing itself: the members record
// how far it got, and the destructor undoes just that much.
class V4l2Stream : public CameraStream {
 public:
  // The order matters: capture stops before the memory it fills is unmapped, and the mappings go
  // before the request for 0 buffers, which frees them in the driver and can be refused while they
  // are mapped.
  ~V4l2Stream() override {
    if (fd_ < 0) return;
    if (streaming_) {
      v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      xioctl(fd_, VIDIOC_STREAMOFF, &type);
    }
    for (auto& b : buffers_) munmap(b.start, b.length);
    v4l2_requestbuffers req{};
    req.count = 0, req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE, req.memory = V4L2_MEMORY_MMAP;
    xioctl(fd_, VIDIOC_REQBUFS, &req);
    ::close(fd_);
  }

  bool start(const std::string& path, std::string& error) {
    path_ = path;
    fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // The comma operator stores the text and then yields false; the other error returns here work
    // the same way.
    if (fd_ < 0) return error = why(errno, path), false;
    uint32_t format = pick_format();
    if (!format) return error = "the device offers no picture format Salvo reads (YUYV or MJPEG)", false;
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = kWantWidth, fmt.fmt.pix.height = kWantHeight;
    fmt.fmt.pix.pixelformat = format, fmt.fmt.pix.field = V4L2_FIELD_ANY;
    if (xioctl(fd_, VIDIOC_S_FMT, &fmt) != 0) return error = why(errno, path), false;
    // VIDIOC_S_FMT overwrites `fmt` with what the driver chose, so from here on its values count,
    // not the wanted ones.
    format_ = fmt.fmt.pix.pixelformat;
    if (format_ != V4L2_PIX_FMT_YUYV && format_ != V4L2_PIX_FMT_MJPEG)
      return error = "the device refused the picture format", false;
    width_ = int(fmt.fmt.pix.width), height_ = int(fmt.fmt.pix.height);
    // YUYV takes 2 bytes a pixel, so a 1280 pixel row is at least 2560 bytes even if the driver
    // reports less; a longer, padded row is kept.
    stride_ = int(std::max<uint32_t>(fmt.fmt.pix.bytesperline, fmt.fmt.pix.width * 2));
    // Two neighbouring YUYV pixels share their colour values, so an odd width would end in half a
    // pair.
    if (width_ <= 0 || height_ <= 0 || (format_ == V4L2_PIX_FMT_YUYV && width_ % 2)) return error = "the device gave an unusable picture size", false;
    ask_frame_rate();
    return map_buffers(error) && stream_on(error);
  }

  // Waits at most `timeout_ms`. Read::none covers a timeout, a signal and a damaged picture, after
  // which reading can go on; Read::lost comes with a text in `error`.
  Read read(CameraFrame& out, int timeout_ms, std::string& error) override {
    pollfd p{fd_, POLLIN, 0};
    int r = poll(&p, 1, timeout_ms);
    if (r == 0 || (r < 0 && errno == EINTR)) return Read::none;
    if (r < 0 || p.revents & (POLLERR | POLLHUP | POLLNVAL)) return error = "it was unplugged", Read::lost;
    v4l2_buffer buf{};
    buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE, buf.memory = V4L2_MEMORY_MMAP;
    if (xioctl(fd_, VIDIOC_DQBUF, &buf) != 0) {
      // The descriptor is non-blocking, so an empty queue shows up here as EAGAIN instead of a
      // wait.
      if (errno == EAGAIN) return Read::none;
      return error = errno == ENODEV || errno == EIO ? "it was unplugged" : std::strerror(errno), Read::lost;
    }
    // The index is checked before it is used. convert() reads the mapped memory directly, so it
    // must finish before the buffer is queued again and the driver may overwrite it.
    bool got = buf.index < buffers_.size() && !(buf.flags & V4L2_BUF_FLAG_ERROR) && convert(buffers_[buf.index], buf.bytesused, out);
    // Damaged pictures give their buffer back too; otherwise each would take one out of
    // circulation until capture stalled.
    if (xioctl(fd_, VIDIOC_QBUF, &buf) != 0) return error = "it was unplugged", Read::lost;
    return got ? Read::frame : Read::none;  // a damaged picture is skipped
  }

 private:
  struct Buffer {
    void* start = nullptr;
    size_t length = 0;
  };

  uint32_t pick_format() {
    bool yuyv = false, mjpeg = false;
    v4l2_fmtdesc d{};
    d.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // The driver fails the call for the first index past its last format, which ends the loop.
    for (d.index = 0; xioctl(fd_, VIDIOC_ENUM_FMT, &d) == 0; ++d.index) {
      yuyv |= d.pixelformat == V4L2_PIX_FMT_YUYV;
      mjpeg |= d.pixelformat == V4L2_PIX_FMT_MJPEG;
    }
    // MJPEG first: most webcams give 1280x720 at 30 fps only compressed, over USB 2.
    return mjpeg ? V4L2_PIX_FMT_MJPEG : yuyv ? V4L2_PIX_FMT_YUYV : 0;
  }

  void ask_frame_rate() {  // a wish; a device that cannot keeps its own rate
    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Seconds per frame as a fraction: 1/30 s is 30 frames a second.
    parm.parm.capture.timeperframe = {1, 30};
    xioctl(fd_, VIDIOC_S_PARM, &parm);
  }

  // Maps each buffer and queues it at once, so the driver has somewhere to write when stream_on()
  // starts it. `req.count` comes back as the number really granted, which may differ from
  // kBuffers.
  bool map_buffers(std::string& error) {
    v4l2_requestbuffers req{};
    req.count = kBuffers, req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE, req.memory = V4L2_MEMORY_MMAP;
    if (xioctl(fd_, VIDIOC_REQBUFS, &req) != 0) return error = why(errno, path_), false;
    if (req.count < 2) return error = "the device gave too few buffers", false;
    for (uint32_t i = 0; i < req.count; ++i) {
      v4l2_buffer buf{};
      buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE, buf.memory = V4L2_MEMORY_MMAP, buf.index = i;
      if (xioctl(fd_, VIDIOC_QUERYBUF, &buf) != 0) return error = why(errno, path_), false;
      void* start = mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buf.m.offset);
      if (start == MAP_FAILED) return error = why(errno, path_), false;
      // Recorded before it is queued, so the destructor unmaps it even if queueing fails.
      buffers_.push_back({start, buf.length});
      if (xioctl(fd_, VIDIOC_QBUF, &buf) != 0) return error = why(errno, path_), false;
    }
    return true;
  }

  bool stream_on(std::string& error) {
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(fd_, VIDIOC_STREAMON, &type) != 0) return error = why(errno, path_), false;
    streaming_ = true;
    return true;
  }

  bool convert(const Buffer& b, uint32_t used, CameraFrame& out) {
    auto* data = static_cast<const uint8_t*>(b.start);
    // A driver that reports 0 bytes used is taken to have filled the buffer; a count beyond the
    // mapping is cut to its length.
    size_t size = std::min<size_t>(used ? used : b.length, b.length);
    if (format_ == V4L2_PIX_FMT_MJPEG) {
      std::string ignored;  // a damaged picture now and then is normal over USB
      return decoder_.decode(data, size, out, ignored);
    }
    // The last row needs no padding: 1280x720 with a stride of 2624 needs 2624 * 719 + 2560 =
    // 1889216 bytes, 64 fewer than 720 full strides.
    if (size < size_t(stride_) * size_t(height_ - 1) + size_t(width_) * 2) return false;  // cut short
    platform::yuyv_to_rgba(data, width_, height_, stride_, out);
    return true;
  }

  std::string path_;
  int fd_ = -1;
  uint32_t format_ = 0;
  int width_ = 0, height_ = 0, stride_ = 0;
  bool streaming_ = false;
  std::vector<Buffer> buffers_;
  platform::MjpegDecoder decoder_;
};

class V4l2Cameras : public CameraBackend {
 public:
  explicit V4l2Cameras(std::string device) : device_(std::move(device)) {}

  // Probes afresh on each call. A configured device that fails the probe gives an empty list, not
  // a search for another.
  std::vector<CameraDeviceInfo> devices() override {
    std::vector<CameraDeviceInfo> out;
    for (const std::string& path : candidates()) {
      CameraDeviceInfo info;
      if (probe(path, info)) {
        out.push_back(info);
        break;  // the first capture device only
      }
    }
    return out;
  }

  std::unique_ptr<CameraStream> open(const std::string& name, std::string& error) override {
    // The node is the name's "(/dev/videoN)" tail; only a node the list offers is opened.
    for (const CameraDeviceInfo& d : devices()) {
      if (d.name != name) continue;
      auto stream = std::make_unique<V4l2Stream>();
      // "Cam (/dev/video0)" has its last '(' at 4 and 17 characters, so 11 are taken from 5:
      // "/dev/video0". Searching from the end skips brackets in the card's own name.
      if (!stream->start(name.substr(name.rfind('(') + 1, name.size() - name.rfind('(') - 2), error)) return nullptr;
      return stream;
    }
    error = "no such device";
    return nullptr;
  }

  std::string describe() const override { return device_.empty() ? "V4L2" : "V4L2 " + device_; }

 private:
  std::vector<std::string> candidates() const {
    if (!device_.empty()) return {device_};
    std::vector<std::string> nodes;
    // Numbers can have gaps after unplugging, so a missing node does not end the search.
    for (int i = 0; i < 64; ++i)
      if (std::string p = "/dev/video" + std::to_string(i); std::filesystem::exists(p)) nodes.push_back(p);
    return nodes;
  }

  std::string device_;
};

}  // namespace

std::shared_ptr<CameraBackend> make_v4l2_cameras(const std::string& device) {
  return std::make_shared<V4l2Cameras>(device);
}

}  // namespace engine
