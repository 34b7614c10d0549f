// Any bytes as a number's text.
//
// The bytes go to value_of_text and convert_number, which never fail and always give a
// finite number. Each result is checked against a reading of the decimal and radix forms
// written here from their rules, with the decimal digits converted by the C library
// (correctly rounded): the same value exactly while the power of ten is exact (a combined
// exponent within +-18), within a few units of the last place beyond.
//
// Digit strings made from the input check the exact cases: up to 18 decimal digits read
// as exactly that integer, with either sign; 19 digits read as 0.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "rt/number.h"
#include "rt/runtime.h"

namespace {

using namespace accredate;
using rt::Number;

constexpr std::size_t kMaxDigits = 18;
constexpr int kExactPowers = 18;
constexpr int kMaxExponent = 324;
constexpr int kMaxCombinedExponent = 306;

std::string show(Number x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.21Lg", x);
  return text;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool same_number(Number a, Number b) { return a == b && std::signbit(a) == std::signbit(b); }

// The number that the radix form gives for `field`, which begins with "&".
Number reference_radix(std::string_view field) {
  std::size_t i = 1;
  unsigned base = 8;
  if (i < field.size()) {
    const char letter = field[i];
    if (letter == 'H' || letter == 'h') base = 16;
    if (letter == 'O' || letter == 'o' || letter == 'Q' || letter == 'q') base = 8;
    if (letter == 'B' || letter == 'b') base = 2;
    if (std::string_view("HhOoQqBb").find(letter) != std::string_view::npos) ++i;
  }
  std::uint64_t value = 0;
  std::size_t digits = 0;
  for (; i < field.size(); ++i, ++digits) {
    const char c = field[i];
    unsigned digit = 36;
    if (is_digit(c)) digit = static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'Z') digit = static_cast<unsigned>(c - 'A') + 10;
    if (c >= 'a' && c <= 'z') digit = static_cast<unsigned>(c - 'a') + 10;
    if (digit >= base) break;
    value = std::min<std::uint64_t>(value * base + digit, 1u << 20);
  }
  if (digits == 0 || value > 0xFFFF) return 0;
  return value >= 0x8000 ? static_cast<Number>(static_cast<long>(value) - 0x10000)
                         : static_cast<Number>(value);
}

struct Reference {
  Number value;
  bool exact;  // the power of ten, and so the value, is exact
};

// The number that the decimal or radix form gives for `field`, read from its first byte.
Reference reference_number(std::string_view field) {
  if (!field.empty() && field.front() == '&') return {reference_radix(field), true};
  std::size_t i = 0;
  std::string sign;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
    if (field[i] == '-') sign = "-";
    ++i;
  }
  std::string whole;
  std::string fraction;
  bool point = false;
  while (i < field.size() && is_digit(field[i])) whole += field[i++];
  if (i < field.size() && field[i] == '.') {
    point = true;
    ++i;
    while (i < field.size() && is_digit(field[i])) fraction += field[i++];
  }
  // A number that begins with its point counts a zero before it.
  const std::size_t counted = whole.size() + fraction.size() + (point && whole.empty() ? 1 : 0);
  if (whole.empty() && fraction.empty()) return {0, true};
  if (counted > kMaxDigits) return {0, true};

  long exponent = 0;
  if (i < field.size() && std::string_view("EeDd").find(field[i]) != std::string_view::npos) {
    ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    std::string digits;
    while (i < field.size() && is_digit(field[i])) digits += field[i++];
    if (digits.empty()) return {0, true};
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    if (digits.size() > 3 || std::stol("0" + digits) > kMaxExponent) return {0, true};
    exponent = std::stol("0" + digits) * (negative ? -1 : 1);
  }
  const long combined = exponent - static_cast<long>(fraction.size());
  if (combined < -kMaxCombinedExponent || combined > kMaxCombinedExponent) return {0, true};
  const std::string text = sign + whole + fraction + "E" + std::to_string(combined);
  return {std::strtold(text.c_str(), nullptr), std::labs(combined) <= kExactPowers};
}

// Runs `f`, which must not raise a run-time error.
template <typename F>
Number never_fails(const char* what, F f) {
  std::string failure;
  try {
    return f();
  } catch (const rt::RunError& e) {
    failure = std::string(what) + " raised error " + std::to_string(e.number);
  } catch (...) {
    failure = std::string(what) + " threw";
  }
  fuzz::fail(__FILE__, __LINE__, what, failure);
}

void check_conversion(const char* what, std::string_view field, Number got) {
  FUZZ_CHECK(std::isfinite(got), std::string(what) + " gave " + show(got));
  const Reference want = reference_number(field);
  if (want.exact) {
    FUZZ_CHECK(same_number(got, want.value), std::string(what) + " of " + fuzz::hex(field) +
                                                 " gave " + show(got) + ", expected " +
                                                 show(want.value));
  } else {
    FUZZ_CHECK(std::fabs(got - want.value) <= std::ldexp(std::fabs(want.value), -60),
               std::string(what) + " of " + fuzz::hex(field) + " gave " + show(got) +
                   ", expected about " + show(want.value));
  }
}

// Digit strings made from the input bytes: the exact cases.
void check_digit_strings(std::string_view bytes) {
  std::string digits;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < bytes.size() && i < kMaxDigits; ++i) {
    const int digit = static_cast<unsigned char>(bytes[i]) % 10;
    digits += static_cast<char>('0' + digit);
    value = value * 10 + static_cast<std::uint64_t>(digit);
  }
  if (digits.empty()) return;
  const auto n = static_cast<Number>(value);
  const std::string detail = "digits " + digits;
  FUZZ_CHECK(same_number(rt::convert_number(digits), n), detail);
  FUZZ_CHECK(same_number(rt::convert_number("+" + digits), n), detail);
  FUZZ_CHECK(same_number(rt::convert_number("-" + digits), -n), detail);
  FUZZ_CHECK(same_number(rt::convert_number(digits + ",9"), n), detail);
  FUZZ_CHECK(same_number(rt::value_of_text(" \t\n" + digits + " 9"), n), detail);
  if (bytes.size() > kMaxDigits) {
    const std::string nineteen =
        digits + static_cast<char>('0' + static_cast<unsigned char>(bytes[kMaxDigits]) % 10);
    FUZZ_CHECK(same_number(rt::convert_number(nineteen), 0), "19 digits " + nineteen);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz::current_input() = bytes;

  const Number converted = never_fails("convert_number", [&] { return rt::convert_number(bytes); });
  check_conversion("convert_number", bytes, converted);

  const Number value = never_fails("value_of_text", [&] { return rt::value_of_text(bytes); });
  std::size_t skipped = 0;
  while (skipped < bytes.size() &&
         (bytes[skipped] == ' ' || bytes[skipped] == '\t' || bytes[skipped] == '\n')) {
    ++skipped;
  }
  check_conversion("value_of_text", bytes.substr(skipped), value);

  check_digit_strings(bytes);
  return 0;
}
