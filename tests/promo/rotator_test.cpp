// The banner rotators, their tap handlers and openUrl against a loopback server: the store
// identifier a server sends is checked before any link opens, and the taps are reported.
#include "banner_fixture.h"
#include "engine/behaviour.h"
#include "engine/ui.h"
#include "promo/BannerDownloader.h"
#include "promo/banner_server.h"
#include "promo/links.h"

namespace {

using namespace banner_test;

std::vector<std::string> g_heard;

// Stands in for the gun scene controller that openUrl sends back to the menu.
class rotator_test_init : public engine::Behaviour {
 public:
  void btn_menu_back() { g_heard.push_back("btn_menu_back"); }
};
SALVO_CLASS(rotator_test_init) { c.op("btn_menu_back", &rotator_test_init::btn_menu_back); }

const std::string kStore(promo::kStoreDetails);

// A test serves a text file and numbered pictures, starts a rotator on them and steps frames until
// its state shows. Taps go through a separate object that is handed no pointer to the rotator;
// what the two have in common is the static fields of the rotator's class, such as appToOpen.
class Rotator : public BannerWorld {
 protected:
  void SetUp() override {
    BannerWorld::SetUp();
    g_heard.clear();
  }
  void serve(const std::string& name, const std::string& body, std::vector<Route> pictures) {
    server.route("/" + name + ".txt", {200, body});
    // Pictures are numbered from 1, so pictures[0] is served as "<name>_1.png".
    for (size_t i = 0; i < pictures.size(); ++i) server.route("/" + name + "_" + std::to_string(i + 1) + ".png", pictures[i]);
  }
  // A rotator on the server files "<name>.txt" and "<name>_<i>.png", name = "p.s.<market>".
  template <class R> R* start(const std::string& market, engine::GameObject*& shown) {
    shown = world->create("display_" + market);
    shown->add<engine::UiImage>();
    auto* r = world->create("rotator_" + market)->add<R>();
    r->URL_LOCATIONS = {server.base()};
    // With market "m" these make "p.s.m". The name given to serve must be "p.s." plus this market,
    // or the rotator asks for files that have no route.
    r->PACKAGE_NAME = "p", r->SIZE = "s", r->MARKET_NAME = market;
    r->banners = {shown};
    r->intervalTime = 1;
    return r;
  }
  // Null until the rotator puts a picture on the display. The reference follows the live image, so
  // a test that compares slides must keep copies, as `seen` does below.
  const engine::SpritePtr& showing(engine::GameObject* display) const { return display->get<engine::UiImage>()->sprite; }
  // Calls the handler directly on a new object, with no pointer input and no frame stepped, so its
  // effects can be checked on the next line.
  template <class Handler> void tap() { world->create("tap")->add<Handler>()->openHere(); }
};

TEST_F(Rotator, OnlyACheckedStoreIdentifierOpens) {
  struct Case {
    const char* body;
    const char* app;     // appToOpen as the text file gave it
    const char* opens;   // the store page that opens after the prefix, or null for none
  };
  // The identifier is the text between the first '=' and the next one: "key=org.salvo_two=ignored"
  // gives "org.salvo_two", whatever the key. A trailing newline stays in appToOpen but is left out
  // of the link. A quote, slash, question mark, percent sign, space or non-ASCII letter refuses
  // the whole identifier; it is not stripped out to make the rest usable.
  const Case cases[] = {
      {"id=org.salvo.one", "org.salvo.one", "org.salvo.one"},
      {"id=org.salvo.one\n", "org.salvo.one\n", "org.salvo.one"},
      {"key=org.salvo_two=ignored", "org.salvo_two", "org.salvo_two"},
      {"id=org.x\"onload", "org.x\"onload", nullptr},
      {"id=../../evil/path", "../../evil/path", nullptr},
      {"id=org.x?id", "org.x?id", nullptr},
      {"id=org%2Fx", "org%2Fx", nullptr},
      {"id=org x", "org x", nullptr},
      {"id=org.\xc5\xa1ljiva", "org.\xc5\xa1ljiva", nullptr},
      {"id=", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    fresh_world("2026-03-14");
    // didFinishDownload, appToOpen and linkToOpen are static and outlive the world. Without the
    // reset, a refused case could find the link of the case before it.
    engine::Registry::instance().reset_class_fields();
    // Both lists belong to the fixture, and fresh_world clears just the log.
    opened.clear(), host.calls.clear();
    serve("p.s.m", c.body, {{200, png_of(10)}, {200, png_of(20)}, {200, png_of(30)}});
    engine::GameObject* display = nullptr;
    start<BannerDownloader>("m", display);
    run_until([&] { return BannerDownloader::didFinishDownload && showing(display); });
    EXPECT_EQ(BannerDownloader::appToOpen, c.app);
    tap<banerUrl>();
    std::vector<std::string> want;
    if (c.opens) want.push_back(kStore + c.opens);
    EXPECT_EQ(opened, want);
    EXPECT_EQ(BannerDownloader::linkToOpen, c.opens ? kStore + c.opens : "");
    // The event goes out even when the link is refused, and carries the identifier as received:
    // for "id=org.salvo.one\n" the newline is in the event though not in the link.
    EXPECT_EQ(host.calls, std::vector<std::string>{"callFlurry_single [ Baner0: " + std::string(c.app) + " Loc 0 ] "});
  }
}

// A hostile identifier reaches the log escaped as the refusal shows it; the event keeps it as the
// server sent it.
TEST_F(Rotator, AHostileIdentifierIsLoggedEscaped) {
  // The literal is 11 bytes: "org.x", escape, "[2J", bell and delete. The zero byte is added as a
  // string of length one because a plain C string would end at it. With the newline the identifier
  // is 13 bytes.
  const std::string hostile = std::string("org.x\x1b[2J\a\x7f", 11) + std::string(1, '\0') + "\n";
  serve("p.s.m", "id=" + hostile, {{200, png_of(10)}, {200, png_of(20)}, {200, png_of(30)}});
  engine::GameObject* display = nullptr;
  start<BannerDownloader>("m", display);
  run_until([&] { return BannerDownloader::didFinishDownload && showing(display); });
  // Shows that the zero byte and the newline survived the fetch; had they been cut off, the
  // escaping checks below would prove less.
  ASSERT_EQ(BannerDownloader::appToOpen, hostile);
  // Leaves just the tap's own lines for the search for a raw escape byte below.
  log.clear();
  tap<banerUrl>();
  EXPECT_TRUE(log.contains("Baner0: org.x%1B%5B2J%07%7F%00%0A Loc 0")) << log.lines().back().text;
  for (const auto& l : log.lines())
    EXPECT_EQ(l.text.find('\x1b'), std::string::npos) << l.text;
  EXPECT_EQ(host.calls, std::vector<std::string>{"callFlurry_single [ Baner0: " + hostile + " Loc 0 ] "});
}

TEST_F(Rotator, ATextFileWithoutAnIdentifierStopsBeforeAnyDownload) {
  for (const char* body : {"no equals sign", ""}) {
    SCOPED_TRACE(body);
    fresh_world("2026-03-14");
    serve("p.s.m", body, {{200, png_of(10)}});
    engine::GameObject* display = nullptr;
    start<BannerDownloader>("m", display);
    run_until([&] { return log.contains("no store identifier"); });
    // Half a second of game time after the refusal gives a late download the chance to show up in
    // the server's requests.
    run_game_seconds(0.5f);
    EXPECT_FALSE(display->active());
    EXPECT_FALSE(requested("_1.png"));
    tap<banerUrl>();
    EXPECT_TRUE(opened.empty());
  }
}

TEST_F(Rotator, ThreePicturesRotateEachForTheInterval) {
  serve("p.s.m", "id=a.b", {{200, png_of(10)}, {200, png_of(20)}, {200, png_of(30)}});
  engine::GameObject* display = nullptr;
  auto* r = start<BannerDownloader>("m", display);
  run_until([&] { return display->active() && showing(display); });
  // Stops the test here if a picture is missing, since s[0] to s[2] are read below.
  ASSERT_EQ(r->bannerSprites.size(), 3u);
  std::vector<engine::SpritePtr> seen{showing(display)};
  float since = world->time().time;
  // Four slides are needed to see the wrap from the third picture back to the first. If a slide
  // never changes, run_until gives up after its time limit and the same sprite is added again, so
  // the test fails instead of hanging.
  while (seen.size() < 4) {
    run_until([&] { return showing(display) != seen.back(); });
    seen.push_back(showing(display));
    // Measured in game time, so a slow machine does not matter. The margin of 0.05 s is three
    // frames of 1/60 s.
    EXPECT_NEAR(world->time().time - since, 1.0f, 0.05f);
    since = world->time().time;
  }
  const auto& s = r->bannerSprites;
  EXPECT_EQ(seen, (std::vector<engine::SpritePtr>{s[0], s[1], s[2], s[0]}));
  // Every request address is new.
  for (const auto& req : server.requests()) EXPECT_NE(req.find("?q="), std::string::npos) << req;
}

TEST_F(Rotator, AFailedPictureLeavesTheOtherTwoAlternating) {
  serve("p.s.m", "id=a.b", {{200, png_of(10)}, {200, "not a picture at all, only words"}, {200, png_of(30)}});
  engine::GameObject* display = nullptr;
  auto* r = start<BannerDownloader>("m", display);
  run_until([&] { return display->active() && showing(display); });
  // Picture 2 arrives with status 200 but does not decode. It leaves no empty slot in
  // bannerSprites, and picture 3 is still fetched, unlike in the carousel, where a gap ends the
  // pass.
  ASSERT_EQ(r->bannerSprites.size(), 2u);
  std::vector<engine::SpritePtr> seen{showing(display)};
  while (seen.size() < 3) {
    run_until([&] { return showing(display) != seen.back(); });
    seen.push_back(showing(display));
  }
  EXPECT_EQ(seen, (std::vector<engine::SpritePtr>{r->bannerSprites[0], r->bannerSprites[1], r->bannerSprites[0]}));
}

TEST_F(Rotator, NoPictureAtAllKeepsTheDisplaysHidden) {
  // The third body is 2 MiB, over the 512 KiB picture limit that fresh_world sets.
  serve("p.s.m", "id=a.b", {{404, "no"}, {500, "no"}, {200, std::string(2 * 1024 * 1024, 'x')}});
  engine::GameObject* display = nullptr;
  start<BannerDownloader>("m", display);
  // The flag means that the pass is over, not that it found something: it is set here with no
  // picture loaded.
  run_until([&] { return BannerDownloader::didFinishDownload; });
  // Longer than the one-second interval, so a slide change would have had time to show the
  // display.
  run_game_seconds(1.5f);
  EXPECT_FALSE(display->active());
  EXPECT_EQ(files(), std::vector<std::string>{});  // a rotator writes nothing
}

TEST_F(Rotator, TwoRotatorClassesKeepTheirOwnLinksAndReportTheirTaps) {
  serve("p.s.a", "id=org.first", {{200, png_of(10)}, {200, png_of(20)}, {200, png_of(30)}});
  serve("p.s.b", "id=org.second", {{200, png_of(11)}, {200, png_of(21)}, {200, png_of(31)}});
  engine::GameObject *first = nullptr, *second = nullptr;
  start<BannerDownloader>("a", first);
  start<BannerDownloader1>("b", second);
  run_until([&] { return showing(first) && showing(second); });
  // The second rotator is tapped first, so a link shared between the classes would show up as a
  // wrong or repeated page.
  tap<banerUrl1>();
  tap<banerUrl>();
  // This handler opens the first rotator's app, but its event carries the banner index in place of
  // the identifier.
  tap<_bannerURL>();
  EXPECT_EQ(opened, (std::vector<std::string>{kStore + "org.second", kStore + "org.first", kStore + "org.first"}));
  // bannerIndex can be read after the taps because no frame has run since, so it still has the
  // value that the handler reported.
  EXPECT_EQ(host.calls, (std::vector<std::string>{
                            "callFlurry_single [ Baner1: org.second Loc 0 ] ",
                            "callFlurry_single [ Baner0: org.first Loc 0 ] ",
                            "callFlurry_single [ Baner: " + std::to_string(BannerDownloader::bannerIndex) + " ] ",
                        }));
  EXPECT_TRUE(log.contains("Baner1: org.second Loc 0"));
}

TEST_F(Rotator, ATapBeforeTheTextFileOpensNothing) {
  // No rotator was started and SetUp reset the class fields, so there is no identifier to open.
  tap<banerUrl>();
  tap<_bannerURL>();
  EXPECT_TRUE(opened.empty());
}

TEST_F(Rotator, OpenUrlLeavesTheGunSceneForThisAppsStorePageEachTimeItIsShown) {
  world->create("_init")->add<rotator_test_init>();
  auto* o = world->create("store_link");
  o->add<openUrl>();
  world->run_frames(1);
  const std::string own = kStore + std::string(promo::kOwnStoreId);
  EXPECT_EQ(g_heard, std::vector<std::string>{"btn_menu_back"});
  EXPECT_EQ(opened, std::vector<std::string>{own});
  EXPECT_FALSE(o->active_self()) << "hidden again, so that the next showing is a new one";

  // A later showing gets no first frame of its own and still does the same.
  o->set_active(true);
  // Activation alone must not open the link again; that waits for a frame.
  EXPECT_EQ(opened.size(), 1u) << "not within the activation itself";
  world->run_frames(2);
  EXPECT_EQ(g_heard, (std::vector<std::string>{"btn_menu_back", "btn_menu_back"}));
  EXPECT_EQ(opened, (std::vector<std::string>{own, own}));
  EXPECT_FALSE(o->active_self());
}

TEST_F(Rotator, OffTheDeviceNoEventIsSent) {
  // Still records through RecordingHost, so an event sent in spite of on_device() would be seen.
  struct OffDevice : RecordingHost {
    bool on_device() const override { return false; }
  } off;
  world->set_host(&off);
  tap<banerUrl>();
  EXPECT_TRUE(off.calls.empty());
  // `off` is destroyed when this body ends, before TearDown destroys the world, so the world must
  // let go of it first.
  world->set_host(nullptr);
}

}  // namespace
