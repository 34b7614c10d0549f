#include "run/pass/pass_stamps.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "files/auto_entry_record.h"
#include "rt/calendar.h"
#include "rt/shown_bytes.h"
#include "rt/text_ops.h"
#include "testing/fake_platform.h"

namespace accredate::run {
namespace {

using files::AutoEntryRecord;
using platform::Date;
using platform::FakePlatform;
using namespace std::string_literals;

struct Stamp {
  std::string entry_date;
  std::string entry_date_text;
};

// Stamps each entry day in turn, on one reading of `today`.
std::vector<Stamp> stamp(Date today, const std::vector<std::string>& days) {
  FakePlatform fake;
  fake.date = today;
  rt::Runtime runtime(fake);
  const PassStamps pass(runtime, read_today_parts(runtime));
  std::vector<Stamp> stamps;
  for (const std::string& day : days) {
    const EntryDateBytes dates = pass.period_of_entry(day).stamp(day);
    stamps.push_back({std::string(dates.date()), std::string(dates.date_text())});
  }
  return stamps;
}

struct Case {
  const char* name;
  Date today;
  std::string entry_day;
  std::string entry_date;
  std::string entry_date_text;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class EntryPeriodTable : public testing::TestWithParam<Case> {};

TEST_P(EntryPeriodTable, StampsTheMostRecentMonthTheDayHasReached) {
  const Case& c = GetParam();
  const std::vector<Stamp> stamps = stamp(c.today, {c.entry_day});
  EXPECT_EQ(stamps[0].entry_date, c.entry_date);
  EXPECT_EQ(stamps[0].entry_date_text, c.entry_date_text);
}

INSTANTIATE_TEST_SUITE_P(
    Days, EntryPeriodTable,
    testing::Values(
        // Before, on and after today's day.
        Case{"BeforeToday", {2026, 4, 10}, "05", "04-05-2026", "05 APR 26"},
        Case{"Today", {2026, 4, 10}, "10", "04-10-2026", "10 APR 26"},
        Case{"AfterToday", {2026, 4, 10}, "15", "03-15-2026", "15 MAR 26"},
        // January: an entry not yet due goes to December of the year before.
        Case{"JanuaryNotYetDue", {2026, 1, 5}, "20", "12-20-2025", "20 DEC 25"},
        Case{"JanuaryDue", {2026, 1, 25}, "20", "01-20-2026", "20 JAN 26"},
        Case{"DecemberAcrossTheYear2000", {2000, 1, 1}, "02", "12-02-1999", "02 DEC 99"},
        Case{"DecemberAcrossTheYear2100", {2100, 1, 1}, "02", "12-02-2099", "02 DEC 99"},
        // No calendar check: the day is carried into any month.
        Case{"The31stOfMarch", {2026, 4, 30}, "31", "03-31-2026", "31 MAR 26"},
        Case{"The31stOfApril", {2026, 5, 10}, "31", "04-31-2026", "31 APR 26"},
        Case{"The30thOfFebruary", {2026, 3, 5}, "30", "02-30-2026", "30 FEB 26"},
        Case{"The29thOfFebruaryInALeapYear", {2024, 3, 1}, "29", "02-29-2024", "29 FEB 24"},
        // The day is compared and carried as two bytes, whatever they hold.
        Case{"LeadingBlank", {2026, 4, 10}, " 5", "04- 5-2026", " 5 APR 26"},
        Case{"TwoZeroBytes",
             {2026, 4, 10},
             std::string("\0\0", 2),
             std::string("04-\0\0-2026", 10),
             std::string("\0\0 APR 26", 9)},
        Case{"Letters", {2026, 4, 10}, "AB", "03-AB-2026", "AB MAR 26"},
        Case{"ControlAndHighBytes",
             {2026, 4, 10},
             "\xC8\x01",
             "03-\xC8\x01-2026",
             "\xC8\x01 MAR 26"},
        Case{"LastDayOfTheYear", {2026, 12, 31}, "31", "12-31-2026", "31 DEC 26"},
        Case{"DecemberOf1979", {1980, 1, 1}, "15", "12-15-1979", "15 DEC 79"},
        // The year before is written as today's year is, in four digits.
        Case{"YearBefore999", {999, 1, 5}, "20", "12-20-0998", "20 DEC 98"},
        Case{"Year999", {999, 1, 5}, "03", "01-03-0999", "03 JAN 99"},
        Case{"YearBefore1", {1, 1, 5}, "20", "12-20-0000", "20 DEC 00"},
        Case{"YearBefore10", {10, 1, 5}, "20", "12-20-0009", "20 DEC 09"},
        Case{"YearBefore9999", {9999, 1, 5}, "20", "12-20-9998", "20 DEC 98"}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

// Today is the 15th of each month of 2026: an entry for the 15th is due this month, one
// for the 16th goes to the month before.
TEST(EntryPeriod, EveryMonthAsTodaysMonth) {
  struct Row {
    int month;
    Stamp due;          // day 15
    Stamp not_yet_due;  // day 16
  };
  const Row rows[] = {
      {1, {"01-15-2026", "15 JAN 26"}, {"12-16-2025", "16 DEC 25"}},
      {2, {"02-15-2026", "15 FEB 26"}, {"01-16-2026", "16 JAN 26"}},
      {3, {"03-15-2026", "15 MAR 26"}, {"02-16-2026", "16 FEB 26"}},
      {4, {"04-15-2026", "15 APR 26"}, {"03-16-2026", "16 MAR 26"}},
      {5, {"05-15-2026", "15 MAY 26"}, {"04-16-2026", "16 APR 26"}},
      {6, {"06-15-2026", "15 JUN 26"}, {"05-16-2026", "16 MAY 26"}},
      {7, {"07-15-2026", "15 JUL 26"}, {"06-16-2026", "16 JUN 26"}},
      {8, {"08-15-2026", "15 AUG 26"}, {"07-16-2026", "16 JUL 26"}},
      {9, {"09-15-2026", "15 SEP 26"}, {"08-16-2026", "16 AUG 26"}},
      {10, {"10-15-2026", "15 OCT 26"}, {"09-16-2026", "16 SEP 26"}},
      {11, {"11-15-2026", "15 NOV 26"}, {"10-16-2026", "16 OCT 26"}},
      {12, {"12-15-2026", "15 DEC 26"}, {"11-16-2026", "16 NOV 26"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.month);
    const std::vector<Stamp> stamps = stamp({2026, row.month, 15}, {"15", "16"});
    EXPECT_EQ(stamps[0].entry_date, row.due.entry_date);
    EXPECT_EQ(stamps[0].entry_date_text, row.due.entry_date_text);
    EXPECT_EQ(stamps[1].entry_date, row.not_yet_due.entry_date);
    EXPECT_EQ(stamps[1].entry_date_text, row.not_yet_due.entry_date_text);
  }
}

// Whether `entry_date` (MM-DD-YYYY) names a day of its month, read the plain way: the day
// two digits from 01 up to the month's last day, taking the year's four digits for
// February. What the pass's StampPeriod::names_a_day must agree with, for every day.
bool names_a_day_of_its_month(std::string_view entry_date) {
  const int month = rt::value_of_digits(AutoEntryRecord::kDateMonth.of(entry_date));
  const int day = rt::value_of_digits(AutoEntryRecord::kDateDay.of(entry_date));
  const int year = rt::value_of_digits(AutoEntryRecord::kDateYear.of(entry_date));
  return rt::is_day_of_month(year, month, day);
}

TEST(EntryPeriod, TheReadingOfANewDateThatTheSweepHoldsTheDaysTo) {
  const std::pair<std::string, bool> cases[] = {
      {"01-01-2026", true},
      {"01-31-2026", true},
      {"04-30-2026", true},
      {"04-31-2026", false},
      {"11-31-2026", false},
      {"12-31-2025", true},
      {"02-28-2026", true},
      {"02-29-2026", false},
      {"02-29-2024", true},
      {"02-29-2000", true},
      {"02-29-2100", false},
      {"02-30-2024", false},
      {"04-00-2026", false},
      {"04-\0\0-2026"s, false},
      {"04- 5-2026", false},
      {"04-5 -2026", false},
      {"04-AB-2026", false},
      {"04-99-2026", false},
      // A year that is not four digits (a clock far from today) counts as a common year.
      {"02-29-   0", false},
      {"02-28-   0", true},
  };
  for (const auto& [date, names_a_day] : cases) {
    SCOPED_TRACE(rt::shown_bytes(date));
    EXPECT_EQ(names_a_day_of_its_month(date), names_a_day);
  }
}

// Every value of a day's two bytes, on days of months of 28 to 31 days (a common and a
// leap February among them): the pass takes the month before exactly when today's day sorts
// before the entry's as text, and its new date names a day of its month exactly when
// names_a_day_of_its_month reads it so.
TEST(EntryPeriod, EveryTwoByteDayIsJudgedAsItsTextReads) {
  for (const Date today : {Date{2026, 3, 1}, Date{2024, 3, 15}, Date{2026, 5, 9}, Date{2026, 1, 31},
                           Date{2026, 7, 30}}) {
    SCOPED_TRACE(std::to_string(today.month) + "-" + std::to_string(today.day));
    FakePlatform fake;
    fake.date = today;
    rt::Runtime runtime(fake);
    const TodayParts parts = read_today_parts(runtime);
    const PassStamps pass(runtime, parts);
    const std::string this_month = std::string(pass.period_of_entry("01").stamp("01").date());
    const std::string month_before = std::string(pass.period_of_entry("99").stamp("99").date());
    int wrong_month = 0;
    int wrong_day = 0;
    for (int value = 0; value <= 0xFFFF; ++value) {
      const std::array<char, 2> bytes = {static_cast<char>(value >> 8),
                                         static_cast<char>(value & 0xFF)};
      const std::string_view day(bytes.data(), bytes.size());
      const StampPeriod& period = pass.period_of_entry(day);
      const std::string date(period.stamp(day).date());
      const bool before = rt::compare_text(parts.today_day.bytes(), day) == rt::Order::less;
      const std::string& month = before ? month_before : this_month;
      wrong_month +=
          date.substr(0, 2) == month.substr(0, 2) && date.substr(6) == month.substr(6) ? 0 : 1;
      wrong_day += period.names_a_day(day) == names_a_day_of_its_month(date) ? 0 : 1;
    }
    EXPECT_EQ(wrong_month, 0);
    EXPECT_EQ(wrong_day, 0);
  }
}

TEST(EntryPeriod, ConsecutiveEntriesChooseIndependently) {
  const std::vector<Stamp> april = stamp({2026, 4, 10}, {"05", "15", "05"});
  EXPECT_EQ(april[0].entry_date, "04-05-2026");
  EXPECT_EQ(april[1].entry_date, "03-15-2026");
  EXPECT_EQ(april[2].entry_date, "04-05-2026");

  const std::vector<Stamp> january = stamp({2026, 1, 5}, {"20", "03"});
  EXPECT_EQ(january[0].entry_date, "12-20-2025");
  EXPECT_EQ(january[1].entry_date, "01-03-2026");
  EXPECT_EQ(january[1].entry_date_text, "03 JAN 26");
}

TEST(EntryPeriod, TodaysDateIsReadOnceForEveryPiece) {
  FakePlatform fake;
  fake.date = {2026, 12, 31};
  rt::Runtime runtime(fake);
  const TodayParts parts = read_today_parts(runtime);
  // The clock moves on to New Year's Day during the pass; the stamps do not.
  fake.date = {2027, 1, 1};
  const EntryDateBytes dates = PassStamps(runtime, parts).period_of_entry("31").stamp("31");
  EXPECT_EQ(dates.date(), "12-31-2026");
  EXPECT_EQ(fake.count(FakePlatform::Call::local_time), 1u);
}

TEST(EntryPeriod, TextsGiveTheirRoomBack) {
  FakePlatform fake;
  fake.date = {2026, 1, 5};
  rt::Runtime runtime(fake);
  const TodayParts parts = read_today_parts(runtime);
  const std::size_t held = runtime.budget().in_use();
  static_cast<void>(PassStamps(runtime, parts).period_of_entry("20").stamp("20"));
  EXPECT_EQ(runtime.budget().in_use(), held);
}

}  // namespace
}  // namespace accredate::run
