// The swipe measurement the weapon chooser reads, and the swipe logger.
#include <gtest/gtest.h>

#include <vector>

#include "engine/log.h"
#include "engine/world.h"
#include "view/swipe.h"

namespace {

// A finger (the pointer) goes down, moves by `path` one step a frame, may rest, and lifts.
void gesture(engine::World& w, glm::vec2 start, const std::vector<glm::vec2>& path, int rest_frames = 0) {
  // The pointer is placed before the press, so the touch begins at the start point and no earlier
  // position counts as movement.
  w.input().set_pointer(start);
  w.input().set_primary(true);
  w.run_frames(1);
  glm::vec2 at = start;
  for (glm::vec2 d : path) {
    at += d;
    w.input().set_pointer(at);
    w.run_frames(1);
  }
  w.run_frames(rest_frames);
  w.input().set_primary(false);
  w.run_frames(1);
}

struct SwipeCase {
  const char* name;
  std::vector<glm::vec2> path;
  int rest_frames;
  float length;
};

class SwipeLength : public ::testing::TestWithParam<SwipeCase> {};

TEST_P(SwipeLength, IsTheSignedStraightLengthOfAGestureStillMovingWhenItEnds) {
  engine::World w;
  w.create("picture")->add<_swipe>();
  // The length is static and outlives each world, so a value that no case expects is planted: even
  // a tap must really write its 0.
  _swipe::length = 12345.0f;
  engine::LogCapture log;
  gesture(w, {600, 300}, GetParam().path, GetParam().rest_frames);
  EXPECT_FLOAT_EQ(_swipe::length, GetParam().length);
  EXPECT_TRUE(log.contains("TouchPhase.Began"));
  EXPECT_TRUE(log.contains("TouchPhase.Ended"));
}

// The length is the straight line from start to end: (60, 80) gives 100, (-60, -80) gives -100.
// Two resting frames before the lift give 0, although the pointer has moved 200 pixels.
INSTANTIATE_TEST_SUITE_P(
    Gestures, SwipeLength,
    ::testing::Values(SwipeCase{"left_150", {{-50, 0}, {-50, 0}, {-50, 0}}, 0, -150.0f},
                      SwipeCase{"up_80_right_60", {{30, 40}, {30, 40}}, 0, 100.0f},
                      SwipeCase{"down_left", {{-30, -40}, {-30, -40}}, 0, -100.0f},
                      SwipeCase{"rests_before_lifting", {{-100, 0}, {-100, 0}}, 2, 0.0f},
                      SwipeCase{"a_tap", {}, 0, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SwipeLength, ANewTouchClearsTheLastSwipe) {
  engine::World w;
  w.create("picture")->add<_swipe>();
  gesture(w, {600, 300}, {{200, 0}});
  ASSERT_FLOAT_EQ(_swipe::length, 200.0f);
  // The measured length survives the lift; the next press is what resets it, before any movement.
  w.input().set_primary(true);
  w.run_frames(1);
  EXPECT_FLOAT_EQ(_swipe::length, 0.0f);
  w.input().set_primary(false);
  w.run_frames(1);
}

TEST(SwipeLogger, NamesTheDirectionsPastItsThresholds) {
  engine::World w;
  auto* s = w.create("logger")->add<swipe_detection>();
  s->minSwipeDistX = 50.0f;
  s->minSwipeDistY = 50.0f;
  engine::LogCapture log;
  // 60 and 70 both pass the threshold of 50, so one gesture reports both directions.
  gesture(w, {600, 300}, {{60, 70}});
  EXPECT_TRUE(log.contains("up swipe"));
  EXPECT_TRUE(log.contains("MoveRight"));
  log.clear();
  gesture(w, {600, 300}, {{-60, -20}});
  // The vertical move of 20 stays under 50, so only the horizontal direction is named, in a
  // message without this word.
  EXPECT_FALSE(log.contains("swipe"));
  EXPECT_TRUE(log.contains("MoveLeft"));
}

}  // namespace
