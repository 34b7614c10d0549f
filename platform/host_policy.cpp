#include "platform/host_policy.h"

#include <cstdlib>
#include <limits>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace accredate::platform {

bool grant_memory(std::size_t bytes) {
#ifdef __GLIBC__
  // Memory given back stays with the process, so that the room granted here is where the
  // run's own allocations come from later, without asking the host again.
  ::mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
  ::mallopt(M_MMAP_MAX, 0);
#endif
  // Asking for the room is the test: a host that limits the process's memory refuses it.
  // Not through the library's operator new, not even its nothrow form: that throws and
  // catches inside, and a process too short of memory to make the exception ends there.
  // The volatile copy keeps the compiler from leaving out an allocation that is only
  // given back.
  void* volatile room = std::malloc(bytes);
  std::free(room);
  return room != nullptr;
}

Date today(Platform& platform) { return platform.local_time().date; }

std::optional<std::byte> last_byte_by_size(Platform& platform, FileHandle file) {
  const std::optional<std::uint64_t> size = platform.file_size(file);
  if (!size || *size == 0) return std::nullopt;
  std::byte last{};
  if (platform.read_at(file, *size - 1, {&last, 1}).count != 1) return std::nullopt;
  return last;
}

bool is_folder(Platform& platform, std::string_view name) {
  return platform.look_at(name).kind == NameLook::Kind::folder;
}

}  // namespace accredate::platform
