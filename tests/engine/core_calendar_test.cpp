// The calendar the game reads (fixed by --date) and the seeded random numbers.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/calendar.h"
#include "engine/random.h"

namespace {

// The rows sit on leap year edges: 1 March is day 61 in 2000 but day 60 in 1900, because a century
// year is a leap year only when 400 divides it.
TEST(CoreCalendar, AFixedDateGivesYearDayOfYearDayOfMonthAndWeekday) {
  const struct {
    const char* iso;
    int year, day_of_year, day_of_month, day_of_week;  // Sunday 0
  } cases[] = {
      {"2024-01-01", 2024, 1, 1, 1},     {"2024-02-29", 2024, 60, 29, 4},  {"2024-12-31", 2024, 366, 31, 2},
      {"2023-12-31", 2023, 365, 31, 0},  {"2023-03-01", 2023, 60, 1, 3},   {"2000-03-01", 2000, 61, 1, 3},
      {"1900-03-01", 1900, 60, 1, 4},    {"2026-03-04", 2026, 63, 4, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.iso);
    auto d = engine::Date::parse(c.iso);
    ASSERT_TRUE(d);
    engine::Calendar cal;
    cal.fix(*d);
    EXPECT_EQ(cal.year(), c.year);
    EXPECT_EQ(cal.day_of_year(), c.day_of_year);
    EXPECT_EQ(cal.day_of_month(), c.day_of_month);
    EXPECT_EQ(cal.day_of_week(), c.day_of_week);
  }
}

TEST(CoreCalendar, OnlyRealDatesInTheIsoFormParse) {
  // The entries with a sign or a space still have ten characters, so a length check alone would
  // not refuse them.
  for (const char* bad : {"2023-02-29", "2024-13-01", "2024-00-10", "2024-04-31", "2024-1-05", "24-01-05",
                          "2024/01/05", "2024-01-05x", "+024-01-05", " 024-01-05", "2024-01-+5", "", "tomorrow"})
    EXPECT_FALSE(engine::Date::parse(bad)) << '"' << bad << '"';
  EXPECT_TRUE(engine::Date::parse("2024-02-29"));
}

TEST(CoreRandom, TheSameSeedGivesTheSameNumbersInRange) {
  engine::Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 200; ++i) {
    int x = a.range(0, 13);
    EXPECT_EQ(x, b.range(0, 13));
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 13);
    // Two seeds may agree on single draws, so one difference anywhere in the 200 rounds is enough.
    differs |= x != c.range(0, 13);
    float f = a.range(-1.0f, 1.0f);
    EXPECT_EQ(f, b.range(-1.0f, 1.0f));
    EXPECT_GE(f, -1.0f);
    EXPECT_LE(f, 1.0f);
    // The result is dropped. The draw keeps c making the same sequence of calls as a and b, so the
    // integers compared next round come from the same position in each sequence.
    c.range(-1.0f, 1.0f);
  }
  EXPECT_TRUE(differs);
  EXPECT_EQ(a.range(5, 5), 5);  // an empty range gives its start
}

}  // namespace
