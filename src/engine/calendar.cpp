/*
 * Parses ISO dates strictly and works out today's date, the day of the year and the weekday. A
 * fixed date, when set, takes the place of the system clock, and the Calendar methods pass today's
 * date to the free functions of the same name.
 */
#include "engine/calendar.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace engine {
namespace {
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int days_in_month(int y, int m) {
  static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : d[m - 1];
}
}  // namespace

std::optional<Date> Date::parse(std::string_view iso) {
  Date d;
  char tail = 0;
  std::string s(iso);
  if (s.size() != 10 || std::sscanf(s.c_str(), "%4d-%2d-%2d%c", &d.year, &d.month, &d.day, &tail) != 3)
    return std::nullopt;
  // sscanf alone lets signs and spaces through ("+024-01-05").
  for (size_t i = 0; i < s.size(); ++i)
    if (i == 4 || i == 7 ? s[i] != '-' : !std::isdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
  // The month is checked before days_in_month uses it as an array index.
  if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > days_in_month(d.year, d.month))
    return std::nullopt;
  return d;
}

Date Calendar::today() const {
  if (fixed_) return *fixed_;
  // Local date, as a phone's calendar shows it.
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm_year counts from 1900 and tm_mon from 0.
  return Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

int day_of_year(Date d) {
  int n = d.day;
  // Adds the full months before this one: 1 March 2024 gives 1 + 31 + 29 = 61.
  for (int m = 1; m < d.month; ++m) n += days_in_month(d.year, m);
  return n;
}

int day_of_week(Date d) {
  using namespace std::chrono;
  sys_days sd = year{d.year} / month{unsigned(d.month)} / day{unsigned(d.day)};
  // c_encoding counts from Sunday as 0 to Saturday as 6.
  return int(weekday{sd}.c_encoding());
}

int Calendar::day_of_year() const { return engine::day_of_year(today()); }
int Calendar::day_of_week() const { return engine::day_of_week(today()); }

}  // namespace engine
