// The two tables that turn a failure of the host (platform::SystemFailure) or of a medium
// or device (platform::DeviceFailure) into a run-time error number; a code that no row
// names is error 51. doc/errors.md and doc/windows.md list them for users.
#ifndef ACCREDATE_FILES_FAILURE_TABLE_H_
#define ACCREDATE_FILES_FAILURE_TABLE_H_

#include "platform/platform.h"
#include "rt/runtime.h"

namespace accredate::files {

// The run-time error number that `failure` maps to.
int error_number_for(const platform::Failure& failure);

// Ends the run with the error that `failure` maps to.
[[noreturn]] void raise_failure(rt::Runtime& runtime, const platform::Failure& failure);

}  // namespace accredate::files

#endif  // ACCREDATE_FILES_FAILURE_TABLE_H_
