// The banners where the menu shows them, in the real scene "main": the carousel in the strip
// under the main panel, the two rotators on the more-weapons page, filled from a loopback
// server; and the slideshows keep going while the gun side is shown.
#include <set>

#include "banner_fixture.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "promo/BannerDownloader.h"
#include "promo/banner_server.h"
#include "promo/links.h"

namespace {

using namespace banner_test;

class MenuBanners : public BannerWorld {
 protected:
  void SetUp() override {
    BannerWorld::SetUp();
    for (const char* name : {"salvo.wide.play", "rotor.one.play", "rotor.two.play"})
      for (int i = 1; i <= 3; ++i) server.route("/" + std::string(name) + "_" + std::to_string(i) + ".png", {200, png_of(10 * i)});
    server.route("/salvo.wide.play.txt", {200, "banners"});
    server.route("/rotor.one.play.txt", {200, "id=org.sample.one"});
    server.route("/rotor.two.play.txt", {200, "id=org.sample.two"});
    store.set_string("bannerUrl", server.base());
    // The scene needs the program's assets, which the fixture's world does not have.
    world = std::make_unique<engine::World>(std::vector<std::filesystem::path>{SALVO_ASSETS_DIR},
                                            engine::Services{.store = &store, .host = &host, .web = web.get()});
    world->time().fixed_dt = 1.0f / 60.0f;
    world->calendar().fix(*engine::Date::parse("2026-03-14"));
    ASSERT_TRUE(world->load_scene("main"));
    init1 = world->find("Init1");
    menu = world->find("InitMenu");
  }
  engine::GameObject* child(const char* path) const { return menu->find_path(path); }
  engine::GameObject* carousel() const { return init1->find_path("banner_spot/carousel_display"); }
  engine::SpriteRenderer* carousel_picture() const { return carousel()->get<engine::SpriteRenderer>(); }
  engine::GameObject *init1 = nullptr, *menu = nullptr;  // the menu side's roots
};

TEST_F(MenuBanners, TheStripAndTheMoreWeaponsPageFillFromTheServer) {
  engine::GameObject* one = child("Panel_main-menu2/MoreWeap/rotor_one_display");
  engine::GameObject* two = child("Panel_main-menu2/MoreWeap/rotor_two_display");
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  run_until([&] { return carousel()->active_self() && one->active_self() && two->active_self(); });
  ASSERT_TRUE(carousel()->active()) << "the strip is on the bare menu";
  ASSERT_NE(carousel_picture()->material, nullptr);
  EXPECT_NE(carousel_picture()->material->main_texture, nullptr);
  EXPECT_NE(one->get<engine::UiImage>()->sprite, nullptr);
  EXPECT_NE(two->get<engine::UiImage>()->sprite, nullptr);

  // The carousel's tap opens the first rotator's app; each rotator opens its own.
  carousel()->get<_bannerURL>()->openHere();
  one->get<banerUrl>()->openHere();
  two->get<banerUrl1>()->openHere();
  const std::string store_page(promo::kStoreDetails);
  EXPECT_EQ(opened, (std::vector<std::string>{store_page + "org.sample.one", store_page + "org.sample.one",
                                                store_page + "org.sample.two"}));
}

TEST_F(MenuBanners, TheSlideshowGoesOnWhileTheGunSideIsShown) {
  run_until([&] { return carousel()->active_self(); });
  ASSERT_TRUE(carousel()->active_self());
  // The menu side goes away as it does for the gun side.
  init1->set_active(false);
  menu->set_active(false);
  world->run_frames(2);
  EXPECT_FALSE(carousel()->active()) << "hidden with the menu side";
  // Whatever slide was on when the menu left, slides keep changing behind the gun side.
  std::set<const void*> seen;
  run_until([&] {
    if (auto& m = carousel_picture()->material; m && m->main_texture) seen.insert(m->main_texture.get());
    return seen.size() >= 2;
  }, 20.0);
  EXPECT_GE(seen.size(), 2u);
}

}  // namespace
