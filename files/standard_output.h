// The standard output, written in large pieces so that a long listing takes few writes. A
// failed write ends the run by the failure tables; one that stores fewer bytes without a
// failure (a full medium) is error 61. What a failed write did not store is not retried.
#ifndef ACCREDATE_FILES_STANDARD_OUTPUT_H_
#define ACCREDATE_FILES_STANDARD_OUTPUT_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "rt/runtime.h"

namespace accredate::files {

class StandardOutput {
 public:
  static constexpr std::size_t kPieceSize = std::size_t{64} * 1024;

  // Adds `bytes` to what is to be printed, writing out a piece when one is full.
  void print(rt::Runtime& runtime, std::string_view bytes);
  // Writes out everything still to be printed.
  void flush(rt::Runtime& runtime);
  // As flush, ignoring any failure: the end of a run that an error cut short.
  void flush_ignoring_failures(rt::Runtime& runtime) noexcept;

 private:
  std::string pending_;
};

}  // namespace accredate::files

#endif  // ACCREDATE_FILES_STANDARD_OUTPUT_H_
