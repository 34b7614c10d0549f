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

// The two bytes of an entry's day as one number that sorts as the bytes do, the first
// byte first (the order of rt::compare_text).
constexpr unsigned day_key(std::string_view entry_day) {
  return static_cast<unsigned>(static_cast<unsigned char>(entry_day[0])) << 8U |
         static_cast<unsigned char>(entry_day[1]);
}

// One of the two periods of a pass: its two texts with blanks in the day's place, and the
// last day of its month.
class StampPeriod {
 public:
  // `last_day` is 0 for a month that is not one of 01 to 12.
  StampPeriod(const EntryDateBytes& blank, unsigned last_day);

  // The new texts of the entry whose day is `entry_day` (two bytes): the day put into
  // the blanks, without reserving any room in the byte budget.
  EntryDateBytes stamp(std::string_view entry_day) const;

  // Whether the new MM-DD-YYYY date of the entry whose day is `entry_day` names a day of
  // the month: the day two digits from 01 up to the month's last day.
  bool names_a_day(std::string_view entry_day) const {
    // Between "01" and the last day (at most "31") as day_key orders them, a day whose
    // second byte is a digit has a digit for its first byte too.
    const unsigned units = static_cast<unsigned char>(entry_day[1]) - unsigned{'0'};
    return units < 10 && day_key(entry_day) - day_key("01") < days_;
  }

 private:
  EntryDateBytes blank_;
  unsigned days_;  // how many keys there are from "01" up to the last day
};

// The stamps of one pass. An entry's period depends only on today's parts and on whether
// its day has come this month, so both possible periods are chosen once, before the pass;
// stamping an entry then only puts its day into the one that applies.
class PassStamps {
 public:
  PassStamps(rt::Runtime& runtime, const TodayParts& parts);

  // The period of the entry whose day is `entry_day` (two bytes): the current month when
  // today's day does not sort before it, byte by byte, else the month before.
  const StampPeriod& period_of_entry(std::string_view entry_day) const {
    return today_key_ < day_key(entry_day) ? not_yet_due_ : due_;
  }

 private:
  unsigned today_key_;       // today's day, as day_key reads it
  StampPeriod due_;          // the current month
  StampPeriod not_yet_due_;  // the month before
};

// Reads today's date once and cuts it into its parts; with `as_of`, the clock is not read
// and that date is taken in its place.
TodayParts read_today_parts(rt::Runtime& runtime, std::optional<platform::Date> as_of = {});

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_PASS_PASS_STAMPS_H_
