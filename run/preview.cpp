#include "run/preview.h"

#include "files/channel_close.h"
#include "run/entry_pass.h"

namespace accredate::run {
namespace {

// Counts each stamped record and, in a dry run, prints its line.
class PreviewHandler final : public EntryHandler {
 public:
  PreviewHandler(PreviewMode mode, PreviewTally& tally, files::StandardOutput& output)
      : mode_(mode), tally_(tally), output_(output) {}

  void receive(rt::Runtime& runtime, const StampedEntry& entry) override {
    tally_.count(entry);
    if (mode_ == PreviewMode::dry_run) {
      runtime.at(rt::Site::print_output);
      output_.print(runtime, record_line(entry));
    }
  }
  void note_missing_file() override { tally_.count_missing_file(); }

 private:
  PreviewMode mode_;
  PreviewTally& tally_;
  files::StandardOutput& output_;
};

}  // namespace

void PreviewProgram::run(rt::Runtime& runtime) {
  PreviewHandler handler(request_.mode, tally_, output_);
  try {
    pass_over_entries(runtime, channels_,
                      {files::RecordOpening::read_only, request_.as_of, &handler});
  } catch (...) {
    // The lines made before the error come before its report.
    output_.flush_ignoring_failures(runtime);
    throw;
  }
  runtime.at(rt::Site::print_output);
  output_.print(runtime, tally_.summary_line());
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
