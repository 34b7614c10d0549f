#include "files/channel_registry.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace accredate::files {

FileChannel* ChannelRegistry::find(std::int16_t number) {
  const auto it = std::find_if(channels_.begin(), channels_.end(),
                               [number](const FileChannel& c) { return c.number == number; });
  return it == channels_.end() ? nullptr : &*it;
}

FileChannel& ChannelRegistry::add(FileChannel channel) {
  assert(find(channel.number) == nullptr);
  return channels_.emplace_back(std::move(channel));
}

void ChannelRegistry::remove(std::int16_t number) {
  channels_.remove_if([number](const FileChannel& c) { return c.number == number; });
}

}  // namespace accredate::files
