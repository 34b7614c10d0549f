#include "run/request/redating_program.h"

#include "files/channel_close.h"
#include "run/pass/entry_pass.h"

namespace accredate::run {

void RedatingProgram::run(rt::Runtime& runtime) {
  // Open for update, the pass writes every stamped record back.
  pass_over_entries(
      runtime, channels_,
      {files::RecordOpening::update, std::nullopt, nullptr, accounting_ ? &account_ : nullptr});
  if (accounting_ && accounting_->print) {
    runtime.mark_site(rt::Site::print_output);
    output_.print(runtime,
                  "accredate: " + account_of(std::nullopt, accounting_->folder, account_) + "\n");
    output_.flush(runtime);
  }
}

void RedatingProgram::close_everything(rt::Runtime& runtime) noexcept {
  files::close_all_ignoring_failures(runtime, channels_);
  output_.flush_ignoring_failures(runtime);
}

}  // namespace accredate::run
