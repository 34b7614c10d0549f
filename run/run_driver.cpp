#include "run/run_driver.h"

#include "files/auto_entry_record.h"
#include "files/channel_close.h"
#include "files/record_channel.h"
#include "run/entry_pass.h"

namespace accredate::run {
namespace {

// Writes each stamped record back under its own number.
class WriteBack final : public EntryHandler {
 public:
  void take(rt::Runtime& rt, files::ChannelRegistry& channels,
            const StampedEntry& entry) override {
    rt.at(rt::Site::write_entry);
    files::write_record(rt, channels, files::AutoEntryRecord::kChannel, entry.record_number);
    rt::check_faults(rt, rt::Site::write_entry_end);
  }
};

}  // namespace

void run_redating(rt::Runtime& rt, files::ChannelRegistry& channels) {
  WriteBack write_back;
  pass_over_entries(rt, channels, PassSettings{}, write_back);
}

void RedatingProgram::run(rt::Runtime& rt) { run_redating(rt, channels_); }

void RedatingProgram::close_everything(rt::Runtime& rt) noexcept {
  files::close_all_ignoring_failures(rt, channels_);
}

}  // namespace accredate::run
