// The mirror on the real gun side of "main": a mirrored frame is the plain frame turned left to
// right pixel for pixel wherever the scene is drawn; the interface is left as it reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/targets.h"
#include "core/save_load_GlobalSettings.h"
#include "core/settings_keys.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/picture.h"
#include "engine/platform/renderer.h"
#include "engine/platform/window.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "shared/weapon_tables.h"
#include "view/mirror.h"

namespace {

constexpr glm::ivec2 kScreen{640, 360};

class MirrorFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SALVO_RASTER_CACHE", "off", 1);
    ASSERT_TRUE(window.open("mirror test", kScreen, true));
    renderer = std::make_unique<engine::platform::Renderer>(window);
    save_load_GlobalSettings::vr_Oruzja.clear();
    for (int i = 0; i < weapon_tables::kWeapons; ++i) save_load_GlobalSettings::vr_Oruzja.push_back(i);
  }
  void TearDown() override { mirror::mirorBool = false; }

  // MG4 opened on the gun side with the mirror toggle as asked, drawn once it has settled.
  engine::PicturePtr gun_frame(bool mirrored) {
    engine::LogCapture quiet;
    world = std::make_unique<engine::World>(std::vector<std::filesystem::path>{SALVO_ASSETS_DIR});
    world->set_screen_size(kScreen);
    world->time().fixed_dt = 1 / 60.f;
    // Not a first run: the stored weapon order opens MG4 at position 1 both times.
    world->store().set_string("PrviPut", "no");
    settings::write(world->store(), settings::vr_Oruzja, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    world->store().set_int("menu_pozicija", 1);
    std::vector<bool> toggles(settings::kToggleCount, false);
    toggles[size_t(settings::Toggle::mirror)] = mirrored;
    settings::write(world->store(), settings::checkKontrole, toggles);
    EXPECT_TRUE(world->load_scene("main"));
    app::show_gun_side(*world);
    for (int i = 0; i < 40; ++i) {
      world->step();
      renderer->draw(*world);
      world->end_frame();
    }
    EXPECT_EQ(mirror::mirorBool, mirrored);
    return renderer->read_frame();
  }

  // Pixels covered by a shown interface image or text.
  bool interface_at(int x, int y_down) const {
    glm::vec2 p{float(x) + 0.5f, float(kScreen.y - 1 - y_down) + 0.5f};
    for (engine::GameObject* o : world->all_objects()) {
      if (!o->active()) continue;
      auto* img = o->get<engine::UiImage>();
      auto* txt = o->get<engine::UiText>();
      auto* rect = o->get<engine::UiRect>();
      if (!rect || !((img && img->shown) || (txt && txt->shown && !txt->text.empty()))) continue;
      if (rect->contains_screen(p)) return true;
    }
    return false;
  }

  engine::platform::Window window;
  std::unique_ptr<engine::platform::Renderer> renderer;
  std::unique_ptr<engine::World> world;
};

TEST_F(MirrorFrame, TheSceneIsTurnedLeftToRightPixelForPixelAndTheInterfaceIsNot) {
  engine::PicturePtr plain = gun_frame(false);
  engine::PicturePtr mirrored = gun_frame(true);
  ASSERT_TRUE(plain && mirrored);
  int compared = 0, differ = 0, worst = 0, drawn = 0;
  for (int y = 0; y < kScreen.y; ++y)
    for (int x = 0; x < kScreen.x; ++x) {
      int mx = kScreen.x - 1 - x;
      if (interface_at(x, y) || interface_at(mx, y)) continue;
      ++compared;
      uint32_t a = plain->pixel(x, y), b = mirrored->pixel(mx, y);
      drawn += (a & 0xffffff00u) != 0;
      if (a == b) continue;
      ++differ;
      for (int sh : {24, 16, 8}) worst = std::max(worst, std::abs(int((a >> sh) & 255) - int((b >> sh) & 255)));
    }
  EXPECT_GT(drawn, compared / 20) << "the gun is on screen";
  // Triangle edges that meet the rasteriser's fill rule from the other side may round apart.
  EXPECT_LE(differ, compared / 10000) << "of " << compared << " pixels outside the interface";
  EXPECT_LE(worst, 2);
  std::printf("mirrored frame: %d of %d scene pixels differ from the plain frame turned round, by at most %d\n",
              differ, compared, worst);

  // The gun's name and the round count read the same, in the same place.
  for (const char* name : {"txt_gun_name", "txt_bullets_num"}) {
    glm::vec2 lo, hi;
    world->find(name)->get<engine::UiRect>()->screen_rect(lo, hi);
    int same = 0, all = 0;
    for (int y = int(lo.y) + 1; y < int(hi.y) - 1; ++y)
      for (int x = int(lo.x) + 1; x < int(hi.x) - 1; ++x, ++all) {
        int down = kScreen.y - 1 - y;
        same += plain->pixel(x, down) == mirrored->pixel(x, down);
      }
    EXPECT_EQ(same, all) << name;
  }
}

}  // namespace
