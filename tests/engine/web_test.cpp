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
      {"not_png", {200, "GIF89a not a png at all, but long enough to pass"}, engine::WebBody::picture, "not a PNG"},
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
    EXPECT_LT(worst_ms, 250.0) << "a frame waited on the network";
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
