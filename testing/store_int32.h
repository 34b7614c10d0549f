// For tests: a number of the run stored into a 32-bit integer, rounded and checked as
// rt/number_store.h stores into any integer, so that a test can reach the record channel
// with a number of the run and the fault its store leaves pending.
#ifndef ACCREDATE_TESTING_STORE_INT32_H_
#define ACCREDATE_TESTING_STORE_INT32_H_

#include <cstdint>

#include "rt/number.h"
#include "rt/number_store.h"
#include "rt/runtime.h"

namespace accredate::rt {

// x rounded to the nearest integer (ties to even); a fault (6) when the result lies
// outside the signed 32-bit range.
inline std::int32_t store_int32(Runtime& runtime, Number x) {
  return store_integer<std::int32_t>(runtime, x);
}

}  // namespace accredate::rt

#endif  // ACCREDATE_TESTING_STORE_INT32_H_
