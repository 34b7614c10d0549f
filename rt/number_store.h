// Storing a number into a variable of a narrower type, and the floating-point faults that
// can happen on the way. A fault does not stop the step: it is noted as pending
// (runtime.h) and the store yields the type's indefinite value (the most negative
// integer, or an infinity of the number's sign), as a masked fault would.
//
// Fault table, by exception and, for an invalid operation, by the operation that met it:
//   invalid operation in a store into a 16- or 32-bit integer      error 6
//   invalid operation in a division (0/0, infinity/infinity)        error 11
//   any other invalid operation                                      error 5
//   division of a non-zero value by zero                             error 11
//   overflow: a rounded result beyond the destination's range        error 6
// When one operation raises several exceptions, an invalid operation decides first,
// then division by zero, then overflow.
#ifndef ACCREDATE_RT_NUMBER_STORE_H_
#define ACCREDATE_RT_NUMBER_STORE_H_

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

#include "rt/number.h"
#include "rt/runtime.h"

namespace accredate::rt {

// The exceptions that one floating-point operation raised.
struct FpExceptions {
  bool invalid = false;
  bool division_by_zero = false;
  bool overflow = false;
};

enum class FpOperation : std::uint8_t { integer_store, division, other };

// The error number of the fault that `raised` stands for in `operation`; 0 when none.
int fault_number(FpExceptions raised, FpOperation operation);

// x rounded to the nearest integer (ties to even); a fault (6) when the result lies
// outside the range of `Integer`.
template <std::signed_integral Integer>
Integer store_integer(Runtime& runtime, Number x) {
  const Number rounded = std::rint(x);  // the run's rounding: nearest, ties to even
  if (std::isnan(rounded) || rounded < std::numeric_limits<Integer>::min() ||
      rounded > std::numeric_limits<Integer>::max()) {
    runtime.note_fault(fault_number({.invalid = true}, FpOperation::integer_store));
    return std::numeric_limits<Integer>::min();
  }
  return static_cast<Integer>(rounded);
}

std::int16_t store_int16(Runtime& runtime, Number x);
// x rounded to the nearest single (ties to even); a fault (6) when its magnitude is
// beyond the largest finite single. Too small a value becomes a denormal or zero.
float store_single(Runtime& runtime, Number x);
// As store_single, for a double.
double store_double(Runtime& runtime, Number x);

}  // namespace accredate::rt

#endif  // ACCREDATE_RT_NUMBER_STORE_H_
