#include "run/run_driver.h"

#include "files/channel_close.h"
#include "run/entry_pass.h"

namespace accredate::run {

void run_redating(rt::Runtime& rt, files::ChannelRegistry& channels) {
  // Open for update, the pass writes every stamped record back.
  pass_over_entries(rt, channels, PassSettings{});
}

void RedatingProgram::run(rt::Runtime& rt) { run_redating(rt, channels_); }

void RedatingProgram::close_everything(rt::Runtime& rt) noexcept {
  files::close_all_ignoring_failures(rt, channels_);
}

}  // namespace accredate::run
