#pragma once
// Turning what a webcam sends into RGBA: YUYV (4:2:2, BT.601 studio range, what most webcams
// send uncompressed) and MJPEG (a JPEG per picture, often without its Huffman tables).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/camera_device.h"

namespace engine::platform {

// `stride` is the bytes per source row (at least 2 x width); width must be even.
void yuyv_to_rgba(const uint8_t* src, int width, int height, int stride, CameraFrame& out);

// One decoder per capture worker (libjpeg-turbo handles are not shared between threads).
class MjpegDecoder {
 public:
  MjpegDecoder();
  ~MjpegDecoder();
  MjpegDecoder(const MjpegDecoder&) = delete;
  MjpegDecoder& operator=(const MjpegDecoder&) = delete;
  // False with `error` set for a damaged picture; `out` then holds no picture to show.
  bool decode(const uint8_t* data, size_t size, CameraFrame& out, std::string& error);

 private:
  void* handle_;
};

}  // namespace engine::platform
