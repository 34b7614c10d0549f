#include "run/pass/entry_pass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "rt/number.h"

namespace accredate::run {
namespace {

constexpr std::int32_t kEvery = std::numeric_limits<std::int32_t>::max();

// The last record of a pass, for limits as the master file gives them (singles) and at
// the edges that only a direct call can reach.
TEST(LastRecordOfPass, IsTheLastNumberThatTheTestAdmits) {
  struct Case {
    std::string name;
    float limit;
    std::int32_t last;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"minus infinity", -inf, 0},
      {"-1", -1.0F, 0},
      {"-0", -0.0F, 0},
      {"0", 0.0F, 0},
      {"0.5", 0.5F, 0},
      {"the single just below 1", std::nextafter(1.0F, 0.0F), 0},
      {"1", 1.0F, 1},
      {"2.5: records 1 and 2", 2.5F, 2},
      {"10,000,000", 1e7F, 10000000},
      {"16,777,217 read as a single is 16,777,216", 16777217.0F, 16777216},
      {"16,777,218", 16777218.0F, 16777218},
      // Singles near the last record that 60-byte records can address (71,582,788):
      // 71,582,788 itself reads as 71,582,784; the next single, 71,582,792, lies beyond
      // it, and the record channel ends that pass with error 63 at record 71,582,789.
      {"71,582,788 read as a single", 71582788.0F, 71582784},
      {"71,582,792", 71582792.0F, 71582792},
      {"the largest single below 2^31", std::nextafter(2147483648.0F, 0.0F), 2147483520},
      {"2^31", 2147483648.0F, kEvery},
      {"the largest single", std::numeric_limits<float>::max(), kEvery},
      {"infinity", inf, kEvery},
      {"not a number", nan, kEvery},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int32_t last = last_record_of_pass(c.limit);
    EXPECT_EQ(last, c.last);
    // The pass's test as it is defined, on numbers of the run: the limit is not less than
    // the last record, and is less than the one after it.
    const rt::Number limit = c.limit;
    const auto record = static_cast<rt::Number>(last);
    if (last > 0) {
      EXPECT_FALSE(limit < record);
    }
    if (last < kEvery) {
      EXPECT_TRUE(limit < record + 1);
    }
  }
}

}  // namespace
}  // namespace accredate::run
