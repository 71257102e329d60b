// The folding stock, the zoom button and the small shell and sound behaviours.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log.h"
#include "../support/gun_fixture.h"
#include "handling/btn_Zoom.h"
#include "handling/gunstock.h"
#include "handling/shell_anim.h"

namespace {

// The tests share one scene: a stock that can be pressed and animated, the dragged gun's parent
// and the zoom button. The behaviours are attached by each test, since the screen shape has to be
// chosen before their first frame.
class StockZoomTest : public bench::GunBench {
 protected:
  StockZoomTest() {
    stock = part("Drska_Levo", master, {-4.0f, 0.0f});
    hit_area(stock);
    player(stock, {"Gunstock"});
    source(stock);
    drag = part("MasterParent_drag", nullptr, {0.0f, 0.0f});
    button = part("btn_Zoom", nullptr);
    button->add<engine::UiImage>();
  }
  // The height stays 1080 and only the shape changes, 16:9 or 4:3.
  void band(bool wide) { w.set_screen_size(wide ? glm::ivec2{1920, 1080} : glm::ivec2{1440, 1080}); }
  gunstock* attach_stock(bool m203) {
    return attach<gunstock>(stock, [&](gunstock& g) { g.m203 = m203, g.cock = cock; });
  }
  btn_Zoom* attach_zoom() {
    return attach<btn_Zoom>(button, [&](btn_Zoom& z) { z.Z0 = z0, z.Z1 = z1, z.Z2 = z2; });
  }
  void tap_stock() {
    press(stock);
    release();  // the stock answers the release, and the camera eases from this frame on
  }
  // A larger size is a wider view, so zooming in makes it smaller.
  float size() const { return w.main_camera()->orthographic_size; }
  engine::SpritePtr picture() const { return button->get<engine::UiImage>()->sprite; }

  // Three separate objects, because the pictures are compared by pointer.
  engine::SpritePtr z0 = std::make_shared<engine::Sprite>(), z1 = std::make_shared<engine::Sprite>(),
                    z2 = std::make_shared<engine::Sprite>();
  engine::GameObject *stock, *drag, *button;
};

struct ZoomBand {
  bool wide;
  // The third click wraps round to step 0, so the last size is also the starting one.
  std::vector<float> sizes;  // after each click, from step 0
};

class ZoomCycle : public StockZoomTest, public ::testing::WithParamInterface<ZoomBand> {};

TEST_P(ZoomCycle, EachClickStepsThroughTheBandsThreeSizes) {
  // Must come before the button's first frame, which sets the camera to the widest size of the
  // band.
  band(GetParam().wide);
  auto* zoom = attach_zoom();
  frames(1);
  EXPECT_FLOAT_EQ(size(), GetParam().sizes.back()) << "the button starts at the widest view";
  EXPECT_EQ(picture(), z0);
  const engine::SpritePtr pictures[] = {z1, z2, z0, z1};
  for (size_t i = 0; i < GetParam().sizes.size(); ++i) {
    zoom->klik_zoom();
    EXPECT_FLOAT_EQ(size(), GetParam().sizes[i]) << "click " << i + 1;
    // The step after clicks 1, 2 and 3 is 1, 2 and 0.
    EXPECT_EQ(btn_Zoom::zoom_ratio, int((i + 1) % 3));
    EXPECT_EQ(picture(), pictures[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(Bands, ZoomCycle,
                         ::testing::Values(ZoomBand{true, {4.0f, 2.0f, 5.0f}}, ZoomBand{false, {3.3f, 2.0f, 4.2f}}),
                         [](const auto& info) { return std::string(info.param.wide ? "Wide" : "Narrow"); });

TEST_F(StockZoomTest, BackAtTheWidestViewTheDraggedGunReturns) {
  auto* zoom = attach_zoom();
  frames(1);
  // The z values differ from 0, so the checks at the end show that only x and y are reset.
  master->position = {1.5f, -0.7f, -3.0f};
  drag->position = {2.0f, 1.0f, 1.0f};
  zoom->klik_zoom();
  zoom->klik_zoom();
  EXPECT_EQ(drag->position, glm::vec3(2.0f, 1.0f, 1.0f)) << "a zoomed-in gun keeps its place";
  // The third click wraps to step 0, and this is what brings both objects back to the centre.
  zoom->klik_zoom();
  EXPECT_EQ(master->position, glm::vec3(0.0f, 0.0f, -3.0f));
  EXPECT_EQ(drag->world_position(), glm::vec3(0.0f, 0.0f, 1.0f));
}

TEST_F(StockZoomTest, AnM203StockEasesTheCameraInWhenUnfoldedAndBackWhenFolded) {
  attach_stock(true);
  frames(1);
  tap_stock();
  EXPECT_TRUE(gunstock::drska);
  EXPECT_FLOAT_EQ(stock->get<engine::AnimationPlayer>()->speed("Gunstock"), 1.0f);
  EXPECT_EQ(audio.count(cock), 1);
  // The release already ran one frame, so this makes 15 frames, or 0.25 s at 60 a second: 5.0 -
  // 0.25 * 5 = 3.75. The next frame would reach 3.67 and is held at 3.7.
  frames(14);
  EXPECT_NEAR(size(), 3.75f, 1e-4f) << "5 units a second: 0.25 s eased";
  frames(1);
  EXPECT_FLOAT_EQ(size(), 3.7f) << "there in 0.26 s, no overshoot";
  tap_stock();
  EXPECT_FALSE(gunstock::drska);
  EXPECT_FLOAT_EQ(stock->get<engine::AnimationPlayer>()->speed("Gunstock"), -1.0f);
  // The way back is the same 1.3 units and takes 0.26 s.
  seconds(0.3f);
  EXPECT_FLOAT_EQ(size(), 5.0f);
}

TEST_F(StockZoomTest, TheStockLeavesTheZoomButtonsSizesTwoAndFourAloneButPullsAnyOther) {
  auto* zoom = attach_zoom();
  attach_stock(true);
  frames(1);
  zoom->klik_zoom();  // 4 on a wide screen
  seconds(0.5f);
  EXPECT_FLOAT_EQ(size(), 4.0f);
  band(false);
  // The button stands at step 1, so three clicks give 2.0, 4.2 and 3.3. No frame runs between
  // them, so the stock sees only the last size.
  zoom->klik_zoom();
  zoom->klik_zoom();
  zoom->klik_zoom();  // 3.3 on a narrow one
  frames(1);
  EXPECT_GT(size(), 3.3f) << "pulled toward the folded stock's target";
  // At 5 units a second the 1.7 units from 3.3 to 5.0 take 0.34 s.
  seconds(1.0f);
  EXPECT_FLOAT_EQ(size(), 5.0f);
}

// A phone turned from upright to its side: the gun scene lays the camera out for the new shape
// and tells everyone; the folded stock eases toward that size from then on, not the old one.
TEST_F(StockZoomTest, AfterATurnTheFoldedStockKeepsTheNewScreensSize) {
  band(false);
  // Set by hand before the stock's first frame, which takes it as the size to keep while folded.
  w.main_camera()->orthographic_size = 4.2f;
  attach_stock(true);
  frames(1);
  band(true);
  w.main_camera()->orthographic_size = 5.0f;
  // Sent after the camera has its new size, because the stock takes its new folded target from the
  // camera on this message.
  w.send(stock, "screen_resized", {});
  seconds(0.5f);
  EXPECT_FLOAT_EQ(size(), 5.0f);
  tap_stock();
  seconds(0.5f);
  EXPECT_FLOAT_EQ(size(), 3.7f) << "unfolded";
  // The stock is unfolded now, so it eases the camera back to 3.7; the 0.5 units take 0.1 s.
  w.main_camera()->orthographic_size = 4.2f;
  w.send(stock, "screen_resized", {});
  seconds(0.5f);
  EXPECT_FLOAT_EQ(size(), 3.7f) << "a turn leaves the unfolded stock's zoom as it is";
}

TEST_F(StockZoomTest, AStockWithoutM203OnlyAnimatesAndSounds) {
  attach_stock(false);
  frames(1);
  // Neither 2 nor 4, the sizes an M203 stock leaves alone, so any easing would show.
  w.main_camera()->orthographic_size = 3.0f;
  tap_stock();
  seconds(0.5f);
  EXPECT_TRUE(gunstock::drska);
  EXPECT_EQ(audio.count(cock), 1);
  EXPECT_FLOAT_EQ(size(), 3.0f);
}

// ---- the small behaviours --------------------------------------------------------------------

class SmallEffectsTest : public bench::GunBench {
 protected:
  // Builds the object whose picture is to be taken, with a sprite of its own to compare by
  // pointer, and then the flying object with the five clips stem1 to stem5.
  engine::GameObject* flying(const std::string& name, const std::string& stem, const std::string& picture_of) {
    auto* source_sprite = sprite(part(picture_of, master), false);
    source_sprite->sprite = std::make_shared<engine::Sprite>();
    engine::GameObject* o = part(name, master);
    sprite(o);
    player(o, {stem + "1", stem + "2", stem + "3", stem + "4", stem + "5"});
    return o;
  }
  static int playing_one_of_five(engine::GameObject* o, const std::string& stem) {
    int n = 0;
    // is_playing adds 0 or 1 for each clip, so a result of 1 means a single arc, whichever of the
    // five was picked.
    for (int i = 1; i <= 5; ++i) n += o->get<engine::AnimationPlayer>()->is_playing(stem + std::to_string(i));
    return n;
  }
};

TEST_F(SmallEffectsTest, AShellTakesTheShellPictureRestartsTheGunshotAndFliesOneArc) {
  // The clip must be in place before the shell's first frame, which starts it.
  sound_obj->get<engine::SoundSource>()->clip = gun_shot;
  engine::GameObject* shell = flying("shell", "m16_shell_anim_", "ShellSprite");
  attach<CaureRif>(shell);
  frames(1);
  EXPECT_EQ(shell->get<engine::SpriteRenderer>()->sprite, w.find("ShellSprite")->get<engine::SpriteRenderer>()->sprite);
  EXPECT_EQ(playing_one_of_five(shell, "m16_shell_anim_"), 1);
  EXPECT_EQ(audio.count(gun_shot), 1) << "the gunshot source restarts with every shell";
}

TEST_F(SmallEffectsTest, ARoundTakesTheRoundPictureAndFliesSilently) {
  engine::GameObject* round = flying("round", "t21_bullet_anim_", "BulletSprite");
  attach<MeciRif>(round);
  frames(1);
  EXPECT_EQ(round->get<engine::SpriteRenderer>()->sprite, w.find("BulletSprite")->get<engine::SpriteRenderer>()->sprite);
  EXPECT_EQ(playing_one_of_five(round, "t21_bullet_anim_"), 1);
  EXPECT_TRUE(audio.started.empty());
}

TEST_F(SmallEffectsTest, ObjectsRemoveThemselvesAfterAMomentOrWhenAsked) {
  engine::GameObject* timed = part("timed", nullptr);
  engine::GameObject* asked = part("asked", nullptr);
  attach<Unisti>(timed);
  auto* des = attach<bullet_des_script>(asked);
  // These turn false once their object is gone, whereas the plain pointers would be left dangling.
  engine::ObjRef timed_ref(timed), asked_ref(asked);
  // Still there after 0.6 s and gone after 0.7 s, so its life ends between the two.
  seconds(0.6f);
  EXPECT_TRUE(timed_ref);
  seconds(0.1f);
  EXPECT_FALSE(timed_ref);
  // Has to exist before the call whose message it catches.
  engine::LogCapture log;
  des->UnistiME();
  frames(1);
  EXPECT_FALSE(asked_ref);
  EXPECT_TRUE(log.contains("UnistiMetak"));
}

TEST_F(SmallEffectsTest, ABarrelIsHeldUnrotatedWhateverItsParentDoes) {
  engine::GameObject* barrel = part("barrel", master);
  attach<cev>(barrel);
  master->rotation = glm::angleAxis(glm::radians(70.0f), glm::vec3(1, 0, 0)) * glm::angleAxis(0.4f, glm::vec3(0, 0, 1));
  frames(1);
  // A quaternion and its negative are the same rotation, hence the absolute value; 1 means no
  // rotation is left.
  EXPECT_NEAR(std::abs(glm::dot(barrel->world_rotation(), glm::quat(1, 0, 0, 0))), 1.0f, 1e-6f);
}

TEST_F(SmallEffectsTest, TheSoundObjectPlaysTheGunshotWhenAsked) {
  sound_obj->get<engine::SoundSource>()->clip = gun_shot;
  auto* eff = attach<testEff>(part("fx", master));
  frames(1);
  // Attaching it and running a frame must not fire; each call below adds one shot.
  EXPECT_EQ(audio.count(gun_shot), 0);
  eff->Pucanj();
  eff->Pucanj();
  EXPECT_EQ(audio.count(gun_shot), 2);
}

}  // namespace
