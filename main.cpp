// accredate: brings the dates of the automatic entries in ACCAUTO.DAT up to date.
#include <string_view>
#include <vector>

#include "platform/posix_platform.h"
#include "rt/start.h"
#include "run/command_line.h"
#include "run/run_driver.h"

int main(int argc, char** argv) {
  accredate::platform::PosixPlatform platform;
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (const auto text = accredate::run::informational_text(args)) {
    platform.write_output(*text);
    platform.end_process(0);
  }
  accredate::run::RedatingProgram program;
  platform.end_process(accredate::rt::start_run(platform, program));
}
