// The platform on a POSIX host.
//
// Host failures are sorted into the kinds of `Failure` by one table (`sort_errno`, in
// posix_platform.cpp, and the README's table of error numbers):
//
//   errno                          kind                              run-time error
//   ENOENT, bare name              file not found                    53
//   ENOENT under a missing folder  path not found                    76
//   ENOTDIR                        path not found                    76
//   EMFILE, ENFILE                 too many open files               67
//   EACCES, EPERM, EISDIR          access denied                     75
//   (a folder where a file is expected, and a file without any write permission opened
//   for writing, also count as access denied, whoever runs the utility)
//   ENOMEM                         insufficient memory                7
//   EXDEV                          not the same device               74
//   EROFS                          write-protected medium            70
//   ENXIO, ENODEV, ENOMEDIUM       drive not ready                   71
//   ESPIPE (a pipe cannot seek)    seek error                        72
//   ENOSPC, EDQUOT when flushing   write fault                       72
//   EIO                            general failure of the device     57
//   anything else                  a code no row names               51
//
// A write that meets ENOSPC, EDQUOT or EFBIG (a full medium or a file-size limit) is not
// a failure but a short transfer: the count says how much was stored. Interrupted calls
// (EINTR) are repeated, and a descriptor that would have to wait (EAGAIN: a pipe, a
// terminal or a socket left non-blocking) is waited for with poll. SIGXFSZ is ignored for the life of the process, so a file-size
// limit ends a write short instead of killing the process, and SIGPIPE, so that a closed
// console or output fails a write instead (EPIPE, a code no row names).
//
// Making the platform is the first thing the process does: it opens each of the standard
// streams 0, 1 and 2 that was closed on /dev/null, so that no data file can take its
// number. What the console shows on a closed standard error is lost; a standard output
// that was closed fails every write (EBADF, a code no row names). A file the platform
// creates gets mode 0666 less the umask, and always its owner's read and write
// permission, so that the next run can open it.
#ifndef ACCREDATE_PLATFORM_POSIX_PLATFORM_H_
#define ACCREDATE_PLATFORM_POSIX_PLATFORM_H_

#include "platform/platform.h"

namespace accredate::platform {

class PosixPlatform final : public Platform {
 public:
  PosixPlatform();

  Opened open_existing(std::string_view name, Access access) override;
  Opened create_new(std::string_view name) override;
  Transfer read_next(FileHandle file, std::span<std::byte> into) override;
  Transfer read_at(FileHandle file, std::uint64_t offset, std::span<std::byte> into) override;
  Transfer write_at(FileHandle file, std::uint64_t offset,
                    std::span<const std::byte> from) override;
  std::optional<Failure> flush(FileHandle file) override;
  std::optional<Failure> close(FileHandle file) override;
  Date today() override;
  void write_console(std::string_view bytes) override;
  Transfer write_output(std::string_view bytes) override;
  bool grant_memory(std::size_t bytes) override;
  [[noreturn]] void end_process(int status) override;

 private:
  bool output_closed_ = false;  // the standard output was closed when the process began
};

// The kind of failure that `error` (an errno value) from opening or transferring stands
// for; `name` is the file concerned, when there is one.
Failure sort_errno(int error, std::string_view name = {});

}  // namespace accredate::platform

#endif  // ACCREDATE_PLATFORM_POSIX_PLATFORM_H_
