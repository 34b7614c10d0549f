// The platform on a Windows host, on the Win32 API.
//
// Names are UTF-8, as everywhere in the utility, and go to the system's wide (UTF-16) calls,
// so that a name in any script reaches the file system as typed; the program's entry turns
// its UTF-16 arguments into UTF-8 with utf8_of, and the current folder's path comes back the
// same way. A name that is not UTF-8 (which no argument can give) fails as an invalid name
// (123). The program's manifest declares it aware of long paths, so that a folder whose path
// is longer than 260 characters can be entered where Windows allows it.
//
// Links are what the system makes of them: a symbolic link or a junction in the place of a
// file or a folder is followed, whoever made it and wherever it leads, and a file with more
// than one name (a hard link) is opened as any other. The rules of the POSIX host for links,
// and for data files that are not ordinary files, do not hold here.
//
// Files are opened by name with sharing for reading and writing, data files without locks,
// and a file is created only with CREATE_NEW. Positioned transfers give their offset in an
// OVERLAPPED structure on a handle opened for ordinary (synchronous) use: each is one
// ReadFile or WriteFile. Reading on from a disk file is one ReadFile too; from a pipe or
// a character device it repeats ReadFile until the block is full, a read gives no bytes
// or the writer has gone. A created file has no attributes (FILE_ATTRIBUTE_NORMAL), so
// never the read-only one. Today is the local date (GetLocalTime). The log is opened (or
// created, OPEN_ALWAYS) with FILE_APPEND_DATA as its only right to write, so that each line,
// one WriteFile, goes to the end of the file whole; the right to read lets last_byte look
// at its end. A log is held with LockFileEx on its last possible byte, which no write
// reaches.
//
// The standard error and output handles are taken once, when the platform is made, which
// must be before any file is opened. A handle that is missing (none, or one that is no
// longer open) is left alone for the whole run: what would go to it is dropped (the
// console) or fails as an invalid handle (the standard output), so a data file that
// happens to get the same handle value never receives the report.
//
// Failures (GetLastError) are classified into the kinds of `Failure` by one table,
// `classify_win32_error` in windows_platform.cpp; files/failure_table.cpp gives each kind its
// run-time error, and doc/windows.md lists, for the user, the Windows codes behind each error
// number. Windows numbers its errors as the failure tables do: codes 1 to 18 are the
// system table's own codes, and codes 19 (write-protected) to 31 (general failure) are
// the device table's codes 0 to 12, plus 19. Where a code does not map straight across:
//
//   code                                        kind
//   14 out of memory (no code of the table)     insufficient memory
//   39 handle disk full, 112 disk full, 1295
//     quota exceeded, met when flushing         write fault
//   1117 I/O device error                       general failure
//   53 network path not found, 59 unexpected
//     network error, 64 network name deleted    drive not ready
//   80 file exists                              file exists (a code no row names)
//   any other code (32 sharing violation,
//     33 lock violation, ...)                   a code no row names
//
// A folder where a file is expected and a file with the read-only attribute opened for
// writing are both refused as access denied (5); the attribute is checked on the handle
// too, since a compatibility layer run by a superuser may open such a file. A write that meets a
// full disk (39, 112), a quota used up (1295) or the largest file size (223) is not a failure but
// a short transfer, as on a POSIX host. Only a file that is not a disk file may refuse a flush
// (1, invalid function) without a failure. A read at or beyond the end of the file (38) is a read
// of no bytes, and so is a read from a pipe whose writer has gone (109). A log that cannot be
// opened under a name that Windows keeps for a device (CON, PRN, AUX, NUL, COM1 to COM9, LPT1
// to LPT9, with any extension) fails as `device_name`.
#ifndef ACCREDATE_PLATFORM_WINDOWS_PLATFORM_H_
#define ACCREDATE_PLATFORM_WINDOWS_PLATFORM_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace accredate::platform {

class WindowsPlatform final : public Platform {
 public:
  WindowsPlatform();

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
  // Windows has no identity to take: nothing changes.
  std::optional<Failure> take_folder_owner_identity() override { return std::nullopt; }
  Date today() override;
  LocalTime local_time() override;
  void write_console(std::string_view bytes) override;
  bool console_is_terminal() override;
  bool is_console(FileHandle file) override;
  Transfer write_output(std::string_view bytes) override;
  bool grant_memory(std::size_t bytes) override;
  [[noreturn]] void end_process(int status) override;

 private:
  // The standard handles as found at start, as FileHandle values; -1 when missing.
  FileHandle error_;
  FileHandle output_;
};

// The kind of failure that `error` (a GetLastError code) from opening, transferring or
// closing stands for.
Failure classify_win32_error(std::uint32_t error);

// Whether FlushFileBuffers failing with `error` on a file of `file_type` (a GetFileType value)
// is a failure of the flush, and which: a file without a medium (a character device, a pipe)
// that has no flush to do (1, invalid function) loses nothing; on a disk file, every failure is
// one, since the file may not hold what was written.
std::optional<Failure> flush_failure(std::uint32_t error, std::uint32_t file_type);

// UTF-16 as Windows gives it, in UTF-8. A lone surrogate (which is not UTF-16, but may stand in
// a name) becomes the three bytes that UTF-8 would give its code point (0xED 0xA0 0x80 to 0xED
// 0xBF 0xBF), so that a message shows it escaped as it shows any byte outside ASCII, and
// utf16_of turns it back into the same name.
std::string utf8_of(std::wstring_view utf16);
// UTF-8 in UTF-16 for Windows, the three-byte form of a lone surrogate back into it; none when
// `utf8` is not UTF-8 (a byte that begins no character, a character cut short or spelt with
// more bytes than it needs, a code point beyond U+10FFFF).
std::optional<std::wstring> utf16_of(std::string_view utf8);

// Whether the last part of the path `name` is one that Windows keeps for a device: CON, PRN,
// AUX, NUL, COM1 to COM9 or LPT1 to LPT9 in any letter case, alone or before an extension,
// spaces or a colon.
bool is_device_name(std::string_view name);

}  // namespace accredate::platform

#endif  // ACCREDATE_PLATFORM_WINDOWS_PLATFORM_H_
