#include "engine/platform/camera_decode.h"

#include <algorithm>

#include <turbojpeg.h>

#include "engine/platform/shared_library.h"

namespace engine::platform {

namespace {

// libjpeg-turbo's calls, looked up when the first webcam sends JPEG pictures: a start without one
// never loads the library.
struct TurboJpeg {
  decltype(&::tjInitDecompress) init_decompress = nullptr;
  decltype(&::tjDestroy) destroy = nullptr;
  decltype(&::tjDecompressHeader3) decompress_header = nullptr;
  decltype(&::tjDecompress2) decompress = nullptr;
  decltype(&::tjGetErrorCode) error_code = nullptr;
  decltype(&::tjGetErrorStr2) error_text = nullptr;
  std::string error;  // why JPEG pictures cannot be decoded; empty when every call was found
};

const TurboJpeg& turbojpeg() {
  static const TurboJpeg lib = [] {
    TurboJpeg t;
    SharedLibrary so("libjpeg-turbo", {"libturbojpeg.so.0"});
    so.find(t.init_decompress, "tjInitDecompress");
    so.find(t.destroy, "tjDestroy");
    so.find(t.decompress_header, "tjDecompressHeader3");
    so.find(t.decompress, "tjDecompress2");
    so.find(t.error_code, "tjGetErrorCode");
    so.find(t.error_text, "tjGetErrorStr2");
    t.error = so.error();
    return t;
  }();
  return lib;
}

inline uint8_t clamp8(int v) { return uint8_t(std::clamp(v, 0, 255)); }

// BT.601 studio range in 16.16 fixed point: Y 16..235, U and V 16..240.
inline void put_rgb(uint8_t* px, int c, int d, int e) {
  px[0] = clamp8((c + 104597 * e + 32768) >> 16);
  px[1] = clamp8((c - 25675 * d - 53279 * e + 32768) >> 16);
  px[2] = clamp8((c + 132201 * d + 32768) >> 16);
  px[3] = 255;
}

}  // namespace

void yuyv_to_rgba(const uint8_t* src, int width, int height, int stride, CameraFrame& out) {
  out.width = width, out.height = height;
  out.rgba.resize(size_t(width) * size_t(height) * 4);
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = src + size_t(y) * size_t(stride);
    uint8_t* px = out.rgba.data() + size_t(y) * size_t(width) * 4;
    for (int x = 0; x + 1 < width; x += 2, s += 4, px += 8) {
      int d = s[1] - 128, e = s[3] - 128;
      put_rgb(px, 76309 * (s[0] - 16), d, e);
      put_rgb(px + 4, 76309 * (s[2] - 16), d, e);
    }
  }
}

MjpegDecoder::MjpegDecoder() : handle_(turbojpeg().error.empty() ? turbojpeg().init_decompress() : nullptr) {}
MjpegDecoder::~MjpegDecoder() {
  if (handle_) turbojpeg().destroy(static_cast<tjhandle>(handle_));
}

bool MjpegDecoder::decode(const uint8_t* data, size_t size, CameraFrame& out, std::string& error) {
  const TurboJpeg& tj = turbojpeg();
  if (!tj.error.empty()) return error = "MJPEG pictures cannot be decoded: " + tj.error, false;
  auto h = static_cast<tjhandle>(handle_);
  if (!h) return error = "the JPEG decoder could not start", false;
  int w = 0, ht = 0, sub = 0, space = 0;
  if (tj.decompress_header(h, data, (unsigned long)size, &w, &ht, &sub, &space) != 0 || w <= 0 || ht <= 0)
    return error = std::string("a damaged MJPEG picture: ") + tj.error_text(h), false;
  out.rgba.resize(size_t(w) * size_t(ht) * 4);  // the same size every picture: no allocation
  // A warning (a picture cut short, extra bytes) still gives a picture; only a fatal error does not.
  if (tj.decompress(h, data, (unsigned long)size, out.rgba.data(), w, 0, ht, TJPF_RGBA, TJFLAG_FASTDCT) != 0 &&
      tj.error_code(h) == TJERR_FATAL)
    return error = std::string("a damaged MJPEG picture: ") + tj.error_text(h), false;
  out.width = w, out.height = ht;
  return true;
}

}  // namespace engine::platform
