// The banner carousel against a loopback server: the daily pass, the cache, the slideshow, the
// purge, and pictures the server gets wrong.
#include <fstream>

#include "banner_fixture.h"
#include "core/settings_keys.h"
#include "engine/camera.h"
#include "engine/render.h"
#include "promo/_banner.h"

namespace {

using namespace banner_test;

class Carousel : public BannerWorld {
 protected:
  // The server's files are "<base>/p.s.m.txt" and "<base>/p.s.m_<n>.png".
  void serve_text(const std::string& body) { server.route("/p.s.m.txt", {200, body}); }
  void serve_picture(int n, Route r) { server.route("/p.s.m_" + std::to_string(n) + ".png", std::move(r)); }

  _banner* start() {
    display = world->create("display");
    screen = display->add<engine::SpriteRenderer>();
    auto* o = world->create("_banner");
    auto* b = o->add<_banner>();
    b->URL_LOCATION = server.base();
    b->PACKAGE_NAME = "p", b->SIZE = "s", b->MARKET_NAME = "m";
    b->UrlMat = screen;
    b->banners = {display};
    b->SlideShowPause = 1.0f;
    banner = b;
    return b;
  }
  // The width of the picture on the display, 0 when none is shown.
  int slide() const {
    if (!display->active() || !screen->material || !screen->material->main_texture) return 0;
    return screen->material->main_texture->picture->width;
  }
  int stored(const settings::Key<int>& k) const { return settings::read(store, k); }
  bool pass_over() const { return !banner->sequence_running("getTxt") && !banner->sequence_running("DownloadImg") &&
                                  !banner->sequence_running("SaveImg") && !banner->sequence_running("DELETEALL"); }
  void cache_files(int n) {
    for (int i = 1; i <= n; ++i) std::ofstream(root / "data" / ("Com" + std::to_string(i) + ".png"), std::ios::binary) << png_of(40 + i);
  }

  engine::GameObject* display = nullptr;
  engine::SpriteRenderer* screen = nullptr;
  _banner* banner = nullptr;
};

TEST_F(Carousel, ThreePicturesAreCachedAndShownInTurn) {
  serve_text("hello");
  for (int n = 1; n <= 3; ++n) serve_picture(n, {200, png_of(10 * n)});
  start();
  run_until([&] { return stored(settings::maxNu) == 3 && slide() != 0; });
  EXPECT_EQ(files(), (std::vector<std::string>{"data/Com1.png", "data/Com2.png", "data/Com3.png"}));
  EXPECT_EQ(stored(settings::Last), 14);
  EXPECT_EQ(settings::read(store, settings::Links), "hello");
  EXPECT_TRUE(requested("/p.s.m_4.png"));
  std::vector<int> seen{slide()};
  while (seen.size() < 4) {
    run_until([&] { return slide() != 0 && slide() != seen.back(); });
    seen.push_back(slide());
  }
  EXPECT_EQ(seen, (std::vector<int>{10, 20, 30, 10}));
}

// The server's pictures may be far larger than the strip: each is cached, and shown, at the size
// the display is drawn at; a JPEG is cached as a PNG like any other.
TEST_F(Carousel, PicturesAreCachedAtTheSizeTheDisplayIsDrawnAt) {
  world->set_screen_size({1000, 500});
  world->create("Main Camera")->add<engine::Camera>();  // 10 world units high: 50 pixels a unit
  serve_text("x");
  serve_picture(1, {200, png_of(400, 100)});
  std::ifstream jpeg(std::filesystem::path(SALVO_SOURCE_DIR) / "tests/data/pictures/banner.jpg", std::ios::binary);
  serve_picture(2, {200, std::string((std::istreambuf_iterator<char>(jpeg)), std::istreambuf_iterator<char>())});
  start();
  // A 1 x 0.25 unit sprite: drawn 50 x 12.5 pixels.
  screen->sprite = engine::make_sprite(std::make_shared<engine::Picture>(100, 25), {0.5f, 0.5f}, 100.0f);
  run_until([&] { return stored(settings::maxNu) == 2 && slide() != 0; });
  struct Cached {
    const char* file;
    glm::ivec2 size;
  };
  for (const Cached& c : {Cached{"Com1.png", {52, 13}}, Cached{"Com2.png", {48, 20}}}) {
    SCOPED_TRACE(c.file);
    std::ifstream in(root / "data" / c.file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), error;
    ASSERT_EQ(bytes.substr(1, 3), "PNG");
    auto pic = engine::decode_picture(bytes, error);
    ASSERT_NE(pic, nullptr) << error;
    EXPECT_EQ(glm::ivec2(pic->width, pic->height), c.size);
  }
  EXPECT_EQ(slide(), 52);
}

TEST_F(Carousel, AGapOnTheServerEndsThePass) {
  serve_text("x");
  serve_picture(1, {200, png_of(10)});
  serve_picture(3, {200, png_of(30)});
  start();
  run_until([&] { return stored(settings::Last) == 14; });
  EXPECT_EQ(stored(settings::maxNu), 1);
  EXPECT_EQ(files(), std::vector<std::string>{"data/Com1.png"});
  EXPECT_FALSE(requested("/p.s.m_3.png"));
}

// Whatever picture 2 is, the pass keeps picture 1, stamps the day and writes nothing else.
TEST_F(Carousel, ABadPictureIsSkippedAndTheCacheStaysUsable) {
  std::ofstream(root / "outside.txt") << "left alone";
  std::string lying = png_of(4);
  lying[16] = char(0x7f);  // a width of 0x7f000004 pixels: far over the limit
  const std::pair<const char*, Route> faults[] = {
      {"404", {404, "no"}},
      {"500", {500, "no"}},
      {"half", {200, png_of(300, 300), Route::Mode::half}},
      {"drip", {200, png_of(8), Route::Mode::drip}},
      {"over the cap", {200, std::string(2 * 1024 * 1024, 'x'), Route::Mode::no_length}},
      {"lying header", {200, lying}},
      {"not a PNG", {200, "<html>a page, not a picture, long enough to look at</html>"}},
      {"redirect to file:", {302, "file://" + (root / "outside.txt").string(), Route::Mode::redirect}},
      {"redirect to ftp:", {302, "ftp://127.0.0.1/p.png", Route::Mode::redirect}},
  };
  for (const auto& [name, route] : faults) {
    SCOPED_TRACE(name);
    store.set_int(settings::Last.name, 0);
    fresh_world("2026-03-14");
    serve_text("x");
    serve_picture(1, {200, png_of(10)});
    serve_picture(2, route);
    start();
    double worst_ms = run_until([&] { return stored(settings::Last) == 14 && slide() != 0; }, 15.0);
    // A frame that waited would wait out the one-second stall limit; a loaded machine alone may
    // hold a frame back a few hundred milliseconds.
    EXPECT_LT(worst_ms, 750.0) << "a frame waited";
    EXPECT_EQ(stored(settings::maxNu), 1);
    EXPECT_EQ(slide(), 10);
    EXPECT_EQ(files(), (std::vector<std::string>{"data/Com1.png", "outside.txt"}));
    EXPECT_TRUE(log.contains("WWW Error: "));
    EXPECT_TRUE(opened.empty());
  }
}

TEST_F(Carousel, AMissingTextFileLeavesTheBannerHiddenForTheNextStart) {
  for (int status : {404, 500}) {
    SCOPED_TRACE(status);
    fresh_world("2026-03-14");
    server.route("/p.s.m.txt", {status, "no"});
    start();
    run_until([&] { return log.contains("NO TXT FILE FOUND :" + server.base() + "/p.s.m.txt"); });
    EXPECT_FALSE(display->active());
    EXPECT_EQ(stored(settings::Last), 0);
    EXPECT_EQ(stored(settings::maxNu), 0);
    EXPECT_FALSE(requested("_1.png"));
  }
}

TEST_F(Carousel, DeleteEmptiesTheCacheButOnlyAsTheWholeBody) {
  cache_files(2);
  serve_text("DELETE");
  serve_picture(1, {200, png_of(10)});
  start();
  run_until([&] { return banner->sequence_running("DELETEALL") == false && requested(".txt") && pass_over(); });
  EXPECT_TRUE(files().empty());
  EXPECT_EQ(settings::read(store, settings::Links), " ");
  EXPECT_EQ(stored(settings::Last), 0);
  EXPECT_FALSE(requested("_1.png"));

  fresh_world("2026-03-14");
  serve_text("DELETE\n");
  start();
  run_until([&] { return stored(settings::Last) == 14; });
  EXPECT_EQ(settings::read(store, settings::Links), "DELETE\n");
  EXPECT_EQ(files(), std::vector<std::string>{"data/Com1.png"});
}

// The freshness test compares the day of the month only.
TEST_F(Carousel, TheDayRuleLooksAtTheDayOfTheMonth) {
  struct Case {
    const char* today;
    int last;
    bool fetches;
  };
  const Case cases[] = {
      {"2026-03-14", 14, false},  // the same day
      {"2026-04-14", 14, false},  // a month later, the same day of the month
      {"2026-02-01", 31, true},   // across the month boundary
      {"2026-03-01", 28, true},   // the day after 28 February
      {"2026-03-15", 14, true},   // the next day
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.today);
    std::filesystem::remove_all(root / "data");
    std::filesystem::create_directories(root / "data");
    cache_files(2);
    store.set_int(settings::Last.name, c.last);
    store.set_int(settings::maxNu.name, 2);
    size_t before = server.requests().size();
    fresh_world(c.today);
    serve_text("t");
    serve_picture(1, {200, png_of(10)});
    start();
    if (c.fetches) {
      run_until([&] { return stored(settings::Last) != c.last && stored(settings::Last) != 0; });
      // The old cache went before the fetch: only the new picture 1 is left.
      EXPECT_EQ(files(), std::vector<std::string>{"data/Com1.png"});
      EXPECT_GT(server.requests().size(), before);
    } else {
      run_until([&] { return slide() != 0; });
      EXPECT_EQ(slide(), 41);  // the cached picture 1
      EXPECT_TRUE(log.contains("IS UPDATED"));
      EXPECT_EQ(server.requests().size(), before);
    }
  }
}

TEST_F(Carousel, DebugOnOnlyEmptiesTheCache) {
  cache_files(3);
  store.set_int(settings::Last.name, 14);
  serve_text("t");
  start()->DebugOn = true;
  run_until([&] { return log.contains("DELLETEDALL"); });
  EXPECT_TRUE(files().empty());
  EXPECT_EQ(stored(settings::Last), 0);
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
