// Working as the owner of the current folder, on a POSIX host (PosixPlatform's
// take_folder_owner_identity).
#ifndef ACCREDATE_PLATFORM_POSIX_IDENTITY_H_
#define ACCREDATE_PLATFORM_POSIX_IDENTITY_H_

#include <optional>

#include "platform/platform.h"

namespace accredate::platform {

// Platform::take_folder_owner_identity: takes the folder owner's groups, group and user
// (real, effective and saved) and checks that they hold and that the superuser cannot be
// taken back. On a failure the identity may be half taken: the caller opens no data file.
std::optional<Failure> take_folder_owner_identity();

}  // namespace accredate::platform

#endif  // ACCREDATE_PLATFORM_POSIX_IDENTITY_H_
