// For tests: a number written with every bit of its value (hexadecimal significand and
// binary exponent, the sign of zero included), so that expectations compare exactly.
#ifndef ACCREDATE_TESTING_NUMBER_BITS_H_
#define ACCREDATE_TESTING_NUMBER_BITS_H_

#include <cstdio>
#include <string>

#include "rt/number.h"

namespace accredate::rt {

inline std::string bits(Number x) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%La", x);
  return buffer;
}

}  // namespace accredate::rt

#endif  // ACCREDATE_TESTING_NUMBER_BITS_H_
