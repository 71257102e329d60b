// The start scene's loader: the bar, the continue button, the held load of "main" and the host's
// start advert and banner.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "flow/LevelAsyncLoading.h"
#include "recording_host.h"

using flow_test::RecordingHost;

namespace {

// The fixture keeps raw pointers into the world that build() fills. They go stale once "main"
// replaces the scene, because "_loading" is gone by then, so the tests read them only before the
// switch.
class Loading : public ::testing::Test {
 protected:
  void build(engine::World& w) {
    // The tests count frames, so the step is fixed: 196 frames are about 3.3 seconds of game time
    // however fast the machine runs.
    w.time().fixed_dt = 1.0f / 60.0f;
    engine::GameObject* o = w.create("_loading");
    bar = w.create("bar", o)->add<engine::UiImage>();
    button = w.create("btn_continue", o);
    label = w.create("txt_loading", o);
    // The label starts hidden and the button is left active, the reverse of what the first frame
    // must produce. Finding the label shown and the button hidden therefore proves that the loader
    // set both.
    label->set_active(false);
    loader = o->add<LevelAsyncLoading>();
    loader->loadingProgress = bar;
    loader->ContinueBtn = button;
    loader->LoadingGO = label;
  }
  engine::UiImage* bar = nullptr;
  engine::GameObject *button = nullptr, *label = nullptr;
  LevelAsyncLoading* loader = nullptr;
};

TEST_F(Loading, TheBarFillsAtItsOwnPaceThenOffersToContinueWhileMainWaits) {
  RecordingHost host;
  engine::World w{{SALVO_ASSETS_DIR}, {.host = &host}};
  build(w);
  w.run_frames(1);
  EXPECT_FALSE(button->active_self());
  EXPECT_TRUE(label->active_self());
  // The whole list is compared, so this also proves that no advert was asked for yet. The trailing
  // "" is how the recording host writes one empty argument.
  EXPECT_EQ(host.calls, std::vector<std::string>{"HideBanner \"\""});
  w.run_frames(196);
  EXPECT_FALSE(button->active_self());
  EXPECT_TRUE(w.next_change().now) << "the bar fills by itself: a window sleeping through still screens keeps drawing";
  // This is frame 198 of the world (1 + 196 + 1), the first on which the button is offered. A
  // change to the bar's speed moves this number and the 196 above together.
  w.run_frames(1);
  EXPECT_NEAR(bar->fill_amount, 0.995f, 1e-4f);
  EXPECT_TRUE(button->active_self());
  w.run_frames(100);
  EXPECT_NE(w.scene_name(), "main") << "held until the player continues";
  EXPECT_NE(w.find("_loading"), nullptr);

  // The message goes by name with a string value. The checks below run before another frame, so
  // hiding the button and both host calls must happen inside the handler itself.
  w.send(&loader->object(), "nastaviContinueIzAS", engine::Value(std::string("")));
  EXPECT_FALSE(button->active_self());
  EXPECT_EQ(host.count("ShowStartInterstital"), 1);
  EXPECT_EQ(host.count("ShowBanner \"\""), 1);
  w.run_frames(8);
  EXPECT_EQ(w.scene_name(), "main");
  EXPECT_NE(w.find("_init_menu"), nullptr) << "main opens on its menu side";
  EXPECT_EQ(w.find("_loading"), nullptr);
}

TEST_F(Loading, AContinueBeforeTheLoadIsDoneStillOpensMain) {
  engine::World w{{SALVO_ASSETS_DIR}};
  build(w);
  w.run_frames(1);
  engine::LogCapture log;
  // The press comes after a single frame, long before the bar is full. The loader has to remember
  // it and switch when the load is done.
  loader->nastaviContinueIzAS("");
  // The read-ahead spends a few milliseconds a frame, so a slow machine needs more frames; no
  // second press is ever needed.
  for (int i = 0; i < 1200 && w.scene_name() != "main"; ++i) w.run_frames(1);
  EXPECT_EQ(w.scene_name(), "main");
  EXPECT_TRUE(log.contains("Pozvan OpenScene"));
  EXPECT_EQ(log.count(engine::LogLevel::error), 0);
}

// A browser fetches most files after its first frame: until they are in, the bar stays behind
// them, no button is offered and "main" is not read (its files would be found missing).
TEST_F(Loading, FilesStillArrivingHoldTheBarTheButtonAndTheLoad) {
  // Declared before the world because the world's callback holds a reference to it and must not
  // outlive it.
  float arrived = 0.0f;
  engine::World w{{SALVO_ASSETS_DIR}, {.files_arrived = [&arrived] { return arrived; }}};
  build(w);
  engine::LogCapture log;
  // 300 frames are well past the 198 that fill the bar when no files are awaited, so a bar still
  // at its start is being held back.
  w.run_frames(300);
  EXPECT_NEAR(bar->fill_amount, 0.01f, 1e-4f) << "nothing in yet: the bar waits at its start";
  EXPECT_FALSE(button->active_self());
  EXPECT_TRUE(w.assets().files_found().count("scenes/main.json") == 0) << "main is not read before its files";
  EXPECT_FALSE(w.next_change().now) << "waiting for files is no reason to draw every frame";

  arrived = 0.5f;
  w.run_frames(1);
  EXPECT_TRUE(w.next_change().now) << "behind the files that came, the bar moves every frame";
  w.run_frames(300);
  EXPECT_NEAR(bar->fill_amount, 0.495f, 1e-3f) << "the bar follows the files that came";
  EXPECT_FALSE(button->active_self());

  arrived = 1.0f;
  loader->nastaviContinueIzAS("");
  for (int i = 0; i < 1200 && w.scene_name() != "main"; ++i) w.run_frames(1);
  EXPECT_EQ(w.scene_name(), "main");
  EXPECT_EQ(log.count(engine::LogLevel::error), 0);
}

TEST_F(Loading, AFailingHideBannerEndsTheFirstFrameAfterTheDisplayIsSetUp) {
  RecordingHost host;
  host.fails = "HideBanner";
  engine::World w{{SALVO_ASSETS_DIR}, {.host = &host}};
  build(w);
  // The host records the call and then throws, and the exception leaves through run_frames. The
  // label and button checks after it show that both were set before the banner call.
  EXPECT_THROW(w.run_frames(1), std::runtime_error);
  EXPECT_TRUE(label->active_self());
  EXPECT_FALSE(button->active_self());
}

TEST(LoadSceneLoader, SwitchesToMainAtTheEndOfItsFirstFrame) {
  engine::World w{{SALVO_ASSETS_DIR}};
  // LoadScene needs no bar, button or label, so this test does without the fixture; one frame is
  // enough, with no press to wait for.
  w.create("_loader")->add<LoadScene>();
  engine::LogCapture log;
  w.run_frames(1);
  EXPECT_EQ(w.scene_name(), "main");
  EXPECT_TRUE(log.contains("loaded"));
}

}  // namespace
