// Working as the owner of the current folder, on a POSIX host (PosixPlatform's
// take_folder_owner_identity).
#ifndef ACCREDATE_PLATFORM_POSIX_IDENTITY_H_
#define ACCREDATE_PLATFORM_POSIX_IDENTITY_H_

#include <optional>

#include "platform/platform.h"

namespace accredate::platform {

// With the superuser as the effective user, in a current folder that another user owns:
// takes that user's groups (initgroups for her account, or the folder's group alone when
// no account has her number), then her group and her user as the real, effective and
// saved ids, and checks that they hold and that the superuser cannot be taken back. None
// when that is done, or when there is nothing to do (another effective user, or a folder
// of the superuser's); else the failure, with its errno, and the identity may be half
// taken: the caller then opens no data file.
std::optional<Failure> take_folder_owner_identity();

}  // namespace accredate::platform

#endif  // ACCREDATE_PLATFORM_POSIX_IDENTITY_H_
