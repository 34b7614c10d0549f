#include "platform/posix_platform.h"

#include <fcntl.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <limits>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace accredate::platform {
namespace {

// Whether the folder that would hold `name` is missing (only a name with a folder part
// can have one).
bool folder_missing(std::string_view name) {
  const auto slash = name.rfind('/');
  if (slash == std::string_view::npos) return false;
  const std::string folder(name.substr(0, slash == 0 ? 1 : slash));
  struct stat info {};
  return ::stat(folder.c_str(), &info) != 0;
}

Opened opened_or_failure(int fd, std::string_view name) {
  if (fd < 0) return {{}, sort_errno(errno, name)};
  return {FileHandle{fd}, std::nullopt};
}

// A folder cannot be opened as a data file, and a file that nobody may write to (the
// read-only mark) cannot be opened for writing, even by a user who may override
// permissions: both count as access denied.
Opened refuse_unusable(Opened opened, Access access) {
  if (opened.failure) return opened;
  struct stat info {};
  if (::fstat(opened.handle.value, &info) != 0) return opened;
  const bool folder = S_ISDIR(info.st_mode);
  const bool read_only = access == Access::read_write && S_ISREG(info.st_mode) &&
                         (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  if (folder || read_only) {
    ::close(opened.handle.value);
    return {{}, Failure::system(SystemFailure::access_denied, folder ? EISDIR : EACCES)};
  }
  return opened;
}

// A full medium or a file-size limit ends a write short; it is not a failure.
bool write_stops_short(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// Waits until `fd` can be read (POLLIN) or written (POLLOUT) without waiting, or has
// something else to say (an error or a hang-up, which the next call reports).
void wait_for(int fd, short events) {
  pollfd watched{fd, events, 0};
  while (::poll(&watched, 1, -1) < 0 && errno == EINTR) {
  }
}

// Whether the file behind `fd` is a pipe, a terminal or another stream whose data can
// come in pieces, rather than an ordinary file.
bool is_stream(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISBLK(info.st_mode);
}

// One read request, repeated only when interrupted: fewer bytes than asked for is the end
// of the file.
template <typename Call>
Transfer read_once(Call call) {
  for (;;) {
    const ssize_t n = call();
    if (n >= 0) return {static_cast<std::size_t>(n), std::nullopt};
    if (errno != EINTR) return {0, sort_errno(errno)};
  }
}

// The rest of a transfer by store_all whose first request returned `first`, not `size`.
// A descriptor that would have to wait (one left non-blocking) is waited for.
template <typename Call>
[[gnu::noinline]] Transfer store_rest(int fd, std::size_t size, Call call, ssize_t first) {
  Transfer t;
  for (ssize_t n = first;; n = call(t.count)) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      wait_for(fd, POLLOUT);
      continue;
    }
    if (n < 0 && !write_stops_short(errno)) t.failure = sort_errno(errno);
    if (n <= 0) break;
    t.count += static_cast<std::size_t>(n);
    if (t.count >= size) break;
  }
  return t;
}

// Writes `size` bytes with `call(done)`, one request that writes from byte `done` on,
// repeated until every byte is stored or a request stores none or fails, so that a full
// medium or a file-size limit shows as a short count. An interrupted request is repeated.
// The first request nearly always stores every byte; with the repeating out of line, the
// compiler puts a record's write in line in the pass (28 fewer instructions a record).
template <typename Call>
Transfer store_all(int fd, std::size_t size, Call call) {
  if (size == 0) return {};
  const ssize_t first = call(0);
  if (first == static_cast<ssize_t>(size)) return {size, std::nullopt};
  return store_rest(fd, size, call, first);
}

// Makes descriptor `fd` open, on the null device, when it is closed; whether it was.
bool open_when_closed(int fd) {
  if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) return false;
  // The lowest free descriptor is `fd` itself: those below it are open by now. Without a
  // null device the root folder holds the number: nothing can be written into it.
  int null = ::open("/dev/null", O_RDWR);
  if (null < 0) null = ::open("/", O_RDONLY | O_DIRECTORY);
  if (null >= 0 && null != fd) {
    ::dup2(null, fd);
    ::close(null);
  }
  return true;
}

}  // namespace

Failure sort_errno(int error, std::string_view name) {
  using S = SystemFailure;
  using D = DeviceFailure;
  switch (error) {
    case ENOENT:
      return Failure::system(folder_missing(name) ? S::path_not_found : S::file_not_found, error);
    case ENOTDIR:
      return Failure::system(S::path_not_found, error);
    case EMFILE:
    case ENFILE:
      return Failure::system(S::too_many_open_files, error);
    case EACCES:
    case EPERM:
    case EISDIR:
      return Failure::system(S::access_denied, error);
    case ENOMEM:
      return Failure::system(S::insufficient_memory, error);
    case EXDEV:
      return Failure::system(S::not_same_device, error);
    case EROFS:
      return Failure::device(D::write_protected, error);
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return Failure::device(D::drive_not_ready, error);
    case ESPIPE:
      return Failure::device(D::seek_error, error);
    case ENOSPC:
    case EDQUOT:
      return Failure::device(D::write_fault, error);
    case EIO:
      return Failure::device(D::general_failure, error);
    default:
      return Failure::unnamed(error);
  }
}

PosixPlatform::PosixPlatform() {
  // A data file must never take the number of a standard stream that the utility's
  // starter left closed, or the report would be written into it.
  open_when_closed(STDIN_FILENO);
  output_closed_ = open_when_closed(STDOUT_FILENO);
  open_when_closed(STDERR_FILENO);
  std::signal(SIGXFSZ, SIG_IGN);
  // A console or output that nobody reads any more must not end the run before it has
  // closed its files: the write fails instead, and is ignored.
  std::signal(SIGPIPE, SIG_IGN);
}

Opened PosixPlatform::open_existing(std::string_view name, Access access) {
  const std::string path(name);
  // A pipe opened only for reading must not wait for a writer: it is opened without
  // waiting, and stays non-blocking; read_next waits for its data. Opening for reading
  // and writing never waits.
  const int flags = access == Access::read_only ? O_RDONLY | O_NONBLOCK : O_RDWR;
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return refuse_unusable(opened_or_failure(fd, name), access);
}

Opened PosixPlatform::create_new(std::string_view name) {
  const std::string path(name);
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  // A file the next run can open for writing, whatever the process's umask took away:
  // its owner may always read and write it.
  struct stat info {};
  constexpr mode_t kOwnerReadWrite = S_IRUSR | S_IWUSR;
  if (fd >= 0 && ::fstat(fd, &info) == 0 && (info.st_mode & kOwnerReadWrite) != kOwnerReadWrite) {
    ::fchmod(fd, (info.st_mode & 07777) | kOwnerReadWrite);
  }
  return opened_or_failure(fd, name);
}

Transfer PosixPlatform::read_next(FileHandle file, std::span<std::byte> into) {
  const int fd = file.value;
  Transfer t;
  for (;;) {
    const Transfer got =
        read_once([&] { return ::read(fd, into.data() + t.count, into.size() - t.count); });
    if (got.failure && got.failure->native == EAGAIN) {
      wait_for(fd, POLLIN);
      continue;
    }
    t.count += got.count;
    t.failure = got.failure;
    // An ordinary file is read in one request. A stream's data can come in pieces: only
    // a read that finds nothing more is its end.
    if (t.failure || got.count == 0 || t.count == into.size() || !is_stream(fd)) return t;
  }
}

Transfer PosixPlatform::read_at(FileHandle file, std::uint64_t offset, std::span<std::byte> into) {
  return read_once(
      [&] { return ::pread(file.value, into.data(), into.size(), static_cast<off_t>(offset)); });
}

Transfer PosixPlatform::write_at(FileHandle file, std::uint64_t offset,
                                 std::span<const std::byte> from) {
  return store_all(file.value, from.size(), [file, offset, from](std::size_t done) {
    return ::pwrite(file.value, from.data() + done, from.size() - done,
                    static_cast<off_t>(offset + done));
  });
}

std::optional<Failure> PosixPlatform::flush(FileHandle file) {
  int rc;
  do {
    rc = ::fdatasync(file.value);
  } while (rc < 0 && errno == EINTR);
  // Some files (a pipe, a terminal) have no medium to flush to: nothing is lost.
  if (rc < 0 && errno != EINVAL && errno != EROFS) return sort_errno(errno);
  return std::nullopt;
}

std::optional<Failure> PosixPlatform::close(FileHandle file) {
  // The descriptor is released even when close reports a failure; it is not retried.
  if (::close(file.value) < 0 && errno != EINTR) return sort_errno(errno);
  return std::nullopt;
}

Date PosixPlatform::today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void PosixPlatform::write_console(std::string_view bytes) {
  // Whatever cannot be shown is lost; the run goes on as it would.
  store_all(STDERR_FILENO, bytes.size(), [&](std::size_t done) {
    return ::write(STDERR_FILENO, bytes.data() + done, bytes.size() - done);
  });
}

Transfer PosixPlatform::write_output(std::string_view bytes) {
  // A standard output that was closed is as closed as it was: nothing reaches it.
  if (output_closed_) return {0, sort_errno(EBADF)};
  return store_all(STDOUT_FILENO, bytes.size(), [&](std::size_t done) {
    return ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
  });
}

bool PosixPlatform::grant_memory(std::size_t bytes) {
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

void PosixPlatform::end_process(int status) { std::exit(status); }

}  // namespace accredate::platform
