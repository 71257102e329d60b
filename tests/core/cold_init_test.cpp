// First-run set-up: the shuffled weapon order and the day rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "core/prefs_array.h"
#include "core/save_load_GlobalSettings.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/store.h"
#include "engine/world.h"
#include "shared/weapon_tables.h"

namespace {

using Order = std::vector<int>;
constexpr int kWeapons = weapon_tables::kWeapons;
constexpr int kLast = weapon_tables::kLastPosition;

// Uses EXPECT because ASSERT needs a function returning void. A text that does not parse is
// recorded as a failure and the test goes on with a default date.
engine::Date date(const char* iso) {
  auto d = engine::Date::parse(iso);
  EXPECT_TRUE(d) << iso;
  return d.value_or(engine::Date{});
}

class ColdInit : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drops what an earlier test left in the static fields, such as vr_Oruzja, so each test sees
    // only its own cold_Init results.
    engine::Registry::instance().reset_class_fields();
  }
  // Stands for one start of the app on that day. The calendar must be fixed before cold_Init,
  // because the day count and weekday test depend on it.
  void run_on(const char* iso) {
    world.calendar().fix(date(iso));
    save_load_GlobalSettings::cold_Init(world);
  }
  // Declared before the world, which holds a pointer to it, so it is built first and destroyed
  // last.
  engine::SettingsStore store;
  engine::World world{{}, {.store = &store}};
};

// Each seed gets an empty store, so each pass is a first run. Sorting the first six entries and
// comparing them with 0 to 5 proves they are a permutation, with no gun lost or doubled.
TEST_F(ColdInit, FirstRunShufflesOnlyTheFirstSixPositions) {
  std::set<Order> seen;
  for (uint64_t seed = 0; seed < 200; ++seed) {
    engine::SettingsStore fresh;
    engine::World w({}, {.store = &fresh});
    w.random().seed(seed);
    save_load_GlobalSettings::cold_Init(w);
    const Order& order = save_load_GlobalSettings::vr_Oruzja;
    ASSERT_EQ(order.size(), size_t(kWeapons)) << "seed " << seed;
    for (int p = 6; p < kWeapons; ++p) EXPECT_EQ(order[size_t(p)], p) << "seed " << seed;
    Order head(order.begin(), order.begin() + 6);
    std::sort(head.begin(), head.end());
    EXPECT_EQ(head, (Order{0, 1, 2, 3, 4, 5})) << "seed " << seed;
    // What the panel and the chooser read back is what was stored.
    EXPECT_EQ(core::read_int_array(fresh, "vr_Oruzja", 1, kWeapons), order);
    EXPECT_EQ(fresh.get_string("PrviPut", "yes"), "no");
    seen.insert(order);
  }
  // Six positions allow 720 orders, and 200 even draws would give about 175 different ones. The
  // bound of 50 is loose enough not to depend on the exact generator.
  EXPECT_GT(seen.size(), 50u) << "the first six positions are hardly shuffled";
}

// The first call stores the order and marks the first run as done. Reseeding before each later
// call would change the result if cold_Init shuffled again.
TEST_F(ColdInit, LaterCallsKeepTheStoredOrder) {
  world.random().seed(7);
  save_load_GlobalSettings::cold_Init(world);
  Order first = save_load_GlobalSettings::vr_Oruzja;
  for (uint64_t seed : {1u, 2u, 3u}) {
    world.random().seed(seed);
    save_load_GlobalSettings::cold_Init(world);
    EXPECT_EQ(save_load_GlobalSettings::vr_Oruzja, first);
  }
}

TEST_F(ColdInit, OrderReadBackWhenNotFirstRun) {
  store.set_string("PrviPut", "no");
  save_load_GlobalSettings::cold_Init(world);
  EXPECT_EQ(save_load_GlobalSettings::vr_Oruzja, Order(kWeapons, 1)) << "a lost order reads as all 1s";

  // Text that cannot be decoded gives an empty order and a log entry, unlike a missing key, which
  // gives a full-length list of 1s.
  store.set_string("vr_Oruzja", "not base64 at all!");
  engine::LogCapture log;
  save_load_GlobalSettings::cold_Init(world);
  EXPECT_TRUE(save_load_GlobalSettings::vr_Oruzja.empty());
  EXPECT_TRUE(log.contains("Corrupt preference file for vr_Oruzja"));
  EXPECT_EQ(store.get_string("PrviPut", ""), "no") << "a damaged order is not a first run";
}

TEST_F(ColdInit, EveryCallOpensTheChooserToTheLastPosition) {
  store.set_string("PrviPut", "no");
  save_load_GlobalSettings::cold_Init(world);
  EXPECT_EQ(save_load_GlobalSettings::br_dostupnih_oruzja, kLast);
}

// An install from before the last guns were added: its order and unlocks stay, and each new gun
// takes the next position after it (locked, as every position from 6 is). A damaged order is not
// made up.
TEST_F(ColdInit, AnOrderFromBeforeNewGunsKeepsItsPositionsAndGetsThemAppended) {
  Order old = {3, 0, 5, 1, 4, 2, 6, 7};  // eight guns then, shuffled
  struct Case { const char* what; Order stored; Order after; };
  Order grown = old;
  // Builds the expected result: positions 0 to 7 stay as stored, then each further position holds
  // its own index, starting with 8 at position 8.
  for (int w = int(old.size()); w < kWeapons; ++w) grown.push_back(w);
  Order full(static_cast<size_t>(kWeapons));
  std::iota(full.begin(), full.end(), 0);
  // Makes the order differ from plain counting, so a rebuilt order could not pass for the kept
  // one.
  std::swap(full[0], full[4]);
  // An empty stored order marks the damaged case, which writes bad text below and expects an empty
  // order back.
  for (const Case& c : {Case{"older install", old, grown}, Case{"up to date", full, full}, Case{"damaged", {}, {}}}) {
    SCOPED_TRACE(c.what);
    engine::SettingsStore s;
    engine::World w({}, {.store = &s});
    s.set_string("PrviPut", "no");
    if (!c.stored.empty()) core::write_int_array(s, "vr_Oruzja", c.stored);
    else s.set_string("vr_Oruzja", "AQA=");  // two bytes: not an int array
    s.set_int("weaponUnlocked7", 1);
    save_load_GlobalSettings::cold_Init(w);
    EXPECT_EQ(save_load_GlobalSettings::vr_Oruzja, c.after);
    if (!c.after.empty()) {
      EXPECT_EQ(core::read_int_array(s, "vr_Oruzja", 1, kWeapons), c.after) << "kept for the next start";
    }
    EXPECT_EQ(s.get_int("weaponUnlocked7", 0), 1);
    EXPECT_FALSE(s.has("weaponUnlocked" + std::to_string(kLast))) << "the new gun's position starts locked";
  }
}

// One start of the app on a date, and what the day rule must have left behind.
struct Start {
  const char* date;
  int days_of_use;    // "starost_app" afterwards
  // Tells whether the key was written, not what the field holds: the field is at the last position
  // after each start.
  bool writes_reach;  // "br_dostupnih_o" written by this start
};
struct DayCase {
  const char* name;
  std::vector<Start> starts;
};

// Reuses the ColdInit fixture, so the starts of one case share a store and build on each other,
// while each case begins with an empty one.
class DayRule : public ColdInit, public ::testing::WithParamInterface<DayCase> {};

TEST_P(DayRule, CountsDistinctDaysAndOpensOnWednesdayOrSaturday) {
  for (const Start& s : GetParam().starts) {
    // Removed before each start, since a value left by an earlier one would hide that this start
    // wrote nothing. The second start on the same Saturday depends on this.
    store.remove("br_dostupnih_o");
    run_on(s.date);
    EXPECT_EQ(store.get_int("starost_app", -1), s.days_of_use) << s.date;
    EXPECT_EQ(store.has("br_dostupnih_o"), s.writes_reach) << s.date;
    if (s.writes_reach) {
      EXPECT_EQ(store.get_int("br_dostupnih_o", 0), kLast) << s.date;
    }
    EXPECT_EQ(save_load_GlobalSettings::br_dostupnih_oruzja, kLast);
  }
}

// 2025-01-01 is a Wednesday, 2025-01-04 a Saturday; 2024 is a leap year.
INSTANTIATE_TEST_SUITE_P(
    Dates, DayRule,
    ::testing::Values(
        DayCase{"first_two_days_skip_the_weekday_test",
                {{"2025-01-01", 1, false}, {"2025-01-04", 2, false}, {"2025-01-08", 3, true}}},
        DayCase{"third_day_on_another_weekday",
                {{"2025-01-01", 1, false}, {"2025-01-02", 2, false}, {"2025-01-03", 3, false},
                 {"2025-01-04", 4, true}}},
        DayCase{"same_day_twice", {{"2025-01-01", 1, false}, {"2025-01-01", 1, false}}},
        DayCase{"new_year_after_a_leap_year",
                {{"2024-12-31", 1, false}, {"2025-01-01", 1, false}, {"2025-01-02", 2, false}}},
        DayCase{"clock_set_back",
                {{"2025-03-10", 1, false}, {"2025-03-01", 1, false}, {"2025-03-10", 1, false},
                 {"2025-03-11", 2, false}}},
        DayCase{"later_starts_on_the_same_saturday",
                {{"2025-01-01", 1, false}, {"2025-01-02", 2, false}, {"2025-01-04", 3, true},
                 {"2025-01-04", 3, false}}}),
    [](const ::testing::TestParamInfo<DayCase>& i) { return std::string(i.param.name); });

// A count that has reached the largest int stays there instead of wrapping to a negative one,
// and the weekday test still runs on it.
TEST_F(ColdInit, DaysOfUseSaturateAtTheLargestInt) {
  store.set_string("PrviPut", "no");
  // One less than the stamp of 2025-01-01, which is 2025 * 365 + 1, so this start counts as a new
  // day and tries to raise the full counter.
  store.set_int("danzadnjegpokretanja", 2025 * 365);
  store.set_int("starost_app", std::numeric_limits<int>::max());
  run_on("2025-01-01");  // a Wednesday
  EXPECT_EQ(store.get_int("starost_app", 0), std::numeric_limits<int>::max());
  EXPECT_EQ(store.get_int("br_dostupnih_o", 0), kLast);
}

TEST_F(ColdInit, DayStampIsYearTimes365PlusDayOfYear) {
  EXPECT_EQ(engine::day_of_week(date("2025-01-01")), 3);
  EXPECT_EQ(engine::day_of_week(date("2025-01-04")), 6);
  run_on("2024-12-31");
  // Both sums are 739126: day 366 of 2024 and day 1 of 2025 share a stamp. That is why the
  // new-year case above stays at one day of use on 1 January.
  EXPECT_EQ(store.get_int("danzadnjegpokretanja", 0), 2024 * 365 + 366);
  EXPECT_EQ(store.get_int("danzadnjegpokretanja", 0), 2025 * 365 + 1);
  run_on("2025-02-01");
  EXPECT_EQ(store.get_int("danzadnjegpokretanja", 0), 2025 * 365 + 32);
  run_on("2025-01-20");  // set back: the stamp stays
  EXPECT_EQ(store.get_int("danzadnjegpokretanja", 0), 2025 * 365 + 32);
}

}  // namespace
