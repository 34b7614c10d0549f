// For tests: runs an operation that may raise a run-time error and catches the error, so
// that the test can look at it and go on.
#ifndef ACCREDATE_TESTING_RUN_ERROR_OF_H_
#define ACCREDATE_TESTING_RUN_ERROR_OF_H_

#include <optional>

#include "rt/runtime.h"

namespace accredate::rt {

// The run-time error that `f()` raised, or none.
template <typename F>
std::optional<RunError> run_error_of(F&& f) {
  try {
    f();
  } catch (const RunError& e) {
    return e;
  }
  return std::nullopt;
}

// The number of the run-time error that `f()` raised, or 0 when it raised none.
template <typename F>
int error_of(F&& f) {
  const std::optional<RunError> error = run_error_of(f);
  return error ? error->number : 0;
}

}  // namespace accredate::rt

#endif  // ACCREDATE_TESTING_RUN_ERROR_OF_H_
