/*
 * Checks the narrowing stores against tables of inputs, then the mapping from exceptions to error
 * numbers and the rule that the first fault wins. The tables go through expect_stores, which gives
 * each case its own Runtime, so a fault left by one case cannot mask the next. It ignores the
 * value of a faulting store, so separate tests check that value for the 16-bit integer and the
 * single.
 */
#include "rt/number_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "rt/error_number.h"
#include "testing/fake_platform.h"
#include "testing/number_bits.h"
#include "testing/store_int32.h"

namespace accredate::rt {
namespace {

using platform::FakePlatform;

constexpr Number kInfinity = std::numeric_limits<Number>::infinity();
constexpr Number kNotANumber = std::numeric_limits<Number>::quiet_NaN();

// An outcome of one store: the value stored and the fault it left pending (0 for none).
template <typename T>
struct Stored {
  Number x;
  // Not compared when fault is non-zero, so the faulting rows just carry a 0 here.
  T value;
  int fault;
};

template <typename T, typename Store>
void expect_stores(const std::vector<Stored<T>>& cases, Store store) {
  for (const auto& c : cases) {
    FakePlatform fake;
    Runtime runtime(fake);
    const T value = store(runtime, c.x);
    EXPECT_EQ(runtime.pending_fault(), c.fault) << "storing " << bits(c.x);
    if (c.fault == 0) {
      // Widening to Number is exact for the stored types, so it cannot hide a difference between
      // the two values.
      EXPECT_EQ(bits(static_cast<Number>(value)), bits(static_cast<Number>(c.value)))
          << "storing " << bits(c.x);
    }
  }
}

TEST(StoreInt16, RoundsToNearestEvenAndFaultsWhenOutOfRange) {
  // The two ends differ because ties go to even: -32768.5 rounds to -32768, which fits, while
  // 32767.5 rounds to 32768, which does not.
  expect_stores<std::int16_t>({{2.5L, 2, 0},
                               {3.5L, 4, 0},
                               {-2.5L, -2, 0},
                               {-0.5L, 0, 0},
                               {2.5000000001L, 3, 0},
                               {32767.4L, 32767, 0},
                               {-32768.5L, -32768, 0},
                               {-32768.4L, -32768, 0},
                               {32767.5L, 0, error::does_not_fit},
                               {40000, 0, error::does_not_fit},
                               {-32768.6L, 0, error::does_not_fit},
                               {kInfinity, 0, error::does_not_fit},
                               {kNotANumber, 0, error::does_not_fit}},
                              store_int16);
}

TEST(StoreInt16, AFaultYieldsTheMostNegativeInteger) {
  FakePlatform fake;
  Runtime runtime(fake);
  // Keeping just the low 16 bits would give 40000 - 65536 = -25536 instead.
  EXPECT_EQ(store_int16(runtime, 40000), -32768);
}

TEST(StoreInt32, RoundsToNearestEvenAndFaultsWhenOutOfRange) {
  // The most negative value is written as a difference because 2147483648 does not fit a 32-bit
  // int, so negating that literal would start from a wider type.
  expect_stores<std::int32_t>({{1.5L, 2, 0},
                               {2.5L, 2, 0},
                               {3.5L, 4, 0},
                               {2.4L, 2, 0},
                               {0.5L, 0, 0},
                               {-0.4L, 0, 0},
                               {71582788.5L, 71582788, 0},
                               {2147483646.5L, 2147483646, 0},
                               {-2147483648.5L, -2147483647 - 1, 0},
                               {70000, 70000, 0},
                               {2147483647.5L, 0, error::does_not_fit},
                               {3e9L, 0, error::does_not_fit},
                               {-3e9L, 0, error::does_not_fit},
                               {-2147483648.6L, 0, error::does_not_fit},
                               {kInfinity, 0, error::does_not_fit},
                               {kNotANumber, 0, error::does_not_fit}},
                              store_int32);
}

TEST(StoreSingle, RoundsOnceAndFaultsOnlyOnOverflow) {
  const Number largest = std::numeric_limits<float>::max();
  // The largest single is 2^128 - 2^104 and its neighbours are 2^104 apart, so adding 2^103 lands
  // exactly midway to 2^128, which is out of range.
  const Number half_ulp_above = largest + std::ldexp(1.0L, 103);  // ties to the even 2^128
  // Via double this would round twice: first to 1 + 2^-24, then (a tie) down to 1.
  const Number above_a_half = 1 + std::ldexp(1.0L, -24) + std::ldexp(1.0L, -60);
  // Singles just above 1 are 2^-23 apart, so above_a_half lies slightly past the midpoint and must
  // go up to 1 + 2^-23. The nextafter row is the last Number before the overflow tie and must
  // still store as the largest single without a fault.
  expect_stores<float>(
      {{0.1L, 0.1f, 0},
       {2.5L, 2.5f, 0},
       {above_a_half, 1 + std::ldexp(1.0f, -23), 0},
       {largest, std::numeric_limits<float>::max(), 0},
       {std::nextafter(half_ulp_above, 0.0L), std::numeric_limits<float>::max(), 0},
       {1e-40L, 1e-40f, 0},  // a denormal, silently
       {1e-50L, 0.0f, 0},    // underflow to zero, silently
       {half_ulp_above, 0, error::does_not_fit},
       {1e39L, 0, error::does_not_fit},
       {-1e39L, 0, error::does_not_fit}},
      store_single);
}

TEST(StoreSingle, AFaultYieldsAnInfinityOfTheNumbersSign) {
  FakePlatform fake;
  Runtime runtime(fake);
  EXPECT_EQ(store_single(runtime, -1e39L), -std::numeric_limits<float>::infinity());
  // An infinity or a value that is not a number is no overflow.
  FakePlatform fake2;
  // A new Runtime is needed because the first one still holds the overflow fault, which would fail
  // the check for 0 below.
  Runtime runtime2(fake2);
  EXPECT_TRUE(std::isinf(store_single(runtime2, kInfinity)));
  EXPECT_TRUE(std::isnan(store_single(runtime2, kNotANumber)));
  EXPECT_EQ(runtime2.pending_fault(), 0);
}

TEST(StoreDouble, RoundsOnceAndFaultsOnlyOnOverflow) {
  // Doubles just above 1 are 2^-52 apart, so 2^-53 reaches the midpoint. The extra 2^-63 is the
  // lowest bit a 64-bit significand can hold beside 1, and it tips the result up to 1 + 2^-52.
  const Number above_a_half = 1 + std::ldexp(1.0L, -53) + std::ldexp(1.0L, -63);
  // 1e309 and -1e4000 are finite in the extended format but beyond the largest double, about
  // 1.8e308, so they overflow in the store and not in the literal.
  expect_stores<double>({{0.1L, 0.1, 0},
                         {above_a_half, 1 + std::ldexp(1.0, -52), 0},
                         {1e308L, 1e308, 0},
                         {1e-320L, 1e-320, 0},  // a denormal, silently
                         {1e-400L, 0.0, 0},
                         {1e309L, 0, error::does_not_fit},
                         {-1e4000L, 0, error::does_not_fit}},
                        store_double);
}

TEST(FaultNumber, ClassifiesByExceptionThenByOperation) {
  struct Case {
    FpExceptions raised;
    FpOperation operation;
    int expected;
  };
  const FpExceptions all{.invalid = true, .division_by_zero = true, .overflow = true};
  // With all three exceptions set, the operation alone picks the number, since invalid is tested
  // first. The rows without invalid show division by zero winning over overflow.
  for (const Case& c :
       std::vector<Case>{{all, FpOperation::integer_store, error::does_not_fit},
                         {all, FpOperation::division, error::division_by_zero},
                         {all, FpOperation::other, error::bad_argument},
                         {{.division_by_zero = true, .overflow = true},
                          FpOperation::other,
                          error::division_by_zero},
                         {{.overflow = true}, FpOperation::division, error::does_not_fit},
                         {{.overflow = true}, FpOperation::integer_store, error::does_not_fit},
                         {{}, FpOperation::integer_store, 0},
                         {{}, FpOperation::division, 0}}) {
    EXPECT_EQ(fault_number(c.raised, c.operation), c.expected);
  }
}

TEST(NumberStore, OnlyTheFirstFaultStaysPending) {
  FakePlatform fake;
  Runtime runtime(fake);
  // This notes 6, so the 11 noted next is dropped.
  store_int16(runtime, 40000);
  runtime.note_fault(error::division_by_zero);
  store_single(runtime, 1e39L);
  EXPECT_EQ(runtime.pending_fault(), error::does_not_fit);
  EXPECT_EQ(runtime.pop_pending_fault(), error::does_not_fit);
  // The pop emptied the slot, so the same 11 that was dropped above is now kept.
  runtime.note_fault(error::division_by_zero);
  EXPECT_EQ(runtime.pending_fault(), error::division_by_zero);
}

}  // namespace
}  // namespace accredate::rt
