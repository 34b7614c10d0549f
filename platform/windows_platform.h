// The platform on a Windows host, on the Win32 API (doc/windows.md for users).
//
// Names are UTF-8 and go to the system's wide calls; a name that is not UTF-8 fails as an
// invalid name (123). Links are followed as the system follows them. Positioned transfers
// are one ReadFile or WriteFile each, with the offset in an OVERLAPPED structure. The log is
// opened with FILE_APPEND_DATA as its only right to write and held with LockFileEx on its
// last possible byte. The standard handles are taken once, when the platform is made; a
// missing one is left alone for the whole run. GetLastError codes are sorted by
// classify_win32_error: a full disk, a quota used up or the largest file size ends a write
// short rather than failing it, and a read at the end of a file or of a pipe whose writer
// has gone reads no bytes.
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
  Transfer append(FileHandle file, std::string_view bytes) override;
  std::optional<Failure> hold_log(FileHandle file) override;
  std::optional<std::size_t> whole_append_size(FileHandle file) override;
  std::optional<std::byte> last_byte(FileHandle file) override;
  bool is_same_file(FileHandle file, std::string_view name) override;
  NameLook look_at(std::string_view name) override;
  std::string failure_text(int native) override;
  std::optional<Failure> enter_folder(std::string_view name) override;
  std::optional<std::string> current_folder_path() override;
  // Windows has no identity to take: nothing changes.
  std::optional<Failure> take_folder_owner_identity() override { return std::nullopt; }
  LocalTime local_time() override;
  Transfer write_stream(StandardStream stream, std::string_view bytes) override;
  bool console_is_terminal() override;
  bool is_console(FileHandle file) override;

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
