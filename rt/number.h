// Numbers, and reading them from text. A number of the run is a floating-point value with a 64-bit
// significand (the 80-bit extended format), rounded to nearest with ties to even. 16-bit integers,
// singles and doubles widen into it exactly; storing back is number_store.h.
#ifndef ACCREDATE_RT_NUMBER_H_
#define ACCREDATE_RT_NUMBER_H_

#include <limits>
#include <string_view>

namespace accredate::rt {

using Number = long double;
static_assert(std::numeric_limits<Number>::digits == 64,
              "numbers need the 80-bit extended format with a 64-bit significand");

// The number that t begins with, after skipping leading blanks, tabs and line feeds
// (nothing else); as convert_number from there. Never fails.
Number value_of_text(std::string_view t);

// The number that `field` begins with, read from its first byte without skipping
// anything. Either the decimal form: an optional sign directly before the digits, 1 to 18
// digits with an optional point (a number that begins with its point counts a zero before
// it, so a point and 18 digits are too many), an optional exponent of E or D (either case),
// an optional sign and at least one digit, at most 324; the exponent less the digits after
// the point must lie within -306 to 306. The value is the digit integer times 10 to that
// combined exponent, rounded once to the number format, and negated after a "-" (so "-0"
// reads as a negative zero). Or the radix form: "&" and a base letter H, O, Q or B (either
// case; without one the base is 8), at least one digit below the base, a value of at most
// 16 bits read as a signed 16-bit integer. Whatever follows the longest acceptable
// beginning is ignored; a malformed or over-long number gives 0. Never fails.
Number convert_number(std::string_view field);

}  // namespace accredate::rt

#endif  // ACCREDATE_RT_NUMBER_H_
