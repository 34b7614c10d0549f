/*
 * Narrows extended-format numbers and maps floating-point exceptions to error numbers. Each store
 * returns a value even when it faults, and the fault waits in the Runtime until the step's end or
 * the next raised error reports it.
 */
#include "rt/number_store.h"

#include <cmath>
#include <limits>

#include "rt/error_number.h"

namespace accredate::rt {
namespace {

template <typename Floating>
Floating store_floating(Runtime& runtime, Number x) {
  const auto stored = static_cast<Floating>(x);  // one rounding, nearest, ties to even
  // An x that is already infinite stores as an infinity with no fault; only a finite x, such as
  // 1e39 into a single, can overflow.
  if (std::isinf(stored) && !std::isinf(x)) {
    runtime.note_fault(fault_number({.overflow = true}, FpOperation::other));
  }
  return stored;
}

}  // namespace

int fault_number(FpExceptions raised, FpOperation operation) {
  if (raised.invalid) {
    switch (operation) {
      case FpOperation::integer_store:
        return error::does_not_fit;
      case FpOperation::division:
        return error::division_by_zero;
      case FpOperation::other:
        return error::bad_argument;
    }
  }
  if (raised.division_by_zero) return error::division_by_zero;
  if (raised.overflow) return error::does_not_fit;
  return 0;
}

std::int16_t store_int16(Runtime& runtime, Number x) {
  return store_integer<std::int16_t>(runtime, x);
}

float store_single(Runtime& runtime, Number x) { return store_floating<float>(runtime, x); }

double store_double(Runtime& runtime, Number x) { return store_floating<double>(runtime, x); }

}  // namespace accredate::rt
