// Device cameras: live textures over the synthetic backend (late size, faults, on and off many
// times), the V4L2 backend's refusals, and its YUYV and MJPEG decoding on generated pictures.
#include <dirent.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include "engine/camera_device.h"
#include "engine/log.h"
#include "engine/picture.h"
#include "engine/platform/camera_decode.h"
#include "engine/render.h"

namespace {

using engine::CameraTexture;
using engine::Cameras;
using engine::SyntheticCameras;
using Fault = SyntheticCameras::Fault;

constexpr const char* kFront = "Synthetic Front Camera";
constexpr const char* kRear = "Synthetic Rear Camera";

// Runs the facility's main-loop step until `done` holds or thirty seconds of real time pass: the
// capture worker may get little of a loaded machine, and a wait that holds returns at once.
bool pump_until(Cameras& cams, const std::function<bool()>& done) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < end) {
    cams.update();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

int entries(const char* dir) {
  int n = 0;
  if (DIR* d = opendir(dir)) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

class CameraDeviceTest : public ::testing::Test {
 protected:
  std::shared_ptr<SyntheticCameras> synthetic = std::make_shared<SyntheticCameras>();
  Cameras cams{synthetic};
  engine::LogCapture log;
};

TEST_F(CameraDeviceTest, ListsTheFrontAndTheRearDevice) {
  auto list = cams.devices();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, kFront);
  EXPECT_TRUE(list[0].front_facing);
  EXPECT_EQ(list[1].name, kRear);
  EXPECT_FALSE(list[1].front_facing);
}

TEST_F(CameraDeviceTest, SizeArrivesLateThenThePictureMoves) {
  auto cam = cams.make_texture(kRear);
  cam->play();
  EXPECT_TRUE(cam->is_playing());
  cams.update();
  EXPECT_EQ(cam->width(), CameraTexture::kUnknownSize);  // nothing has come from the device yet
  EXPECT_EQ(cam->height(), CameraTexture::kUnknownSize);
  ASSERT_TRUE(pump_until(cams, [&] { return cam->frames_received() > 0; }));
  EXPECT_EQ(cam->width(), 1280);
  EXPECT_EQ(cam->height(), 720);
  const engine::Picture& pic = *cam->sprite()->picture;
  EXPECT_EQ(pic.pixel(1279, 10) >> 8, 0x101010u);  // the rear camera's last bar is near-black
  uint64_t version = pic.version;
  ASSERT_TRUE(pump_until(cams, [&] { return pic.version > version; }));
  cam->stop();
  EXPECT_FALSE(cam->is_playing());
  EXPECT_EQ(log.count(engine::LogLevel::error), 0);
}

// In lockstep the pictures follow the frames' clock, not the wall clock: the first (after three
// held back, at 30 a second) is there in the frame at 4/30 s and not before, and one more comes
// every second frame at 60 Hz, however slowly the frames run or the worker is scheduled.
TEST_F(CameraDeviceTest, InLockstepEachFrameHasThePicturesDueByItsTime) {
  ASSERT_TRUE(cams.set_lockstep());
  auto cam = cams.make_texture(kFront);
  cams.update(0.0);
  cam->play();
  for (int frame = 1; frame <= 30; ++frame) {
    double t = frame / 60.0;
    if (frame % 7 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(40));  // a slow frame
    cams.update(t);
    long due = frame < 8 ? 0 : 1 + (frame - 8) / 2;
    EXPECT_EQ(cam->frames_received(), due) << "frame " << frame;
  }
  cam->stop();
  EXPECT_FALSE(Cameras().set_lockstep());  // nothing to follow a clock without a backend
  EXPECT_EQ(log.count(engine::LogLevel::error), 0);
}

TEST_F(CameraDeviceTest, ADeviceThatCannotOpenStopsWithAClearLine) {
  struct Case {
    Fault fault;
    const char* says;
  } cases[] = {
      {Fault::busy, "busy"},
      {Fault::refuses_format, "YUYV or MJPEG"},
  };
  for (const Case& c : cases) {
    log.clear();
    synthetic->set_fault(kFront, c.fault);
    auto cam = cams.make_texture(kFront);
    cam->play();
    ASSERT_TRUE(pump_until(cams, [&] { return !cam->is_playing(); })) << c.says;
    EXPECT_NE(cam->failure().find(c.says), std::string::npos) << cam->failure();
    EXPECT_TRUE(log.contains("camera \"Synthetic Front Camera\" cannot start")) << c.says;
    EXPECT_EQ(cam->width(), CameraTexture::kUnknownSize);
  }
  EXPECT_TRUE(pump_until(cams, [&] { return cams.workers() == 0; }));
}

TEST_F(CameraDeviceTest, UnpluggedWhilePlayingFreezesAndRecoversWhenTurnedOnAgain) {
  auto cam = cams.make_texture(kRear);
  cam->play();
  ASSERT_TRUE(pump_until(cams, [&] { return cam->frames_received() > 0; }));
  synthetic->set_fault(kRear, Fault::unplugged);
  ASSERT_TRUE(pump_until(cams, [&] { return !cam->is_playing(); }));
  EXPECT_TRUE(log.contains("stopped sending pictures: it was unplugged; the picture stays as it was"));
  EXPECT_TRUE(cams.devices().size() == 1);  // gone from the list too
  uint64_t frozen = cam->sprite()->picture->version;
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  cams.update();
  EXPECT_EQ(cam->sprite()->picture->version, frozen);
  EXPECT_EQ(cam->width(), 1280);  // the last picture stays

  synthetic->set_fault(kRear, Fault::none);
  auto again = cams.make_texture(kRear);
  again->play();
  EXPECT_TRUE(pump_until(cams, [&] { return again->frames_received() > 0; }));
}

TEST_F(CameraDeviceTest, FiftyTimesOnAndOffLeavesNothingBehind) {
  int fds = entries("/proc/self/fd"), threads = entries("/proc/self/task");
  for (int i = 0; i < 50; ++i) {
    auto cam = cams.make_texture(i % 2 ? kFront : kRear);
    cam->play();
    if (i % 10 == 0) pump_until(cams, [&] { return cam->frames_received() > 0; });
    cam->stop();
    cams.update();
  }
  ASSERT_TRUE(pump_until(cams, [&] { return cams.workers() == 0; }));
  EXPECT_EQ(synthetic->open_streams(), 0);
  EXPECT_EQ(entries("/proc/self/fd"), fds);
  EXPECT_EQ(entries("/proc/self/task"), threads);
}

TEST(CameraFacility, WithoutABackendThereIsNothingToPlay) {
  engine::LogCapture log;
  Cameras none;
  EXPECT_TRUE(none.devices().empty());
  auto cam = none.make_texture("");
  cam->play();
  EXPECT_FALSE(cam->is_playing());
  EXPECT_TRUE(log.contains("there is no camera on this machine"));
}

TEST(CameraFacility, TheCameraChoice) {
  struct Case {
    const char* choice;
    bool backend, error;
  } cases[] = {{"synthetic", true, false}, {"none", false, false}, {"/dev/video7", true, false},
               {"", true, false}, {"webcam", false, true}, {"video0", false, true}};
  for (const Case& c : cases) {
    std::string error;
    auto b = engine::make_cameras_from_option(c.choice, error);
    EXPECT_EQ(bool(b), c.backend) << c.choice;
    EXPECT_EQ(!error.empty(), c.error) << c.choice;
  }
}

// No webcam here: a node that is not a V4L2 device is what the backend must refuse cleanly.
TEST(V4l2Cameras, ANodeThatIsNoCameraIsNotListedAndLeaksNothing) {
  engine::LogCapture log;
  int fds = entries("/proc/self/fd");
  for (const char* node : {"/dev/null", "/dev/video63"}) {
    Cameras cams(engine::make_v4l2_cameras(node));
    EXPECT_TRUE(cams.devices().empty()) << node;
    auto cam = cams.make_texture(std::string("USB Camera (") + node + ")");
    cam->play();
    ASSERT_TRUE(pump_until(cams, [&] { return !cam->is_playing(); })) << node;
    EXPECT_EQ(cam->failure(), "no such device");
  }
  EXPECT_EQ(entries("/proc/self/fd"), fds);
}

// ---- decoding ----------------------------------------------------------------------------------

TEST(CameraDecode, YuyvStudioRangeToRgba) {
  struct Case {
    uint8_t y, u, v;
    uint32_t rgb;
  } cases[] = {
      {16, 128, 128, 0x000000},   {235, 128, 128, 0xFFFFFF}, {126, 128, 128, 0x808080},
      {81, 90, 240, 0xFF0000},    {145, 54, 34, 0x00FF00},   {41, 240, 110, 0x0000FF},
      {0, 0, 0, 0x008700},        {255, 255, 255, 0xFF7DFF},  // out of range clamps, no wrap
  };
  for (const Case& c : cases) {
    // Two pixels sharing U and V, the second a step brighter; rows padded past the picture.
    uint8_t src[2][8] = {{c.y, c.u, c.y, c.v, 1, 2, 3, 4}, {c.y, c.u, c.y, c.v, 9, 9, 9, 9}};
    engine::CameraFrame out;
    engine::platform::yuyv_to_rgba(&src[0][0], 2, 2, 8, out);
    ASSERT_EQ(out.width, 2);
    ASSERT_EQ(out.rgba.size(), 16u);
    for (int p = 0; p < 4; ++p) {
      const uint8_t* px = &out.rgba[4 * p];
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(px[k], (c.rgb >> (16 - 8 * k)) & 0xFF, 2) << int(c.y) << " " << int(c.u) << " " << int(c.v);
      EXPECT_EQ(px[3], 255);
    }
  }
}

// A test picture as a webcam's MJPEG: quadrants of colour, encoded by libjpeg-turbo.
std::vector<uint8_t> encode_jpeg(int w, int h, std::vector<uint8_t>& rgba) {
  rgba.resize(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
      p[0] = x < w / 2 ? 220 : 20, p[1] = y < h / 2 ? 200 : 40, p[2] = 90, p[3] = 255;
    }
  tjhandle tj = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  EXPECT_EQ(tjCompress2(tj, rgba.data(), w, 0, h, TJPF_RGBA, &jpeg, &size, TJSAMP_422, 90, 0), 0);
  std::vector<uint8_t> out(jpeg, jpeg + size);
  tjFree(jpeg);
  tjDestroy(tj);
  return out;
}

// Webcams leave the Huffman tables out of each picture; the decoder must supply the standard ones.
std::vector<uint8_t> without_huffman_tables(const std::vector<uint8_t>& jpeg) {
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
  size_t i = 2;
  while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF && jpeg[i + 1] != 0xDA) {
    size_t len = size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
    if (jpeg[i + 1] != 0xC4) out.insert(out.end(), jpeg.begin() + long(i), jpeg.begin() + long(i + 2 + len));
    i += 2 + len;
  }
  out.insert(out.end(), jpeg.begin() + long(i), jpeg.end());
  return out;
}

TEST(CameraDecode, MjpegWithAndWithoutHuffmanTables) {
  std::vector<uint8_t> rgba;
  std::vector<uint8_t> jpeg = encode_jpeg(64, 48, rgba);
  std::vector<uint8_t> bare = without_huffman_tables(jpeg);
  ASSERT_LT(bare.size(), jpeg.size());
  engine::platform::MjpegDecoder decoder;
  for (const auto* data : {&jpeg, &bare}) {
    engine::CameraFrame out;
    std::string error;
    ASSERT_TRUE(decoder.decode(data->data(), data->size(), out, error)) << error;
    ASSERT_EQ(out.width, 64);
    ASSERT_EQ(out.height, 48);
    int worst = 0;  // away from the quadrant edges, where JPEG blurs
    for (int y : {5, 40})
      for (int x : {5, 58})
        for (int k = 0; k < 4; ++k)
          worst = std::max(worst, std::abs(int(out.rgba[(size_t(y) * 64 + x) * 4 + k]) - int(rgba[(size_t(y) * 64 + x) * 4 + k])));
    EXPECT_LE(worst, 6);
  }
}

TEST(CameraDecode, ADamagedMjpegPictureIsRefused) {
  std::vector<uint8_t> rgba;
  std::vector<uint8_t> jpeg = encode_jpeg(32, 32, rgba);
  engine::platform::MjpegDecoder decoder;
  engine::CameraFrame out;
  std::string error;
  std::vector<uint8_t> junk(jpeg.size(), 0x5A);
  EXPECT_FALSE(decoder.decode(junk.data(), junk.size(), out, error));
  EXPECT_NE(error.find("damaged MJPEG"), std::string::npos);
  EXPECT_FALSE(decoder.decode(jpeg.data(), 10, out, error));  // cut off inside the header
}

}  // namespace
