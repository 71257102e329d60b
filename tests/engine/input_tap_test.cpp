// A press and release that both land between two frames (a quick click or tap, a key struck by a
// tool) must still reach the game as one frame down and then an up.
#include <gtest/gtest.h>

#include "engine/input.h"

namespace {

TEST(InputTaps, ClickBetweenFramesShowsOneFrameDown) {
  engine::Input in;
  in.begin_frame();
  in.set_primary(true);
  in.set_primary(false);
  in.begin_frame();
  EXPECT_TRUE(in.button("Fire1"));
  EXPECT_TRUE(in.button_down("Fire1"));
  in.begin_frame();
  EXPECT_FALSE(in.button("Fire1"));
  EXPECT_TRUE(in.button_up("Fire1"));
  in.begin_frame();
  EXPECT_FALSE(in.button_up("Fire1"));
}

TEST(InputTaps, KeyStruckBetweenFramesShowsOneFrameDown) {
  engine::Input in;
  in.set_key("m", true);
  in.set_key("m", false);
  in.begin_frame();
  EXPECT_TRUE(in.key_down("m"));
  in.begin_frame();
  EXPECT_FALSE(in.key("m"));
  EXPECT_TRUE(in.key_up("m"));
}

TEST(InputTaps, HeldButtonIsUnchanged) {
  engine::Input in;
  in.set_primary(true);
  in.begin_frame();
  in.begin_frame();
  EXPECT_TRUE(in.button("Fire1"));
  EXPECT_FALSE(in.button_down("Fire1"));
}

}  // namespace
