#include "platform/posix_trust.h"

#include <cerrno>
#include <climits>
#include <optional>
#include <string>

#include "platform/host_policy.h"
#include "platform/posix_platform.h"
#include "platform/posix_system_calls.h"

namespace accredate::platform {
namespace {

Failure access_denied(int native = EACCES) {
  return Failure::system(SystemFailure::access_denied, native);
}

// Whether a link or a special file that belongs to `owner` may be used: only those of the
// user the process runs as and those of the superuser, never one that another user planted.
bool trusted_owner(uid_t owner) { return owner == sys.geteuid() || owner == 0; }

// The most links followed on the way to one file.
constexpr int kMostLinks = 40;

// Whether the file `info` (a link, too) may be reached through a name in `folder`: one with
// a second name only when it belongs to the folder's owner (none when that cannot be seen).
bool second_name_allowed(const struct stat& info, int folder) {
  if (S_ISDIR(info.st_mode) || info.st_nlink <= 1) return true;
  struct stat owner {};
  return sys.fstatat(folder, ".", &owner, 0) == 0 && info.st_uid == owner.st_uid;
}

// What the link `link` (a handle of the link itself) leads to, or the failure to read it.
struct LinkTarget {
  std::string target;
  std::optional<Failure> failure;
};
LinkTarget read_link(int link) {
  std::string target(PATH_MAX, '\0');
  const ssize_t length = sys.readlinkat(link, "", target.data(), target.size());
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

// The flags that open what the look found (`looked`) for `purpose`, from the caller's.
int opening_flags(int flags, Purpose purpose, const struct stat& looked) {
  flags |= O_NOFOLLOW | O_CLOEXEC;
  switch (purpose) {
    case Purpose::data_file:
      // Without waiting, so that another program's lease on the file cannot hold the run.
      return flags | O_NOCTTY | O_NONBLOCK;
    case Purpose::log:
      // A stream opened for reading too would be its own reader.
      return flags | (is_stream_mode(looked.st_mode) ? O_WRONLY : O_RDWR);
    case Purpose::look:
      break;
  }
  return flags;
}

// Opens what the look at `last` in `folder` found, as open_trusted does at the end of the
// links; the descriptor, or -1 with errno set.
int open_looked_at(int folder, const std::string& last, int flags, Purpose purpose,
                   const struct stat& looked) {
  const int opening = opening_flags(flags, purpose, looked);
  int fd = open_in(folder, last.c_str(), opening);
  // A log that may only be written.
  if (fd < 0 && errno == EACCES && purpose == Purpose::log && (opening & O_ACCMODE) == O_RDWR) {
    fd = open_in(folder, last.c_str(), (opening & ~O_ACCMODE) | O_WRONLY);
  }
  // A data file stays non-blocking only when the caller asked for it.
  if (fd >= 0 && purpose == Purpose::data_file && (flags & O_NONBLOCK) == 0) {
    const int status = sys.fcntl(fd, F_GETFL, 0);
    if (status < 0 || sys.fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
      const int error = errno;
      sys.close(fd);
      errno = error;
      return -1;
    }
  }
  return fd;
}

// The user and group that a new file in `folder` is given: the folder's, when the superuser
// creates it in another user's folder; none when it keeps its creator's.
struct Owner {
  uid_t user;
  gid_t group;
};
std::optional<Owner> handed_owner(int folder) {
  struct stat info {};
  if (sys.geteuid() != 0 || sys.fstatat(folder, ".", &info, 0) != 0 || info.st_uid == 0) {
    return std::nullopt;
  }
  return Owner{info.st_uid, info.st_gid};
}

// Gives a new file its handed_owner, and read and write for its owner whatever the umask
// took away, so that the next run can open it for writing. The errno of a failure, or 0.
int finish_new_file(int fd, int folder) {
  if (const std::optional<Owner> owner = handed_owner(folder)) {
    if (sys.fchown(fd, owner->user, owner->group) != 0) return errno;
  }
  struct stat info {};
  constexpr mode_t kOwnerReadWrite = S_IRUSR | S_IWUSR;
  if (sys.fstat(fd, &info) != 0) return errno;
  if ((info.st_mode & kOwnerReadWrite) != kOwnerReadWrite &&
      sys.fchmod(fd, (info.st_mode & 07777) | kOwnerReadWrite) != 0) {
    return errno;
  }
  return 0;
}

// Whether anything stands under `name` in `folder`, even a link that leads nowhere.
bool taken(int folder, const std::string& name) {
  struct stat info {};
  return sys.fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// Whether `fd` is the file that stands under `name` in `folder`.
bool named(int fd, int folder, const std::string& name) {
  return is_named(fd, folder, name.c_str(), AT_SYMLINK_NOFOLLOW);
}

// Gives the finished, unnamed file `fd` the name `last` in `folder`, never in place of
// anything that stands under it; the errno of the failure, or 0.
int name_unnamed_file(int fd, int folder, const std::string& last) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (sys.linkat(AT_FDCWD, self.c_str(), folder, last.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno != ENOENT) return errno;
  // Without /proc, only a user who may read any folder links a handle itself.
  if (sys.linkat(fd, "", folder, last.c_str(), AT_EMPTY_PATH) == 0) return 0;
  return errno;
}

// The name a new file is made under where the file system cannot make one without a name.
// It is fixed, so that what a killed run leaves there is removed by the next, never piled up.
std::string temporary_name_of(const std::string& last) { return last + ".new"; }

// Whether `info`, found under a temporary name, may be what a killed run left: an ordinary,
// empty file with one name, of the user the process runs as, of the superuser (killed before
// the handover) or of the one a new file in `folder` is given.
bool left_by_a_killed_run(const struct stat& info, int folder) {
  const std::optional<Owner> handed = handed_owner(folder);
  const bool owned =
      info.st_uid == sys.geteuid() || info.st_uid == 0 || (handed && info.st_uid == handed->user);
  return S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_size == 0 && owned;
}

// Removes the temporary name of `last` in `folder` when it is a second name of the file
// under `last`: what a run killed between linking and unlinking left.
void remove_second_temporary_name(int folder, const std::string& last) {
  const std::string temporary = temporary_name_of(last);
  struct stat file {};
  struct stat second {};
  if (sys.fstatat(folder, last.c_str(), &file, AT_SYMLINK_NOFOLLOW) == 0 &&
      sys.fstatat(folder, temporary.c_str(), &second, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(file.st_mode) && same_file(file, second)) {
    sys.unlinkat(folder, temporary.c_str(), 0);
  }
}

// Holds `folder` against every other run that makes a file in it under a temporary name,
// until the descriptor returned is closed; -1 when it cannot be held for the whole wait.
int take_turn_in(int folder) {
  Descriptor held(open_in(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (held.get() < 0) return -1;
  bool had = false;
  retry_while_held([&](bool last) {
    had = lock_now(held.get()) == 0;
    return had || errno != EWOULDBLOCK || last;
  });
  return had ? held.release() : -1;
}

// Finishes `fd`, made under `temporary`, and gives it the name `last`, never in place of
// anything under it: `file_exists` when another run's file took it first, so that the
// caller opens that one. A file that cannot be finished is removed.
Opened name_temporary_file(int fd, int folder, const std::string& temporary,
                           const std::string& last, std::string_view name) {
  if (const int error = finish_new_file(fd, folder)) {
    if (named(fd, folder, temporary)) sys.unlinkat(folder, temporary.c_str(), 0);
    sys.close(fd);
    return {{}, classify_errno(error, name)};
  }
  // Moved to its name in one step where the file system can, so that a run killed at any
  // moment leaves the file under one name; else linked, and the temporary name removed.
  bool linked =
      sys.renameat2(folder, temporary.c_str(), folder, last.c_str(), RENAME_NOREPLACE) == 0;
  int error = errno;
  if (!linked && (error == EINVAL || error == ENOSYS)) {
    linked = sys.linkat(folder, temporary.c_str(), folder, last.c_str(), 0) == 0;
    error = errno;
  }
  if (named(fd, folder, temporary)) sys.unlinkat(folder, temporary.c_str(), 0);
  if (named(fd, folder, last)) return {FileHandle{fd}, std::nullopt};
  sys.close(fd);
  if (taken(folder, last)) return {{}, classify_errno(EEXIST)};
  return {{}, linked ? access_denied() : classify_errno(error, name)};
}

// Makes the new file `last` in `folder` under the temporary name, finishes and names it.
// In its turn (take_turn_in) what stands under the temporary name is no other run's file in
// the making: a killed run's leftover is removed, anything else is access denied. Without a
// turn, a run waits for the other run's file to be named, or the name to come free.
Opened create_under_temporary_name(int folder, const std::string& last, std::string_view name,
                                   int flags) {
  const std::string temporary = temporary_name_of(last);
  const Descriptor turn(take_turn_in(folder));
  const bool in_turn = turn.get() >= 0;
  bool removed = false;
  for (int tries = 1;; ++tries) {
    const int fd = open_in(folder, temporary.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd >= 0) return name_temporary_file(fd, folder, temporary, last, name);
    if (errno != EEXIST) return {{}, classify_errno(errno, name)};
    struct stat found {};
    const bool there = sys.fstatat(folder, temporary.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0;
    const int look_error = errno;
    if (taken(folder, last)) return {{}, classify_errno(EEXIST)};
    // A name that came free since is tried again, but a look that keeps failing ends it.
    if (!there && look_error == ENOENT && tries < kTries) continue;
    if (!there) return {{}, classify_errno(look_error, name)};
    // A run's file being made is an ordinary, empty file with one name.
    const bool in_the_making = S_ISREG(found.st_mode) && found.st_nlink == 1 && found.st_size == 0;
    if (!in_turn && in_the_making && tries < kTries) {
      pause_between_tries();
      continue;
    }
    if (removed || !left_by_a_killed_run(found, folder)) return {{}, access_denied()};
    sys.unlinkat(folder, temporary.c_str(), 0);
    removed = true;
    tries = 0;
  }
}

}  // namespace

Opened open_trusted(std::string_view name, int flags, Purpose purpose, struct stat* opened_info) {
  // Each name is first looked at on a handle that opens nothing (O_PATH): a link gives its
  // owner and its target from that same look, and its target is then opened in the folder
  // that holds the link, so no one can swap the link between the look and the opening.
  Descriptor folder(AT_FDCWD);
  std::string next(name);  // what to open next, in `folder`
  for (int links = 0;; ++links) {
    const NameParts parts = split_name(next);
    if (parts.folder != ".") {
      const int held = open_folder(folder.get(), parts.folder.c_str());
      if (held < 0) return {{}, failure_of_name(errno, links, name)};
      folder.reset(held);
    }
    struct stat looked {};
    Descriptor look(open_in(folder.get(), parts.last.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (look.get() < 0 || sys.fstat(look.get(), &looked) != 0) {
      return {{}, failure_of_name(errno, links, name)};
    }
    // Every name on the way is judged, a link's as the file's at the end, and before
    // anything is opened.
    if (!second_name_allowed(looked, folder.get())) return {{}, access_denied()};
    if (S_ISLNK(looked.st_mode)) {
      if (links == kMostLinks) return {{}, classify_errno(ELOOP)};
      if (!trusted_owner(looked.st_uid)) return {{}, access_denied()};
      LinkTarget link = read_link(look.get());
      if (link.failure) return {{}, link.failure};
      next = std::move(link.target);
      continue;
    }
    const bool special = !S_ISREG(looked.st_mode) && !S_ISDIR(looked.st_mode);
    if (special && purpose != Purpose::log && !trusted_owner(looked.st_uid)) {
      return {{}, access_denied()};
    }
    if (purpose == Purpose::look) return {FileHandle{look.release()}, std::nullopt};
    const int fd = open_looked_at(folder.get(), parts.last, flags, purpose, looked);
    // A link that stands under the name since the look (O_NOFOLLOW: ELOOP) is a swap.
    if (fd < 0 && errno == ELOOP) return {{}, access_denied(ELOOP)};
    // Another program's lease on a data file, which the opening does not wait out.
    if (fd < 0 && errno == EWOULDBLOCK && purpose == Purpose::data_file) {
      return {{}, Failure::system(SystemFailure::sharing_violation, EWOULDBLOCK)};
    }
    if (fd < 0) return {{}, failure_of_name(errno, links, name)};
    struct stat opened {};
    if (sys.fstat(fd, &opened) != 0 || !same_file(opened, looked)) {
      sys.close(fd);
      return {{}, access_denied()};
    }
    if (opened_info != nullptr) *opened_info = opened;
    return {FileHandle{fd}, std::nullopt};
  }
}

Opened create_file(std::string_view name, int flags) {
  // The file is made in its folder held open, and the folder's owner is taken from that
  // same handle; a bare name's folder is the current one, which needs no descriptor.
  const NameParts parts = split_name(name);
  const Descriptor folder(folder_of(parts));
  if (folder.get() == -1) return {{}, classify_errno(errno, name)};
  flags |= O_CLOEXEC;
  // A name that ends in a slash names no file: the system says why.
  if (parts.last.empty()) {
    const int fd = open_in(folder.get(), "", flags | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return {{}, classify_errno(errno, name)};
    return {FileHandle{fd}, std::nullopt};
  }
  // Anything under the name, even a link that leads nowhere, takes it.
  if (taken(folder.get(), parts.last)) {
    remove_second_temporary_name(folder.get(), parts.last);
    return {{}, classify_errno(EEXIST)};
  }
  // The file has no name until its owner and mode are final: it is made unnamed in its
  // folder (O_TMPFILE), finished, and then linked under its name.
  const int fd = open_in(folder.get(), ".", flags | O_TMPFILE, 0666);
  // A file system without unnamed files refuses them (EOPNOTSUPP), a kernel without them
  // opens the folder (EISDIR); those and every other refusal are met again, each with its
  // own errno, by the file made under a temporary name.
  if (fd < 0) return create_under_temporary_name(folder.get(), parts.last, name, flags);
  int error = finish_new_file(fd, folder.get());
  if (error == 0) error = name_unnamed_file(fd, folder.get(), parts.last);
  if (error == 0) return {FileHandle{fd}, std::nullopt};
  sys.close(fd);  // an unnamed file is gone with its last descriptor
  // With no way to link a handle (no /proc), the file is made under a temporary name.
  if (error == ENOENT) return create_under_temporary_name(folder.get(), parts.last, name, flags);
  return {{}, classify_errno(error, name)};
}

}  // namespace accredate::platform
