// Round counters: spending, refilling, the display and the chambered-round flags.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "firing/counters.h"
#include "gunscene/main_init.h"
#include "handling/gizmo.h"
#include "handling/reload_script.h"

namespace {

// The counts, the capacity and the chambered-round flags are static members that outlive the world
// of a test, so the class fields are reset both before and after each one.
class CountersTest : public ::testing::Test {
 public:
  void SetUp() override {
    w.time().fixed_dt = 1 / 60.f;
    engine::Registry::instance().reset_class_fields();
  }
  void TearDown() override { engine::Registry::instance().reset_class_fields(); }

  // Call this before the first frame: a counter that finds no object of this name when it starts
  // logs an error.
  engine::UiText* add_display() {
    display = w.create("txt_bullets_num")->add<engine::UiText>();
    return display;
  }
  template <class C> C* add_counter() { return w.create("gui_bullets")->add<C>(); }
  std::string shown() const { return display ? display->text : std::string("<no display>"); }

  engine::World w{{SALVO_ASSETS_DIR}};
  engine::UiText* display = nullptr;
};

TEST_F(CountersTest, FirstFrameEmptiesTheGunAndShowsRoundsOverCapacity) {
  add_display();
  bulletsNo::Bullets = 57;  // left over from another gun
  auto* counter = add_counter<bulletsNo>();
  counter->brojMetkova = 100;
  w.run_frames(1);
  EXPECT_EQ(bulletsNo::Bullets, 0);
  EXPECT_EQ(bulletsNo::max_bullets, 100);
  EXPECT_EQ(shown(), "0/100");

  // A magazine seated over a chambered round goes past the capacity and is shown as it is.
  counter->set_bulets(101);
  w.run_frames(1);
  EXPECT_EQ(shown(), "101/100");
  counter->dec_bulets();
  w.run_frames(1);
  EXPECT_EQ(shown(), "100/100");
}

TEST_F(CountersTest, CapacityFollowsTheGunOnScreenEveryFrame) {
  add_display();
  auto* counter = add_counter<bulletsNo>();
  counter->brojMetkova = 30;
  w.run_frames(1);
  // This has to follow the first frame, which empties the gun. After it only the capacity changes,
  // so 30/30 becomes 30/50 with the rounds untouched.
  counter->set_bulets(30);
  counter->brojMetkova = 50;
  w.run_frames(1);
  EXPECT_EQ(shown(), "30/50");
}

TEST_F(CountersTest, MissingDisplayAtStartIsReportedAndKeepsTheCount) {
  engine::LogCapture log;
  bullets_m60::Bullets = 42;
  add_counter<bullets_m60>();
  w.run_frames(2);
  // With a display the first frame would have set the count to 0; without one the 42 stays.
  EXPECT_EQ(bullets_m60::Bullets, 42);
  EXPECT_TRUE(log.contains("Couldn't find an object with tag 'txt_bullets_num' . "));
  EXPECT_EQ(log.count(engine::LogLevel::error), 1);  // once, not every frame
}

TEST_F(CountersTest, DisplayLostLaterIsSkippedSilentlyButTheFlagRuleStillHolds) {
  add_display();
  add_counter<bulletsNo>()->brojMetkova = 30;
  w.run_frames(1);
  engine::LogCapture log;
  display->object().set_active(false);
  display = nullptr;
  // The count is still 0 from the first frame, so the flag has to fall within the next frame even
  // with no text to write to.
  gizmo::OnceReloaded = true;
  w.run_frames(1);
  EXPECT_EQ(log.lines().size(), 0u);
  EXPECT_FALSE(gizmo::OnceReloaded);
}

// Each family, driven the same way: the cases that differ are in the table.
struct Family {
  const char* name;
  // The calls go through the plain component type so that one table can hold unrelated counter
  // classes. Pass dec and set only a component made by add of the same row, since they cast it
  // back unchecked.
  std::function<engine::Component*(CountersTest&)> add;
  std::function<void(engine::Component*)> dec;
  std::function<void(engine::Component*, int)> set;
  int* bullets;
  bool* flag;  // the handle's chambered-round flag, null when the family has none
  int full;    // the value of set_bulets that takes the flag away
};

template <class C> Family family(const char* name, bool* flag, int full) {
  return {name,
          [](CountersTest& t) -> engine::Component* { return t.template add_counter<C>(); },
          [](engine::Component* c) { static_cast<C*>(c)->dec_bulets(); },
          [](engine::Component* c, int i) { static_cast<C*>(c)->set_bulets(i); },
          &C::Bullets, flag, full};
}

std::vector<Family> families() {
  return {family<bulletsNo>("bulletsNo", &gizmo::OnceReloaded, 100),
          family<bulletSS>("bulletSS", &reload_script::OnceReloaded, 30),
          family<bullets_m60>("bullets_m60", &reload_script_m60::OnceReloaded, 100),
          family<bullets_vul>("bullets_vul", nullptr, 50)};
}

TEST_F(CountersTest, SpendingNeverGoesBelowZeroAndStopsWithUnlimitedAmmo) {
  add_display();
  for (const Family& f : families()) {
    SCOPED_TRACE(f.name);
    engine::Component* c = f.add(*this);
    // The starting count is written straight to the static, past set_bulets. From -3 a shot ends
    // at 0, not at -4.
    struct Case { int before; bool unlimited; int after; };
    for (Case k : {Case{0, false, 0}, Case{1, false, 0}, Case{5, false, 4}, Case{-3, false, 0},
                   Case{5, true, 5}, Case{0, true, 0}}) {
      *f.bullets = k.before;
      main_init::_unlimitAmmo = k.unlimited;
      // With unlimited ammo 25 shots are fired, enough to bring 5 down to 0 if any of them were
      // counted.
      for (int i = 0; i < (k.unlimited ? 25 : 1); ++i) f.dec(c);
      EXPECT_EQ(*f.bullets, k.after) << "from " << k.before << (k.unlimited ? " unlimited" : "");
    }
    main_init::_unlimitAmmo = false;
  }
}

TEST_F(CountersTest, SetToTheFamilysFullValueTakesTheChamberedRoundAway) {
  add_display();
  for (const Family& f : families()) {
    SCOPED_TRACE(f.name);
    engine::Component* c = f.add(*this);
    // A family without a flag gets this local one, which no counter can reach, so the same checks
    // run for all rows.
    bool unused = true;
    bool& flag = f.flag ? *f.flag : unused;
    // The fixed number counts, not the capacity: one below or above keeps the round.
    for (int v : {f.full - 1, f.full + 1, 200}) {
      // Raised again for each value, so each call is judged alone. For a full value of 30 the
      // calls with 29, 31 and 200 must leave it up. No frame runs here, so the rule for empty guns
      // plays no part.
      flag = true;
      f.set(c, v);
      EXPECT_EQ(*f.bullets, v);
      EXPECT_TRUE(flag) << "set to " << v;
    }
    flag = true;
    f.set(c, f.full);
    // With a real flag this expects false; without one it expects the local flag to be still true.
    EXPECT_EQ(flag, f.flag == nullptr) << "set to the full value " << f.full;
  }
}

TEST_F(CountersTest, AnEmptyGunNeverStaysCockedPastTheFrame) {
  add_display();
  for (const Family& f : families()) {
    if (!f.flag) continue;
    SCOPED_TRACE(f.name);
    engine::Component* c = f.add(*this);
    w.run_frames(1);
    ASSERT_EQ(*f.bullets, 0);
    // The flag is raised anew each time, which shows that the rule runs every frame and not just
    // when the count changes.
    for (int frame = 0; frame < 3; ++frame) {
      *f.flag = true;  // the handle racked the empty gun
      w.run_frames(1);
      EXPECT_FALSE(*f.flag) << "frame " << frame;
    }
    // 7 is no family's full value, so the call itself leaves the flag alone.
    f.set(c, 7);
    *f.flag = true;
    w.run_frames(1);
    EXPECT_TRUE(*f.flag) << "a loaded gun keeps its chambered round";
    // Switched off so that this counter does not go on running beside the next family's.
    c->object().set_active(false);
  }
}

TEST_F(CountersTest, TheRotaryCounterTouchesNoHandle) {
  add_display();
  auto* counter = add_counter<bullets_vul>();
  w.run_frames(1);
  gizmo::OnceReloaded = reload_script::OnceReloaded = reload_script_m60::OnceReloaded = true;
  // An empty gun with raised flags is the state in which the other counters would clear theirs.
  counter->set_bulets(0);
  w.run_frames(2);
  EXPECT_EQ(shown(), "0/50");
  EXPECT_TRUE(gizmo::OnceReloaded && reload_script::OnceReloaded && reload_script_m60::OnceReloaded);
}

TEST_F(CountersTest, OperationsAreReachableByName) {
  add_display();
  auto* counter = add_counter<bulletsNo>();
  counter->brojMetkova = 30;
  w.run_frames(1);
  // 29 proves that both calls arrived, and in this order: spending first and then setting would
  // show 30.
  w.send(&counter->object(), "set_bulets", 30);
  w.send(&counter->object(), "dec_bulets");
  w.run_frames(1);
  EXPECT_EQ(shown(), "29/30");
}

}  // namespace
