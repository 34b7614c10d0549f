// Today's date as the utility reads it.
#ifndef ACCREDATE_RT_TODAY_H_
#define ACCREDATE_RT_TODAY_H_

#include <string>

#include "platform/platform.h"
#include "rt/runtime.h"
#include "rt/text.h"

namespace accredate::rt {

// The date as a 10-byte text MM-DD-YYYY with leading zeros. Years 1980 to 2099 (those
// the date can hold on the original system) are written with the century 19 or 20 and the
// two digits of the year; any other year is written as its own four digits.
std::string date_text(const platform::Date& date);

// Today's date, read afresh from the platform's clock, as date_text; error 14.
Text today_text(Runtime& rt);

}  // namespace accredate::rt

#endif  // ACCREDATE_RT_TODAY_H_
