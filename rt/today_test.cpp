/*
 * Checks the date format on plain dates, then today_text against the clock of a fake platform. The
 * error cases also look at the budget afterwards, so that a call that raises is seen to leave no
 * room taken.
 */
#include "rt/today.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "rt/error_number.h"
#include "testing/fake_platform.h"
#include "testing/run_error_of.h"

namespace accredate::rt {
namespace {

using platform::Date;
using platform::FakePlatform;

TEST(DateText, MonthDayAndYearWithLeadingZeros) {
  struct Case {
    Date date;
    std::string_view text;
  };
  for (const Case& c : std::vector<Case>{
           {{2026, 1, 1}, "01-01-2026"},
           {{2026, 12, 31}, "12-31-2026"},
           {{2026, 2, 9}, "02-09-2026"},
           {{2026, 3, 7}, "03-07-2026"},
           {{1980, 1, 1}, "01-01-1980"},
           {{1999, 12, 31}, "12-31-1999"},
           {{2000, 1, 1}, "01-01-2000"},
           {{2009, 10, 10}, "10-10-2009"},
           {{2099, 12, 31}, "12-31-2099"},
           {{2100, 1, 1}, "01-01-2100"},
           {{1979, 12, 31}, "12-31-1979"},
           // Every year has four digits, with leading zeros.
           {{999, 1, 5}, "01-05-0999"},
           {{1, 1, 1}, "01-01-0001"},
           {{9999, 12, 31}, "12-31-9999"},
       }) {
    // No runtime is needed: date_text takes no room and checks no range.
    EXPECT_EQ(date_text(c.date), c.text);
  }
}

TEST(TodayText, ReadsTheClockAfreshEveryCall) {
  FakePlatform fake;
  Runtime runtime(fake);
  fake.date = {2025, 12, 31};
  const Text before = today_text(runtime);
  fake.date = {2026, 1, 1};
  const Text after = today_text(runtime);
  // Compared only after the second call, so this also shows that the earlier text keeps its own
  // bytes.
  EXPECT_EQ(before.bytes(), "12-31-2025");
  EXPECT_EQ(after.bytes(), "01-01-2026");
  EXPECT_EQ(fake.count(FakePlatform::Call::local_time), 2u);
  // Both texts are still held, 10 bytes each.
  EXPECT_EQ(runtime.budget().in_use(), 20u);
}

// A clock whose year four digits cannot hold (nor the year before it) ends the run with
// error 6 before the date is used.
TEST(TodayText, AYearFourDigitsCannotHoldIsError6) {
  // 0 and 10000 are the nearest years outside the range; without the check, 10000 would read 0000
  // and -1 would read 0001, its sign dropped.
  for (const int year : {0, -1, 10000, 275760}) {
    SCOPED_TRACE(year);
    FakePlatform fake;
    fake.date = {year, 1, 5};
    Runtime runtime(fake);
    EXPECT_EQ(error_of([&] { today_text(runtime); }), error::does_not_fit);
    EXPECT_EQ(runtime.budget().in_use(), 0u);
  }
}

TEST(TodayText, NoRoomRaisesError14) {
  FakePlatform fake;
  // One byte less than the 10 that a date text takes.
  Runtime runtime(fake, 9);
  const std::optional<RunError> error = run_error_of([&] { today_text(runtime); });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->number, error::budget_exhausted);
  EXPECT_EQ(runtime.budget().in_use(), 0u);
}

}  // namespace
}  // namespace accredate::rt
