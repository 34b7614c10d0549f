/*
 * Makes the pass read-only with a handler that works out a verdict for each record, counts it and,
 * where the request asks for it, prints it at once. The handler holds references to the request,
 * the tally, the listing and the output, so what it gathers outlives it and run() makes the ending
 * from it. The exit status is read from the same tally and so means something only once run() has
 * ended.
 */
#include "run/preview.h"

#include "files/channel_close.h"
#include "run/entry_pass.h"

namespace accredate::run {
namespace {

// Counts each stamped record and, in a dry run or as JSON, prints it.
class PreviewHandler final : public EntryHandler {
 public:
  PreviewHandler(const PreviewRequest& request, PreviewTally& tally, JsonListing& json,
                 files::StandardOutput& output)
      : request_(request), tally_(tally), json_(json), output_(output) {}

  void receive(rt::Runtime& runtime, const StampedEntry& entry) override {
    const EntryVerdict verdict = verdict_of(entry);
    tally_.count(verdict);
    // The format is tested before the mode, so a check as JSON still prints its records; a check
    // as text matches neither branch and only counts.
    if (request_.format == PreviewFormat::json) {
      runtime.mark_site(rt::Site::print_output);
      output_.print(runtime, json_.record(entry, verdict));
    } else if (request_.mode == PreviewMode::dry_run) {
      runtime.mark_site(rt::Site::print_output);
      output_.print(runtime, record_line(entry, verdict));
    }
  }
  void note_missing_file() override { tally_.count_missing_file(); }

 private:
  const PreviewRequest& request_;
  PreviewTally& tally_;
  JsonListing& json_;
  files::StandardOutput& output_;
};

}  // namespace

void PreviewProgram::run(rt::Runtime& runtime) {
  PreviewHandler handler(request_, tally_, json_, output_);
  try {
    pass_over_entries(runtime, channels_,
                      {files::RecordOpening::read_only, request_.as_of, &handler});
  } catch (...) {
    // What was made before the error comes before its report.
    output_.flush_ignoring_failures(runtime);
    throw;
  }
  runtime.mark_site(rt::Site::print_output);
  output_.print(runtime, request_.format == PreviewFormat::json ? json_.end(tally_.counts())
                                                                : tally_.summary_line());
  // Flushed here as well as in close_everything(), which ignores failures.
  output_.flush(runtime);
}

void PreviewProgram::close_everything(rt::Runtime& runtime) noexcept {
  files::close_all_ignoring_failures(runtime, channels_);
  output_.flush_ignoring_failures(runtime);
}

int PreviewProgram::normal_end_status() const {
  return request_.mode == PreviewMode::check && tally_.run_would_change_something()
             ? kRunWouldChangeStatus
             : 0;
}

}  // namespace accredate::run
