/*
 * Runs the pass over the entries for a preview, with a handler that counts each record and prints
 * it where the request asks, then prints the closing summary and flushes. The handler borrows the
 * program's account, listing and output, so the end of run() and the exit status read the very
 * counts it made.
 */
#include "run/preview/preview.h"

#include "files/channel_close.h"
#include "run/pass/entry_pass.h"

namespace accredate::run {
namespace {

// Counts each stamped record in the preview's account and, in a dry run or as JSON, prints
// it.
class PreviewHandler final : public EntryHandler {
 public:
  PreviewHandler(const PreviewRequest& request, PassAccount& account, JsonListing& json,
                 files::StandardOutput& output)
      : request_(request), account_(account), json_(json), output_(output) {}

  void receive(rt::Runtime& runtime, const StampedEntry& entry) override {
    const EntryVerdict& verdict = entry.verdict;
    account_.tally.count(verdict);
    // The format is tested first, so a check asked for as JSON lists its records too; a check in
    // text prints none here.
    if (request_.format == PreviewFormat::json) {
      runtime.mark_site(rt::Site::print_output);
      output_.print(runtime, json_.record(entry, verdict));
    } else if (request_.mode == PreviewMode::dry_run) {
      runtime.mark_site(rt::Site::print_output);
      output_.print(runtime, record_line(entry, verdict));
    }
  }

 private:
  const PreviewRequest& request_;
  PassAccount& account_;
  JsonListing& json_;
  files::StandardOutput& output_;
};

}  // namespace

void PreviewProgram::run(rt::Runtime& runtime) {
  PreviewHandler handler(request_, account_, json_, output_);
  try {
    pass_over_entries(runtime, channels_,
                      {files::RecordOpening::trial, request_.as_of, &handler, &account_});
  } catch (...) {
    // What was made before the error comes before its report.
    output_.flush_ignoring_failures(runtime);
    // The flush above swallows its own failures, so the error of the pass is the one that reaches
    // the caller.
    throw;
  }
  runtime.mark_site(rt::Site::print_output);
  output_.print(runtime, request_.format == PreviewFormat::json
                             ? json_.end(account_.tally.counts(),
                                         {request_.mode, folder_, account_.date_taken.value_or("")})
                             : account_.tally.summary_line());
  // Unlike the flush after an error, this one may fail the preview, since its output is its whole
  // result.
  output_.flush(runtime);
}

void PreviewProgram::close_everything(rt::Runtime& runtime) noexcept {
  files::close_all_ignoring_failures(runtime, channels_);
  output_.flush_ignoring_failures(runtime);
}

int PreviewProgram::normal_end_status() const {
  return request_.mode == PreviewMode::check && account_.tally.run_would_change_something()
             ? kRunWouldChangeStatus
             : 0;
}

}  // namespace accredate::run
