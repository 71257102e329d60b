/*
 * Writes small JSON clips into a scratch folder, plays them on a three-object rig and compares the
 * pose after a counted number of fixed frames. A clip has to be on disk before it is asked for
 * through the world's assets, since that call reads the file and keeps the result. The first group
 * drives an AnimationPlayer directly: sampling, direction, ending, cross-fades and damaged files.
 * The second group loads an AnimStateMachine from a template and steers it with bool parameters.
 * Time moves when frames() runs, so the expected numbers follow from clip length, speed and frame
 * count.
 */
#include "engine/animation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/internal/templates.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/world.h"

namespace fs = std::filesystem;
using namespace engine;
using nlohmann::json;

namespace {
// Eight frames make one second, so a clip of length 1 at speed 1 moves its normalized time by
// 0.125 a frame.
constexpr float kDt = 0.125f;  // exact in binary, so times land on keys

// A gun-like rig in a world whose assets live in a scratch folder: "Gun" with "body" and
// "body/trigger", and clips written by each test.
class AnimTest : public ::testing::Test {
 protected:
  // The order matters: the folders exist before the world is given them as its asset root, and
  // fixed_dt is set before the first frame runs. That empty first frame is used up here, so a
  // test's own frames(1) moves time by a full kDt.
  void SetUp() override {
    // The process id and test name keep tests that run at the same time in separate processes out
    // of each other's folders.
    root_ = fs::temp_directory_path() /
            ("salvo-anim-" + std::to_string(getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root_ / "clips");
    fs::create_directories(root_ / "templates");
    world_ = std::make_unique<World>(std::vector<fs::path>{root_});
    world_->time().fixed_dt = kDt;
    gun = world_->create("Gun");
    body = world_->create("body", gun);
    trigger = world_->create("trigger", body);
    world_->run_frames(1);  // the first frame has no length
  }
  // The world goes first, while the folder it was given as asset root still exists.
  void TearDown() override {
    world_.reset();
    fs::remove_all(root_);
  }

  // The stream is a temporary that closes at the end of its statement, so the text is on disk
  // before a following load reads it.
  void write(const std::string& rel, const std::string& text) {
    fs::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel) << text;
  }
  void clip(const std::string& name, const json& j) { write("clips/" + name + ".json", j.dump()); }
  // Adds a new component on each call, so a test that calls it in a loop ends up with several
  // players on the same object. The named clips must have been written already, because they are
  // loaded here.
  AnimationPlayer* player(std::vector<std::string> names) {
    auto* p = gun->add<AnimationPlayer>();
    for (auto& n : names) p->clips.push_back(world_->assets().clip(n));
    return p;
  }
  void frames(int n) { world_->run_frames(n); }
  World& world() { return *world_; }

  // Constant poses for blending: body x fixed at `x`.
  void hold_clip(const std::string& name, float x) {
    // A single key holds its value over the whole clip, and looping keeps the clip playing however
    // many frames a blend takes.
    clip(name, {{"length", 1.0}, {"loop", true},
                {"tracks", {{{"path", "body"}, {"property", "position"}, {"keys", {{{"t", 0}, {"v", {x, 0}}}}}}}}});
  }
  // body x from 0 to 8 and y from 0 to 4 over one second.
  void slide_clip(const std::string& name = "slide") {
    // Values between the keys are linear: at t = 0.25 the pose is x = 2, y = 1. Without "loop" the
    // clip ends after one second.
    clip(name, {{"length", 1.0},
                {"tracks", {{{"path", "body"}, {"property", "position"},
                             {"keys", {{{"t", 0}, {"v", {0, 0}}}, {{"t", 1}, {"v", {8, 4}}}}}}}}});
  }

  GameObject *gun = nullptr, *body = nullptr, *trigger = nullptr;

 private:
  fs::path root_;
  std::unique_ptr<World> world_;
};

// One clip with four kinds of track is sampled at fixed points without running frames. Numbers are
// interpolated, while "shown" switches at its key: at 0.75 the angle is 67.5, the scale is halfway
// from 1 to 3, and the sprite has been hidden since 0.5.
TEST_F(AnimTest, ClipSetsEveryPropertyAtNormalizedTimes) {
  clip("rig", {{"name", "rig"}, {"length", 1.0},
               {"tracks",
                {{{"path", "body"}, {"property", "position"}, {"keys", {{{"t", 0}, {"v", {0, 0}}}, {{"t", 1}, {"v", {8, 4}}}}}},
                 {{"path", "body/trigger"}, {"property", "rotation"}, {"keys", {{{"t", 0}, {"v", 0}}, {{"t", 1}, {"v", 90}}}}},
                 {{"path", ""}, {"property", "scale"}, {"keys", {{{"t", 0.5}, {"v", {1, 1, 1}}}, {{"t", 1}, {"v", {3, 3, 3}}}}}},
                 {{"path", "body"}, {"property", "shown"}, {"keys", {{{"t", 0}, {"v", true}}, {{"t", 0.5}, {"v", false}}}}}}}});
  auto* sr = body->add<SpriteRenderer>();
  body->position.z = 5.0f;
  auto* p = player({"rig"});
  struct Case {
    float nt, x, y, degrees, scale;
    bool shown;
  } cases[] = {
      {0.0f, 0, 0, 0, 1, true},       {0.25f, 2, 1, 22.5f, 1, true},  // scale holds its first key before it
      {0.5f, 4, 2, 45, 1, false},     {0.75f, 6, 3, 67.5f, 2, false},
      {1.0f, 8, 4, 90, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("normalized time " + std::to_string(c.nt));
    // The time is set before play(), which keeps a time set by hand, even 1.0. That differs from a
    // clip that ran to its end, which play() starts again. sample() then writes the pose at once.
    p->set_normalized_time("rig", c.nt);
    p->play("rig");
    p->sample();
    EXPECT_NEAR(body->position.x, c.x, 1e-4f);
    EXPECT_NEAR(body->position.y, c.y, 1e-4f);
    EXPECT_FLOAT_EQ(body->position.z, 5.0f);  // keys with two numbers leave z alone
    EXPECT_NEAR(trigger->angle(), c.degrees, 1e-3f);
    EXPECT_NEAR(gun->scale.x, c.scale, 1e-4f);
    EXPECT_EQ(sr->shown, c.shown);
  }
}

// The frame counts land on the keys: one frame gives t = 0.125, still the first picture, three
// more give exactly 0.5, and two more give 0.75, where the null key clears the sprite.
TEST_F(AnimTest, SpriteTrackSwapsThePicture) {
  LogCapture quiet;  // the pictures themselves are placeholders here
  clip("swap", {{"length", 1.0},
                {"tracks", {{{"path", "body"}, {"property", "sprite"},
                             {"keys", {{{"t", 0}, {"v", "guns/a"}}, {{"t", 0.5}, {"v", "guns/b"}}, {{"t", 0.75}, {"v", nullptr}}}}}}}});
  auto* sr = body->add<SpriteRenderer>();
  auto* p = player({"swap"});
  p->play("swap");
  frames(1);
  ASSERT_TRUE(sr->sprite);
  EXPECT_EQ(sr->sprite->path, "guns/a");
  frames(3);
  ASSERT_TRUE(sr->sprite);
  EXPECT_EQ(sr->sprite->path, "guns/b");
  frames(2);
  EXPECT_FALSE(sr->sprite);
}

// At speed 4 a frame covers 4 * 0.125 = 0.5 of the clip, so the second frame reaches the end and
// stops it. By then 0.25 s of the 0.3 s fade has passed, yet x must be the full 8 and not a blend
// with the old pose.
TEST_F(AnimTest, ForwardPlayStopsAtTheEndAndHoldsThePose) {
  slide_clip();
  auto* p = player({"slide"});
  p->set_normalized_time("slide", 0.0f);
  p->set_speed("slide", 4.0f);  // a quarter of a second, shorter than the 0.3 s fade
  p->cross_fade("slide");
  frames(1);
  EXPECT_TRUE(p->is_playing("slide"));
  EXPECT_FLOAT_EQ(p->normalized_time("slide"), 0.5f);
  frames(1);
  EXPECT_FALSE(p->is_playing());
  EXPECT_FLOAT_EQ(p->normalized_time("slide"), 1.0f);
  // The clip ended inside its fade: the held pose is the clip's last one, whole.
  EXPECT_FLOAT_EQ(body->position.x, 8.0f);
  // A finished player must not keep writing its held pose, or this value would be back at 8 after
  // the next frame.
  body->position.x = 1.0f;  // the game logic owns the object again
  frames(3);
  EXPECT_FLOAT_EQ(body->position.x, 1.0f);
}

// The expected time is start + speed * 0.125 * frames, kept at 0 or above. For example 1 - 2 *
// 0.125 * 2 = 0.5, while speed -3 would pass the start in its third frame, so it stops at 0 and
// stays there for the other six.
TEST_F(AnimTest, NegativeSpeedPlaysBackToTheStart) {
  slide_clip();
  struct Case {
    float start, speed;
    int frames;
    float nt;
    bool playing;
  } cases[] = {
      {1.0f, -2.0f, 2, 0.5f, true},
      {1.0f, -2.0f, 4, 0.0f, false},
      {1.0f, -3.0f, 9, 0.0f, false},  // overshoot clamps at the start
      {0.5f, -1.0f, 2, 0.25f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("from " + std::to_string(c.start) + " at speed " + std::to_string(c.speed));
    auto* p = player({"slide"});
    p->set_normalized_time("slide", c.start);
    p->set_speed("slide", c.speed);
    p->cross_fade("slide");
    frames(c.frames);
    EXPECT_EQ(p->is_playing("slide"), c.playing);
    EXPECT_FLOAT_EQ(p->normalized_time("slide"), c.nt);
    // The position is compared for ended clips alone. A clip still playing here is two frames,
    // 0.25 s, into its fade, so its pose is still mixed with the earlier one.
    if (!c.playing) {
      EXPECT_FLOAT_EQ(body->position.x, 0.0f);
    }
    // The next case adds another player to the same object. Without this stop, a clip that is
    // still running would go on writing to the same body.
    p->stop();
  }
}

TEST_F(AnimTest, PlayRestartsAnEndedClipInItsDirection) {
  slide_clip();
  auto* p = player({"slide"});
  p->set_speed("slide", 4.0f);
  p->play("slide");
  frames(2);
  ASSERT_FALSE(p->is_playing());
  // The clip has run to its end at 1.0, so going forward play() moves it back to 0 before any
  // frame runs.
  p->play("slide");
  EXPECT_TRUE(p->is_playing());
  EXPECT_FLOAT_EQ(p->normalized_time("slide"), 0.0f);

  frames(2);
  p->set_speed("slide", -4.0f);
  p->play("slide");  // ended forward, so backwards it still has its whole length to go
  frames(1);
  EXPECT_FLOAT_EQ(p->normalized_time("slide"), 0.5f);
  frames(1);
  ASSERT_FALSE(p->is_playing());
  // Now the clip ended at 0 with a negative speed, so the restart puts it at 1.0, the end it plays
  // back from.
  p->play("slide");
  EXPECT_FLOAT_EQ(p->normalized_time("slide"), 1.0f);
}

// With a fade of 0.5 s a frame shifts 0.125 / 0.5 = 0.25 of the weight. The clips hold x at 0 and
// 10, so x is ten times the weight of "right": 2.5, 5, 7.5, 10.
TEST_F(AnimTest, CrossFadeMovesWeightsOverTheFadeTime) {
  hold_clip("left", 0.0f);
  hold_clip("right", 10.0f);
  auto* p = player({"left", "right"});
  p->play("left");
  // play() gives "left" its full weight without a fade, so the steps below count down from 1.
  frames(1);
  p->cross_fade("right", 0.5f);
  struct Step {
    float left, right, x;
  } steps[] = {{0.75f, 0.25f, 2.5f}, {0.5f, 0.5f, 5.0f}, {0.25f, 0.75f, 7.5f}, {0.0f, 1.0f, 10.0f}};
  for (const auto& s : steps) {
    frames(1);
    EXPECT_FLOAT_EQ(p->weight("left"), s.left);
    EXPECT_FLOAT_EQ(p->weight("right"), s.right);
    EXPECT_NEAR(body->position.x, s.x, 1e-4f);
  }
  EXPECT_FALSE(p->is_playing("left"));  // faded out clips stop
  EXPECT_TRUE(p->is_playing("right"));

  // From nothing playing, a cross-fade starts from the pose the object has now.
  p->stop();
  body->position.x = 4.0f;
  p->cross_fade("left", 0.5f);
  frames(1);
  // After one frame "left" weighs 0.25 and the starting pose 0.75, so x = 0.75 * 4 + 0.25 * 0 = 3.
  EXPECT_NEAR(body->position.x, 3.0f, 1e-4f);
}

TEST_F(AnimTest, MissingPathIsReportedOnceAndTheRestPlays) {
  clip("broken", {{"length", 1.0},
                  {"tracks", {{{"path", "body/nope"}, {"property", "position"}, {"keys", {{{"t", 0}, {"v", {1, 1}}}}}},
                              {{"path", "body"}, {"property", "position"}, {"keys", {{{"t", 0}, {"v", {0, 0}}}, {{"t", 1}, {"v", {8, 0}}}}}}}}});
  // Capturing starts before the clip is loaded, so the report is counted whether it comes from
  // loading, binding or playing.
  LogCapture log;
  auto* p = player({"broken"});
  p->play("broken");
  frames(4);
  int reports = 0;
  for (const auto& l : log.lines())
    if (l.text.find("body/nope") != std::string::npos) {
      ++reports;
      EXPECT_EQ(l.level, LogLevel::error);
      EXPECT_NE(l.text.find("broken.json"), std::string::npos) << l.text;
    }
  // Four frames have run with the bad track, so a report made per frame would give four. The good
  // track has reached t = 0.5, which is x = 4.
  EXPECT_EQ(reports, 1);
  EXPECT_FLOAT_EQ(body->position.x, 4.0f);
  p->play("no_such_clip");
  p->play("no_such_clip");
  EXPECT_EQ(log.count(LogLevel::error), 2);  // the missing path, then the unknown clip once
}

// A clip request returns an object with the asked name even when the file is damaged or absent, so
// callers need no null check. A file that cannot be parsed gives no tracks, while a bad track is
// dropped alone and the good one beside it stays.
TEST_F(AnimTest, DamagedClipFilesAreReportedAndLoseOnlyWhatIsBroken) {
  write("clips/garbled.json", "{ \"length\": 1, \"tracks\": [");
  // Written as raw text because 1e999 does not fit a double and could not be put into a json value
  // as a number.
  write("clips/overflow.json", "{ \"length\": 1e999, \"tracks\": [] }");
  // These numbers parse as doubles but are beyond the range of a float, about 3.4e38. The first
  // two tracks are lost, for a key time of 1e300 and a value of 1e39, and the third remains.
  clip("huge", {{"length", 1.0},
                {"tracks", {{{"path", "body"}, {"property", "rotation"}, {"keys", {{{"t", 1e300}, {"v", 1}}}}},
                            {{"path", "body"}, {"property", "position"}, {"keys", {{{"t", 0}, {"v", {1e39, 0}}}}}},
                            {{"path", "body"}, {"property", "rotation"}, {"keys", {{{"t", 0}, {"v", 90}}}}}}}});
  // The first track names an unknown property and the second gives a rotation two numbers instead
  // of one. The position track is well formed and is the one that remains.
  clip("half", {{"length", 1.0},
                {"tracks", {{{"path", "body"}, {"property", "colour"}, {"keys", {{{"t", 0}, {"v", 1}}}}},
                            {{"path", "body"}, {"property", "rotation"}, {"keys", {{{"t", 0}, {"v", {1, 2}}}}}},
                            {{"path", "body"}, {"property", "position"}, {"keys", {{{"t", 0}, {"v", {2, 3}}}}}}}}});
  struct Case {
    const char* name;
    const char* error;  // expected in the log
    size_t tracks;
  } cases[] = {
      {"garbled", "garbled.json: malformed JSON", 0},
      {"overflow", "overflow.json: malformed JSON at \"length\": number overflow", 0},
      {"huge", "huge.json: track 1 (path \"body\"): key 0", 1},
      {"half", "half.json: track 0 (path \"body\"): \"property\"", 1},
      {"missing", "no clip \"missing\" (looked for clips/missing.json)", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case, so a message from an earlier clip cannot satisfy this one's
    // check.
    LogCapture log;
    AnimClipPtr a = world().assets().clip(c.name);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name, c.name);
    EXPECT_EQ(a->tracks.size(), c.tracks);
    EXPECT_TRUE(log.contains(c.error)) << (log.lines().empty() ? "" : log.lines()[0].text);
    EXPECT_EQ(world().assets().clip(c.name), a);  // cached: reported once
  }
  LogCapture log;
  world().assets().clip("half");
  EXPECT_TRUE(log.lines().empty());
}

// ---- the state machine, loaded from a template -----------------------------------------------

class MachineTest : public AnimTest {
 protected:
  // Builds on the base fixture, then writes both clips before the template that names them.
  // "panel_in" moves x from 10 to 0 and "panel_out" from 0 to 10, so x shows which clip runs and
  // how far it is.
  void SetUp() override {
    AnimTest::SetUp();
    clip("panel_in", {{"length", 1.0},
                      {"tracks", {{{"path", "body"}, {"property", "position"},
                                   {"keys", {{{"t", 0}, {"v", {10, 0}}}, {{"t", 1}, {"v", {0, 0}}}}}}}}});
    clip("panel_out", {{"length", 1.0},
                       {"tracks", {{{"path", "body"}, {"property", "position"},
                                    {"keys", {{{"t", 0}, {"v", {0, 0}}}, {{"t", 1}, {"v", {10, 0}}}}}}}}});
    // A clip may be named with or without the "clips/" prefix, and both forms are used here. A
    // transition without "value" waits for its parameter to be true. "hidden" and "dropped" share
    // a clip, so they are told apart by current().
    write("templates/Panel.json",
          json{{"name", "Panel"},
               {"children", {{{"name", "body"}}}},
               {"components",
                {{{"class", "AnimStateMachine"},
                  {"states", {{{"name", "shown"}, {"clip", "clips/panel_in"}},
                              {{"name", "hidden"}, {"clip", "panel_out"}},
                              {{"name", "dropped"}, {"clip", "panel_out"}}}},
                  {"transitions", {{{"from", "shown"}, {"to", "hidden"}, {"when", "isHidden"}},
                                   {{"from", "hidden"}, {"to", "shown"}, {"when", "isHidden"}, {"value", false}},
                                   {{"from", "*"}, {"to", "dropped"}, {"when", "Drop"}}}}}}}}
              .dump());
    LogCapture log;
    panel = world().instantiate(world().assets().object_template("Panel"));
    ASSERT_TRUE(panel);
    // The message on the right is built when the check fails, and then there is at least one line
    // to read.
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;
    sm = panel->get<AnimStateMachine>();
    slide = panel->find_child("body");
    // A fatal failure in SetUp keeps the test body from running, so the tests can use both
    // pointers unchecked.
    ASSERT_TRUE(sm && slide);
  }
  GameObject *panel = nullptr, *slide = nullptr;
  AnimStateMachine* sm = nullptr;
};

// A transition is taken and the new state advanced within the same frame: after one frame "hidden"
// is at 0.125, so x = 1.25. Eight more frames would give 1.125, and the time stays at 1.0. Back in
// "shown", two frames give 10 - 0.25 * 10 = 7.5.
TEST_F(MachineTest, BoolParametersDriveTransitions) {
  EXPECT_EQ(sm->current(), "shown");  // the first state starts
  frames(8);
  EXPECT_FLOAT_EQ(slide->position.x, 0.0f);
  EXPECT_FALSE(sm->get_bool("isHidden"));

  sm->set_bool("isHidden", true);
  frames(1);
  EXPECT_EQ(sm->current(), "hidden");
  EXPECT_FLOAT_EQ(slide->position.x, 1.25f);
  frames(8);
  EXPECT_FLOAT_EQ(slide->position.x, 10.0f);
  EXPECT_FLOAT_EQ(sm->normalized_time(), 1.0f);

  sm->set_bool("isHidden", false);
  frames(2);
  EXPECT_EQ(sm->current(), "shown");
  EXPECT_FLOAT_EQ(slide->position.x, 7.5f);

  // From any state, once: the machine does not restart "dropped" every frame.
  sm->set_bool("Drop", true);
  // Drop stays true for all three frames. A restart on each of them would leave the time at 0.125
  // instead of 3 * 0.125 = 0.375.
  frames(3);
  EXPECT_EQ(sm->current(), "dropped");
  EXPECT_FLOAT_EQ(sm->normalized_time(), 0.375f);
}

// At speed zero a finished state writes no pose, and a disabled machine also ignores its
// parameters.
TEST_F(MachineTest, SpeedZeroAndDisabledLeaveTheObjectToTheGame) {
  frames(8);
  sm->speed = 0.0f;
  frames(1);
  slide->position.x = 3.0f;  // dragged by the finger
  frames(3);
  EXPECT_FLOAT_EQ(slide->position.x, 3.0f);

  sm->enabled = false;
  sm->set_bool("isHidden", true);
  frames(2);
  EXPECT_EQ(sm->current(), "shown");
  EXPECT_FLOAT_EQ(slide->position.x, 3.0f);

  sm->enabled = true;  // enabled again: its pose comes back at once
  // Set back before the next frame, so the machine stays in "shown" and the check sees that
  // state's end pose, x = 0, replace the dragged 3.
  sm->set_bool("isHidden", false);
  frames(1);
  EXPECT_FLOAT_EQ(slide->position.x, 0.0f);

  sm->set_bool("isHidden", true);  // else "hidden" would lead straight back to "shown"
  // The second argument is the normalized time to start from. The speed is still zero, yet the new
  // state's pose is written once: halfway through "panel_out", x = 5. At speed 2 the next frame
  // adds 0.25, giving 0.75 and x = 7.5.
  sm->play("hidden", 0.5f);
  frames(1);
  EXPECT_FLOAT_EQ(slide->position.x, 5.0f);
  sm->speed = 2.0f;
  frames(1);
  EXPECT_FLOAT_EQ(sm->normalized_time(), 0.75f);
  EXPECT_FLOAT_EQ(slide->position.x, 7.5f);
}

// The template has two mistakes, a "speed" field in a state and a transition to a state that does
// not exist. Both are logged, and the object with its machine is still created.
TEST_F(MachineTest, BadStatesAreLoadErrorsNamingTheField) {
  write("templates/Bad.json",
        json{{"name", "Bad"},
             {"components", {{{"class", "AnimStateMachine"},
                              {"states", {{{"name", "a"}, {"clip", "panel_in"}, {"speed", 2}}}},
                              {"transitions", {{{"from", "a"}, {"to", "b"}, {"when", "Go"}}}}}}}}
            .dump());
  LogCapture log;
  GameObject* bad = world().instantiate(world().assets().object_template("Bad"));
  ASSERT_TRUE(bad);
  EXPECT_TRUE(log.contains("AnimStateMachine.states")) << log.lines()[0].text;
  EXPECT_TRUE(log.contains("\"speed\""));
  EXPECT_TRUE(log.contains("unknown state \"b\""));
  // Asking for an unknown state is logged too and does not end the program.
  bad->get<AnimStateMachine>()->play("nowhere");
  EXPECT_TRUE(log.contains("no state \"nowhere\""));
}

}  // namespace
