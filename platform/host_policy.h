// What every host's platform does alike, written once: the wait for another process, the
// memory granted at start-up, and the calls that follow from the seam's own (today's date
// from the local time, a log's last byte from its size, whether a name is a folder).
#ifndef ACCREDATE_PLATFORM_HOST_POLICY_H_
#define ACCREDATE_PLATFORM_HOST_POLICY_H_

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/platform.h"

namespace accredate::platform {

// A wait for another process: a thousand tries at most, a millisecond apart, counted
// rather than timed, so that no set clock can stretch it.
inline constexpr int kTries = 1000;
// The pause between two tries; each host's platform gives it.
void pause_between_tries();

// Calls `attempt(last)` until it says it is done (true), `last` being true on the last of
// the kTries tries, with a pause between tries. `attempt` answers false while another
// process holds what it needs.
template <typename Attempt>
void retry_while_held(Attempt attempt) {
  for (int tries = 1; !attempt(tries == kTries); ++tries) pause_between_tries();
}

// Whether the host grants the run `bytes` of memory for its texts and buffers: asked for
// once, from the heap that the run's own allocations come from later.
bool grant_memory(std::size_t bytes);

// Today's local date on the host's clock.
Date today(Platform& platform);

// The last byte of the open file `file`, read at its end in one request; none when the file
// is empty, is not an ordinary file, or cannot be read.
std::optional<std::byte> last_byte_by_size(Platform& platform, FileHandle file);

// Whether a folder stands under `name` (at the end of any links).
bool is_folder(Platform& platform, std::string_view name);

}  // namespace accredate::platform

#endif  // ACCREDATE_PLATFORM_HOST_POLICY_H_
