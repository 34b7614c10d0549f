// The Gregorian calendar, for judging dates that a user gives and dates that a run writes.
#ifndef ACCREDATE_RUN_CALENDAR_H_
#define ACCREDATE_RUN_CALENDAR_H_

namespace accredate::run {

constexpr bool is_leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The number of days of `month` (1 to 12) in `year`.
constexpr int days_in_month(int year, int month) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_CALENDAR_H_
