/*
 * Holds the one table of system calls, and matches open files to names and paths to their folders.
 */
#include "platform/posix_system_calls.h"

namespace accredate::platform {

SystemCalls sys;

bool is_named(int fd, int folder, const char* name, int flags, struct stat* open_file) {
  struct stat opened {};
  struct stat named {};
  if (open_file == nullptr) open_file = &opened;
  // The open file's status is filled first, so a missing name gives false with it already set.
  return sys.fstat(fd, open_file) == 0 && sys.fstatat(folder, name, &named, flags) == 0 &&
         same_file(*open_file, named);
}

NameParts split_name(std::string_view name) {
  const auto slash = name.rfind('/');
  if (slash == std::string_view::npos) return {".", std::string(name)};
  // The root keeps its slash: "/a" gives "/" and "a"; "a/" gives "a" and an empty last part.
  return {std::string(name.substr(0, slash == 0 ? 1 : slash)), std::string(name.substr(slash + 1))};
}

}  // namespace accredate::platform
