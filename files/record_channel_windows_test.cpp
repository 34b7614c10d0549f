// The record channel on real files of a Windows host, with the Windows platform: the
// bytes that reading and writing leave, and the run-time error that each failure the
// host can be made to give here becomes.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include "files/auto_entry_record.h"
#include "files/channel_close.h"
#include "files/channel_registry.h"
#include "files/record_channel.h"
#include "rt/error_number.h"
#include "testing/record_file_test.h"
#include "testing/run_error_of.h"

namespace accredate::files {
namespace {

namespace error = rt::error;

namespace fs = std::filesystem;
using rt::error_of;

// Fixture for tests that need a second handle on the real entry file. The handles given by held()
// stay in others_ until the test ends, so that the sharing they impose lasts while the channel is
// tried.
class RecordChannelWindowsTest : public fixtures::RecordFileTest {
 protected:
  void TearDown() override {
    RecordFileTest::TearDown();
    // Closes what a test left open. A test that closes the handles itself has to clear others_, or
    // they would be closed twice.
    for (const HANDLE h : others_) CloseHandle(h);
    SetFileAttributesA("ACCAUTO.DAT", FILE_ATTRIBUTE_NORMAL);
  }

  // Another program's handle on the entry file, with the sharing that it allows.
  HANDLE held(DWORD share) {
    // OPEN_EXISTING never creates the file, so it must be there already. With a `share` of 0,
    // Windows refuses other openings until this handle is closed.
    const HANDLE h = CreateFileA("ACCAUTO.DAT", GENERIC_READ | GENERIC_WRITE, share, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A refused opening goes back to the caller to be asserted on but is not kept, so TearDown
    // closes only real handles.
    if (h != INVALID_HANDLE_VALUE) others_.push_back(h);
    return h;
  }

  std::vector<HANDLE> others_;
};

TEST_F(RecordChannelWindowsTest, MissingFileIsCreatedAndRecordsBeyondTheEndReadAsZeros) {
  const std::vector<BoundField> fields = open_entry_file();
  EXPECT_EQ(fs::file_size("ACCAUTO.DAT"), 0u);
  // The name is given in capitals, whatever case the file system keeps.
  EXPECT_EQ(fs::directory_iterator(".")->path().filename(), "ACCAUTO.DAT");
  close_all_channels(runtime_, channels_);

  // Two whole records and ten bytes of a third: with the 130 bytes checked below, kLength is 60.
  // Record 3 starts at byte 120 and is filled up with 50 zeros; record 5 would start at byte 240,
  // wholly beyond the end.
  const std::string bytes = std::string(kLength, 'a') + std::string(kLength, 'b') + "cccccccccc";
  scratch_.put_file("ACCAUTO.DAT", bytes);
  const std::vector<BoundField> again = open_entry_file();
  read(3);
  EXPECT_EQ(shown(again), "cccccccccc" + std::string(50, '\0'));
  read(5);
  EXPECT_EQ(shown(again), std::string(kLength, '\0'));
  EXPECT_EQ(fs::file_size("ACCAUTO.DAT"), 130u) << "reading does not extend the file";
  // Record 3 is read again because reading record 5 left only zeros in the fields. Writing it
  // stores all 60 bytes, so the file grows from 130 to 180.
  read(3);
  write(3);
  close_all_channels(runtime_, channels_);
  EXPECT_EQ(scratch_.file("ACCAUTO.DAT"), bytes + std::string(50, '\0'));
}

TEST_F(RecordChannelWindowsTest, FailuresOfOpeningWithTheirNumbers) {
  const std::string kept = std::string(kLength, 'k');
  struct Row {
    std::string what;
    std::function<void()> prepare;
    int error;
  };
  const std::vector<Row> rows = {
      {"read-only attribute",
       [&] {
         scratch_.put_file("ACCAUTO.DAT", kept);
         SetFileAttributesA("ACCAUTO.DAT", FILE_ATTRIBUTE_READONLY);
       },
       error::access_denied},
      {"a folder of that name", [] { fs::create_directory("ACCAUTO.DAT"); }, error::access_denied},
      {"held open without sharing",
       [&] {
         scratch_.put_file("ACCAUTO.DAT", kept);
         // Inside a lambda, ASSERT_NE leaves only the lambda: a failed hold is reported, and the
         // row still runs.
         ASSERT_NE(held(0), INVALID_HANDLE_VALUE);
       },
       error::system_failure},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.prepare();
    EXPECT_EQ(error_of([&] { open_entry_file(); }), row.error);
    EXPECT_TRUE(channels_.TEST_empty());
    EXPECT_EQ(runtime_.budget().in_use(), 0u) << "the buffer's room is given back";
    // The unshared handle has to go before the file can be read back and removed; clearing the
    // list keeps TearDown from closing it again.
    for (const HANDLE h : others_) CloseHandle(h);
    others_.clear();
    // The row with a folder has no bytes to compare.
    if (fs::is_regular_file("ACCAUTO.DAT")) {
      EXPECT_EQ(scratch_.file("ACCAUTO.DAT"), kept);
    }
    // Windows can refuse to delete a read-only file, so the attribute is reset first. The next row
    // then starts with nothing of that name.
    SetFileAttributesA("ACCAUTO.DAT", FILE_ATTRIBUTE_NORMAL);
    fs::remove_all("ACCAUTO.DAT");
  }
  // A missing file would be created, but a missing folder in the path is an error.
  EXPECT_EQ(error_of([&] {
              open_record_channel(runtime_, channels_, kChannel, "NONE\\ACCAUTO.DAT", kLength);
            }),
            error::path_not_found);
}

TEST_F(RecordChannelWindowsTest, AnotherProgramSharingTheFileSeesEachRecordWritten) {
  scratch_.put_file("ACCAUTO.DAT", std::string(2 * kLength, 'o'));
  const std::vector<BoundField> fields = open_entry_file();
  // The channel already has the file open, so this handle must allow sharing or its own opening
  // would be refused.
  const HANDLE other = held(FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_NE(other, INVALID_HANDLE_VALUE) << "no exclusive use";
  read(1);
  fixtures::assign_field<AutoEntryRecord::entry_date>(*channel_, fields, "04-10-2026");
  write(1);
  // Nothing waits in the utility: the other handle reads the record as written.
  char got[10] = {};
  DWORD n = 0;
  // The new handle has its own position, at byte 0, so these ten bytes are the start of record 1.
  ASSERT_TRUE(ReadFile(other, got, sizeof got, &n, nullptr));
  EXPECT_EQ(std::string(got, n), "04-10-2026");
}

}  // namespace
}  // namespace accredate::files
