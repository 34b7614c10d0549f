// The plain words on a Windows host's real files: a data file that another program holds.
#include <string>

#include <windows.h>

#include <gtest/gtest.h>

#include "files/failure_table.h"
#include "platform/windows_platform.h"
#include "run/errors/failure_line.h"
#include "testing/scratch_folder.h"

namespace accredate::run {
namespace {

// A data file open in another program without sharing, or with a part of it locked: the
// run ends with 51, and the words name the file and the program that holds it.
TEST(FailureLineWindowsTest, AnotherProgramHoldsTheFile) {
  fixtures::ScratchFolder scratch(fixtures::ScratchFolder::Enter::yes);
  scratch.put_file("ACCMST.DAT", "1,2,3\r\n");
  scratch.put_file("ACCAUTO.DAT", std::string(60, 'a'));
  platform::WindowsPlatform platform;
  for (const DWORD share : {DWORD{0}, DWORD{FILE_SHARE_READ}}) {
    SCOPED_TRACE(share);
    const HANDLE other = CreateFileA("ACCAUTO.DAT", GENERIC_READ | GENERIC_WRITE, share, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    const platform::Opened opened =
        platform.open_existing("ACCAUTO.DAT", platform::Access::read_write);
    CloseHandle(other);
    ASSERT_TRUE(opened.failure.has_value());
    EXPECT_TRUE(opened.failure->is(platform::SystemFailure::sharing_violation));
    const rt::RunError error{files::error_number_for(*opened.failure), rt::Site::open_entry_file,
                             opened.failure};
    EXPECT_EQ(error.number, 51);
    const std::string line = failure_line(platform, error, "C:\\Books");
    EXPECT_TRUE(
        line.starts_with("accredate: \"C:\\Books\\ACCAUTO.DAT\": another program, "
                         "perhaps the accounts package, has ACCAUTO.DAT open ("))
        << line;
    EXPECT_TRUE(line.ends_with("); what to do: close it and run again")) << line;
  }
}

}  // namespace
}  // namespace accredate::run
