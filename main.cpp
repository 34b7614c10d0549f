#include "platform/posix_platform.h"

int main() {
  accredate::platform::PosixPlatform platform;
  platform.end_process(0);
}
