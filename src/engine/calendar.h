#pragma once
// The calendar the game reads; `--date` fixes it for repeatable runs.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct Date {
  int year = 2000, month = 1, day = 1;
  static std::optional<Date> parse(std::string_view iso);  // "YYYY-MM-DD", validated
};

class Calendar {
 public:
  void fix(Date d) { fixed_ = d; }
  void unfix() { fixed_.reset(); }
  Date today() const;
  int year() const { return today().year; }
  int day_of_year() const;   // 1 for 1 January
  int day_of_month() const { return today().day; }
  int day_of_week() const;   // Sunday 0 ... Saturday 6

 private:
  std::optional<Date> fixed_;
};

int day_of_year(Date d);
int day_of_week(Date d);

}  // namespace engine
