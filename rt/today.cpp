/*
 * Formats dates as plain strings, and turns the clock's date into a run's Text only after its year
 * passes the range check.
 */
#include "rt/today.h"

#include <cstdlib>

#include "platform/host_policy.h"
#include "rt/error_number.h"

namespace accredate::rt {

std::string fixed_digits(int v, int width) {
  std::string out(static_cast<std::size_t>(width), '0');
  // Widened first, since the absolute value of the lowest int does not fit an int.
  long long rest = std::llabs(static_cast<long long>(v));
  for (int i = width - 1; i >= 0; --i, rest /= 10) {
    out[static_cast<std::size_t>(i)] = static_cast<char>('0' + rest % 10);
  }
  return out;
}

std::string year_digits(int year) { return fixed_digits(year, 4); }

std::string date_text(const platform::Date& date) {
  return fixed_digits(date.month, 2) + "-" + fixed_digits(date.day, 2) + "-" +
         year_digits(date.year);
}

Text today_text(Runtime& runtime) {
  const platform::Date today = platform::today(runtime.platform());
  // Checked before formatting, which keeps four digits only: 10000 would read 0000.
  if (today.year < kFirstYear || today.year > kLastYear)
    raise_run_error(runtime, error::does_not_fit);
  return make_text(runtime, date_text(today));
}

}  // namespace accredate::rt
