/*
 * Works out from today's date the current month and the month before as two date texts with a gap
 * for the day, then fills that gap for each entry. read_today_parts cuts the date, the PassStamps
 * constructor builds both periods through rt::Text joins, and what it keeps of them is plain
 * bytes. Stamping an entry is then a copy of those bytes with the day's places overwritten, so it
 * needs no runtime and leaves the kept period as it was.
 */
#include "run/pass/pass_stamps.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "files/auto_entry_record.h"
#include "rt/calendar.h"
#include "rt/number.h"
#include "rt/text_ops.h"
#include "rt/today.h"

namespace accredate::run {
namespace {

using rt::Site;
using Record = files::AutoEntryRecord;

constexpr std::size_t kDayWidth = Record::kEntryDay.width;

constexpr std::array<std::string_view, 12> kMonthNumbers = {"01", "02", "03", "04", "05", "06",
                                                            "07", "08", "09", "10", "11", "12"};

// The position of today's month among the twelve (0 for January).
std::size_t month_index(std::string_view month_number) {
  const auto* const it = std::find(kMonthNumbers.begin(), kMonthNumbers.end(), month_number);
  assert(it != kMonthNumbers.end());
  return static_cast<std::size_t>(it - kMonthNumbers.begin());
}

// The year before today's, in four digits with leading zeros (from 0000).
rt::Text previous_year(rt::Runtime& runtime, const TodayParts& parts) {
  runtime.mark_site(Site::previous_year);
  const auto before = static_cast<int>(rt::value_of_text(parts.today_year.bytes()) - 1);
  rt::Text year = rt::make_text(runtime, rt::year_digits(before));
  rt::end_step_checking_faults(runtime, Site::previous_year_end);
  return year;
}

// The current month when the entry is due, else the month before: December of the year
// before when today's month is January.
EntryPeriod period_of(rt::Runtime& runtime, const TodayParts& parts, bool entry_not_yet_due) {
  const std::size_t today = month_index(parts.today_month.bytes());
  // Adding 11 modulo 12 steps back one month without taking an unsigned 0 below zero: April is 3
  // and gives 14 % 12 = 2, March, while January is 0 and gives 11, December.
  const std::size_t month = entry_not_yet_due ? (today + 11) % 12 : today;
  EntryPeriod period;
  rt::store_text(runtime, period.period_month_number, kMonthNumbers[month]);
  period.period_month_name = kMonthNames[month];
  if (entry_not_yet_due && today == 0) {
    rt::store_text(period.period_year, previous_year(runtime, parts));
  } else {
    rt::store_text(runtime, period.period_year, parts.today_year.bytes());
  }
  return period;
}

// `text` stored as a record's field receives it: its first bytes, then spaces.
template <std::size_t kWidth>
void fill_left(std::array<char, kWidth>& field, std::string_view text) {
  const std::size_t n = std::min(text.size(), kWidth);
  std::copy_n(text.begin(), n, field.begin());
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(n), field.end(), ' ');
}

// The period's two texts, joined from the left with blanks in the day's place.
EntryDateBytes stamp_template(rt::Runtime& runtime, const EntryPeriod& period) {
  constexpr std::string_view kNoDay = "  ";
  runtime.mark_site(Site::join_entry_date);
  rt::Text date = rt::join(runtime, period.period_month_number.bytes(), "-");
  date = rt::join(runtime, date.bytes(), kNoDay);
  date = rt::join(runtime, date.bytes(), "-");
  const rt::Text year4 = rt::right_part(runtime, period.period_year.bytes(), 4);
  date = rt::join(runtime, date.bytes(), year4.bytes());

  runtime.mark_site(Site::join_entry_date_text);
  rt::Text text = rt::join(runtime, kNoDay, " ");
  text = rt::join(runtime, text.bytes(), period.period_month_name);
  text = rt::join(runtime, text.bytes(), " ");
  const rt::Text year2 = rt::right_part(runtime, period.period_year.bytes(), 2);
  text = rt::join(runtime, text.bytes(), year2.bytes());

  EntryDateBytes bytes;
  // For April 2026 the joins make "04-  -2026" and "   APR 26", exactly the 10 and 9 bytes of the
  // fields, so nothing is cut or padded.
  fill_left(bytes.entry_date, date.bytes());
  fill_left(bytes.entry_date_text, text.bytes());
  return bytes;
}

// The last day of the month that `stamp` names; 0 for a month not of 01 to 12.
unsigned last_day_of(const EntryDateBytes& stamp) {
  const int month = rt::value_of_digits(Record::kDateMonth.of(stamp.date()));
  const int year = rt::value_of_digits(Record::kDateYear.of(stamp.date()));
  return month >= 1 && month <= 12 ? static_cast<unsigned>(rt::days_in_month(year, month)) : 0;
}

StampPeriod period_stamps(rt::Runtime& runtime, const EntryPeriod& period) {
  // The last day is read back from the finished text, so the day check and the stamp rest on the
  // same month and year.
  const EntryDateBytes blank = stamp_template(runtime, period);
  return {blank, last_day_of(blank)};
}

}  // namespace

TodayParts read_today_parts(rt::Runtime& runtime, std::optional<platform::Date> as_of) {
  const rt::Text date =
      as_of ? rt::make_text(runtime, rt::date_text(*as_of)) : rt::today_text(runtime);
  TodayParts parts;
  parts.today_year = rt::right_part(runtime, date.bytes(), 4);
  parts.today_month = rt::left_part(runtime, date.bytes(), 2);
  // Of 04-10-2026 the right seven bytes are 10-2026, whose left two are the day.
  const rt::Text day_and_year = rt::right_part(runtime, date.bytes(), 7);
  parts.today_day = rt::left_part(runtime, day_and_year.bytes(), 2);
  return parts;
}

// Neither the runtime nor the parts are kept, and a clock that moves on during the pass changes no
// stamp.
PassStamps::PassStamps(rt::Runtime& runtime, const TodayParts& parts)
    : today_key_(day_key(parts.today_day.bytes())),
      due_(period_stamps(runtime, period_of(runtime, parts, false))),
      not_yet_due_(period_stamps(runtime, period_of(runtime, parts, true))) {}

StampPeriod::StampPeriod(const EntryDateBytes& blank, unsigned last_day) : blank_(blank) {
  const std::array<char, 2> digits = {static_cast<char>('0' + last_day / 10),
                                      static_cast<char>('0' + last_day % 10)};
  // names_a_day measures from "01", so the count is the last day's key less that of "00". For 30
  // days it is 0x3330 - 0x3030 = 768: "30" lies 767 above "01" and passes, "31" lies 768 above and
  // fails. A last day of 0 gives 0, which lets no day through.
  days_ = day_key({digits.data(), digits.size()}) - day_key("00");
}

// The copies do not check the length of `entry_day`, so it must hold at least two bytes. Day 05 in
// April 2026 gives 04-05-2026 and 05 APR 26.
EntryDateBytes StampPeriod::stamp(std::string_view entry_day) const {
  EntryDateBytes dates = blank_;
  std::copy_n(entry_day.begin(), kDayWidth, dates.entry_date.begin() + Record::kDateDay.offset);
  std::copy_n(entry_day.begin(), kDayWidth,
              dates.entry_date_text.begin() + Record::kEntryDay.offset);
  return dates;
}

}  // namespace accredate::run
