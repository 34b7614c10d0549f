#include "platform/posix_system_calls.h"

#include <grp.h>
#include <sys/file.h>
#include <cerrno>
#include <cstdio>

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

int open_in(int folder, const char* name, int flags, mode_t mode) {
  int fd;
  do {
    fd = sys.openat(folder, name, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

NameParts split_name(std::string_view name) {
  const auto slash = name.rfind('/');
  if (slash == std::string_view::npos) return {".", std::string(name)};
  return {std::string(name.substr(0, slash == 0 ? 1 : slash)), std::string(name.substr(slash + 1))};
}

}  // namespace accredate::platform
