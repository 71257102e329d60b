// The web facility against a real HTTP server on loopback: every fault a server can send ends in
// an error text, never a crash, a held frame or a file outside the data folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "engine/log.h"
#include "engine/picture.h"
#include "engine/web.h"
#include "engine/world.h"
#include "../support/loopback_server.h"

namespace {

using testing_support::LoopbackServer;
using testing_support::Route;
using Clock = std::chrono::steady_clock;

std::string png_of(int w, int h) {
  engine::Picture p(w, h);
  p.set_pixel(0, 0, 0xff0000ffu);
  std::string error;
  return engine::encode_png(p, error);
}

uint32_t crc32_of(std::string_view bytes) {
  uint32_t c = 0xffffffffu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
  }
  return ~c;
}

void put_be32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(v >> (24 - 8 * i));
}

// A PNG whose header chunk, with a valid checksum, claims another size than its pixels have.
std::string png_claiming(uint32_t w, uint32_t h) {
  std::string b = png_of(4, 4);
  put_be32(b, 16, w);
  put_be32(b, 20, h);
  put_be32(b, 29, crc32_of(std::string_view(b).substr(12, 17)));
  return b;
}

// A picture of tests/data/pictures: 48x20, red on the left half, blue on the right.
std::string fixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(SALVO_SOURCE_DIR) / "tests/data/pictures" / name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string with_bytes(std::string b, size_t at, std::string_view put) {
  b.replace(at, put.size(), put);
  return b;
}

// Where a JPEG's frame header keeps its height and width (4 bytes, big-endian pairs), found by
// walking its segments from the start.
size_t jpeg_size_at(const std::string& jpeg) {
  auto at = [&](size_t i) { return size_t(uint8_t(jpeg[i])); };
  for (size_t i = 2; i + 9 < jpeg.size(); i += 2 + (at(i + 2) << 8 | at(i + 3)))
    if (at(i + 1) == 0xC0 || at(i + 1) == 0xC2) return i + 5;
  return 0;
}

// A PNG `w` x `h` whose left half is one colour and right half another.
std::string two_halves_png(int w, int h, uint32_t left, uint32_t right) {
  engine::Picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.set_pixel(x, y, x < w / 2 ? left : right);
  std::string error;
  return engine::encode_png(p, error);
}

class WebFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.running());
    dir = std::filesystem::temp_directory_path() / ("salvo-web-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "data");
    limits.low_speed_bytes = 64;
    limits.low_speed_seconds = 1;
    limits.text_bytes = 1024;
    limits.picture_bytes = 256 * 1024;
    limits.picture_side = 512;
    limits.picture_pixels = 512 * 256;
    web = std::make_unique<engine::Web>(dir / "data", limits);
    world = std::make_unique<engine::World>(std::vector<std::filesystem::path>{}, engine::Services{.web = web.get()});
  }
  void TearDown() override {
    world.reset();
    web.reset();
    std::filesystem::remove_all(dir);
  }

  // Steps frames until the request is done, timing each; returns the slowest frame in ms.
  double run_until_done(const engine::WebRequestPtr& req, double timeout_s = 20.0) {
    double worst = 0.0;
    auto start = Clock::now();
    while (!req->done() && std::chrono::duration<double>(Clock::now() - start).count() < timeout_s) {
      auto t = Clock::now();
      world->step();
      world->end_frame();
      worst = std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - t).count());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return worst;
  }

  std::vector<std::string> files_in_temp() const {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir))
      out.push_back(std::filesystem::relative(e.path(), dir).string());
    std::sort(out.begin(), out.end());
    return out;
  }

  LoopbackServer server;
  std::filesystem::path dir;
  engine::WebLimits limits;
  std::unique_ptr<engine::Web> web;
  std::unique_ptr<engine::World> world;
};

TEST_F(WebFaults, TextAndPictureArriveWhole) {
  server.route("/a.txt", {200, "id=org.example"});
  server.route("/a.png", {200, png_of(7, 3)});
  server.route("/moved.txt", {302, server.base() + "/a.txt", Route::Mode::redirect});
  auto text = web->get(server.base() + "/a.txt?q=1", engine::WebBody::text);
  auto pic = web->get(server.base() + "/a.png", engine::WebBody::picture);
  auto moved = web->get(server.base() + "/moved.txt", engine::WebBody::text);
  run_until_done(text), run_until_done(pic), run_until_done(moved);
  EXPECT_EQ(text->error(), "");
  EXPECT_EQ(text->text(), "id=org.example");
  ASSERT_EQ(pic->error(), "");
  EXPECT_EQ(pic->picture()->width, 7);
  EXPECT_EQ(pic->picture()->height, 3);
  EXPECT_EQ(moved->text(), "id=org.example") << moved->error();
}

TEST_F(WebFaults, EveryFaultEndsInAnErrorWithoutHoldingAFrame) {
  std::ofstream(dir / "secret.txt") << "must never be read";
  std::string big(limits.picture_bytes * 4, 'x');
  struct Case {
    const char* name;
    Route route;
    engine::WebBody body;
    const char* error_part;
  };
  const Case cases[] = {
      {"not_found", {404, "gone"}, engine::WebBody::text, "HTTP 404"},
      {"server_error", {500, "oops"}, engine::WebBody::text, "HTTP 500"},
      {"half_body", {200, std::string(4000, 'h'), Route::Mode::half}, engine::WebBody::bytes, "ransferred"},
      {"slow_drip", {200, std::string(200, 'd'), Route::Mode::drip}, engine::WebBody::text, "imeout"},
      {"over_cap_declared", {200, big}, engine::WebBody::picture, "over"},
      {"over_cap_undeclared", {200, big, Route::Mode::no_length}, engine::WebBody::picture, "over"},
      {"text_over_cap", {200, std::string(5000, 't')}, engine::WebBody::text, "over 1024 bytes"},
      {"png_huge_header", {200, png_claiming(100000, 100000)}, engine::WebBody::picture, "over the limit"},
      {"png_header_lies", {200, png_claiming(300, 200)}, engine::WebBody::picture, ""},
      {"not_a_picture", {200, "<html>not a picture at all, but long enough to pass</html>"}, engine::WebBody::picture,
       "not a picture this game reads"},
      {"png_over_pixel_limit", {200, png_claiming(500, 500)}, engine::WebBody::picture, "over the limit"},
      {"jpeg_huge_header", {200, with_bytes(fixture("banner.jpg"), jpeg_size_at(fixture("banner.jpg")), "\xff\xff\xff\xff")},
       engine::WebBody::picture, "a JPEG of 65535x65535 pixels, over the limit"},
      {"gif_huge_screen", {200, with_bytes(fixture("banner.gif"), 6, "\xff\xff\xff\xff")}, engine::WebBody::picture,
       "a GIF of 65535x65535 pixels"},
      {"webp_huge_header", {200, with_bytes(fixture("banner.webp"), 26, "\xff\x3f\xff\x3f")}, engine::WebBody::picture,
       "a WebP of 16383x16383 pixels"},
      {"jpeg_without_frame", {200, std::string("\xff\xd8\xff\xd9", 4) + std::string(40, '\0')}, engine::WebBody::picture,
       "a JPEG without its frame header"},
      {"gif_without_image", {200, fixture("banner.gif").substr(0, 30)}, engine::WebBody::picture, "a GIF without an image"},
      {"to_file", {302, "file://" + (dir / "secret.txt").string(), Route::Mode::redirect}, engine::WebBody::text, ""},
      {"to_ftp", {302, "ftp://127.0.0.1/x.png", Route::Mode::redirect}, engine::WebBody::picture, ""},
      {"to_gopher", {302, "gopher://127.0.0.1/x", Route::Mode::redirect}, engine::WebBody::text, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.route(std::string("/") + c.name, c.route);
    auto req = web->get(server.base() + "/" + c.name, c.body);
    double worst_ms = run_until_done(req);
    ASSERT_TRUE(req->done());
    EXPECT_NE(req->error(), "");
    EXPECT_NE(req->error().find(c.error_part), std::string::npos) << req->error();
    EXPECT_EQ(req->text(), "");
    EXPECT_EQ(req->picture(), nullptr);
    // A frame that waited would wait out the one-second stall limit; a loaded machine alone may
    // hold a frame back a few hundred milliseconds.
    EXPECT_LT(worst_ms, 750.0) << "a frame waited on the network";
  }
  EXPECT_EQ(files_in_temp(), (std::vector<std::string>{"data", "secret.txt"}));
}

TEST_F(WebFaults, OnlyHttpHttpsAndFileAddressesAreFetched) {
  for (std::string url : {"ftp://127.0.0.1/a", "gopher://x", "javascript:alert(1)", "relative/path"}) {
    auto req = web->get(url, engine::WebBody::text);
    run_until_done(req);
    EXPECT_NE(req->error(), "") << url;
  }
  std::ofstream(dir / "data" / "Com1.png", std::ios::binary) << png_of(2, 2);
  auto cached = web->get("file:" + (dir / "data").string() + "/Com1.png", engine::WebBody::picture);
  run_until_done(cached);
  EXPECT_EQ(cached->error(), "");
}

TEST_F(WebFaults, SavedPicturesLandUnderTheirNameOnlyInTheDataFolder) {
  auto pic = std::make_shared<engine::Picture>(5, 5);
  auto saved = web->save_png(pic, "Com1.png");
  auto escape = web->save_png(pic, "../Com9.png");
  auto hidden = web->save_png(pic, ".Com9.png");
  run_until_done(saved), run_until_done(escape), run_until_done(hidden);
  EXPECT_EQ(saved->error(), "");
  EXPECT_NE(escape->error(), "");
  EXPECT_NE(hidden->error(), "");
  EXPECT_EQ(files_in_temp(), (std::vector<std::string>{"data", "data/Com1.png"}));  // no temporary file left
  std::string error;
  EXPECT_FALSE(web->remove("../secret.txt", error));
  EXPECT_TRUE(web->remove("Com1.png", error)) << error;
  EXPECT_FALSE(web->remove("Com1.png", error));
}

// What a banner server may send besides PNG decodes to the same pixels, checked as a PNG is.
TEST_F(WebFaults, JpegGifAndWebpPicturesDecodeAsTheyAre) {
  for (const char* name : {"banner.jpg", "banner.gif", "banner.webp", "banner_lossless.webp"}) {
    SCOPED_TRACE(name);
    server.route(std::string("/") + name, {200, fixture(name)});
    auto req = web->get(server.base() + "/" + name, engine::WebBody::picture);
    run_until_done(req);
    ASSERT_EQ(req->error(), "");
    const engine::Picture& p = *req->picture();
    ASSERT_EQ(glm::ivec2(p.width, p.height), glm::ivec2(48, 20));
    uint32_t left = p.pixel(4, 10), right = p.pixel(44, 10);
    EXPECT_GT(left >> 24, 0xa0u) << std::hex << left;          // red
    EXPECT_GT((right >> 8) & 0xff, 0xa0u) << std::hex << right;  // blue
  }
}

// A picture larger than it is drawn comes back at the drawn size, averaged; transparent pixels
// lend it no colour. Smaller ones, or a request that names no size, keep theirs.
TEST_F(WebFaults, PicturesComeBackShrunkToTheSizeTheyAreDrawnAt) {
  server.route("/wide.png", {200, two_halves_png(400, 100, 0xff0000ffu, 0x0000ffffu)});
  // Every other column transparent black, the rest opaque white: half as wide is white at half alpha.
  engine::Picture stripes(64, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 64; x += 2) stripes.set_pixel(x, y, 0xffffffffu);
  std::string error;
  server.route("/stripes.png", {200, engine::encode_png(stripes, error)});
  struct Case {
    const char* path;
    glm::ivec2 cover, expect;
  };
  const Case cases[] = {
      {"/wide.png", {100, 20}, {100, 25}},   // the width decides: 100 wide covers 100x20
      {"/wide.png", {50, 50}, {200, 50}},    // the height decides
      {"/wide.png", {800, 10}, {400, 100}},  // never made larger
      {"/wide.png", {0, 0}, {400, 100}},
      {"/stripes.png", {32, 4}, {32, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.cover.x) + "x" + std::to_string(c.cover.y));
    auto req = web->get(server.base() + c.path, engine::WebBody::picture, c.cover);
    run_until_done(req);
    ASSERT_EQ(req->error(), "");
    const engine::Picture& p = *req->picture();
    EXPECT_EQ(glm::ivec2(p.width, p.height), c.expect);
    if (std::string(c.path) == "/wide.png") {
      EXPECT_EQ(p.pixel(0, p.height / 2), 0xff0000ffu);
      EXPECT_EQ(p.pixel(p.width - 1, p.height / 2), 0x0000ffffu);
    } else {
      EXPECT_EQ(p.pixel(5, 2), 0xffffff80u);
    }
  }
}

// A link planted in the data folder under the name the temporary file would take, or under the
// picture's own name, never makes the save write outside the folder.
TEST_F(WebFaults, APlantedLinkNeverTakesTheSaveOutsideTheDataFolder) {
  const std::filesystem::path outside = dir / "outside.txt", data = dir / "data";
  for (const char* planted : {"Com1.png.part", "Com1.png"}) {
    SCOPED_TRACE(planted);
    std::ofstream(outside) << "keep me";
    std::filesystem::remove(data / "Com1.png");
    std::filesystem::create_symlink(outside, data / planted);
    auto saved = web->save_png(std::make_shared<engine::Picture>(3, 2), "Com1.png");
    run_until_done(saved);
    EXPECT_EQ(saved->error(), "");
    std::ifstream in(outside);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "keep me");
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(data / "Com1.png")));
    auto back = web->get("file:" + data.string() + "/Com1.png", engine::WebBody::picture);
    run_until_done(back);
    ASSERT_EQ(back->error(), "");
    EXPECT_EQ(back->picture()->width, 3);
    std::filesystem::remove(data / planted);
  }
  // A leftover temporary file of a killed run is passed over too, never reused.
  std::ofstream(data / "Com2.png.part") << "left over";
  auto saved = web->save_png(std::make_shared<engine::Picture>(3, 2), "Com2.png");
  run_until_done(saved);
  EXPECT_EQ(saved->error(), "");
  EXPECT_EQ(files_in_temp(), (std::vector<std::string>{"data", "data/Com2.png", "data/Com2.png.part", "outside.txt"}));
}

TEST_F(WebFaults, OnlyHttpsAddressesOpen) {
  engine::LogCapture quiet;
  std::vector<std::string> opened;
  web->set_opener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  for (std::string url : {"http://example.org", "file:///etc/passwd", "javascript:alert(1)", "market://details?id=x",
                          "https://example.org/a b", "https://example.org/\"x"})
    EXPECT_FALSE(web->open_external(url)) << url;
  EXPECT_TRUE(web->open_external("https://play.google.com/store/apps/details?id=org.x"));
  EXPECT_EQ(opened, std::vector<std::string>{"https://play.google.com/store/apps/details?id=org.x"});
}

}  // namespace
