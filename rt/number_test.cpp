#include "rt/number.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "testing/number_bits.h"

namespace accredate::rt {
namespace {

struct Reading {
  std::string_view text;
  Number expected;
};

void expect_readings(const std::vector<Reading>& cases, Number (*read)(std::string_view)) {
  for (const Reading& c : cases) {
    EXPECT_EQ(bits(read(c.text)), bits(c.expected)) << "reading \"" << c.text << "\"";
  }
}

std::string repeated(char c, std::size_t n) { return std::string(n, c); }

TEST(ValueOfText, SkipsLeadingBlanksTabsAndLineFeedsOnly) {
  expect_readings({{"  12  ", 12},
                   {"\t7", 7},
                   {"\n\n 3", 3},
                   {"\r9", 0},  // a carriage return ends the reading
                   {"\v9", 0},
                   {"\f9", 0},
                   {" \t\n&H1F", 31},
                   {"   ", 0},
                   {"", 0}},
                  value_of_text);
}

TEST(ConvertNumber, SkipsNothing) {
  expect_readings({{" 5", 0}, {"\t5", 0}, {"\n5", 0}, {" &H1F", 0}}, convert_number);
}

// Every example reads the same way through both entries, as none begins with a blank.
const std::vector<Reading> kDecimalForms = {
    {"12", 12},
    {"-5", -5},
    {"+1", 1},
    {"-0", -0.0L},
    {"- 1", 0},  // nothing may stand between the sign and the digits
    {"+-1", 0},
    {"-", 0},
    {".5", 0.5L},
    {"-.5", -0.5L},
    {"+.5", 0.5L},
    {"5.", 5},
    {".", 0},
    {"-.", 0},
    {"1e5", 100000},
    {"1D5", 100000},
    {"1E+5", 100000},
    {"2.5D1", 25},
    {"5.E2", 500},  // the exponent may follow the point directly
    {"12E-1", 1.2L},
    {"1E0005", 100000},  // leading zeros in the exponent do no harm
    {"1E-0000000000000000000002", 0.01L},
    {"12E", 0},  // an exponent letter needs a digit
    {"12E+", 0},
    {"12e-x", 0},
    {".E5", 0},
    {"E5", 0},
    {"1.2.3", 1.2L},
    {"12abc", 12},
    {"1,234", 1},
    {"1 2", 1},
    {"$12", 0},
    {"$5", 0},
    {"abc", 0},
    {"-&H1", 0},  // a sign before the radix form
    {"+&H1", 0},
};

TEST(ConvertNumber, DecimalForm) {
  expect_readings(kDecimalForms, convert_number);
  expect_readings(kDecimalForms, value_of_text);
}

TEST(ConvertNumber, EighteenDigitsAreReadNineteenGiveZero) {
  const std::string point_17 = "." + repeated('7', 17);
  const std::string point_18 = "." + repeated('7', 18);
  const std::string zeros_18_one = repeated('0', 18) + "1";
  const std::string zeros_17_one = repeated('0', 17) + "1";
  expect_readings({{"123456789012345678", 123456789012345678.0L},
                   {"-999999999999999999", -999999999999999999.0L},
                   {"1234567890123456789", 0},
                   {"12345678.90123456789", 0},
                   {"1234567890.12345678", 1234567890.12345678L},
                   {zeros_17_one, 1},
                   {zeros_18_one, 0},  // leading zeros count
                   // A number that begins with its point counts a zero before it.
                   {point_17, 0.77777777777777777L},
                   {point_18, 0},
                   {"-" + point_18, 0},
                   {"0" + point_17, 0.77777777777777777L},
                   {"12345678901234567E1", 123456789012345670.0L},
                   {"123456789012345678E-18", 0.123456789012345678L}},
                  convert_number);
}

TEST(ConvertNumber, CombinedExponentLimits) {
  expect_readings({{"1E306", 1e306L},
                   {"10E306", 1e307L},  // the limit is on the combined exponent...
                   {"1.5E306", 1.5e306L},
                   {"1E307", 0},
                   {"0.000001E311", 1e305L},  // ...which an exponent above 306 may still meet
                   {"1E-306", 1e-306L},
                   {"0.5E-305", 5e-306L},
                   {".5E-306", 0},
                   {"1E-307", 0},
                   {"5E-307", 0},
                   {"-1E307", 0},
                   {"1E324", 0},  // the exponent is allowed, the combined one is not
                   {"1E325", 0},  // the exponent itself is too large
                   {"0.0000000000000001E325", 0}},
                  convert_number);
}

TEST(ConvertNumber, RoundsOnceToTheNearestExtendedValueTiesToEven) {
  // Within +-18 the digit integer and the power are exact and the result is rounded once,
  // which is the correctly rounded value: the compiler's own reading of the literal.
  expect_readings({{"0.1", 0.1L},
                   {"12E-1", 1.2L},
                   {"1979", 1979},
                   {"0.3333333333333333", 0.3333333333333333L},
                   {"987654321987654321E-18", 0.987654321987654321L},
                   {"123456789012345678E18", 123456789012345678e18L},
                   // 737869762948382065 * 25 is 2^64 + 9, a tie between 2^64 + 8 and 2^64 + 10.
                   {"737869762948382065E2", 73786976294838206496.0L},  // down to even
                   {"737869762948382067E2", 73786976294838206704.0L},  // up to even
                   // Beyond +-18 the conversion is correctly rounded.
                   {"1E-20", 1e-20L},
                   {"123456789012345678E-30", 123456789012345678e-30L},
                   {"7E100", 7e100L},
                   {"-3.25E-200", -3.25e-200L}},
                  convert_number);
  EXPECT_NE(bits(convert_number("0.1")), bits(static_cast<Number>(0.1)));  // not via double
}

TEST(ConvertNumber, RadixForm) {
  expect_readings({{"&H1F", 31},
                   {"&h1f", 31},
                   {"&HffFF", -1},
                   {"&HFFFF", -1},
                   {"&H8000", -32768},
                   {"&H7FFF", 32767},
                   {"&H0000FFFF", -1},  // leading zeros do not count toward the 16 bits
                   {"&H10000", 0},
                   {"&H1G", 1},  // G ends the digits
                   {"&H", 0},
                   {"&HG", 0},
                   {"&O17", 15},
                   {"&o17", 15},
                   {"&Q17", 15},
                   {"&q17", 15},
                   {"&17", 15},
                   {"&177777", -1},
                   {"&200000", 0},
                   {"&O8", 0},
                   {"&8", 0},
                   {"&178", 15},
                   {"&", 0},
                   {"&X1", 0},
                   {"&B101", 5},
                   {"&b1111111111111111", -1},
                   {"&B10000000000000000", 0},
                   {"&B102", 2},
                   {"&B", 0}},
                  convert_number);
}

}  // namespace
}  // namespace accredate::rt
