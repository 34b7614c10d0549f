#include "platform/posix_platform.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "platform/host_policy.h"
#include "platform/posix_identity.h"
#include "platform/posix_trust.h"

namespace accredate::platform {
namespace {

// Whether the folder that would hold `name` is missing (only a name with a folder part
// can have one).
bool folder_missing(std::string_view name) {
  const NameParts parts = split_name(name);
  struct stat info {};
  return parts.folder != "." && sys.fstatat(AT_FDCWD, parts.folder.c_str(), &info, 0) != 0;
}

// A folder cannot be opened as a data file, and a file that nobody may write to (the
// read-only mark) cannot be opened for writing, even by a user who may override
// permissions: both count as access denied. `info` is what the opened file is.
Opened refuse_unusable(Opened opened, const struct stat& info, Access access) {
  if (opened.failure) return opened;
  const bool folder = S_ISDIR(info.st_mode);
  const bool read_only =
      access == Access::read_write && S_ISREG(info.st_mode) && nobody_may_write(info.st_mode);
  if (folder || read_only) {
    sys.close(opened.handle.value);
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
  retry_interrupted([&] { return sys.poll(&watched, 1, -1); });
}

// Whether a write on `fd` would not wait now: it has room, or has something else to say
// (an error or a hang-up, which the write reports).
bool writable_now(int fd) {
  pollfd watched{fd, POLLOUT, 0};
  return retry_interrupted([&] { return sys.poll(&watched, 1, 0); }) > 0;
}

// Whether a write on `fd` can wait for a reader to make room: a pipe, a FIFO, a socket
// (such as a service manager's journal) or a terminal.
bool waits_when_full(int fd) {
  struct stat info {};
  return sys.fstat(fd, &info) == 0 &&
         (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || sys.isatty(fd) == 1);
}

// Whether the file behind `fd` is a stream, whose data can come in pieces.
bool is_stream(int fd) {
  struct stat info {};
  return sys.fstat(fd, &info) == 0 && is_stream_mode(info.st_mode);
}

// The descriptor that `name` names through the system's links of the process's own
// descriptors (/dev/fd/N, /proc/self/fd/N), which may be pipes that no name opens.
std::optional<int> descriptor_named(std::string_view name) {
  for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!name.starts_with(folder)) continue;
    const std::string_view digits = name.substr(folder.size());
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos) {
      return std::nullopt;
    }
    int descriptor = 0;
    for (const char digit : digits) descriptor = descriptor * 10 + (digit - '0');
    return descriptor;
  }
  return std::nullopt;
}

// One read request, repeated only when interrupted: fewer bytes than asked for is the end
// of the file.
template <typename Call>
Transfer read_once(Call call) {
  const ssize_t n = retry_interrupted(call);
  if (n >= 0) return {static_cast<std::size_t>(n), std::nullopt};
  return {0, classify_errno(errno)};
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
    if (n < 0 && !write_stops_short(errno)) t.failure = classify_errno(errno);
    if (n <= 0) break;
    t.count += static_cast<std::size_t>(n);
    if (t.count >= size) break;
  }
  return t;
}

// Writes `size` bytes with `call(done)`, one request from byte `done` on, repeated until
// every byte is stored or a request stores none or fails (a full medium shows as a short
// count). The first request nearly always stores every byte, so the repeating is kept out
// of line: what is left is small enough for the compiler to put in line in the pass.
template <typename Call>
Transfer store_all(int fd, std::size_t size, Call call) {
  if (size == 0) return {};
  const ssize_t first = call(0);
  if (first == static_cast<ssize_t>(size)) return {size, std::nullopt};
  return store_rest(fd, size, call, first);
}

// Makes descriptor `fd` open, on the null device, when it is closed; whether it was.
bool open_when_closed(int fd) {
  if (sys.fcntl(fd, F_GETFD, 0) >= 0 || errno != EBADF) return false;
  // The lowest free descriptor is `fd` itself: those below it are open by now. Without a
  // null device the root folder holds the number: nothing can be written into it.
  int null = sys.openat(AT_FDCWD, "/dev/null", O_RDWR, 0);
  if (null < 0) null = sys.openat(AT_FDCWD, "/", O_RDONLY | O_DIRECTORY, 0);
  if (null >= 0 && null != fd) {
    sys.dup2(null, fd);
    sys.close(null);
  }
  return true;
}

// The name under which the folder `child` (its status) stands in the folder `parent`; none
// when no name there leads to it.
std::optional<std::string> name_in_parent(int parent, const struct stat& child) {
  const int listed = open_in(parent, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return std::nullopt;
  DIR* folder = sys.fdopendir(listed);
  if (folder == nullptr) {
    sys.close(listed);
    return std::nullopt;
  }
  std::optional<std::string> found;
  while (const dirent* entry = sys.readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    // A folder on which another file system is mounted lists the number of what lies
    // under it: the number alone does not tell, the status does.
    struct stat info {};
    if (sys.fstatat(parent, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        same_file(info, child)) {
      found = std::string(name);
      break;
    }
  }
  sys.closedir(folder);
  return found;
}

// The current folder's path from the root, however long: each folder on the climb to the
// root is named in the one above it. None when a folder on the way cannot be read.
std::optional<std::string> path_from_ancestry() {
  Descriptor here(open_folder(AT_FDCWD, "."));
  std::string path;
  for (;;) {
    struct stat self {};
    if (here.get() < 0 || sys.fstat(here.get(), &self) != 0) return std::nullopt;
    Descriptor parent(open_folder(here.get(), ".."));
    struct stat above {};
    if (parent.get() < 0 || sys.fstat(parent.get(), &above) != 0) return std::nullopt;
    if (same_file(above, self)) {
      return path.empty() ? "/" : path;  // the root is its own parent
    }
    const std::optional<std::string> name = name_in_parent(parent.get(), self);
    if (!name) return std::nullopt;
    path.insert(0, "/" + *name);
    here.reset(parent.release());
  }
}

}  // namespace

Failure classify_errno(int error, std::string_view name) {
  if (error == ENOENT && folder_missing(name)) {
    return Failure::system(SystemFailure::path_not_found, error);
  }
  for (const ErrnoRow& row : kErrnoTable) {
    if (row.error == error) return row.failure;
  }
  return Failure::unnamed(error);
}

PosixPlatform::PosixPlatform() {
  // A data file must never take the number of a standard stream that the utility's
  // starter left closed, or the report would be written into it.
  open_when_closed(STDIN_FILENO);
  output_closed_ = open_when_closed(STDOUT_FILENO);
  error_closed_ = open_when_closed(STDERR_FILENO);
  std::signal(SIGXFSZ, SIG_IGN);
  // A console or output that nobody reads any more must not end the run before it has
  // closed its files: the write fails instead, and is ignored.
  std::signal(SIGPIPE, SIG_IGN);
}

Opened PosixPlatform::open_existing(std::string_view name, Access access) {
  // A pipe opened only for reading must not wait for a writer: it is opened without
  // waiting, and stays non-blocking; read_next waits for its data.
  const int flags = access == Access::read_only ? O_RDONLY | O_NONBLOCK : O_RDWR;
  struct stat info {};
  return refuse_unusable(open_trusted(name, flags, Purpose::data_file, &info), info, access);
}

Opened PosixPlatform::create_new(std::string_view name) { return create_file(name, O_RDWR); }

Opened PosixPlatform::open_descriptor_log(int descriptor) const {
  // A descriptor of its own on the descriptor's open file, so that closing the log leaves
  // it open; its own way of writing (blocking or not, appending or not) holds.
  const bool closed = (descriptor == STDOUT_FILENO && output_closed_) ||
                      (descriptor == STDERR_FILENO && error_closed_);
  if (closed) return {{}, classify_errno(EBADF)};
  const int fd = sys.fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (fd >= 0) return {FileHandle{fd}, std::nullopt};
  if (errno == EBADF) return {{}, Failure::system(SystemFailure::descriptor_not_open, EBADF)};
  return {{}, classify_errno(errno)};
}

std::optional<Failure> PosixPlatform::could_create(std::string_view name) {
  const NameParts parts = split_name(name);
  const Descriptor folder(folder_of(parts));
  if (folder.get() == -1) return classify_errno(errno, name);
  struct stat taken {};
  if (sys.fstatat(folder.get(), parts.last.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) {
    return Failure::system(SystemFailure::file_exists, EEXIST);
  }
  // A file without a name, dropped on closing, meets what making a named one meets (the
  // folder's permissions, a read-only or full medium, a quota) and leaves the folder's times.
  const Descriptor unnamed(open_in(folder.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (unnamed.get() >= 0) return std::nullopt;
  const int error = errno;
  // A file system without unnamed files (a kernel without them opens "." as a folder):
  // the folder is asked whether the process may add to it.
  if (error != EOPNOTSUPP && error != EISDIR) return classify_errno(error, name);
  if (sys.faccessat(folder.get(), ".", W_OK | X_OK, AT_EACCESS) == 0) return std::nullopt;
  return classify_errno(errno, name);
}

Opened PosixPlatform::open_log(std::string_view name) {
  // The system's names of the standard streams lead, through links of the process's own
  // descriptors, to files that may not be open by name (a pipe, a socket): the stream is
  // taken as it is.
  if (name == kStandardOutputName || name == "/dev/stdout")
    return open_descriptor_log(STDOUT_FILENO);
  if (name == "/dev/stderr") return open_descriptor_log(STDERR_FILENO);
  if (const std::optional<int> descriptor = descriptor_named(name)) {
    return open_descriptor_log(*descriptor);
  }
  // A pipe without a reader must not hold the run up: it is opened without waiting, and
  // refused (ENXIO). An ordinary file is opened for reading too, for last_byte.
  Opened created = create_file(name, O_RDWR | O_APPEND | O_NONBLOCK);
  if (!created.failure || !created.failure->is(SystemFailure::file_exists)) return created;
  struct stat info {};
  const Opened opened = open_trusted(name, O_APPEND | O_NONBLOCK, Purpose::log, &info);
  return refuse_unusable(opened, info, Access::read_write);
}

std::optional<std::size_t> PosixPlatform::whole_append_size(FileHandle file) {
  struct stat info {};
  if (sys.fstat(file.value, &info) == 0 && S_ISFIFO(info.st_mode)) return PIPE_BUF;
  return std::nullopt;
}

std::optional<Failure> PosixPlatform::hold_log(FileHandle file) {
  // An advisory lock of the whole file, which the system lets go when the descriptor is
  // closed; other processes see it only when they ask for it too.
  struct stat info {};
  if (sys.fstat(file.value, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::optional<Failure> failure;
  retry_while_held([&](bool last) {
    if (lock_now(file.value) == 0) return true;
    if (errno != EWOULDBLOCK || last) failure = classify_errno(errno);
    return failure.has_value();
  });
  return failure;
}

std::optional<std::byte> PosixPlatform::last_byte(FileHandle file) {
  return last_byte_by_size(*this, file);
}

Transfer PosixPlatform::append(FileHandle file, std::string_view bytes) {
  // One write, which O_APPEND puts at the end in one piece. A log opened by name is
  // non-blocking (EAGAIN); a standard stream keeps the blocking mode it shares with other
  // processes, so it is asked first whether a write would wait: a pipe that is ready has
  // room for PIPE_BUF bytes, the longest line that goes to a pipe.
  if (waits_when_full(file.value) && !writable_now(file.value)) {
    return {0, classify_errno(EAGAIN)};
  }
  for (;;) {
    const ssize_t n = sys.write(file.value, bytes.data(), bytes.size());
    if (n >= 0) return {static_cast<std::size_t>(n), std::nullopt};
    if (errno == EINTR) continue;
    if (write_stops_short(errno)) return {};
    return {0, classify_errno(errno)};
  }
}

bool PosixPlatform::is_same_file(FileHandle file, std::string_view name) {
  return is_named(file.value, AT_FDCWD, std::string(name).c_str(), 0);
}

NameLook PosixPlatform::look_at(std::string_view name) {
  const std::string path(name);
  struct stat info {};
  const bool found = sys.fstatat(AT_FDCWD, path.c_str(), &info, 0) == 0;
  struct stat link {};
  // A name whose file the system reaches, or a link that leads nowhere, that the trust
  // rule refuses; judged on a handle that opens nothing.
  bool untrusted = false;
  if (found || (sys.fstatat(AT_FDCWD, path.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(link.st_mode))) {
    const Opened judged = open_trusted(name, 0, Purpose::look);
    if (!judged.failure) sys.close(judged.handle.value);
    untrusted = judged.failure && judged.failure->is(SystemFailure::access_denied);
  }
  if (!found) return {.untrusted = untrusted};
  if (S_ISDIR(info.st_mode)) return {.kind = NameLook::Kind::folder, .untrusted = untrusted};
  if (!S_ISREG(info.st_mode)) return {.kind = NameLook::Kind::other, .untrusted = untrusted};
  return {NameLook::Kind::file, nobody_may_write(info.st_mode),
          static_cast<std::uint64_t>(info.st_size), untrusted};
}

std::string PosixPlatform::failure_text(int native) {
  if (native == 0) return {};
  // The C library's own words, in the process's language.
  return std::strerror(native);
}

Transfer PosixPlatform::read_next(FileHandle file, std::span<std::byte> into) {
  const int fd = file.value;
  Transfer t;
  for (;;) {
    const Transfer got =
        read_once([&] { return sys.read(fd, into.data() + t.count, into.size() - t.count); });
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
      [&] { return sys.pread(file.value, into.data(), into.size(), static_cast<off_t>(offset)); });
}

Transfer PosixPlatform::write_at(FileHandle file, std::uint64_t offset,
                                 std::span<const std::byte> from) {
  return store_all(file.value, from.size(), [file, offset, from](std::size_t done) {
    return sys.pwrite(file.value, from.data() + done, from.size() - done,
                      static_cast<off_t>(offset + done));
  });
}

std::optional<Failure> PosixPlatform::flush(FileHandle file) {
  if (retry_interrupted([file] { return sys.fdatasync(file.value); }) == 0) return std::nullopt;
  const int error = errno;
  // A pipe, a terminal or another stream has no medium to flush to, and may refuse the
  // flush: nothing is lost. An ordinary file whose flush fails may not hold what was
  // written.
  if ((error == EINVAL || error == EROFS) && is_stream(file.value)) return std::nullopt;
  return classify_errno(error);
}

std::optional<std::uint64_t> PosixPlatform::file_size(FileHandle file) {
  struct stat info {};
  if (sys.fstat(file.value, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

std::optional<Failure> PosixPlatform::close(FileHandle file) {
  // The descriptor is released even when close reports a failure; it is not retried.
  if (sys.close(file.value) < 0 && errno != EINTR) return classify_errno(errno);
  return std::nullopt;
}

bool PosixPlatform::close_removing_if_empty(FileHandle file, std::string_view name) {
  const std::string path(name);
  struct stat open_file {};
  // A write lease is granted only while no other descriptor has the file open, and it holds
  // off other openings (ours fail at once) until the name is gone and the handle closed:
  // a file that another run or program has opened meanwhile is kept. Without leases (a
  // file system that has none), the file is kept too.
  const bool unused =
      is_named(file.value, AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, &open_file) &&
      open_file.st_size == 0 && open_file.st_nlink == 1 &&
      sys.fcntl(file.value, F_SETLEASE, F_WRLCK) == 0;
  const bool removed = unused && sys.unlinkat(AT_FDCWD, path.c_str(), 0) == 0;
  close(file);
  return removed;
}

std::optional<Failure> PosixPlatform::enter_folder(std::string_view name) {
  const std::string path(name);
  if (sys.chdir(path.c_str()) == 0) return std::nullopt;
  const int error = errno;
  // ENOTDIR also names a file on the way to the name; only the name itself is not a folder.
  struct stat status {};
  if (error == ENOTDIR && sys.fstatat(AT_FDCWD, path.c_str(), &status, 0) == 0 &&
      !S_ISDIR(status.st_mode)) {
    return Failure::system(SystemFailure::not_a_folder, error);
  }
  return classify_errno(error, name);
}

std::optional<std::string> PosixPlatform::current_folder_path() {
  std::string path(PATH_MAX, '\0');
  if (sys.getcwd(path.data(), path.size()) != nullptr) {
    path.resize(std::char_traits<char>::length(path.c_str()));
    return path;
  }
  // A path longer than the host's longest is found folder by folder.
  if (errno == ENAMETOOLONG || errno == ERANGE) return path_from_ancestry();
  return std::nullopt;
}

std::optional<Failure> PosixPlatform::take_folder_owner_identity() {
  return platform::take_folder_owner_identity();
}

LocalTime PosixPlatform::local_time() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return {{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
          local.tm_hour,
          local.tm_min,
          local.tm_sec};
}

Transfer PosixPlatform::write_stream(StandardStream stream, std::string_view bytes) {
  const int descriptor = stream == StandardStream::console ? STDERR_FILENO : STDOUT_FILENO;
  // A standard output that was closed is as closed as it was: nothing reaches it.
  if (descriptor == STDOUT_FILENO && output_closed_) return {0, classify_errno(EBADF)};
  return store_all(descriptor, bytes.size(), [&](std::size_t done) {
    return sys.write(descriptor, bytes.data() + done, bytes.size() - done);
  });
}

bool PosixPlatform::console_is_terminal() { return sys.isatty(STDERR_FILENO) == 1; }

bool PosixPlatform::is_console(FileHandle file) {
  struct stat open_file {};
  struct stat console {};
  return sys.fstat(file.value, &open_file) == 0 && sys.fstat(STDERR_FILENO, &console) == 0 &&
         same_file(open_file, console);
}

void pause_between_tries() {
  constexpr timespec kApart{0, 1'000'000};
  sys.nanosleep(&kApart, nullptr);
}

}  // namespace accredate::platform
