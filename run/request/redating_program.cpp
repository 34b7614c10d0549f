#include "run/request/redating_program.h"

#include "files/channel_close.h"
#include "run/pass/entry_pass.h"

namespace accredate::run {

void RedatingProgram::run(rt::Runtime& runtime) {
  // Open for update, the pass writes every stamped record back. A plain run takes the
  // pass's facts alone, for what it tells unasked, and counts no record; the warnings
  // against the held date are counted for the log's line alone.
  RecordCounting counting = RecordCounting::none;
  if (accounting_) {
    counting = accounting_->logged ? RecordCounting::counts_and_held : RecordCounting::counts;
  }
  pass_over_entries(runtime, channels_,
                    {files::RecordOpening::update, std::nullopt, nullptr, &account_, counting});
  if (accounting_ && accounting_->print) {
    runtime.mark_site(rt::Site::print_output);
    output_.print(
        runtime,
        "accredate: " +
            account_of(std::nullopt, accounting_->folder, account_, AccountReader::verbose) + "\n");
    output_.flush(runtime);
  }
  const std::string warning = unasked_warning(account_.tally.counts());
  if (!warning.empty()) runtime.platform().write_console("accredate: " + warning + "\n");
}

void RedatingProgram::close_everything(rt::Runtime& runtime) noexcept {
  files::close_all_ignoring_failures(runtime, channels_);
  output_.flush_ignoring_failures(runtime);
}

}  // namespace accredate::run
