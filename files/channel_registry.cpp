#include "files/channel_registry.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace accredate::files {

FileChannel& ChannelRegistry::add(FileChannel channel) {
  assert(find(channel.number) == nullptr);
  return channels_.emplace_back(std::move(channel));
}

void ChannelRegistry::remove(std::int16_t number) {
  channels_.remove_if([number](const FileChannel& c) { return c.number == number; });
}

}  // namespace accredate::files
