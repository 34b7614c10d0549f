// The trust rule of the POSIX platform (platform.h states it; doc/data-files.md for users),
// and the making of new files, which never replaces or follows anything under a name:
// every step of both is in posix_trust.cpp.
#ifndef ACCREDATE_PLATFORM_POSIX_TRUST_H_
#define ACCREDATE_PLATFORM_POSIX_TRUST_H_

#include <sys/stat.h>

#include <string_view>

#include "platform/platform.h"

namespace accredate::platform {

// What an opening is for, which sets what it accepts at the end of its links and how the
// file is opened: a data file, the log (any special file), or a look alone (O_PATH).
enum class Purpose : std::uint8_t { data_file, log, look };

// Opens `name` by the trust rule with `flags` (an access mode and any of O_APPEND and
// O_NONBLOCK; for a log, the access mode is chosen here). `opened_info`, when given,
// receives what the opened file is. A refusal of the rule is access denied (EACCES).
Opened open_trusted(std::string_view name, int flags, Purpose purpose,
                    struct stat* opened_info = nullptr);

// Creates the new, empty, ordinary file `name`, opened with `flags` (an access mode and any
// of O_APPEND and O_NONBLOCK), as Platform::create_new describes it.
Opened create_file(std::string_view name, int flags);

}  // namespace accredate::platform

#endif  // ACCREDATE_PLATFORM_POSIX_TRUST_H_
