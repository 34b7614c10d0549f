// accredate: brings the dates of the automatic entries in ACCAUTO.DAT up to date.
#include <string_view>
#include <variant>
#include <vector>

#include "platform/host_platform.h"
#include "rt/start.h"
#include "run/command_line.h"
#include "run/preview.h"
#include "run/run_driver.h"

int main(int argc, char** argv) {
  namespace run = accredate::run;
  accredate::platform::HostPlatform platform;
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const run::Command command = run::read_command_line(args);

  if (const auto* answer = std::get_if<run::Answer>(&command)) {
    platform.write_output(answer->text);
    platform.end_process(0);
  }
  if (const auto* refusal = std::get_if<run::Refusal>(&command)) {
    platform.write_console(refusal->message);
    platform.end_process(run::kRefusedStatus);
  }
  if (const auto* preview = std::get_if<run::PreviewRequest>(&command)) {
    run::PreviewProgram program(*preview);
    platform.end_process(accredate::rt::start_run(platform, program));
  }
  run::RedatingProgram program;
  platform.end_process(accredate::rt::start_run(platform, program));
}
