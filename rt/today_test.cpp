#include "rt/today.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "platform/fake_platform.h"
#include "rt/error_number.h"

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
           // Outside the years the system date can hold, the year's own digits.
           {{2100, 1, 1}, "01-01-2100"},
           {{2200, 6, 15}, "06-15-2200"},
           {{1979, 12, 31}, "12-31-1979"},
           {{1900, 3, 1}, "03-01-1900"},
       }) {
    EXPECT_EQ(date_text(c.date), c.text);
  }
}

TEST(TodayText, ReadsTheClockAfreshEveryCall) {
  FakePlatform fake;
  Runtime rt(fake);
  fake.date = {2025, 12, 31};
  const Text before = today_text(rt);
  fake.date = {2026, 1, 1};
  const Text after = today_text(rt);
  EXPECT_EQ(before.bytes(), "12-31-2025");
  EXPECT_EQ(after.bytes(), "01-01-2026");
  EXPECT_EQ(fake.count(FakePlatform::Call::today), 2u);
  EXPECT_EQ(rt.texts().in_use(), 20u);
}

TEST(TodayText, NoRoomRaisesError14) {
  FakePlatform fake;
  Runtime rt(fake, 9);
  std::optional<RunError> error;
  try {
    today_text(rt);
  } catch (const RunError& e) {
    error = e;
  }
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->number, error::text_store_full);
  EXPECT_EQ(rt.texts().in_use(), 0u);
}

}  // namespace
}  // namespace accredate::rt
