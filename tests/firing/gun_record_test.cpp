// Per-gun records: how a finished burst changes a gun's record, and the record's round trip
// through the store, each gun under its own keys.
#include <gtest/gtest.h>

#include "engine/store.h"
#include "firing/gun_record.h"

namespace {

struct BurstCase {
  const char* what;
  records::GunStats before;
  int rounds;
  float span;
  records::GunStats after;
};

class AddBurst : public ::testing::TestWithParam<BurstCase> {};

TEST_P(AddBurst, Record) {
  const BurstCase& c = GetParam();
  records::GunStats s = records::add_burst(c.before, c.rounds, c.span);
  EXPECT_EQ(s.rounds, c.after.rounds);
  EXPECT_EQ(s.bursts, c.after.bursts);
  EXPECT_EQ(s.longest, c.after.longest);
  EXPECT_EQ(s.rpm, c.after.rpm);
}

INSTANTIATE_TEST_SUITE_P(
    Bursts, AddBurst,
    ::testing::Values(
        BurstCase{"first_rated_burst", {}, 11, 1.0f, {11, 1, 11, 600}},
        // Four rounds are too few intervals: the last rated burst's rate stays.
        BurstCase{"short_burst_keeps_rate", {40, 3, 20, 650}, 4, 0.3f, {44, 4, 20, 650}},
        BurstCase{"five_rounds_are_rated", {40, 3, 20, 650}, 5, 0.5f, {45, 4, 20, 480}},
        BurstCase{"longer_burst_raises_longest", {40, 3, 20, 650}, 30, 2.9f, {70, 4, 30, 600}},
        BurstCase{"single_shot_counts", {}, 1, 0.0f, {1, 1, 1, 0}},
        // A press that fired nothing is no burst.
        BurstCase{"no_rounds_no_burst", {40, 3, 20, 650}, 0, 0.0f, {40, 3, 20, 650}},
        // Every shot in one frame cannot be rated; the last rate stays.
        BurstCase{"no_span_keeps_rate", {40, 3, 20, 650}, 6, 0.0f, {46, 4, 20, 650}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(GunRecordStore, EachGunUnderItsOwnKeys) {
  engine::SettingsStore store;
  records::write(store, "MG4", {17, 2, 11, 600});
  records::write(store, "Volcano", {300, 4, 100, 3000});
  EXPECT_EQ(store.get_int("stat_rounds_MG4", -1), 17);
  EXPECT_EQ(store.get_int("stat_bursts_MG4", -1), 2);
  EXPECT_EQ(store.get_int("stat_longest_MG4", -1), 11);
  EXPECT_EQ(store.get_int("stat_rpm_MG4", -1), 600);
  records::GunStats v = records::load(store, "Volcano");
  EXPECT_EQ(v.rounds, 300);
  EXPECT_EQ(v.rpm, 3000);
  records::GunStats none = records::load(store, "MG1");
  EXPECT_EQ(none.rounds + none.bursts + none.longest + none.rpm, 0);
}

TEST(GunRecordReadout, LinesBeforeAndAfterARatedBurst) {
  auto fresh = records::readout({}, 0.1f);
  EXPECT_EQ(fresh[0], "0 rounds \u00b7 0 bursts");
  EXPECT_EQ(fresh[2], "\u2014 rpm \u00b7 design 600");
  auto one = records::readout({1, 1, 1, 0}, 0.0f);
  EXPECT_EQ(one[0], "1 round \u00b7 1 burst");
  EXPECT_EQ(one[2], "\u2014 rpm \u00b7 design ?");
  auto rated = records::readout({17, 2, 11, 612}, 0.086f);
  EXPECT_EQ(rated[1], "longest burst 11");
  EXPECT_EQ(rated[2], "612 rpm \u00b7 design 698");
}

}  // namespace
