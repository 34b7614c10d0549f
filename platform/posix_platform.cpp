#include "platform/posix_platform.h"

#include <fcntl.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <dirent.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix_identity.h"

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
  if (fd < 0) return {{}, classify_errno(errno, name)};
  return {FileHandle{fd}, std::nullopt};
}

// A folder cannot be opened as a data file, and a file that nobody may write to (the
// read-only mark) cannot be opened for writing, even by a user who may override
// permissions: both count as access denied. `info` is what the opened file is.
Opened refuse_unusable(Opened opened, const struct stat& info, Access access) {
  if (opened.failure) return opened;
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

// Whether a write on `fd` would not wait now: it has room, or has something else to say
// (an error or a hang-up, which the write reports).
bool writable_now(int fd) {
  pollfd watched{fd, POLLOUT, 0};
  int ready;
  do {
    ready = ::poll(&watched, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

// Whether a write on `fd` can wait for a reader to make room: a pipe, a FIFO, a socket
// (such as a service manager's journal) or a terminal.
bool waits_when_full(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 &&
         (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || ::isatty(fd) == 1);
}

// Whether a file of the mode `mode` is a pipe, a terminal or another stream whose data
// can come in pieces, rather than an ordinary file.
bool is_stream_mode(mode_t mode) { return !S_ISREG(mode) && !S_ISBLK(mode); }

// The same for the file behind `fd`.
bool is_stream(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && is_stream_mode(info.st_mode);
}

// `name` as the folder that holds it and its last part; a bare name lies in ".".
struct NameParts {
  std::string folder;
  std::string last;
};
NameParts split_name(std::string_view name) {
  const auto slash = name.rfind('/');
  if (slash == std::string_view::npos) return {".", std::string(name)};
  return {std::string(name.substr(0, slash == 0 ? 1 : slash)), std::string(name.substr(slash + 1))};
}

// A descriptor that closes itself.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// `openat`, repeated when interrupted.
int open_in(int folder, const char* name, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::openat(folder, name, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// A handle on a folder, for looking at what it holds and opening it.
int open_folder(int folder, const std::string& name) {
  return open_in(folder, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Whether a link that belongs to `owner` may be followed: only the links of the user the
// process runs as and those of the superuser, never one that another user has planted.
bool trusted_owner(uid_t owner) { return owner == ::geteuid() || owner == 0; }

// The most links followed on the way to one file.
constexpr int kMostLinks = 40;

Failure access_denied(int native = EACCES) {
  return Failure::system(SystemFailure::access_denied, native);
}

// Which files an opening accepts at the end of its links, beyond ordinary files and
// folders (which refuse_unusable refuses).
enum class Accepts : std::uint8_t {
  // A FIFO, a socket or a device only when it belongs to the effective user or to the
  // superuser: a data file, where another user's FIFO would hold the run up.
  own_special_files,
  any_special_file,  // the log, which may be any stream that the user can write
};

// Whether the open file `info` may be used from the folder `folder` (a handle, or
// AT_FDCWD): a file with a second name only when it belongs to the folder's owner, so that
// a name made in a folder never leads the utility into someone else's file. A folder whose
// owner cannot be seen allows no second name.
bool second_name_allowed(const struct stat& info, int folder) {
  if (S_ISDIR(info.st_mode) || info.st_nlink <= 1) return true;
  struct stat owner {};
  return ::fstatat(folder, ".", &owner, 0) == 0 && info.st_uid == owner.st_uid;
}

// What the link `link` (a handle of the link itself) leads to, or the failure to read it.
struct LinkTarget {
  std::string target;
  std::optional<Failure> failure;
};
LinkTarget read_link(int link) {
  std::string target(PATH_MAX, '\0');
  const ssize_t length = ::readlinkat(link, "", target.data(), target.size());
  if (length < 0) return {{}, classify_errno(errno)};
  if (static_cast<std::size_t>(length) >= target.size()) return {{}, classify_errno(ENAMETOOLONG)};
  target.resize(static_cast<std::size_t>(length));
  return {std::move(target), std::nullopt};
}

// The failure of a look at, or an opening of, a name: a name on a link's way that is not
// there is access denied (no file is created through a link); other failures of the first
// name are that name's own.
Failure failure_of_name(int error, int links, std::string_view name) {
  if (links > 0 && (error == ENOENT || error == ENOTDIR)) return access_denied(error);
  return links == 0 ? classify_errno(error, name) : classify_errno(error);
}

// Opens `name` with `flags` (which hold O_NOFOLLOW), following the symbolic links on its
// way that trusted_owner allows. Each name is first looked at on a handle that opens
// nothing (O_PATH): a link gives its owner and its target from that same look, and its
// target is then opened in the folder that holds the link, so no one can swap the link
// between the look and the opening. A link of another user is access denied, and so is a
// link that leads to nothing. What the look finds at the end is judged before it is
// opened, so that judging never waits for a FIFO nor opens a device; the file then opened
// must be the one looked at, and a file with more than one name must belong to the owner
// of the folder that holds it. `opened_info`, when given, receives what the opened file is.
Opened open_following_trusted_links(std::string_view name, int flags, Accepts accepts,
                                    struct stat* opened_info = nullptr) {
  Descriptor folder(AT_FDCWD);
  std::string next(name);  // what to open next, in `folder`
  for (int links = 0;; ++links) {
    const NameParts parts = split_name(next);
    if (parts.folder != ".") {
      const int held = open_folder(folder.get(), parts.folder);
      if (held < 0) return {{}, failure_of_name(errno, links, name)};
      folder.reset(held);
    }
    struct stat looked {};
    {
      const Descriptor look(
          open_in(folder.get(), parts.last.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
      if (look.get() < 0 || ::fstat(look.get(), &looked) != 0) {
        return {{}, failure_of_name(errno, links, name)};
      }
      if (S_ISLNK(looked.st_mode)) {
        if (links == kMostLinks) return {{}, classify_errno(ELOOP)};
        if (!trusted_owner(looked.st_uid)) return {{}, access_denied()};
        LinkTarget link = read_link(look.get());
        if (link.failure) return {{}, link.failure};
        next = std::move(link.target);
        continue;
      }
    }
    const bool special = !S_ISREG(looked.st_mode) && !S_ISDIR(looked.st_mode);
    if (special && accepts == Accepts::own_special_files && !trusted_owner(looked.st_uid)) {
      return {{}, access_denied()};
    }
    const int fd = open_in(folder.get(), parts.last.c_str(), flags);
    if (fd < 0) return {{}, failure_of_name(errno, links, name)};
    struct stat opened {};
    const bool looked_at = ::fstat(fd, &opened) == 0 && opened.st_dev == looked.st_dev &&
                           opened.st_ino == looked.st_ino;
    if (!looked_at || !second_name_allowed(opened, folder.get())) {
      ::close(fd);
      return {{}, access_denied()};
    }
    if (opened_info != nullptr) *opened_info = opened;
    return {FileHandle{fd}, std::nullopt};
  }
}

// One read request, repeated only when interrupted: fewer bytes than asked for is the end
// of the file.
template <typename Call>
Transfer read_once(Call call) {
  for (;;) {
    const ssize_t n = call();
    if (n >= 0) return {static_cast<std::size_t>(n), std::nullopt};
    if (errno != EINTR) return {0, classify_errno(errno)};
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
    if (n < 0 && !write_stops_short(errno)) t.failure = classify_errno(errno);
    if (n <= 0) break;
    t.count += static_cast<std::size_t>(n);
    if (t.count >= size) break;
  }
  return t;
}

// Writes `size` bytes with `call(done)`, one request that writes from byte `done` on,
// repeated until every byte is stored or a request stores none or fails, so that a full
// medium or a file-size limit shows as a short count. An interrupted request is repeated.
// The first request nearly always stores every byte, so the repeating is kept out of
// line: what is left is small enough for the compiler to put in line in the pass.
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

// The user and group that a new file in `folder` is given: the folder's, when the
// superuser creates the file in a folder that belongs to another user, so that the
// folder's owner can go on using it; none when the file keeps its creator's.
struct Owner {
  uid_t user;
  gid_t group;
};
std::optional<Owner> handed_owner(int folder) {
  struct stat info {};
  if (::geteuid() != 0 || ::fstatat(folder, ".", &info, 0) != 0 || info.st_uid == 0) {
    return std::nullopt;
  }
  return Owner{info.st_uid, info.st_gid};
}

// Gives a new file the owner and mode that it keeps: its handed_owner, and its owner may
// always read and write it, whatever the process's umask took away, so that the next run
// can open it for writing.
void finish_new_file(int fd, int folder) {
  if (const std::optional<Owner> owner = handed_owner(folder)) {
    ::fchown(fd, owner->user, owner->group);
  }
  struct stat info {};
  constexpr mode_t kOwnerReadWrite = S_IRUSR | S_IWUSR;
  if (::fstat(fd, &info) == 0 && (info.st_mode & kOwnerReadWrite) != kOwnerReadWrite) {
    ::fchmod(fd, (info.st_mode & 07777) | kOwnerReadWrite);
  }
}

// Whether anything stands under `name` in `folder`, even a link that leads nowhere.
bool taken(int folder, const std::string& name) {
  struct stat info {};
  return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// Whether `fd` is the file that stands under `name` in `folder`.
bool named(int fd, int folder, const std::string& name) {
  struct stat open_file {};
  struct stat under_name {};
  return ::fstat(fd, &open_file) == 0 &&
         ::fstatat(folder, name.c_str(), &under_name, AT_SYMLINK_NOFOLLOW) == 0 &&
         open_file.st_dev == under_name.st_dev && open_file.st_ino == under_name.st_ino;
}

// Gives the finished, unnamed file `fd` the name `last` in `folder`, never in place of
// anything that stands under it; the errno of the failure, or 0.
int name_unnamed_file(int fd, int folder, const std::string& last) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), folder, last.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno != ENOENT) return errno;
  // Without /proc, only a user who may read any folder links a handle itself.
  if (::linkat(fd, "", folder, last.c_str(), AT_EMPTY_PATH) == 0) return 0;
  return errno;
}

// The name a new file is made under, in its folder, where the file system cannot make one
// without a name: the file's own name and ".new". It is fixed, so that what a run killed
// in the middle of making the file leaves there is removed by the next one, never piled up.
std::string temporary_name_of(const std::string& last) { return last + ".new"; }

// A wait for another process: a thousand tries at most, a millisecond apart, counted
// rather than timed, so that no set clock can stretch it.
constexpr int kTries = 1000;
constexpr timespec kApart{0, 1'000'000};

// Whether `info`, found under a temporary name, may be what a run killed while making its
// file there left: an ordinary, empty file with one name, owned by the user the process
// runs as, by the one a new file in `folder` is given, or by the superuser (whose run may
// have made it before taking the folder owner's identity). Anything else is kept.
bool left_by_a_killed_run(const struct stat& info, int folder) {
  const std::optional<Owner> handed = handed_owner(folder);
  const bool owned =
      info.st_uid == ::geteuid() || info.st_uid == 0 || (handed && info.st_uid == handed->user);
  return S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_size == 0 && owned;
}

// Finishes `fd`, made under the name `temporary`, and gives it the name `last`, never in
// place of anything that stands under it. A file that another run has made and named
// first takes the name: `file_exists`, so that the caller opens that one.
Opened name_temporary_file(int fd, int folder, const std::string& temporary,
                           const std::string& last, std::string_view name) {
  finish_new_file(fd, folder);
  const bool linked = ::linkat(folder, temporary.c_str(), folder, last.c_str(), 0) == 0;
  const int error = errno;
  if (named(fd, folder, temporary)) ::unlinkat(folder, temporary.c_str(), 0);
  if (named(fd, folder, last)) return {FileHandle{fd}, std::nullopt};
  ::close(fd);
  if (taken(folder, last)) return {{}, classify_errno(EEXIST)};
  return {{}, linked ? access_denied() : classify_errno(error, name)};
}

// Makes the new file `last` in `folder` under the temporary name, finishes it, and then
// gives it its name, never in place of anything that stands under it. While another run
// holds the temporary name, this one waits for that run's file to get its name (and is
// then `file_exists`) or for the temporary name to come free. A file that holds it for
// the whole wait is removed when a killed run may have left it, once; any other is
// access denied, at once when it cannot be another run's file being made.
Opened create_under_temporary_name(int folder, const std::string& last, std::string_view name,
                                   int flags) {
  const std::string temporary = temporary_name_of(last);
  bool removed = false;
  for (int tries = 1;; ++tries) {
    const int fd = open_in(folder, temporary.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd >= 0) return name_temporary_file(fd, folder, temporary, last, name);
    if (errno != EEXIST) return opened_or_failure(-1, name);
    struct stat found {};
    const bool there = ::fstatat(folder, temporary.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0;
    if (taken(folder, last)) return {{}, classify_errno(EEXIST)};
    if (!there) continue;
    // A run's file being made is an ordinary, empty file with one name.
    const bool in_the_making = S_ISREG(found.st_mode) && found.st_nlink == 1 && found.st_size == 0;
    if (!in_the_making) return {{}, access_denied()};
    if (tries < kTries) {
      ::nanosleep(&kApart, nullptr);
      continue;
    }
    if (removed || !left_by_a_killed_run(found, folder)) return {{}, access_denied()};
    ::unlinkat(folder, temporary.c_str(), 0);
    removed = true;
    tries = 0;
  }
}

// Creates the new, empty, ordinary file `name`, opened with `flags` (an access mode and
// any of O_APPEND and O_NONBLOCK), as create_new describes it. The file has no name until
// its owner and mode are final: it is made unnamed in its folder (O_TMPFILE), finished,
// and then linked under its name, so that no other run ever opens it half made.
Opened create_file(std::string_view name, int flags) {
  // The file is made in its folder held open, and the folder's owner is taken from that
  // same handle; a bare name's folder is the current one, which needs no descriptor.
  const NameParts parts = split_name(name);
  const Descriptor folder(parts.folder == "." ? AT_FDCWD : open_folder(AT_FDCWD, parts.folder));
  if (folder.get() < 0 && folder.get() != AT_FDCWD) return opened_or_failure(-1, name);
  flags |= O_CLOEXEC;
  // A name that ends in a slash names no file: the system says why.
  if (parts.last.empty()) {
    return opened_or_failure(open_in(folder.get(), "", flags | O_CREAT | O_EXCL, 0666), name);
  }
  // Anything under the name, even a link that leads nowhere, takes it.
  if (taken(folder.get(), parts.last)) return {{}, classify_errno(EEXIST)};
  const int fd = open_in(folder.get(), ".", flags | O_TMPFILE, 0666);
  // A file system without unnamed files refuses them (EOPNOTSUPP), and a kernel without
  // them opens the folder itself (EISDIR). Those and every other refusal (a folder that
  // may not be written, or that was removed) are met again, each with its own errno, by
  // the file made under a temporary name.
  if (fd < 0) return create_under_temporary_name(folder.get(), parts.last, name, flags);
  finish_new_file(fd, folder.get());
  const int error = name_unnamed_file(fd, folder.get(), parts.last);
  if (error == 0) return {FileHandle{fd}, std::nullopt};
  ::close(fd);
  // With no way to link a handle (no /proc), the file is made under a temporary name.
  if (error == ENOENT) return create_under_temporary_name(folder.get(), parts.last, name, flags);
  return {{}, classify_errno(error, name)};
}

// The name under which the folder `child` (its status) stands in the folder `parent`; none
// when no name there leads to it.
std::optional<std::string> name_in_parent(int parent, const struct stat& child) {
  const int listed = ::openat(parent, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return std::nullopt;
  DIR* folder = ::fdopendir(listed);
  if (folder == nullptr) {
    ::close(listed);
    return std::nullopt;
  }
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    // A folder on which another file system is mounted lists the number of what lies
    // under it: the number alone does not tell, the status does.
    struct stat info {};
    if (::fstatat(parent, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        info.st_dev == child.st_dev && info.st_ino == child.st_ino) {
      found = std::string(name);
      break;
    }
  }
  ::closedir(folder);
  return found;
}

// The current folder's path from the root, found by climbing from it to the root and
// naming each folder on the way in the one above it: however long the path, since no call
// is given the whole of it. None when a folder on the way cannot be read or is not there.
std::optional<std::string> path_from_ancestry() {
  Descriptor here(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::string path;
  for (;;) {
    struct stat self {};
    if (here.get() < 0 || ::fstat(here.get(), &self) != 0) return std::nullopt;
    Descriptor parent(::openat(here.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat above {};
    if (parent.get() < 0 || ::fstat(parent.get(), &above) != 0) return std::nullopt;
    if (above.st_dev == self.st_dev && above.st_ino == self.st_ino) {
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
    case EEXIST:
      return Failure::system(S::file_exists, error);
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
  error_closed_ = open_when_closed(STDERR_FILENO);
  std::signal(SIGXFSZ, SIG_IGN);
  // A console or output that nobody reads any more must not end the run before it has
  // closed its files: the write fails instead, and is ignored.
  std::signal(SIGPIPE, SIG_IGN);
}

Opened PosixPlatform::open_existing(std::string_view name, Access access) {
  // A pipe opened only for reading must not wait for a writer: it is opened without
  // waiting, and stays non-blocking; read_next waits for its data. Opening for reading
  // and writing never waits.
  const int flags = access == Access::read_only ? O_RDONLY | O_NONBLOCK : O_RDWR;
  struct stat info {};
  const Opened opened = open_following_trusted_links(name, flags | O_NOFOLLOW | O_CLOEXEC,
                                                     Accepts::own_special_files, &info);
  return refuse_unusable(opened, info, access);
}

Opened PosixPlatform::create_new(std::string_view name) { return create_file(name, O_RDWR); }

Opened PosixPlatform::open_stream_log(StandardStream stream) {
  // A descriptor of its own on the stream's open file, so that closing the log leaves the
  // stream open; the stream's own way of writing (blocking or not, appending or not) holds.
  const bool output = stream == StandardStream::output;
  if (output ? output_closed_ : error_closed_) return {{}, classify_errno(EBADF)};
  return opened_or_failure(
      ::fcntl(output ? STDOUT_FILENO : STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1), {});
}

std::optional<Failure> PosixPlatform::could_create(std::string_view name) {
  const NameParts parts = split_name(name);
  const Descriptor folder(parts.folder == "." ? AT_FDCWD : open_folder(AT_FDCWD, parts.folder));
  if (folder.get() < 0 && folder.get() != AT_FDCWD) return classify_errno(errno, name);
  if (taken(folder.get(), parts.last)) return Failure::system(SystemFailure::file_exists, EEXIST);
  // A file without a name, made in the folder and dropped on closing, meets what making a
  // named one meets (the folder's permissions, a read-only or full medium, a quota, a
  // folder removed) and adds no entry to the folder, so its times stay as they are.
  const Descriptor unnamed(open_in(folder.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (unnamed.get() >= 0) return std::nullopt;
  const int error = errno;
  // A file system without unnamed files (a kernel without them opens "." as a folder):
  // the folder is asked whether the process may add to it.
  if (error != EOPNOTSUPP && error != EISDIR) return classify_errno(error, name);
  if (::faccessat(folder.get(), ".", W_OK | X_OK, AT_EACCESS) == 0) return std::nullopt;
  return classify_errno(errno, name);
}

Opened PosixPlatform::open_log(std::string_view name) {
  // The system's names of the standard streams lead, through links of the process's own
  // descriptors, to files that may not be open by name (a pipe, a socket): the stream is
  // taken as it is.
  if (name == "/dev/stdout") return open_stream_log(StandardStream::output);
  if (name == "/dev/stderr") return open_stream_log(StandardStream::error);
  // A pipe without a reader must not hold the run up: it is opened without waiting, and
  // refused (ENXIO); append never waits for room in one that has a reader. An ordinary
  // file is opened for reading too, for last_byte; a pipe only for writing, since opened
  // for reading it would be its own reader; so is a file that may only be written.
  constexpr int kFlags = O_APPEND | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
  Opened created = create_file(name, O_RDWR | O_APPEND | O_NONBLOCK);
  if (!created.failure || !created.failure->is(SystemFailure::file_exists)) return created;
  struct stat info {};
  Opened opened =
      open_following_trusted_links(name, O_RDWR | kFlags, Accepts::any_special_file, &info);
  const bool stream = !opened.failure && is_stream_mode(info.st_mode);
  if (stream) ::close(opened.handle.value);
  if (stream || (opened.failure && opened.failure->native == EACCES)) {
    opened =
        open_following_trusted_links(name, O_WRONLY | kFlags, Accepts::any_special_file, &info);
  }
  return refuse_unusable(opened, info, Access::read_write);
}

std::optional<std::size_t> PosixPlatform::whole_append_size(FileHandle file) {
  struct stat info {};
  if (::fstat(file.value, &info) == 0 && S_ISFIFO(info.st_mode)) return PIPE_BUF;
  return std::nullopt;
}

std::optional<Failure> PosixPlatform::hold_log(FileHandle file) {
  // An advisory lock of the whole file, which the system lets go when the descriptor is
  // closed; other processes see it only when they ask for it too.
  struct stat info {};
  if (::fstat(file.value, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  for (int tries = 1;; ++tries) {
    if (::flock(file.value, LOCK_EX | LOCK_NB) == 0) return std::nullopt;
    const int error = errno;
    if (error == EINTR) continue;
    if (error != EWOULDBLOCK || tries == kTries) return classify_errno(error);
    ::nanosleep(&kApart, nullptr);
  }
}

std::optional<std::byte> PosixPlatform::last_byte(FileHandle file) {
  struct stat info {};
  if (::fstat(file.value, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) {
    return std::nullopt;
  }
  std::byte last{};
  const Transfer got = read_at(file, static_cast<std::uint64_t>(info.st_size - 1), {&last, 1});
  if (got.count != 1) return std::nullopt;
  return last;
}

Transfer PosixPlatform::append(FileHandle file, std::string_view bytes) {
  // One write: with O_APPEND the system puts the bytes at the end in one piece. A full
  // medium or a file-size limit stops it short; the rest is not written after it. A pipe
  // or a terminal that has no room (its reader does not read) is not waited for: the line
  // is not written. A log opened by name is non-blocking (EAGAIN); a standard stream keeps
  // the blocking mode it shares with other processes, so it is asked first whether a write
  // would wait: a pipe that is ready has room for PIPE_BUF bytes, the longest line that
  // goes to a pipe.
  if (waits_when_full(file.value) && !writable_now(file.value)) {
    return {0, classify_errno(EAGAIN)};
  }
  for (;;) {
    const ssize_t n = ::write(file.value, bytes.data(), bytes.size());
    if (n >= 0) return {static_cast<std::size_t>(n), std::nullopt};
    if (errno == EINTR) continue;
    if (write_stops_short(errno)) return {};
    return {0, classify_errno(errno)};
  }
}

bool PosixPlatform::is_same_file(FileHandle file, std::string_view name) {
  const std::string path(name);
  struct stat open_file {};
  struct stat named {};
  return ::fstat(file.value, &open_file) == 0 && ::stat(path.c_str(), &named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

bool PosixPlatform::is_folder(std::string_view name) {
  const std::string path(name);
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

NameLook PosixPlatform::look_at(std::string_view name) {
  const std::string path(name);
  struct stat info {};
  const bool found = ::stat(path.c_str(), &info) == 0;
  struct stat link {};
  // A name whose file the system reaches, or a link that leads nowhere, that the rule of
  // open_existing refuses; judged on a handle that opens nothing (O_PATH).
  bool untrusted = false;
  if (found || (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))) {
    const Opened judged = open_following_trusted_links(name, O_PATH | O_NOFOLLOW | O_CLOEXEC,
                                                       Accepts::own_special_files);
    if (!judged.failure) ::close(judged.handle.value);
    untrusted = judged.failure && judged.failure->is(SystemFailure::access_denied);
  }
  if (!found) return {.untrusted = untrusted};
  if (S_ISDIR(info.st_mode)) return {.kind = NameLook::Kind::folder, .untrusted = untrusted};
  if (!S_ISREG(info.st_mode)) return {.kind = NameLook::Kind::other, .untrusted = untrusted};
  return {NameLook::Kind::file, (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0,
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
  if (rc == 0) return std::nullopt;
  const int error = errno;
  // A pipe, a terminal or another stream has no medium to flush to, and may refuse the
  // flush: nothing is lost. An ordinary file whose flush fails may not hold what was
  // written.
  if ((error == EINVAL || error == EROFS) && is_stream(file.value)) return std::nullopt;
  return classify_errno(error);
}

std::optional<std::uint64_t> PosixPlatform::file_size(FileHandle file) {
  struct stat info {};
  if (::fstat(file.value, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

std::optional<Failure> PosixPlatform::close(FileHandle file) {
  // The descriptor is released even when close reports a failure; it is not retried.
  if (::close(file.value) < 0 && errno != EINTR) return classify_errno(errno);
  return std::nullopt;
}

bool PosixPlatform::close_removing_if_empty(FileHandle file, std::string_view name) {
  const std::string path(name);
  struct stat open_file {};
  struct stat named {};
  const bool unused = ::fstat(file.value, &open_file) == 0 && ::lstat(path.c_str(), &named) == 0 &&
                      open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino &&
                      open_file.st_size == 0 && open_file.st_nlink == 1;
  const bool removed = unused && ::unlink(path.c_str()) == 0;
  close(file);
  return removed;
}

std::optional<Failure> PosixPlatform::enter_folder(std::string_view name) {
  const std::string path(name);
  if (::chdir(path.c_str()) == 0) return std::nullopt;
  const int error = errno;
  // ENOTDIR also names a file on the way to the name; only the name itself is not a folder.
  struct stat status {};
  if (error == ENOTDIR && ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) {
    return Failure::system(SystemFailure::not_a_folder, error);
  }
  return classify_errno(error, name);
}

std::optional<std::string> PosixPlatform::current_folder_path() {
  std::string path(PATH_MAX, '\0');
  if (::getcwd(path.data(), path.size()) != nullptr) {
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

Date PosixPlatform::today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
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

void PosixPlatform::write_console(std::string_view bytes) {
  // Whatever cannot be shown is lost; the run goes on as it would.
  store_all(STDERR_FILENO, bytes.size(), [&](std::size_t done) {
    return ::write(STDERR_FILENO, bytes.data() + done, bytes.size() - done);
  });
}

bool PosixPlatform::console_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

bool PosixPlatform::is_console(FileHandle file) {
  struct stat open_file {};
  struct stat console {};
  return ::fstat(file.value, &open_file) == 0 && ::fstat(STDERR_FILENO, &console) == 0 &&
         open_file.st_dev == console.st_dev && open_file.st_ino == console.st_ino;
}

Transfer PosixPlatform::write_output(std::string_view bytes) {
  // A standard output that was closed is as closed as it was: nothing reaches it.
  if (output_closed_) return {0, classify_errno(EBADF)};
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
