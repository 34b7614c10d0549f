// The one seam between the utility and the operating system: nothing else calls it, so a
// test can put `FakePlatform` in its place and fail any call with any kind of failure.
// Calls never throw and never end the run: each reports what happened, and the caller turns
// a failure into a run-time error. What every host does alike on top is host_policy.h.
#ifndef ACCREDATE_PLATFORM_PLATFORM_H_
#define ACCREDATE_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace accredate::platform {

// Failures that the operating system reports for a call, numbered as the data files'
// failure table knows them. Any other number is a failure no row names.
enum class SystemFailure : std::uint8_t {
  file_not_found = 2,
  path_not_found = 3,
  too_many_open_files = 4,
  access_denied = 5,
  insufficient_memory = 8,
  invalid_drive = 15,
  remove_current_directory = 16,
  not_same_device = 17,
  no_more_files = 18,
  // Codes that no row of the table names, whose meaning a message tells.
  sharing_violation = 32,
  lock_violation = 33,
  file_exists = 80,
  invalid_name = 123,
  not_a_folder = 0xFE,       // the same; enter_folder's failure for a name that is no folder
  device_name = 0xFD,        // the same; open_log's failure for a name the host keeps for a device
  other_host_device = 0xFC,  // the same; open_log's failure for another host's device (/dev/...)
  // The same; open_log's failure for the name of a descriptor that is not open (/dev/fd/9).
  descriptor_not_open = 0xFB,
};

// Failures of the medium or device met during a call, numbered as the medium table
// knows them (0 to 15). Codes 13 to 15 have no name.
enum class DeviceFailure : std::uint8_t {
  write_protected = 0,
  unknown_unit = 1,
  drive_not_ready = 2,
  unknown_command = 3,
  data_error = 4,
  bad_request_length = 5,
  seek_error = 6,
  unknown_media = 7,
  sector_not_found = 8,
  printer_out_of_paper = 9,
  write_fault = 10,
  read_fault = 11,
  general_failure = 12,
};

// One failed call: which table sorts it, its code in that table, and the host's own
// error number (0 when there is none) for diagnostics.
struct Failure {
  enum class Source : std::uint8_t { system, device };

  Source source = Source::system;
  std::uint8_t code = 0;
  int native = 0;

  static constexpr Failure system(SystemFailure f, int native = 0) {
    return {Source::system, static_cast<std::uint8_t>(f), native};
  }
  static constexpr Failure device(DeviceFailure f, int native = 0) {
    return {Source::device, static_cast<std::uint8_t>(f), native};
  }
  // The highest code of the system table, which no row names: a failure of no known kind.
  static constexpr std::uint8_t kUnnamedCode = 0xFF;
  static constexpr Failure unnamed(int native = 0) {
    return {Source::system, kUnnamedCode, native};
  }
  // Whether this is the system table's failure `f`, whatever the host's own number.
  constexpr bool is(SystemFailure f) const {
    return source == Source::system && code == static_cast<std::uint8_t>(f);
  }
  friend bool operator==(const Failure&, const Failure&) = default;
};

// An open file of the host. Only the platform that handed it out gives it meaning.
struct FileHandle {
  int value = -1;
  friend bool operator==(const FileHandle&, const FileHandle&) = default;
};

// The outcome of opening or creating a file: a handle, or the failure.
struct Opened {
  FileHandle handle;
  std::optional<Failure> failure;
};

// How many bytes a transfer moved, and the failure that ended it early. Short without a
// failure: the end of the file (reading), or a full medium or file-size limit (writing).
struct Transfer {
  std::size_t count = 0;
  std::optional<Failure> failure;
};

struct Date {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  friend bool operator==(const Date&, const Date&) = default;
};

// The local date and time on the host's clock.
struct LocalTime {
  Date date;
  int hour = 0;    // 0 to 23
  int minute = 0;  // 0 to 59
  int second = 0;  // 0 to 60 (a leap second)
  friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

enum class Access : std::uint8_t { read_only, read_write };

// What stands under a name, as a message about a failed call on it tells a user.
struct NameLook {
  enum class Kind : std::uint8_t { nothing, file, folder, other };
  Kind kind = Kind::nothing;
  bool read_only = false;  // an ordinary file that nobody may write (the read-only mark)
  std::uint64_t size = 0;  // an ordinary file's size in bytes
  bool untrusted = false;  // the trust rule refuses the name
};

// The name that open_log takes for the standard output.
inline constexpr std::string_view kStandardOutputName = "-";

// The trust rule, on a POSIX host (platform/posix_trust.h; doc/data-files.md for users):
// a data file or a log is opened by name only through what the user the process runs as
// may trust. A symbolic link is followed only when it belongs to that user or to the
// superuser, and only to a file that exists; a FIFO, socket or device is opened only when
// it belongs to one of them (for a log: whoever owns it); and a name with more than one name
// for its file (a second name, which a symbolic link followed on the way can be too) only
// when the file belongs to the owner of the folder holding that name. Anything else is
// access denied, judged without opening it and without waiting, and nothing is created
// through a link. The Windows host follows links as the system does.

// The standard streams that the utility writes on.
enum class StandardStream : std::uint8_t { console, output };

class Platform {
 public:
  virtual ~Platform() = default;

  // Opens an existing file by name, without exclusive use and without locks, by the trust
  // rule. Never creates it.
  virtual Opened open_existing(std::string_view name, Access access) = 0;
  // Creates a new, empty, ordinary file, open for reading and writing. Fails with
  // `file_exists` rather than touch anything under the name (even a link that leads
  // nowhere), also when another process takes the name meanwhile. The name appears only
  // once the file's owner and permissions are final: no process opens it half made, and
  // one ended while making it leaves nothing under the name.
  virtual Opened create_new(std::string_view name) = 0;
  // Whether create_new could create `name` now, found leaving no trace (no name, no change
  // to the folder's times): none when it could, else the failure create_new would meet.
  virtual std::optional<Failure> could_create(std::string_view name) = 0;
  // Reads up to `into.size()` bytes following those read last: from an ordinary file in
  // one request; from a pipe, a terminal or another stream until `into` is full or the
  // stream ends, waiting for data that has not come yet. Fewer bytes without a failure
  // means the end of the file was reached.
  virtual Transfer read_next(FileHandle file, std::span<std::byte> into) = 0;
  // Reads up to `into.size()` bytes from byte `offset`, in one request.
  virtual Transfer read_at(FileHandle file, std::uint64_t offset, std::span<std::byte> into) = 0;
  // Writes `from` at byte `offset`, in one request, extending the file when needed.
  virtual Transfer write_at(FileHandle file, std::uint64_t offset,
                            std::span<const std::byte> from) = 0;
  // Makes every byte written so far reach the medium. Only a file without a medium (a
  // pipe, a terminal, a device of characters) may refuse it without a failure.
  virtual std::optional<Failure> flush(FileHandle file) = 0;
  // The size in bytes of the open file `file`; none when the host cannot tell it (a file
  // that is not an ordinary file, or a failure to ask).
  virtual std::optional<std::uint64_t> file_size(FileHandle file) = 0;
  // Closes the file. The handle is gone afterwards, even when a failure is reported.
  virtual std::optional<Failure> close(FileHandle file) = 0;
  // Closes `file` and removes `name` with it when that name still stands for the open file
  // itself (not through a link), empty and with no other name; whether it was removed.
  // Every failure is ignored.
  virtual bool close_removing_if_empty(FileHandle file, std::string_view name) = 0;

  // Opens the file `name` for appending, creating it as create_new does when nothing stands
  // under the name, else by the trust rule. kStandardOutputName is the standard output: a
  // handle of its own, whose closing leaves the stream open; it fails (with a failure no row
  // names) when the stream was closed when the process began. On a POSIX host the system's
  // names of the process's descriptors (/dev/stdout, /dev/fd/N, ...) are opened so too.
  virtual Opened open_log(std::string_view name) = 0;
  // Adds `bytes` at the end of a file that open_log opened, in one request, so that the
  // lines of processes that share the file never mix. On a POSIX host it never waits: a
  // file that cannot take the bytes at once (a pipe or terminal whose reader does not read)
  // fails the call; on Windows a pipe's append waits for its reader. Fewer bytes without a
  // failure means a full medium or a file-size limit; the rest is not written.
  virtual Transfer append(FileHandle file, std::string_view bytes) = 0;
  // The most bytes that one append takes whole: what the host promises for a pipe
  // (PIPE_BUF on a POSIX host); none when any number is taken whole (an ordinary file) or
  // the host promises nothing.
  virtual std::optional<std::size_t> whole_append_size(FileHandle file) = 0;
  // Holds an ordinary file that open_log opened for this process alone, against every other
  // process that holds it in this way, until the handle is closed: a look at its last byte
  // and an append after it are then one step among the processes that share the file.
  // While another process holds it, waits as retry_while_held does (host_policy.h), then
  // fails. A file that is not an ordinary one is not held, and the call does not fail.
  virtual std::optional<Failure> hold_log(FileHandle file) = 0;
  // The last byte of a file that open_log opened (host_policy.h's last_byte_by_size).
  virtual std::optional<std::byte> last_byte(FileHandle file) = 0;
  // Whether the open file `file` and the file `name` in the current folder are one and the
  // same file, whatever names or links lead to each. A name under which nothing stands is
  // not the same.
  virtual bool is_same_file(FileHandle file, std::string_view name) = 0;
  // What stands under `name` (at the end of any links); nothing when the host cannot tell.
  // Looking never opens the file for reading or writing, and never waits.
  virtual NameLook look_at(std::string_view name) = 0;
  // The host's own words for its error number `native` (such as "Permission denied"), in
  // one line; empty when it has none.
  virtual std::string failure_text(int native) = 0;

  // Makes the folder `name` the current one, where files are opened by name from then on.
  // Fails with `not_a_folder` when something other than a folder (a file) stands under
  // the name itself.
  virtual std::optional<Failure> enter_folder(std::string_view name) = 0;
  // The current folder's path from the root, as the host spells it, however long; none
  // when the host cannot tell it.
  virtual std::optional<std::string> current_folder_path() = 0;
  // Run by the superuser in a current folder of another user's, makes the process that user
  // for good (doc/data-files.md); nothing changes otherwise, or on Windows. The failure when
  // her identity could not be taken whole: no data file may then be opened.
  virtual std::optional<Failure> take_folder_owner_identity() = 0;

  virtual LocalTime local_time() = 0;

  // Writes bytes on `stream` (the console is the standard error stream on a POSIX host),
  // unbuffered, in as many requests as it takes; short without a failure: a full medium.
  virtual Transfer write_stream(StandardStream stream, std::string_view bytes) = 0;
  // Writes on the console; whatever cannot be shown is lost, and the run goes on as it would.
  void write_console(std::string_view bytes) { write_stream(StandardStream::console, bytes); }
  Transfer write_output(std::string_view bytes) {
    return write_stream(StandardStream::output, bytes);
  }
  // Whether the console is a terminal, which a person reads as the run ends.
  virtual bool console_is_terminal() = 0;
  // Whether the open file `file` is the console's own file (the same pipe, terminal or
  // file as the standard error stream), whatever names or handles lead to each; false
  // when the host cannot tell.
  virtual bool is_console(FileHandle file) = 0;
};

}  // namespace accredate::platform

#endif  // ACCREDATE_PLATFORM_PLATFORM_H_
