// Closing channels. A record channel that has been written to is flushed to the medium
// first, so that a failure to store the data is reported as a failure of closing.
#ifndef ACCREDATE_FILES_CHANNEL_CLOSE_H_
#define ACCREDATE_FILES_CHANNEL_CLOSE_H_

#include <cstdint>

#include "files/channel_registry.h"
#include "rt/runtime.h"

namespace accredate::files {

// Closes channel `number`, when it is open. The channel leaves the registry whether or not
// closing fails; a failure then ends the run with its error.
void close_channel(rt::Runtime& runtime, ChannelRegistry& channels, std::int16_t number);

// Closes every open channel in the order of opening, going on after a failure; when all
// are closed, the first failure ends the run with its error.
void close_all_channels(rt::Runtime& runtime, ChannelRegistry& channels);

// As close_all_channels, ignoring every failure: the end of the run. A file that a record
// channel's opening created and never wrote is removed (Platform::close_removing_if_empty):
// a run ended by an error before its first record leaves no file behind.
void close_all_ignoring_failures(rt::Runtime& runtime, ChannelRegistry& channels) noexcept;

}  // namespace accredate::files

#endif  // ACCREDATE_FILES_CHANNEL_CLOSE_H_
