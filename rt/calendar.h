// The Gregorian calendar, for judging dates that a user gives and dates that a run writes.
#ifndef ACCREDATE_RT_CALENDAR_H_
#define ACCREDATE_RT_CALENDAR_H_

#include <string_view>

namespace accredate::rt {

constexpr bool is_leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The number of days of `month` (1 to 12) in `year`.
constexpr int days_in_month(int year, int month) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

// Whether `day` is a day of `month` in `year`: the month from 1 to 12, the day from 1 to
// the month's last. Any year is taken as it is (one that is not a leap year is common).
constexpr bool is_day_of_month(int year, int month, int day) {
  return month >= 1 && month <= 12 && day >= 1 && day <= days_in_month(year, month);
}

// The value of the decimal digits `text` (of a date), or -1 when one of its bytes is not
// a digit.
constexpr int value_of_digits(std::string_view text) {
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace accredate::rt

#endif  // ACCREDATE_RT_CALENDAR_H_
