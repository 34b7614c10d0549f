// The stamps of a pass: the two date texts that each entry's record receives, for the
// entry's period, the most recent month in which its day of the month has been reached.
//
// Everything here works on texts. The entry's day is the first two bytes of its record's
// date text exactly as read: it is compared byte by byte with today's day and carried
// into both new texts unchanged, never converted or validated, so an entry for the 31st
// stamped into April reads 04-31.
#ifndef ACCREDATE_RUN_PASS_PASS_STAMPS_H_
#define ACCREDATE_RUN_PASS_PASS_STAMPS_H_

#include <array>
#include <optional>
#include <string_view>

#include "platform/platform.h"

#include "rt/calendar.h"
#include "rt/runtime.h"
#include "rt/text.h"

namespace accredate::run {

// Today's date cut into texts, from one reading of the clock.
struct TodayParts {
  rt::Text today_month;  // "01" to "12"
  rt::Text today_day;    // "01" to "31"
  rt::Text today_year;   // four digits
};

inline constexpr std::array<std::string_view, 12> kMonthNames = {
    "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// The month and year chosen for one entry.
struct EntryPeriod {
  rt::Text period_month_number;        // "01" to "12"
  std::string_view period_month_name;  // one of kMonthNames
  rt::Text period_year;                // its last four bytes are the year's digits
};

// The two new date texts of an entry, MM-DD-YYYY and DD MON YY, as fixed-width bytes.
struct EntryDateBytes {
  std::array<char, 10> entry_date;
  std::array<char, 9> entry_date_text;

  std::string_view date() const { return {entry_date.data(), entry_date.size()}; }
  std::string_view date_text() const { return {entry_date_text.data(), entry_date_text.size()}; }
};

// The stamps of one pass. An entry's period depends only on today's parts and on whether
// its day has come this month, so both possible periods are chosen once, before the pass;
// stamping an entry then only puts its day into the one that applies.
class PassStamps {
 public:
  PassStamps(rt::Runtime& runtime, const TodayParts& parts);

  // The new texts of the entry whose day is `entry_day` (two bytes), without reserving any
  // room in the byte budget.
  EntryDateBytes stamp(std::string_view entry_day) const;

  // Whether the new MM-DD-YYYY date of the entry whose day is `entry_day` names a day of
  // its month: the day two digits from 01 up to the month's last day.
  bool dates_a_day_of_its_month(std::string_view entry_day) const {
    const int day = rt::value_of_digits(entry_day);
    return day >= 1 && day <= (is_due(entry_day) ? due_last_day_ : not_yet_due_last_day_);
  }

 private:
  bool is_due(std::string_view entry_day) const;

  std::array<char, 2> today_day_;
  EntryDateBytes due_;          // the current month, the day left blank
  EntryDateBytes not_yet_due_;  // the month before, the day left blank
  int due_last_day_;            // the last day of each month, 0 for one that is none
  int not_yet_due_last_day_;
};

// Reads today's date once and cuts it into its parts; with `as_of`, the clock is not read
// and that date is taken in its place.
TodayParts read_today_parts(rt::Runtime& runtime, std::optional<platform::Date> as_of = {});

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_PASS_PASS_STAMPS_H_
