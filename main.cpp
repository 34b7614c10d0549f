// accredate: brings the dates of the automatic entries in ACCAUTO.DAT up to date.
#include "platform/posix_platform.h"
#include "rt/start.h"
#include "run/run_driver.h"

int main() {
  accredate::platform::PosixPlatform platform;
  accredate::run::RedatingProgram program;
  platform.end_process(accredate::rt::start_run(platform, program));
}
