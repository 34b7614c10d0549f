// The system calls that the POSIX platform makes, in one table of function pointers that a
// test may change, to fail any call of the real platform with any errno; and the few
// wrappers that the platform's files share around them.
#ifndef ACCREDATE_PLATFORM_POSIX_SYSTEM_CALLS_H_
#define ACCREDATE_PLATFORM_POSIX_SYSTEM_CALLS_H_

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <string_view>

namespace accredate::platform {

// Each call is the system's own unless a test puts another in its place; those whose C
// declaration takes variable arguments go through a function of a fixed form.
struct SystemCalls {
  int (*openat)(int folder, const char* name, int flags,
                mode_t mode) = [](int folder, const char* name, int flags, mode_t mode) {
    return ::openat(folder, name, flags, mode);
  };
  int (*close)(int fd) = ::close;
  int (*dup2)(int fd, int to) = ::dup2;
  int (*fcntl)(int fd, int command, int argument) = [](int fd, int command, int argument) {
    return ::fcntl(fd, command, argument);
  };
  int (*fstat)(int fd, struct stat* info) = ::fstat;
  int (*fstatat)(int folder, const char* name, struct stat* info, int flags) = ::fstatat;
  ssize_t (*read)(int fd, void* into, size_t size) = ::read;
  ssize_t (*write)(int fd, const void* from, size_t size) = ::write;
  ssize_t (*pread)(int fd, void* into, size_t size, off_t offset) = ::pread;
  ssize_t (*pwrite)(int fd, const void* from, size_t size, off_t offset) = ::pwrite;
  int (*fdatasync)(int fd) = ::fdatasync;
  ssize_t (*readlinkat)(int folder, const char* name, char* into, size_t size) = ::readlinkat;
  int (*linkat)(int from_folder, const char* from, int to_folder, const char* to,
                int flags) = ::linkat;
  int (*unlinkat)(int folder, const char* name, int flags) = ::unlinkat;
  int (*renameat2)(int from_folder, const char* from, int to_folder, const char* to,
                   unsigned flags) = ::renameat2;
  int (*fchown)(int fd, uid_t user, gid_t group) = ::fchown;
  int (*fchmod)(int fd, mode_t mode) = ::fchmod;
  int (*faccessat)(int folder, const char* name, int mode, int flags) = ::faccessat;
  int (*flock)(int fd, int operation) = ::flock;
  int (*poll)(pollfd* fds, nfds_t count, int timeout) = ::poll;
  int (*isatty)(int fd) = ::isatty;
  int (*chdir)(const char* path) = ::chdir;
  char* (*getcwd)(char* into, size_t size) = ::getcwd;
  DIR* (*fdopendir)(int fd) = ::fdopendir;
  dirent* (*readdir)(DIR* folder) = ::readdir;
  int (*closedir)(DIR* folder) = ::closedir;
  int (*nanosleep)(const timespec* pause, timespec* left) = ::nanosleep;
  uid_t (*geteuid)() = ::geteuid;
  int (*getpwuid_r)(uid_t user, passwd* entry, char* room, size_t size,
                    passwd** found) = ::getpwuid_r;
  int (*initgroups)(const char* user, gid_t group) = ::initgroups;
  int (*setgroups)(size_t count, const gid_t* groups) = ::setgroups;
  int (*setresgid)(gid_t real, gid_t effective, gid_t saved) = ::setresgid;
  int (*setresuid)(uid_t real, uid_t effective, uid_t saved) = ::setresuid;
  int (*getresgid)(gid_t* real, gid_t* effective, gid_t* saved) = ::getresgid;
  int (*getresuid)(uid_t* real, uid_t* effective, uid_t* saved) = ::getresuid;
  int (*setreuid)(uid_t real, uid_t effective) = ::setreuid;
};

// The table that every system call of the platform goes through.
extern SystemCalls sys;

// `call()` made again while it fails with EINTR; its last result.
template <typename Call>
auto retry_interrupted(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

// `openat`, repeated when interrupted.
inline int open_in(int folder, const char* name, int flags, mode_t mode = 0) {
  return retry_interrupted([&] { return sys.openat(folder, name, flags, mode); });
}

// A handle on the folder `name` in `folder`, for looking at what it holds and opening in it.
inline int open_folder(int folder, const char* name) {
  return open_in(folder, name, O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// The advisory lock of the whole file `fd`, taken without waiting: 0, or -1 with errno.
inline int lock_now(int fd) {
  return retry_interrupted([fd] { return sys.flock(fd, LOCK_EX | LOCK_NB); });
}

// A descriptor that closes itself.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) sys.close(fd_);
  }
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd) {
    if (fd_ >= 0) sys.close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// `name` as the folder that holds it and its last part; a bare name lies in ".".
struct NameParts {
  std::string folder;
  std::string last;
};
NameParts split_name(std::string_view name);
// The folder that holds the name `parts`: AT_FDCWD for the current one, or an open_folder
// handle (-1 with errno when it cannot be opened).
inline int folder_of(const NameParts& parts) {
  return parts.folder == "." ? AT_FDCWD : open_folder(AT_FDCWD, parts.folder.c_str());
}

// Whether a file of `mode` is a stream (a pipe, a socket, a terminal or another device of
// characters) rather than an ordinary file or a device of blocks.
inline bool is_stream_mode(mode_t mode) { return !S_ISREG(mode) && !S_ISBLK(mode); }

// Whether nobody may write the file of `mode` (the read-only mark).
inline bool nobody_may_write(mode_t mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// Whether two statuses are of one file.
inline bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the open file `fd` is the file under `name` in `folder` (`flags` as fstatat's);
// `open_file`, when given, receives the open file's status.
bool is_named(int fd, int folder, const char* name, int flags, struct stat* open_file = nullptr);

}  // namespace accredate::platform

#endif  // ACCREDATE_PLATFORM_POSIX_SYSTEM_CALLS_H_
