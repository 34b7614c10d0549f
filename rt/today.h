// Today's date as the utility reads it.
#ifndef ACCREDATE_RT_TODAY_H_
#define ACCREDATE_RT_TODAY_H_

#include <string>

#include "platform/platform.h"
#include "rt/runtime.h"
#include "rt/text.h"

namespace accredate::rt {

// The years a date text can hold: those of four digits, from 0001 on.
inline constexpr int kFirstYear = 1;
inline constexpr int kLastYear = 9999;

// The last `width` decimal digits of `v`, with leading zeros.
std::string fixed_digits(int v, int width);

// `year` (0 to 9999) as four digits with leading zeros: 2026 is 2026, 999 is 0999.
std::string year_digits(int year);

// The date (its year from kFirstYear to kLastYear) as a 10-byte text MM-DD-YYYY with
// leading zeros.
std::string date_text(const platform::Date& date);

// Today's date, read afresh from the platform's clock, as date_text; error 6 when its year
// lies outside kFirstYear to kLastYear; 14.
Text today_text(Runtime& runtime);

}  // namespace accredate::rt

#endif  // ACCREDATE_RT_TODAY_H_
