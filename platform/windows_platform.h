// The platform on a Windows host, on the Win32 API.
//
// Files are opened by name with sharing for reading and writing and without locks, and a
// file is created only with CREATE_NEW. Positioned transfers give their offset in an
// OVERLAPPED structure on a handle opened for ordinary (synchronous) use: each is one
// ReadFile or WriteFile. Reading on from a disk file is one ReadFile too; from a pipe or
// a character device it repeats ReadFile until the block is full, a read gives no bytes
// or the writer has gone. A created file has no attributes (FILE_ATTRIBUTE_NORMAL), so
// never the read-only one. Today is the local date (GetLocalTime). The log is opened (or
// created, OPEN_ALWAYS) with FILE_APPEND_DATA as its only right to write, so that each line,
// one WriteFile, goes to the end of the file whole; the right to read lets last_byte look
// at its end.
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
// of no bytes, and so is a read from a pipe whose writer has gone (109).
#ifndef ACCREDATE_PLATFORM_WINDOWS_PLATFORM_H_
#define ACCREDATE_PLATFORM_WINDOWS_PLATFORM_H_

#include <cstdint>

#include "platform/platform.h"

namespace accredate::platform {

class WindowsPlatform final : public Platform {
 public:
  WindowsPlatform();

  Opened open_existing(std::string_view name, Access access) override;
  Opened create_new(std::string_view name) override;
  Transfer read_next(FileHandle file, std::span<std::byte> into) override;
  Transfer read_at(FileHandle file, std::uint64_t offset, std::span<std::byte> into) override;
  Transfer write_at(FileHandle file, std::uint64_t offset,
                    std::span<const std::byte> from) override;
  std::optional<Failure> flush(FileHandle file) override;
  std::optional<Failure> close(FileHandle file) override;
  Opened open_log(std::string_view name) override;
  Transfer append(FileHandle file, std::string_view bytes) override;
  std::optional<std::byte> last_byte(FileHandle file) override;
  bool is_same_file(FileHandle file, std::string_view name) override;
  bool is_folder(std::string_view name) override;
  std::optional<Failure> enter_folder(std::string_view name) override;
  std::optional<std::string> current_folder_path() override;
  Date today() override;
  LocalTime local_time() override;
  void write_console(std::string_view bytes) override;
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

}  // namespace accredate::platform

#endif  // ACCREDATE_PLATFORM_WINDOWS_PLATFORM_H_
