#include "files/failure_table.h"

#include <cstdint>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "rt/error_number.h"
#include "rt/runtime.h"
#include "testing/fake_platform.h"
#include "testing/run_error_of.h"

namespace accredate::files {
namespace {

namespace error = rt::error;

using rt::error_of;

using platform::DeviceFailure;
using platform::Failure;
using platform::SystemFailure;

TEST(FailureTableTest, SystemFailuresEveryCode) {
  const std::map<int, int> named = {
      {2, error::file_not_found}, {3, error::path_not_found},       {4, error::too_many_open_files},
      {5, error::access_denied},  {8, error::system_out_of_memory}, {15, error::file_not_found},
      {16, error::access_denied}, {17, error::across_devices},      {18, error::file_not_found},
  };
  for (int code = 0; code <= 255; ++code) {
    SCOPED_TRACE("system code " + std::to_string(code));
    const auto it = named.find(code);
    const int expected = it == named.end() ? error::system_failure : it->second;
    EXPECT_EQ(error_number_for({Failure::Source::system, static_cast<std::uint8_t>(code), 0}),
              expected);
  }
}

TEST(FailureTableTest, DeviceFailuresEveryCode) {
  const std::map<int, int> table = {
      {0, error::write_protected},      {1, error::device_failure},  {2, error::drive_not_ready},
      {3, error::system_failure},       {4, error::medium_failure},  {5, error::system_failure},
      {6, error::medium_failure},       {7, error::medium_failure},  {8, error::medium_failure},
      {9, error::printer_out_of_paper}, {10, error::medium_failure}, {11, error::medium_failure},
      {12, error::device_failure},      {13, error::system_failure}, {14, error::system_failure},
      {15, error::system_failure},
  };
  for (int code = 0; code <= 255; ++code) {
    SCOPED_TRACE("device code " + std::to_string(code));
    const auto it = table.find(code);
    const int expected = it == table.end() ? error::system_failure : it->second;
    EXPECT_EQ(error_number_for({Failure::Source::device, static_cast<std::uint8_t>(code), 0}),
              expected);
  }
}

TEST(FailureTableTest, RaiseFailureEndsTheRunWithTheMappedError) {
  platform::FakePlatform fake;
  rt::Runtime runtime(fake);
  EXPECT_EQ(error_of([&] {
              raise_failure(runtime, Failure::device(DeviceFailure::printer_out_of_paper));
            }),
            error::printer_out_of_paper);
  EXPECT_EQ(
      error_of([&] { raise_failure(runtime, Failure::system(SystemFailure::path_not_found)); }),
      error::path_not_found);
}

}  // namespace
}  // namespace accredate::files
