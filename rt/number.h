// Numbers and their texts.
//
// A number of the run is a floating-point value with a 64-bit significand (the 80-bit
// extended format), rounded to nearest with ties to even. 16-bit integers, singles and
// doubles widen into it exactly; storing back is number_store.h.
#ifndef ACCREDATE_RT_NUMBER_H_
#define ACCREDATE_RT_NUMBER_H_

#include <limits>
#include <string_view>

#include "rt/runtime.h"
#include "rt/text.h"
#include "rt/text_ops.h"

namespace accredate::rt {

using Number = long double;
static_assert(std::numeric_limits<Number>::digits == 64,
              "numbers need the 80-bit extended format with a 64-bit significand");

// The number that t begins with, after skipping leading blanks, tabs and line feeds;
// 0 when t does not begin with a number. Never fails.
Number value_of_text(std::string_view t);

// The number that `field` begins with, read from its first byte without skipping
// anything: a decimal form (an optional sign, 1 to 18 digits with an optional point, an
// optional exponent after E or D) or a radix form (&H, &O, &Q, &B or & and digits, a
// signed 16-bit value). Whatever follows the longest acceptable beginning is ignored; a
// malformed or over-long number gives 0. Never fails.
Number convert_number(std::string_view field);

// The number as text: a sign position (a blank or "-"), then up to 16 significant digits
// in fixed notation for magnitudes from 0.1 up to 10^16, in exponent notation otherwise
// (such as 1E+016 or 9.9E-002), without trailing zeros after the point. Error 6 when x is
// infinite or not a number; 14.
Text text_of_number(Runtime& rt, Number x);

// The ordinary ordering of two numbers.
Order compare_numbers(Number a, Number b);

}  // namespace accredate::rt

#endif  // ACCREDATE_RT_NUMBER_H_
