// The two tables that turn a failure of the operating system or of a medium or device
// into a run-time error number.
//
//   operating system                                              error
//   file not found (2), invalid drive (15), no more files (18)     53
//   path not found (3)                                             76
//   too many open files (4)                                        67
//   access denied (5), removing the current directory (16)         75
//   insufficient memory (8)                                         7
//   not the same device (17)                                       74
//   any other code                                                 51
//
//   medium or device                                              error
//   write-protected (0)                                            70
//   unit not recognised (1), general failure (12)                  57
//   drive not ready (2)                                            71
//   data (4), seek (6), media type (7), sector (8),
//     write fault (10), read fault (11)                            72
//   printer out of paper (9)                                       27
//   command not recognised (3), bad request length (5),
//     codes 13 to 15 and any other                                 51
#ifndef ACCREDATE_FILES_FAILURE_TABLE_H_
#define ACCREDATE_FILES_FAILURE_TABLE_H_

#include "platform/platform.h"
#include "rt/runtime.h"

namespace accredate::files {

int error_number_for(const platform::Failure& failure);

// Ends the run with the error that `failure` maps to.
[[noreturn]] void raise_failure(rt::Runtime& runtime, const platform::Failure& failure);

}  // namespace accredate::files

#endif  // ACCREDATE_FILES_FAILURE_TABLE_H_
