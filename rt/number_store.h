// Storing a number into a narrower type, and the floating-point faults on the way. A fault
// does not stop the step: it is noted as pending (runtime.h) and the store yields the
// type's indefinite value (the most negative integer, or an infinity of the number's
// sign), as a masked fault would. An invalid operation is 6 in an integer store, 11 in a
// division and 5 elsewhere; a division by zero 11; an overflow 6, in that precedence.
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

// The error number of the fault that `raised` stands for in `operation`; 0 for none.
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
