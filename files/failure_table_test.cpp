#include "files/failure_table.h"

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "rt/error_number.h"
#include "rt/runtime.h"
#include "testing/fake_platform.h"
#include "testing/run_error_of.h"
#include "testing/source_text.h"

namespace accredate::files {
namespace {

namespace error = rt::error;

using rt::error_of;

using platform::DeviceFailure;
using platform::Failure;
using platform::SystemFailure;

// The tables as the documentation gives them: doc/windows.md lists which Windows code
// leads to which error number, and Windows codes up to 31 are the tables' own codes
// (classify_win32_error in platform/windows_platform.cpp): up to 18 the system table's,
// 19 to 31 the device table's 0 to 12. Larger codes are sorted by the Windows platform
// before they reach a table, and so is 14 (not enough memory, the system table's 8).
constexpr int kFirstDeviceCode = 19;
constexpr int kLastTableCode = 31;
constexpr int kSortedByThePlatform = 14;

struct DocumentedTables {
  // Every failure that a row names (by its table and code), and its error.
  std::map<std::pair<Failure::Source, std::uint8_t>, int> named;
  int any_other = 0;  // the error of every other failure
};

std::pair<Failure::Source, std::uint8_t> table_code(int windows_code) {
  if (windows_code < kFirstDeviceCode) {
    return {Failure::Source::system, static_cast<std::uint8_t>(windows_code)};
  }
  return {Failure::Source::device, static_cast<std::uint8_t>(windows_code - kFirstDeviceCode)};
}

// The rows of doc/windows.md's table "The Windows codes": | codes | meaning | error |.
DocumentedTables documented_tables() {
  DocumentedTables tables;
  bool inside = false;
  for (const std::string& line : fixtures::lines_of(fixtures::source_text("doc/windows.md"))) {
    if (line.starts_with("## ")) inside = line == "## The Windows codes";
    if (!inside || !line.starts_with("| ")) continue;
    const std::string codes = line.substr(2, line.find('|', 2) - 2);
    if (codes.starts_with("Windows code")) continue;  // the heading
    const int error = std::stoi(line.substr(line.find_last_of('|', line.size() - 2) + 1));
    if (codes.starts_with("any other")) {
      tables.any_other = error;
      continue;
    }
    std::istringstream list(codes);
    for (std::string code; std::getline(list, code, ',');) {
      const int windows_code = std::stoi(code);
      if (windows_code > kLastTableCode || windows_code == kSortedByThePlatform) continue;
      const auto [it, added] = tables.named.emplace(table_code(windows_code), error);
      EXPECT_TRUE(added || it->second == error) << "two errors for Windows code " << code;
    }
  }
  EXPECT_FALSE(tables.named.empty()) << "no rows read from doc/windows.md";
  EXPECT_EQ(tables.any_other, error::system_failure) << "the row of any other code";
  return tables;
}

TEST(FailureTableTest, EveryCodeOfBothTablesGivesTheDocumentedError) {
  const DocumentedTables tables = documented_tables();
  for (const Failure::Source source : {Failure::Source::system, Failure::Source::device}) {
    for (int code = 0; code <= 255; ++code) {
      const Failure failure{source, static_cast<std::uint8_t>(code), 0};
      SCOPED_TRACE((source == Failure::Source::system ? "system code " : "device code ") +
                   std::to_string(code));
      const auto it = tables.named.find({source, failure.code});
      EXPECT_EQ(error_number_for(failure),
                it == tables.named.end() ? tables.any_other : it->second);
    }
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
