// The two tables that turn a failure of the operating system or of a medium or device
// into a run-time error number: the system table (`platform::SystemFailure`) and the
// medium table (`platform::DeviceFailure`). They are written out once, in
// failure_table.cpp; doc/errors.md and doc/windows.md list the host's failures behind
// each number for the user. A code that no row of its table names is error 51.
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
