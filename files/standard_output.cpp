#include "files/standard_output.h"

#include "files/failure_table.h"
#include "rt/error_number.h"

namespace accredate::files {

void StandardOutput::print(rt::Runtime& rt, std::string_view bytes) {
  pending_.append(bytes);
  if (pending_.size() >= kPieceSize) flush(rt);
}

void StandardOutput::flush(rt::Runtime& rt) {
  if (pending_.empty()) return;
  const platform::Transfer written = rt.platform().write_output(pending_);
  const bool short_write = written.count < pending_.size();
  pending_.clear();
  if (written.failure) raise_failure(rt, *written.failure);
  if (short_write) rt::raise_run_error(rt, rt::error::medium_full);
}

void StandardOutput::flush_ignoring_failures(rt::Runtime& rt) noexcept {
  if (pending_.empty()) return;
  rt.platform().write_output(pending_);
  pending_.clear();
}

}  // namespace accredate::files
