// Messages by operation name: every behaviour of the object, receiver required or optional.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/log.h"
#include "engine/world.h"

namespace {

// Shared by both behaviours and read by the tests. It is a global because operations are called by
// name and have no other way to report, so it must be cleared before each new expectation.
std::vector<std::string> g_heard;

class core_listener : public engine::Behaviour {
 public:
  void Fire() { g_heard.push_back("listener.Fire"); }
  void SetCount(int n) { g_heard.push_back("listener.SetCount " + std::to_string(n)); }
  void SetName(std::string s) { g_heard.push_back("listener.SetName " + s); }
  void Unisti() { g_heard.push_back("listener.Unisti"); }
  void on_press() override { g_heard.push_back("listener.press"); }
  void on_release() override { g_heard.push_back("listener.release"); }
  void on_hover() override { g_heard.push_back("listener.hover"); }
};
SALVO_CLASS(core_listener) {
  c.op("Fire", &core_listener::Fire);
  c.op("SetCount", &core_listener::SetCount);
  c.op("SetName", &core_listener::SetName);
  c.op("Unisti", &core_listener::Unisti);
}

// A second class on the same object: shares one operation name, and can end its object.
class core_other : public engine::Behaviour {
 public:
  void Fire() { g_heard.push_back("other.Fire"); }
  void Unisti() {
    g_heard.push_back("other.Unisti");
    world().destroy(&object());
  }
};
SALVO_CLASS(core_other) {
  c.op("Fire", &core_other::Fire);
  c.op("Unisti", &core_other::Unisti);
}

// The target carries listener, other, listener in that order. Two components of one class around a
// different one make both the dispatch order and an early end visible in g_heard.
class CoreMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    g_heard.clear();
    target = world.create("target");
    target->add<core_listener>();
    target->add<core_other>();
    target->add<core_listener>();
  }
  engine::World world;
  engine::GameObject* target = nullptr;
};

TEST_F(CoreMessages, ReachEveryReceiverOnTheObjectInComponentOrder) {
  EXPECT_TRUE(world.send(target, "Fire"));
  EXPECT_EQ(g_heard, (std::vector<std::string>{"listener.Fire", "other.Fire", "listener.Fire"}));
}

TEST_F(CoreMessages, CarryTheirArgumentToTheOperation) {
  const struct {
    const char* op;
    engine::Value arg;
    const char* heard;
  } cases[] = {
      {"SetCount", 3, "listener.SetCount 3"},
      {"SetCount", std::string("12"), "listener.SetCount 12"},
      {"SetName", std::string("MG4"), "listener.SetName MG4"},
      {"SetName", 7, "listener.SetName 7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    g_heard.clear();
    world.send(target, c.op, c.arg);
    // Two entries are expected because both core_listener components take the message, while
    // core_other registers neither SetCount nor SetName and is passed over. The table also crosses
    // types: the string "12" arrives as the int 12, and the int 7 arrives as the string "7".
    EXPECT_EQ(g_heard, (std::vector<std::string>{c.heard, c.heard}));
  }
  // An argument the operation cannot take is an error, and the operation does not run.
  engine::LogCapture log;
  g_heard.clear();
  // "many" has no integer reading, so neither listener runs. The logged error names class and
  // operation together.
  world.send(target, "SetCount", std::string("many"));
  EXPECT_TRUE(g_heard.empty());
  EXPECT_TRUE(log.contains("core_listener.SetCount"));
}

TEST_F(CoreMessages, RequiredWithoutReceiverLogsAnErrorOptionalStaysQuiet) {
  const struct {
    engine::Receiver receiver;
    int errors;
  } cases[] = {{engine::Receiver::required, 1}, {engine::Receiver::optional, 0}};
  // A fresh LogCapture per case keeps the required case's error out of the optional case's count.
  for (const auto& c : cases) {
    engine::LogCapture log;
    EXPECT_FALSE(world.send(target, "NoSuchOperation", {}, c.receiver));
    EXPECT_EQ(log.count(engine::LogLevel::error), c.errors);
    if (c.errors) {
      EXPECT_TRUE(log.contains("NoSuchOperation"));
      EXPECT_TRUE(log.contains("\"target\""));
    }
  }
  engine::LogCapture log;
  EXPECT_FALSE(world.send(nullptr, "Fire", {}, engine::Receiver::optional));
  EXPECT_FALSE(world.send(nullptr, "Fire"));
  // Two sends went to a null target but one error is expected: the optional one stays quiet, and
  // the one without a receiver argument counts as required.
  EXPECT_EQ(log.count(engine::LogLevel::error), 1);
}

TEST_F(CoreMessages, AnInactiveObjectReceivesNothing) {
  target->set_active(false);
  engine::LogCapture log;
  EXPECT_FALSE(world.send(target, "Fire"));
  EXPECT_TRUE(g_heard.empty());
  // An inactive target is treated like one with no receiver, so the default send returns false and
  // logs one error.
  EXPECT_EQ(log.count(engine::LogLevel::error), 1);
}

TEST_F(CoreMessages, AReceiverThatDestroysItsObjectEndsTheDispatch) {
  // The first listener runs, then core_other destroys the object, and the third component is
  // skipped. The send still returns true because receivers had already run.
  EXPECT_TRUE(world.send(target, "Unisti"));
  // The listener after the one that destroyed the object is not called on a dead object.
  EXPECT_EQ(g_heard, (std::vector<std::string>{"listener.Unisti", "other.Unisti"}));
  g_heard.clear();
  EXPECT_FALSE(world.send(target, "Fire", {}, engine::Receiver::optional));  // still allocated until the frame ends
  EXPECT_TRUE(g_heard.empty());
}

// core_listener registers no operations for these names. The engine's own message names lead to
// the on_press, on_release and on_hover overrides, again once for each of the two listeners.
TEST_F(CoreMessages, ThePointerMessagesRunThePointerReactions) {
  const struct {
    std::string_view op;
    const char* heard;
  } cases[] = {{engine::msg::press, "listener.press"},
               {engine::msg::release, "listener.release"},
               {engine::msg::hover, "listener.hover"}};
  for (const auto& c : cases) {
    g_heard.clear();
    EXPECT_TRUE(world.send(target, c.op));
    EXPECT_EQ(g_heard, (std::vector<std::string>{c.heard, c.heard}));
  }
}

}  // namespace
