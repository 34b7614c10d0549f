// The stamps of a pass: the two date texts each record receives, for the most recent month
// in which the entry's day has been reached. The day is the first two bytes of the date
// text as read, compared byte by byte with today's and carried into both texts unchanged,
// never converted or validated (an entry for the 31st stamped into April reads 04-31).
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

// One of the two periods of a pass: its texts with blanks for the day, and its last day.
class StampPeriod {
 public:
  // `last_day` is 0 for a month that is not one of 01 to 12.
  StampPeriod(const EntryDateBytes& blank, unsigned last_day);

  // The new texts of the entry whose day is `entry_day` (two bytes), taking no room.
  EntryDateBytes stamp(std::string_view entry_day) const;

  // Whether `entry_day` is two digits from 01 up to the month's last day.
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

// The stamps of one pass. An entry's period depends only on today and on whether its day
// has come this month, so both periods are made once, before the pass.
class PassStamps {
 public:
  PassStamps(rt::Runtime& runtime, const TodayParts& parts);

  // The current month when today's day does not sort before `entry_day`, else the month
  // before.
  const StampPeriod& period_of_entry(std::string_view entry_day) const {
    return today_key_ < day_key(entry_day) ? not_yet_due_ : due_;
  }

 private:
  unsigned today_key_;       // today's day, as day_key reads it
  StampPeriod due_;          // the current month
  StampPeriod not_yet_due_;  // the month before
};

// Today's date (or `as_of`, the clock unread) cut into its parts.
TodayParts read_today_parts(rt::Runtime& runtime, std::optional<platform::Date> as_of = {});

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_PASS_PASS_STAMPS_H_
