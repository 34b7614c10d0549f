#include "rt/number.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace accredate::rt {
namespace {

constexpr int kMaxDigits = 18;             // digits of a decimal number, leading zeros included
constexpr int kMaxExponent = 324;          // the largest exponent written after E or D
constexpr int kMaxCombinedExponent = 306;  // the exponent less the digits after the point
constexpr int kExactPowers = 18;           // 10^0 to 10^18 are held exactly

// 10^0 to 10^18. Each is an integer below 2^64, so each is exact in the number format.
constexpr std::array<Number, kExactPowers + 1> kPowersOfTen = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L, 1e9L,
    1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The value of a digit of the radix form: 0 to 9, then the letters of either case from
// 10 on; -1 for any other character.
int radix_digit_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return -1;
}

// The digit integer times 10^k. Within +-18 the power is exact and the result is rounded
// once; beyond, the digits and exponent are read as one correctly rounded conversion, of
// a text without a point, so that the locale does not matter. (The C library reads the
// extended format in full on every host; from_chars reads it only as a double on some.)
Number digits_times_power_of_ten(std::uint64_t digits, int k) {
  const auto d = static_cast<Number>(digits);
  if (k >= 0 && k <= kExactPowers) return d * kPowersOfTen[static_cast<std::size_t>(k)];
  if (k < 0 && -k <= kExactPowers) return d / kPowersOfTen[static_cast<std::size_t>(-k)];
  return std::strtold((std::to_string(digits) + "E" + std::to_string(k)).c_str(), nullptr);
}

// The decimal form of convert_number.
Number read_decimal(std::string_view t) {
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    negative = t[i] == '-';
    ++i;
  }
  std::uint64_t digits = 0;
  int count = 0;  // digits toward the limit
  bool any_digit = false;
  int after_point = 0;
  const auto take_digit = [&] {
    if (count < kMaxDigits) digits = digits * 10 + static_cast<std::uint64_t>(t[i] - '0');
    ++count;
    any_digit = true;
    ++i;
  };
  while (i < t.size() && is_digit(t[i])) take_digit();
  if (i < t.size() && t[i] == '.') {
    if (count == 0) count = 1;  // the zero that stands for no digit before the point
    ++i;
    while (i < t.size() && is_digit(t[i])) {
      take_digit();
      ++after_point;
    }
  }
  if (!any_digit || count > kMaxDigits) return 0;

  int exponent = 0;
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
    ++i;
    bool exponent_negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
      exponent_negative = t[i] == '-';
      ++i;
    }
    if (i == t.size() || !is_digit(t[i])) return 0;
    for (; i < t.size() && is_digit(t[i]); ++i) {
      exponent = std::min(exponent * 10 + (t[i] - '0'), kMaxExponent + 1);
    }
    if (exponent > kMaxExponent) return 0;
    if (exponent_negative) exponent = -exponent;
  }
  const int combined = exponent - after_point;
  if (combined < -kMaxCombinedExponent || combined > kMaxCombinedExponent) return 0;

  const Number value = digits_times_power_of_ten(digits, combined);
  return negative ? -value : value;
}

// The radix form of convert_number, from the "&".
Number read_radix(std::string_view t) {
  constexpr std::string_view kBaseLetters = "HhOoQqBb";
  constexpr int kBases[] = {16, 16, 8, 8, 8, 8, 2, 2};
  std::size_t i = 1;  // after the "&"
  int base = 8;       // without a letter, the character is the first octal digit
  if (const std::size_t k = i < t.size() ? kBaseLetters.find(t[i]) : t.npos; k != t.npos) {
    base = kBases[k];
    ++i;
  }
  std::uint32_t value = 0;
  bool any_digit = false;
  for (; i < t.size(); ++i) {
    const int digit = radix_digit_value(t[i]);
    if (digit < 0 || digit >= base) break;
    value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    if (value > 0xFFFF) return 0;
    any_digit = true;
  }
  if (!any_digit) return 0;
  return value >= 0x8000 ? static_cast<Number>(static_cast<int>(value) - 0x10000)
                         : static_cast<Number>(value);
}

}  // namespace

Number value_of_text(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n')) ++i;
  return convert_number(t.substr(i));
}

Number convert_number(std::string_view field) {
  if (!field.empty() && field.front() == '&') return read_radix(field);
  return read_decimal(field);
}

}  // namespace accredate::rt
