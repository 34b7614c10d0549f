#include "files/failure_table.h"

#include <cstdint>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "platform/fake_platform.h"
#include "rt/runtime.h"
#include "rt/run_error_of.h"

namespace accredate::files {
namespace {

using rt::error_of;

using platform::DeviceFailure;
using platform::Failure;
using platform::SystemFailure;

TEST(FailureTableTest, SystemFailuresEveryCode) {
  const std::map<int, int> named = {
      {2, 53}, {3, 76}, {4, 67}, {5, 75}, {8, 7}, {15, 53}, {16, 75}, {17, 74}, {18, 53},
  };
  for (int code = 0; code <= 255; ++code) {
    SCOPED_TRACE("system code " + std::to_string(code));
    const auto it = named.find(code);
    const int expected = it == named.end() ? 51 : it->second;
    EXPECT_EQ(error_number_for({Failure::Source::system, static_cast<std::uint8_t>(code), 0}),
              expected);
  }
}

TEST(FailureTableTest, DeviceFailuresEveryCode) {
  const std::map<int, int> table = {
      {0, 70}, {1, 57},  {2, 71},  {3, 51},  {4, 72},  {5, 51},  {6, 72},  {7, 72},
      {8, 72}, {9, 27}, {10, 72}, {11, 72}, {12, 57}, {13, 51}, {14, 51}, {15, 51},
  };
  for (int code = 0; code <= 255; ++code) {
    SCOPED_TRACE("device code " + std::to_string(code));
    const auto it = table.find(code);
    const int expected = it == table.end() ? 51 : it->second;
    EXPECT_EQ(error_number_for({Failure::Source::device, static_cast<std::uint8_t>(code), 0}),
              expected);
  }
}

TEST(FailureTableTest, RaiseFailureEndsTheRunWithTheMappedError) {
  platform::FakePlatform fake;
  rt::Runtime runtime(fake);
  EXPECT_EQ(error_of([&] { raise_failure(runtime, Failure::device(DeviceFailure::printer_out_of_paper)); }),
            27);
  EXPECT_EQ(error_of([&] { raise_failure(runtime, Failure::system(SystemFailure::path_not_found)); }),
            76);
}

}  // namespace
}  // namespace accredate::files
