#include "rt/number.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "rt/error_number.h"

namespace accredate::rt {
namespace {

constexpr int kMaxDigits = 18;             // digits of a decimal number, leading zeros included
constexpr int kMaxExponent = 324;          // the largest exponent written after E or D
constexpr int kMaxCombinedExponent = 306;  // the exponent less the digits after the point
constexpr int kExactPowers = 18;           // 10^0 to 10^18 are held exactly
constexpr int kSignificantDigits = 16;     // digits of a number's text

// 10^0 to 10^18. Each is an integer below 2^64, so each is exact in the number format.
constexpr std::array<Number, kExactPowers + 1> kPowersOfTen = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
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

// The number that `digits` (digits only, optionally followed by "E" and a signed
// exponent) stands for, correctly rounded to the number format. The text holds no point,
// so reading it does not depend on the locale. (The C library reads the extended format
// in full on every host; the C++ library's from_chars reads it only as a double on some.)
Number read_correctly_rounded(const std::string& digits) {
  return std::strtold(digits.c_str(), nullptr);
}

// 10^n for n > 18, correctly rounded to the number format (its last bits are not exact).
Number inexact_power_of_ten(int n) { return read_correctly_rounded("1E" + std::to_string(n)); }

// a * 10^p formed in the number format. For |p| up to 18 the power is exact and the
// result is rounded once (a negative power is a division by the exact 10^-p). Beyond that
// the power is itself rounded first, and is applied in steps small enough that no step's
// power leaves the format's range.
Number scale_by_power_of_ten(Number a, int p) {
  if (p >= 0 && p <= kExactPowers) return a * kPowersOfTen[static_cast<std::size_t>(p)];
  if (p < 0 && -p <= kExactPowers) return a / kPowersOfTen[static_cast<std::size_t>(-p)];
  constexpr int kLargestStep = 4000;
  while (p != 0) {
    const int step = std::min(std::abs(p), kLargestStep);
    const Number power = step <= kExactPowers ? kPowersOfTen[static_cast<std::size_t>(step)]
                                              : inexact_power_of_ten(step);
    a = p > 0 ? a * power : a / power;
    p += p > 0 ? -step : step;
  }
  return a;
}

// The sign (-1, 0 or 1) of the exact a * 10^p less `bound`, a power of ten held exactly.
// For |p| up to 18 this is exact even when the rounded product lands on the bound itself:
// the rounding error of a product or quotient is exact in the format, and its sign tells
// the side. Beyond, the rounded product decides.
int compare_scaled(Number a, int p, Number bound) {
  const Number scaled = scale_by_power_of_ten(a, p);
  if (scaled != bound || std::abs(p) > kExactPowers) {
    return scaled < bound ? -1 : (scaled > bound ? 1 : 0);
  }
  const Number power = kPowersOfTen[static_cast<std::size_t>(std::abs(p))];
  // a*power - scaled for a product; a - scaled*power, of the quotient's sign, for a division.
  const Number error = p >= 0 ? std::fma(a, power, -scaled) : std::fma(-scaled, power, a);
  return error < 0 ? -1 : (error > 0 ? 1 : 0);
}

// The digit integer times 10^k. Within +-18 the power is exact and the result is rounded
// once; beyond, the digits and exponent are read as one correctly rounded conversion.
Number digits_times_power_of_ten(std::uint64_t digits, int k) {
  if (std::abs(k) <= kExactPowers) return scale_by_power_of_ten(static_cast<Number>(digits), k);
  return read_correctly_rounded(std::to_string(digits) + "E" + std::to_string(k));
}

// The decimal form: an optional sign directly before the digits; digits with an optional
// point, 1 to 18 of them in all (a number that begins with its point counts as if a zero
// stood before it); an optional exponent of E or D, an optional sign and at least one
// digit, at most 324. The exponent less the digits after the point must lie within +-306.
// Reading stops at the first character that does not fit; anything malformed gives 0.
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

// The radix form: "&", a letter for the base (H 16, O or Q 8, B 2, either case; without
// one the base is 8), then at least one digit below the base. The digits' value must fit
// 16 bits, and it is read as a signed two's-complement number; otherwise the value is 0.
Number read_radix(std::string_view t) {
  std::size_t i = 1;  // after the "&"
  int base = 8;
  if (i < t.size()) {
    switch (t[i]) {
      case 'H': case 'h': base = 16; ++i; break;
      case 'O': case 'o': case 'Q': case 'q': base = 8; ++i; break;
      case 'B': case 'b': base = 2; ++i; break;
      default: break;  // the character is the first digit of an octal number
    }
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

// The digits of D after the first `keep`, with the zeros at their end removed, behind a
// point; nothing when no digit remains.
std::string fraction_part(const std::string& digits, std::size_t keep) {
  std::string rest = digits.substr(keep);
  rest.erase(rest.find_last_not_of('0') + 1);
  return rest.empty() ? std::string() : "." + rest;
}

// The exponent form: the first digit, a point and the others (without trailing zeros),
// then E, the exponent's sign and at least 3 digits.
std::string exponent_form(const std::string& digits, int exponent) {
  std::string out = digits.substr(0, 1) + fraction_part(digits, 1) + "E";
  out += exponent < 0 ? '-' : '+';
  const std::string magnitude = std::to_string(std::abs(exponent));
  if (magnitude.size() < 3) out.append(3 - magnitude.size(), '0');
  return out + magnitude;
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

// The number rounded to 16 significant digits: E is the power of ten that brings |x| into
// 10^15 up to 10^16, chosen on the exact value; D is |x| * 10^-E formed in the number
// format and rounded to an integer (nearest, ties to even), 16 digits or, when the
// rounding reaches 10^16, 17. The layout depends on E and n, D's number of digits: E = 0
// writes D; E from -16 to -1 places the point inside or before D; a larger or smaller E
// takes the exponent form. Zeros at the end of the digits after a point are removed.
// An exponent beyond 999 (magnitudes from 10^1000, or below 10^-999) is written with all
// its digits.
Text text_of_number(Runtime& runtime, Number x) {
  if (!std::isfinite(x)) raise_run_error(runtime, error::does_not_fit);
  if (x == 0) return make_text(runtime, " 0");

  const Number magnitude = std::fabs(x);
  const Number low = kPowersOfTen[kSignificantDigits - 1];
  const Number high = kPowersOfTen[kSignificantDigits];
  int e = static_cast<int>(std::floor(std::log10(magnitude))) - (kSignificantDigits - 1);
  // The logarithm can miss by one next to a power of ten; the exact comparison settles it.
  if (compare_scaled(magnitude, -e, high) >= 0) {
    ++e;
  } else if (compare_scaled(magnitude, -e, low) < 0) {
    --e;
  }
  const Number d = std::nearbyint(scale_by_power_of_ten(magnitude, -e));
  const std::string digits = std::to_string(static_cast<std::uint64_t>(d));
  const int n = static_cast<int>(digits.size());

  std::string out(1, x < 0 ? '-' : ' ');
  if (e == 0) {
    out += digits;
  } else if (e >= -kSignificantDigits && e < 0) {
    const int before_point = n + e;
    if (before_point > 0) {
      const auto keep = static_cast<std::size_t>(before_point);
      out += digits.substr(0, keep) + fraction_part(digits, keep);
    } else {
      out += fraction_part(digits, 0);
    }
  } else {
    out += exponent_form(digits, n - 1 + e);
  }
  return make_text(runtime, out);
}

Order compare_numbers(Number a, Number b) {
  if (a < b) return Order::less;
  if (a > b) return Order::greater;
  return Order::equal;
}

}  // namespace accredate::rt
