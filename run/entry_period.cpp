/*
 * Works out the month and year an entry's dates fall in from today's date and the entry's day, and
 * writes them as two texts. read_today_parts cuts today's date into year, month and day;
 * build_entry_dates passes these to choose_entry_period and joins the period it gets back with the
 * day. The parts stay text throughout, except that the year becomes a number for as long as it
 * takes to subtract one.
 */
#include "run/entry_period.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "rt/number.h"
#include "rt/text_ops.h"
#include "rt/today.h"

namespace accredate::run {
namespace {

using rt::Site;

// In calendar order, as MonthNames must be too: one index serves both tables.
constexpr std::array<std::string_view, 12> kMonthNumbers = {
    "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"};

// The position of today's month among the twelve (0 for January).
std::size_t month_index(std::string_view month_number) {
  const auto it = std::find(kMonthNumbers.begin(), kMonthNumbers.end(), month_number);
  // Callers must pass one of the twelve two-digit texts; anything else would give 12, an index
  // past the end of both tables.
  assert(it != kMonthNumbers.end());
  return static_cast<std::size_t>(it - kMonthNumbers.begin());
}

// The year before today's year, as text: its value less one, written as a number (a
// leading blank, then the digits).
rt::Text previous_year(rt::Runtime& rt, const TodayParts& today) {
  rt.at(Site::previous_year);
  rt::Text year = rt::text_of_number(rt, rt::value_of_text(today.today_year.bytes()) - 1);
  rt::check_faults(rt, Site::previous_year_end);
  return year;
}

}  // namespace

// Cuts by position: from "01-15-2027" the last four bytes give the year "2027" and the first two
// the month "01". The day has no direct cut, so the last seven, "15-2027", are taken first and
// then the first two of those, "15".
TodayParts read_today_parts(rt::Runtime& rt) {
  const rt::Text date = rt::today_text(rt);
  TodayParts today;
  today.today_year = rt::right_part(rt, date.bytes(), 4);
  today.today_month = rt::left_part(rt, date.bytes(), 2);
  const rt::Text day_and_year = rt::right_part(rt, date.bytes(), 7);
  today.today_day = rt::left_part(rt, day_and_year.bytes(), 2);
  return today;
}

EntryPeriod choose_entry_period(rt::Runtime& rt, const TodayParts& today,
                                std::string_view entry_day) {
  rt.at(Site::choose_period);
  const std::size_t month = month_index(today.today_month.bytes());
  // The days are compared as text, which for two digits each gives the order of the numbers. Equal
  // days are not less, so on the 15th an entry for day 15 already belongs to this month, while one
  // for day 20 goes to the month before.
  const bool not_yet_due =
      rt::compare_text(today.today_day.bytes(), entry_day) == rt::Order::less;
  EntryPeriod period;
  if (!not_yet_due) {
    rt::store_text(rt, period.period_month_number, today.today_month.bytes());
    period.period_month_name = MonthNames[month];
    rt::store_text(rt, period.period_year, today.today_year.bytes());
  } else if (month > 0) {
    rt::store_text(rt, period.period_month_number, kMonthNumbers[month - 1]);
    period.period_month_name = MonthNames[month - 1];
    rt::store_text(rt, period.period_year, today.today_year.bytes());
  } else {
    // January has no month before it in the table, so the period wraps to December of the year
    // before: on 01-10-2027, day 25 gives month "12" and year " 2026".
    rt::store_text(rt, period.period_month_number, kMonthNumbers[11]);
    period.period_month_name = MonthNames[11];
    rt::store_text(period.period_year, previous_year(rt, today));
  }
  return period;
}

EntryDates build_entry_dates(rt::Runtime& rt, const TodayParts& today,
                             std::string_view entry_day) {
  const EntryPeriod period = choose_entry_period(rt, today, entry_day);

  rt.at(Site::join_entry_date);
  rt::Text date = rt::join(rt, period.period_month_number.bytes(), "-");
  date = rt::join(rt, date.bytes(), entry_day);
  date = rt::join(rt, date.bytes(), "-");
  // Taking the last four bytes drops the leading blank that previous_year leaves: " 2026" becomes
  // "2026", and the date "12-25-2026". A year copied from today is already four bytes and passes
  // unchanged.
  const rt::Text year4 = rt::right_part(rt, period.period_year.bytes(), 4);
  date = rt::join(rt, date.bytes(), year4.bytes());

  rt.at(Site::join_entry_date_text);
  rt::Text text = rt::join(rt, entry_day, " ");
  text = rt::join(rt, text.bytes(), period.period_month_name);
  text = rt::join(rt, text.bytes(), " ");
  // The text form has the last two digits of the year, so 2026 ends it with "26". The entry's day
  // goes into both texts just as it was given.
  const rt::Text year2 = rt::right_part(rt, period.period_year.bytes(), 2);
  text = rt::join(rt, text.bytes(), year2.bytes());

  return {std::move(date), std::move(text)};
}

}  // namespace accredate::run
