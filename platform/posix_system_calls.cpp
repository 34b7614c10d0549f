#include "platform/posix_system_calls.h"

#include <grp.h>
#include <sys/file.h>
#include <cerrno>

namespace accredate::platform {

// The system's own calls; those whose C declaration takes variable arguments through a
// function of a fixed form.
SystemCalls sys = {
    .openat = [](int folder, const char* name, int flags,
                 mode_t mode) { return ::openat(folder, name, flags, mode); },
    .close = ::close,
    .dup2 = ::dup2,
    .fcntl = [](int fd, int command, int argument) { return ::fcntl(fd, command, argument); },
    .fstat = ::fstat,
    .fstatat = ::fstatat,
    .read = ::read,
    .write = ::write,
    .pread = ::pread,
    .pwrite = ::pwrite,
    .fdatasync = ::fdatasync,
    .readlinkat = ::readlinkat,
    .linkat = ::linkat,
    .unlinkat = ::unlinkat,
    .renameat2 = ::renameat2,
    .fchown = ::fchown,
    .fchmod = ::fchmod,
    .faccessat = ::faccessat,
    .flock = ::flock,
    .poll = ::poll,
    .isatty = ::isatty,
    .chdir = ::chdir,
    .getcwd = ::getcwd,
    .fdopendir = ::fdopendir,
    .readdir = ::readdir,
    .closedir = ::closedir,
    .nanosleep = ::nanosleep,
    .geteuid = ::geteuid,
    .getpwuid_r = ::getpwuid_r,
    .initgroups = ::initgroups,
    .setgroups = ::setgroups,
    .setresgid = ::setresgid,
    .setresuid = ::setresuid,
    .getresgid = ::getresgid,
    .getresuid = ::getresuid,
    .setreuid = ::setreuid,
};

bool is_named(int fd, int folder, const char* name, int flags, struct stat* open_file) {
  struct stat opened {};
  struct stat named {};
  if (open_file == nullptr) open_file = &opened;
  return sys.fstat(fd, open_file) == 0 && sys.fstatat(folder, name, &named, flags) == 0 &&
         same_file(*open_file, named);
}

NameParts split_name(std::string_view name) {
  const auto slash = name.rfind('/');
  if (slash == std::string_view::npos) return {".", std::string(name)};
  return {std::string(name.substr(0, slash == 0 ? 1 : slash)), std::string(name.substr(slash + 1))};
}

}  // namespace accredate::platform
