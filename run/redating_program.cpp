#include "run/redating_program.h"

#include "files/channel_close.h"
#include "run/entry_pass.h"

namespace accredate::run {

void run_redating(rt::Runtime& runtime, files::ChannelRegistry& channels) {
  // Open for update, the pass writes every stamped record back.
  pass_over_entries(runtime, channels, PassSettings{});
}

void RedatingProgram::run(rt::Runtime& runtime) { run_redating(runtime, channels_); }

void RedatingProgram::close_everything(rt::Runtime& runtime) noexcept {
  files::close_all_ignoring_failures(runtime, channels_);
}

}  // namespace accredate::run
