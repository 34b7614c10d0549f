// The log on Windows' own files: its name judged as Windows itself reduces a path, nothing
// created for a log that is refused, and a log that another program holds.
#include <filesystem>
#include <string>

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/windows_platform.h"
#include "run/request/run_log.h"
#include "run/request/run_request.h"
#include "testing/fixtures.h"
#include "testing/scratch_folder.h"

namespace accredate::run {
namespace {

namespace fs = std::filesystem;
using fixtures::ScratchFolder;

// The file that Windows opens for `name`: the last part of its full path, up to a colon (a
// stream of the file); empty when the full path ends in a folder.
std::string reduced_by_windows(const std::string& name) {
  const std::wstring wide = *platform::utf16_of(name);
  std::wstring full(4096, L'\0');
  full.resize(
      GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
  std::wstring last = full.substr(full.find_last_of(L'\\') + 1);
  return platform::utf8_of(last.substr(0, last.find(L':')));
}

TEST(LogNameOnWindowsTest, IsTheFileThatWindowsOpensForIt) {
  const ScratchFolder scratch(ScratchFolder::Enter::yes);
  for (const std::string name :
       {"ACCMST.DAT", "books\\ACCMST.DAT\\.", "books/ACCAUTO.DAT/.", "ACCAUTO.DAT. \\.\\x\\..",
        "ACCMST.DAT\\..\\run.log", "a\\b\\..\\..\\accmst.dat  ", "ACCAUTO.DAT...",
        "ACCAUTO.DAT\\x\\..\\.", "books\\.\\ACCMST.DAT", "run.log\\", "D:ACCMST.DAT",
        "C:\\books\\ACCMST.DAT\\.", "ACCAUTO.DAT::$DATA", "books\\ACCAUTO.DAT.\\."}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(log_file_name(name), reduced_by_windows(name));
  }
}

// A log refused by its name creates nothing, neither in a run nor in a check: Windows
// would have made the data file itself of "books\ACCMST.DAT\.".
TEST(LogNameOnWindowsTest, RefusedLogCreatesNothing) {
  const ScratchFolder scratch(ScratchFolder::Enter::yes);
  fs::create_directory("books");
  scratch.put_file("books\\ACCAUTO.DAT", fixtures::record_for_day("05", 'a'));
  platform::WindowsPlatform platform;
  RunRequest run{std::nullopt, "books", false, "books\\ACCMST.DAT\\."};
  EXPECT_EQ(run_request(platform, run), 2);
  EXPECT_FALSE(fs::exists("books\\ACCMST.DAT"));
  fs::remove("books\\ACCAUTO.DAT");
  scratch.put_file("books\\ACCMST.DAT", fixtures::master_file("1"));
  RunRequest check{PreviewRequest{PreviewMode::check, std::nullopt}, "books", false,
                   "books\\ACCAUTO.DAT\\."};
  EXPECT_EQ(run_request(platform, check), 2);
  EXPECT_FALSE(fs::exists("books\\ACCAUTO.DAT"));
}

// A log that another program has open for reading alone, sharing it only for reading, as
// a spreadsheet shows a file: the run is made, and the log keeps what it held.
TEST(HeldLogOnWindowsTest, RunIsMadeAndTheLogKeepsWhatItHeld) {
  const ScratchFolder scratch(ScratchFolder::Enter::yes);
  scratch.put_file("ACCMST.DAT", fixtures::master_file("1"));
  const std::string entries = fixtures::record_for_day("05", 'a');
  scratch.put_file("ACCAUTO.DAT", entries);
  scratch.put_file("held.log", "an earlier line\n");
  const HANDLE other = CreateFileW(L"held.log", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE) << GetLastError();
  platform::WindowsPlatform platform;
  RunRequest request;
  request.log = "held.log";
  EXPECT_EQ(run_request(platform, request), kLogNotWrittenStatus);
  CloseHandle(other);
  EXPECT_EQ(scratch.file("held.log"), "an earlier line\n");
  EXPECT_NE(scratch.file("ACCAUTO.DAT"), entries) << "the run is made";
}

}  // namespace
}  // namespace accredate::run
