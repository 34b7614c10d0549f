// The platform on a POSIX host. The trust rule and the making of new files are
// platform/posix_trust.h; every system call goes through the table of
// platform/posix_system_calls.h.
//
// Errno values are sorted into the kinds of `Failure` by kErrnoTable. ENOSPC, EDQUOT and
// EFBIG make a short transfer, not a failure. Interrupted calls are repeated, and EAGAIN is
// waited for with poll, except by append. SIGXFSZ and SIGPIPE are ignored, so that a write
// fails instead of ending the process. Each closed standard stream is opened on /dev/null.
#ifndef ACCREDATE_PLATFORM_POSIX_PLATFORM_H_
#define ACCREDATE_PLATFORM_POSIX_PLATFORM_H_

#include <array>
#include <cerrno>

#include "platform/platform.h"
#include "platform/posix_system_calls.h"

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
  Transfer append(FileHandle file, std::string_view bytes) override;
  std::optional<Failure> hold_log(FileHandle file) override;
  std::optional<std::size_t> whole_append_size(FileHandle file) override;
  std::optional<std::byte> last_byte(FileHandle file) override;
  bool is_same_file(FileHandle file, std::string_view name) override;
  NameLook look_at(std::string_view name) override;
  std::string failure_text(int native) override;
  std::optional<Failure> enter_folder(std::string_view name) override;
  std::optional<std::string> current_folder_path() override;
  std::optional<Failure> take_folder_owner_identity() override;
  LocalTime local_time() override;
  Transfer write_stream(StandardStream stream, std::string_view bytes) override;
  bool console_is_terminal() override;
  bool is_console(FileHandle file) override;

  // The table of system calls that every PosixPlatform goes through, for a test to replace.
  static SystemCalls& TEST_system_calls() { return sys; }

 private:
  // open_log on the descriptor `descriptor` of the process, as on the standard output.
  Opened open_descriptor_log(int descriptor) const;

  bool output_closed_ = false;  // the standard output was closed when the process began
  bool error_closed_ = false;   // and the standard error stream
};

// One row of the errno table: an errno value, its name, and the failure it stands for.
struct ErrnoRow {
  int error;
  std::string_view name;
  Failure failure;
};
inline constexpr std::array kErrnoTable{
    // A missing path rather than a missing file when a folder of the name is missing.
    ErrnoRow{ENOENT, "ENOENT", Failure::system(SystemFailure::file_not_found, ENOENT)},
    ErrnoRow{ENOTDIR, "ENOTDIR", Failure::system(SystemFailure::path_not_found, ENOTDIR)},
    ErrnoRow{EMFILE, "EMFILE", Failure::system(SystemFailure::too_many_open_files, EMFILE)},
    ErrnoRow{ENFILE, "ENFILE", Failure::system(SystemFailure::too_many_open_files, ENFILE)},
    ErrnoRow{EACCES, "EACCES", Failure::system(SystemFailure::access_denied, EACCES)},
    ErrnoRow{EPERM, "EPERM", Failure::system(SystemFailure::access_denied, EPERM)},
    ErrnoRow{EISDIR, "EISDIR", Failure::system(SystemFailure::access_denied, EISDIR)},
    ErrnoRow{ENOMEM, "ENOMEM", Failure::system(SystemFailure::insufficient_memory, ENOMEM)},
    ErrnoRow{EEXIST, "EEXIST", Failure::system(SystemFailure::file_exists, EEXIST)},
    ErrnoRow{EXDEV, "EXDEV", Failure::system(SystemFailure::not_same_device, EXDEV)},
    ErrnoRow{EROFS, "EROFS", Failure::device(DeviceFailure::write_protected, EROFS)},
    ErrnoRow{ENXIO, "ENXIO", Failure::device(DeviceFailure::drive_not_ready, ENXIO)},
    ErrnoRow{ENODEV, "ENODEV", Failure::device(DeviceFailure::drive_not_ready, ENODEV)},
    ErrnoRow{ENOMEDIUM, "ENOMEDIUM", Failure::device(DeviceFailure::drive_not_ready, ENOMEDIUM)},
    ErrnoRow{ESPIPE, "ESPIPE", Failure::device(DeviceFailure::seek_error, ESPIPE)},
    ErrnoRow{ENOSPC, "ENOSPC", Failure::device(DeviceFailure::write_fault, ENOSPC)},
    ErrnoRow{EDQUOT, "EDQUOT", Failure::device(DeviceFailure::write_fault, EDQUOT)},
    ErrnoRow{EIO, "EIO", Failure::device(DeviceFailure::general_failure, EIO)},
};

// The kind of failure that the errno `error` stands for; `name` is the file concerned.
Failure classify_errno(int error, std::string_view name = {});

}  // namespace accredate::platform

#endif  // ACCREDATE_PLATFORM_POSIX_PLATFORM_H_
