#include "rt/today.h"

#include <cstdlib>

namespace accredate::rt {
namespace {

// The last `width` decimal digits of v, with leading zeros.
std::string fixed_digits(int v, int width) {
  std::string out(static_cast<std::size_t>(width), '0');
  long long rest = std::llabs(static_cast<long long>(v));
  for (int i = width - 1; i >= 0; --i, rest /= 10) {
    out[static_cast<std::size_t>(i)] = static_cast<char>('0' + rest % 10);
  }
  return out;
}

// The year's four digits. A year the system date can hold (1980 to 2099) is its century,
// 19 up to 1999 and 20 from 2000 on, and its two digits within the century; any other year
// is written as its own last four digits, so that the text keeps its width.
std::string year_digits(int year) {
  if (year >= 1980 && year <= 2099) {
    return (year < 2000 ? "19" : "20") + fixed_digits(year % 100, 2);
  }
  return fixed_digits(year, 4);
}

}  // namespace

std::string date_text(const platform::Date& date) {
  return fixed_digits(date.month, 2) + "-" + fixed_digits(date.day, 2) + "-" +
         year_digits(date.year);
}

Text today_text(Runtime& rt) { return make_text(rt, date_text(rt.platform().today())); }

}  // namespace accredate::rt
