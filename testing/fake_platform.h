// A platform for tests: an in-memory file system, a settable date, captured console and
// output, and a plan of failures that can fail any file-service call with any failure.
//
// Every call is recorded in `calls`. File-service calls (`kFileServices`: opening,
// creating, asking whether a file could be created, reading, writing, flushing, closing
// (with or without removing the file), entering a folder, taking its owner's identity,
// opening a log (by name or on a standard stream), holding it, reading its last byte and
// appending to it, and writing on the standard output) are also numbered from 1 in the
// order they are made; a planned failure names the call it hits by that number, or by kind.
#ifndef ACCREDATE_TESTING_FAKE_PLATFORM_H_
#define ACCREDATE_TESTING_FAKE_PLATFORM_H_

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace accredate::platform {

class FakePlatform final : public Platform {
 public:
  enum class Call : std::uint8_t {
    open_existing,
    create_new,
    could_create,
    read_next,
    read_at,
    write_at,
    flush,
    close,
    close_removing_if_empty,
    enter_folder,
    take_folder_owner_identity,
    open_log,
    open_stream_log,
    append,
    hold_log,
    write_output,
    local_time,
    write_console,
    is_same_file,
    current_folder_path,
    last_byte,
    look_at,
    whole_append_size,
    file_size,
  };

  struct CallRecord {
    Call call;
    std::string name;          // the file concerned, when there is one
    std::uint64_t offset = 0;  // positioned transfers
    std::size_t size = 0;      // bytes asked for
  };

  // How long a planned failure lasts: for the one call it hits, or for that call and
  // every later file-service call.
  enum class Persistence : std::uint8_t { once, from_then_on };

  // The file system: files by name and their bytes; names that are folders; files that
  // refuse to be opened for writing. Names are taken as they are, whatever folder was
  // entered.
  std::map<std::string, std::string, std::less<>> files;
  std::set<std::string, std::less<>> folders;
  std::set<std::string, std::less<>> read_only;
  // Names that the rule for links and special files refuses: open_existing denies access
  // to them, and look_at says so.
  std::set<std::string, std::less<>> untrusted;
  // Second names of files (hard links), for is_same_file alone: a name here and the name
  // it gives are one file.
  std::map<std::string, std::string, std::less<>> other_names;
  // When set, no file can be created: create_new fails with it, and could_create says so.
  std::optional<Failure> create_failure;
  // A write never makes a file longer than this; the part beyond is not stored and the
  // transfer stops short, as on a full medium.
  std::optional<std::uint64_t> file_size_limit;
  // The files that stand for the standard streams: names in `files`. open_log() opens the
  // first for kStandardOutputName, recorded as open_stream_log.
  static constexpr std::string_view kOutputLog = "<standard output>";
  static constexpr std::string_view kErrorLog = "<standard error>";
  // What whole_append_size() gives for every log, as for a pipe; none: an ordinary file.
  std::optional<std::size_t> log_pipe_size;
  // The standard output never holds more bytes than this, as on a full medium.
  std::optional<std::size_t> output_limit;

  // The folder entered last; empty while none was.
  std::string current_folder;
  // What current_folder_path() gives, whatever folder was entered.
  std::optional<std::string> folder_path = "/srv/books";

  Date date{2026, 4, 10};
  // The local time of day; local_time() gives it with `date`.
  int hour = 6, minute = 30, second = 0;

  std::string console;
  bool console_terminal = false;  // what console_is_terminal() gives
  // The file in `files` that is the console's own file too, for is_console() alone (as
  // after 2>&1, kOutputLog); what is written on the console is not stored in it.
  std::string console_file = std::string(kErrorLog);
  std::string output;
  std::vector<CallRecord> calls;

  // Fails the n-th file-service call counted from the start (1-based).
  void fail_file_call(std::size_t n, Failure failure, Persistence persistence = Persistence::once);
  // Fails the next call of `kind` (a file-service call).
  void fail_next(Call kind, Failure failure, Persistence persistence = Persistence::once);

  // The file-service calls: numbered, and failed as planned. The other calls are recorded
  // only, and answer from the fields above (`folder_path`, `date`, ...).
  static constexpr std::array kFileServices{
      Call::open_existing,
      Call::create_new,
      Call::could_create,
      Call::read_next,
      Call::read_at,
      Call::write_at,
      Call::flush,
      Call::close,
      Call::close_removing_if_empty,
      Call::enter_folder,
      Call::take_folder_owner_identity,
      Call::open_log,
      Call::open_stream_log,
      Call::last_byte,
      Call::append,
      Call::hold_log,
      Call::write_output,
  };
  static constexpr bool is_file_service(Call kind) {
    return std::ranges::find(kFileServices, kind) != kFileServices.end();
  }

  std::size_t file_calls() const { return file_calls_; }
  std::size_t open_handles() const { return open_.size(); }
  std::size_t count(Call kind) const;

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
  // Removes the file when `name` is its name, it is empty and other_names gives it no second
  // name; a planned failure closes it and removes nothing.
  bool close_removing_if_empty(FileHandle file, std::string_view name) override;
  Opened open_log(std::string_view name) override;
  Transfer append(FileHandle file, std::string_view bytes) override;
  std::optional<Failure> hold_log(FileHandle file) override;
  std::optional<std::size_t> whole_append_size(FileHandle file) override;
  std::optional<std::byte> last_byte(FileHandle file) override;
  bool is_same_file(FileHandle file, std::string_view name) override;
  NameLook look_at(std::string_view name) override;
  // The word "failure" and the number, such as "failure 13".
  std::string failure_text(int native) override;
  std::optional<Failure> enter_folder(std::string_view name) override;
  std::optional<std::string> current_folder_path() override;
  // Changes nothing: the fake has no users. Recorded, and failed as planned.
  std::optional<Failure> take_folder_owner_identity() override;
  LocalTime local_time() override;
  Transfer write_stream(StandardStream stream, std::string_view bytes) override;
  bool console_is_terminal() override { return console_terminal; }
  bool is_console(FileHandle file) override;

 private:
  struct OpenFile {
    std::string name;
    Access access;
    std::uint64_t position = 0;  // for read_next
  };
  struct Plan {
    std::optional<std::size_t> at_call;  // by number...
    std::optional<Call> kind;            // ...or the next call of a kind
    Failure failure;
    Persistence persistence;
  };

  // Records a file-service call and returns the failure planned for it, if any.
  std::optional<Failure> begin_file_call(CallRecord record);
  OpenFile* find(FileHandle file);
  // open_log and open_stream_log, recorded as `kind`.
  Opened open_log_file(Call kind, std::string_view name);

  std::size_t file_calls_ = 0;
  std::vector<Plan> plans_;
  std::optional<Failure> failing_from_then_on_;
  std::map<int, OpenFile> open_;
  int next_handle_ = 3;
};

}  // namespace accredate::platform

#endif  // ACCREDATE_TESTING_FAKE_PLATFORM_H_
