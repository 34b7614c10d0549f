/*
 * Holds the registry's changes to its list, and the capitals for file names.
 */
#include "files/channel_registry.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "rt/text_ops.h"

namespace accredate::files {

FileChannel& ChannelRegistry::add(FileChannel channel) {
  // `find` returns the first match, so a second channel with the same number would be hidden
  // behind the older one.
  assert(find(channel.number) == nullptr);
  return channels_.emplace_back(std::move(channel));
}

void ChannelRegistry::remove(std::int16_t number) {
  channels_.remove_if([number](const FileChannel& c) { return c.number == number; });
}

std::string name_in_capitals(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = rt::ascii_upper(c);
  return upper;
}

}  // namespace accredate::files
