/*
 * Closes channels and takes them out of the registry, with one helper doing the flush, the close
 * and the removal in that order. The two reporting functions raise a failure only after the
 * removal, so no error leaves a closed file still registered. The closing at the end of a run
 * discards failures and can delete a still empty file that the run created.
 */
#include "files/channel_close.h"

#include <optional>

#include "files/failure_table.h"

namespace accredate::files {
namespace {

// Closes one channel's file and removes the channel, whatever fails on the way; returns
// the first failure.
std::optional<platform::Failure> close_and_remove(rt::Runtime& runtime, ChannelRegistry& channels,
                                                  FileChannel& channel) {
  platform::Platform& platform = runtime.platform();
  std::optional<platform::Failure> failure;
  const auto* record = std::get_if<RecordChannelState>(&channel.state);
  if (record && record->written) failure = platform.flush(channel.file);
  if (!(record && record->file_missing)) {
    // A flush failure already held is kept over the failure of the close, since it came first.
    if (auto closed = platform.close(channel.file); closed && !failure) failure = closed;
  }
  // The reference leads into the registry, so the channel must not be used after this.
  channels.remove(channel.number);
  return failure;
}

}  // namespace

void close_channel(rt::Runtime& runtime, ChannelRegistry& channels, std::int16_t number) {
  FileChannel* channel = channels.find(number);
  if (channel == nullptr) return;
  if (auto failure = close_and_remove(runtime, channels, *channel))
    raise_failure(runtime, *failure);
}

void close_all_channels(rt::Runtime& runtime, ChannelRegistry& channels) {
  std::optional<platform::Failure> first;
  // Each pass removes the channel that first() returned; without that the loop would not end.
  while (FileChannel* channel = channels.first()) {
    auto failure = close_and_remove(runtime, channels, *channel);
    if (failure && !first) first = failure;
  }
  if (first) raise_failure(runtime, *first);
}

void close_all_ignoring_failures(rt::Runtime& runtime, ChannelRegistry& channels) noexcept {
  while (FileChannel* channel = channels.first()) {
    const auto* record = std::get_if<RecordChannelState>(&channel->state);
    if (record && !record->created.empty() && !record->written) {
      runtime.platform().close_removing_if_empty(channel->file, record->created);
      channels.remove(channel->number);
    } else {
      close_and_remove(runtime, channels, *channel);
    }
  }
}

}  // namespace accredate::files
