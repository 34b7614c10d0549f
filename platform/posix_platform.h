// The platform on a POSIX host.
//
// Host failures (errno values) are classified into the kinds of `Failure` by one table,
// `classify_errno` in posix_platform.cpp; files/failure_table.cpp gives each kind its
// run-time error, and doc/errors.md lists, for the user, the errno values behind each error
// number. ENOENT is a missing path rather than a missing file when a folder of the name
// is missing. A folder where a file is expected, and a file without any write permission
// opened for writing, count as access denied, whoever runs the utility. Any errno that
// the table does not name is a failure no row names (Failure::unnamed).
//
// A write that meets ENOSPC, EDQUOT or EFBIG (a full medium or a file-size limit) is not
// a failure but a short transfer: the count says how much was stored. Interrupted calls
// (EINTR) are repeated, and a descriptor that would have to wait (EAGAIN: a pipe, a
// terminal or a socket left non-blocking) is waited for with poll. SIGXFSZ is ignored for the life
// of the process, so a file-size limit ends a write short instead of killing the process, and
// SIGPIPE, so that a closed console or output fails a write instead (EPIPE, a code no row names).
//
// Making the platform is the first thing the process does: it opens each of the standard
// streams 0, 1 and 2 that was closed on /dev/null (or, where there is none, on the root
// folder), so that no data file can take its number. What the console shows on a closed standard
// error is lost; a standard output that was closed fails every write (EBADF, a code no row names).
// A file the platform creates gets mode 0666 less the umask, and always its owner's read and write
// permission, so that the next run can open it; created by the superuser in a folder that belongs
// to another user, it belongs to that folder's owner and group. It is made unnamed in its folder
// (O_TMPFILE), given that owner and mode, and then linked under its name, which never replaces
// anything; where the file system cannot make unnamed files, it is made under the fixed name
// "NAME.new" in the folder (whatever stands there is removed first: a killed run's leftover),
// linked under its name and the temporary name removed.
//
// A symbolic link in place of a file is followed only when it belongs to the effective user or to
// the superuser, so that a link another user planted never makes the utility read or write the
// file it names (up to 40 links in a row). Each link is looked at on a handle of the link itself,
// and its target opened in the folder that holds it, with no window between the look and the
// opening. A link that leads to nothing is access denied too: no file is created through a link.
// What a data file's name or its last link leads to is looked at the same way (O_PATH, which
// opens nothing and never waits): a FIFO, socket or device is opened only when it belongs to the
// effective user or to the superuser, and the file then opened must be the one looked at. A file
// with more than one name (link count above 1), a data file or the log, is opened only when it
// belongs to the owner of the folder that holds that name, so that a hard link made in a user's
// folder never leads the superuser's run into someone else's file.
// The log is opened with O_APPEND and without waiting (a pipe without a reader is refused
// with ENXIO), and each line is one write that never waits: a pipe or terminal without room
// for it fails it (EAGAIN, a code no row names). A log is held with flock, which other
// programs see only when they ask for it too. /dev/stdout and /dev/stderr as a log are the
// standard streams themselves, on a descriptor of their own (the links behind these names
// lead to the process's own descriptors, which may be pipes that cannot be opened by name).
// A flush refused with EINVAL or EROFS is no failure only on a file without a medium (a pipe, a
// socket, a device of characters); on an ordinary file it is a failure as any other.
#ifndef ACCREDATE_PLATFORM_POSIX_PLATFORM_H_
#define ACCREDATE_PLATFORM_POSIX_PLATFORM_H_

#include "platform/platform.h"

namespace accredate::platform {

class PosixPlatform final : public Platform {
 public:
  PosixPlatform();

  Opened open_existing(std::string_view name, Access access) override;
  Opened create_new(std::string_view name) override;
  std::optional<Failure> could_create(std::string_view name) override;
  Transfer read_next(FileHandle file, std::span<std::byte> into) override;
  Transfer read_at(FileHandle file, std::uint64_t offset, std::span<std::byte> into) override;
  Transfer write_at(FileHandle file, std::uint64_t offset,
                    std::span<const std::byte> from) override;
  std::optional<Failure> flush(FileHandle file) override;
  std::optional<std::uint64_t> file_size(FileHandle file) override;
  std::optional<Failure> close(FileHandle file) override;
  bool close_removing_if_empty(FileHandle file, std::string_view name) override;
  Opened open_log(std::string_view name) override;
  Opened open_stream_log(StandardStream stream) override;
  Transfer append(FileHandle file, std::string_view bytes) override;
  std::optional<Failure> hold_log(FileHandle file) override;
  std::optional<std::size_t> whole_append_size(FileHandle file) override;
  std::optional<std::byte> last_byte(FileHandle file) override;
  bool is_same_file(FileHandle file, std::string_view name) override;
  bool is_folder(std::string_view name) override;
  NameLook look_at(std::string_view name) override;
  std::string failure_text(int native) override;
  std::optional<Failure> enter_folder(std::string_view name) override;
  std::optional<std::string> current_folder_path() override;
  std::optional<Failure> take_folder_owner_identity() override;
  Date today() override;
  LocalTime local_time() override;
  void write_console(std::string_view bytes) override;
  bool console_is_terminal() override;
  bool is_console(FileHandle file) override;
  Transfer write_output(std::string_view bytes) override;
  bool grant_memory(std::size_t bytes) override;
  [[noreturn]] void end_process(int status) override;

 private:
  bool output_closed_ = false;  // the standard output was closed when the process began
  bool error_closed_ = false;   // and the standard error stream
};

// The kind of failure that `error` (an errno value) from opening or transferring stands
// for; `name` is the file concerned, when there is one.
Failure classify_errno(int error, std::string_view name = {});

}  // namespace accredate::platform

#endif  // ACCREDATE_PLATFORM_POSIX_PLATFORM_H_
