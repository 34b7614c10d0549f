/*
 * Gathers printed bytes in pending_ and hands them to the platform in one write, emptying pending_
 * before an error is raised so that a later flush cannot repeat them.
 */
#include "files/standard_output.h"

#include "files/failure_table.h"
#include "rt/error_number.h"

namespace accredate::files {

void StandardOutput::print(rt::Runtime& runtime, std::string_view bytes) {
  pending_.append(bytes);
  // A piece is all that is pending, not a cut at 65,536: 65,500 bytes and 100 more go out as one
  // write of 65,600.
  if (pending_.size() >= kPieceSize) flush(runtime);
}

void StandardOutput::flush(rt::Runtime& runtime) {
  if (pending_.empty()) return;
  const platform::Transfer written = runtime.platform().write_output(pending_);
  // Compared before the clear, which would make the size 0.
  const bool short_write = written.count < pending_.size();
  pending_.clear();
  if (written.failure) raise_failure(runtime, *written.failure);
  if (short_write) rt::raise_run_error(runtime, rt::error::medium_full);
}

void StandardOutput::flush_ignoring_failures(rt::Runtime& runtime) noexcept {
  if (pending_.empty()) return;
  runtime.platform().write_output(pending_);
  pending_.clear();
}

}  // namespace accredate::files
