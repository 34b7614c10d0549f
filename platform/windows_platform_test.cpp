#include "platform/windows_platform.h"
#include "platform/host_policy.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include "testing/entered_folder.h"
#include "testing/log_calls.h"
#include "testing/scratch_folder.h"

namespace accredate::platform {
namespace {

namespace fs = std::filesystem;

// The kind and code of a failure, without the host's own number.
Failure kind_of(const std::optional<Failure>& failure) {
  return failure ? Failure{failure->source, failure->code, 0} : Failure{};
}
Failure system(SystemFailure f) { return Failure::system(f); }
Failure device(DeviceFailure f) { return Failure::device(f); }
// A code that no row of the system table names, given to the table as it is.
Failure unnamed(std::uint8_t code) { return {Failure::Source::system, code, 0}; }

// Whether the tests run under Wine, which keeps byte-range locks only among those who lock.
bool under_wine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::span<const std::byte> bytes_of(const std::string& s) { return std::as_bytes(std::span(s)); }

// UTF-16 and UTF-8 turn into each other, one character at a time; a lone surrogate (not
// UTF-16, but a name may hold it) into the three bytes that UTF-8 spells its code point with,
// and back.
TEST(UnicodeAtTheEdgeTest, Utf16AndUtf8TurnIntoEachOther) {
  struct Row {
    std::wstring utf16;
    std::string utf8;
  };
  const std::vector<Row> rows = {
      {std::wstring(), std::string()},
      {L"ACCAUTO.DAT", "ACCAUTO.DAT"},
      {L"\u00e9t\u00e9", "\xC3\xA9t\xC3\xA9"},
      {L"\u043a\u043d\u0438\u0433\u0438", "\xD0\xBA\xD0\xBD\xD0\xB8\xD0\xB3\xD0\xB8"},
      {L"\u2212v", "\xE2\x88\x92v"},
      {L"\u2014dry-run",
       "\xE2\x80\x94"
       "dry-run"},
      {L"\uffff", "\xEF\xBF\xBF"},
      {L"\xD83D\xDE00", "\xF0\x9F\x98\x80"},          // U+1F600, a surrogate pair
      {L"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF"},          // U+10FFFF, the last code point
      {L"a\xD800", "a\xED\xA0\x80"},                  // a high surrogate at the end
      {L"--\u043b\xD800", "--\xD0\xBB\xED\xA0\x80"},  // the same after a letter
      {L"\xDFFF!", "\xED\xBF\xBF!"},                  // a low one alone
      {L"\xDC00\xD800", "\xED\xB0\x80\xED\xA0\x80"},  // a pair the wrong way round
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.utf8);
    EXPECT_EQ(utf8_of(row.utf16), row.utf8);
    EXPECT_EQ(utf16_of(row.utf8), row.utf16);
  }
}

TEST(UnicodeAtTheEdgeTest, WhatIsNotUtf8HasNoUtf16) {
  for (const std::string_view bad : {
           "\x80",              // a byte that only follows a lead
           "a\xBF",             // the same after a character
           "\xC3",              // a character cut short
           "\xE2\x88",          // the same
           "\xE2\x88v",         // the same, another character after it
           "\xC0\xAF",          // "/" spelt with two bytes
           "\xE0\x80\xAF",      // and with three
           "\xF0\x8F\xBF\xBF",  // U+FFFF spelt with four
           "\xF4\x90\x80\x80",  // beyond U+10FFFF
           "\xF8\x88\x80\x80\x80",
           "\xFF",
       }) {
    SCOPED_TRACE(testing::PrintToString(bad));
    EXPECT_EQ(utf16_of(bad), std::nullopt);
  }
}

TEST(DeviceNameTest, NamesThatWindowsKeepsForDevicesAreKnown) {
  for (const std::string_view name :
       {"CON", "con", "NUL", "Aux", "PRN", "COM1", "lpt9", "CON.txt", "nul.log.", "AUX  ",
        "COM1:", "sub\\CON", "C:/logs/LPT1.log"}) {
    EXPECT_TRUE(is_device_name(name)) << name;
  }
  for (const std::string_view name : {"", "CONSOLE", "ICON", "COM", "COM0", "LPT10", "run.log",
                                      "CON\\run.log", "a.CON", "NUL\\"}) {
    EXPECT_FALSE(is_device_name(name)) << name;
  }
}

// Which failures of a flush are failures: only a file without a medium may have no flush to
// do.
TEST(FlushFailureTest, OnlyAFileWithoutAMediumMayHaveNoFlushToDo) {
  struct Row {
    DWORD error;
    DWORD file_type;
    std::optional<Failure> kind;
  };
  const std::vector<Row> rows = {
      {ERROR_INVALID_FUNCTION, FILE_TYPE_CHAR, std::nullopt},
      {ERROR_INVALID_FUNCTION, FILE_TYPE_PIPE, std::nullopt},
      {ERROR_INVALID_FUNCTION, FILE_TYPE_DISK, unnamed(ERROR_INVALID_FUNCTION)},
      {ERROR_DISK_FULL, FILE_TYPE_DISK, device(DeviceFailure::write_fault)},
      {ERROR_DISK_FULL, FILE_TYPE_CHAR, device(DeviceFailure::write_fault)},
      {ERROR_IO_DEVICE, FILE_TYPE_DISK, device(DeviceFailure::general_failure)},
      {ERROR_ACCESS_DENIED, FILE_TYPE_PIPE, system(SystemFailure::access_denied)},
      {ERROR_NO_DATA, FILE_TYPE_PIPE, unnamed(ERROR_NO_DATA)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.error) + " on file type " + std::to_string(row.file_type));
    const std::optional<Failure> failure = flush_failure(row.error, row.file_type);
    std::optional<Failure> kind;
    if (failure) kind = kind_of(failure);
    EXPECT_EQ(kind, row.kind);
  }
}

// A scratch folder of its own, removed with everything in it; the standard handles are
// put back as they were.
class WindowsPlatformTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const FileHandle h : open_) platform_.close(h);
    for (const HANDLE h : others_) CloseHandle(h);
    SetStdHandle(STD_ERROR_HANDLE, saved_error_);
    SetStdHandle(STD_OUTPUT_HANDLE, saved_output_);
    for (const std::string& name : read_only_)
      SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_NORMAL);
  }

  FileHandle keep(const Opened& opened) {
    if (!opened.failure) open_.push_back(opened.handle);
    return opened.handle;
  }
  void make_read_only(const std::string& name) {
    ASSERT_TRUE(SetFileAttributesA(scratch_.path(name).c_str(), FILE_ATTRIBUTE_READONLY));
    read_only_.push_back(scratch_.path(name));
  }
  // A handle of another user of the file, with the sharing it allows.
  HANDLE other_handle(const std::string& name, DWORD access, DWORD share) {
    const HANDLE h = CreateFileA(scratch_.path(name).c_str(), access, share, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) others_.push_back(h);
    return h;
  }

  fixtures::ScratchFolder scratch_;
  WindowsPlatform platform_;
  std::vector<FileHandle> open_;
  std::vector<HANDLE> others_;
  std::vector<std::string> read_only_;
  HANDLE saved_error_ = GetStdHandle(STD_ERROR_HANDLE);
  HANDLE saved_output_ = GetStdHandle(STD_OUTPUT_HANDLE);
};

TEST(SortWin32ErrorTest, CodesGoToTheTablesThatNumberThemSo) {
  struct Row {
    std::uint32_t code;
    Failure kind;
  };
  using S = SystemFailure;
  using D = DeviceFailure;
  const std::vector<Row> rows = {
      {ERROR_FILE_NOT_FOUND, system(S::file_not_found)},
      {ERROR_PATH_NOT_FOUND, system(S::path_not_found)},
      {ERROR_TOO_MANY_OPEN_FILES, system(S::too_many_open_files)},
      {ERROR_ACCESS_DENIED, system(S::access_denied)},
      {ERROR_NOT_ENOUGH_MEMORY, system(S::insufficient_memory)},
      {ERROR_OUTOFMEMORY, system(S::insufficient_memory)},
      {ERROR_INVALID_DRIVE, system(S::invalid_drive)},
      {ERROR_CURRENT_DIRECTORY, system(S::remove_current_directory)},
      {ERROR_NOT_SAME_DEVICE, system(S::not_same_device)},
      {ERROR_NO_MORE_FILES, system(S::no_more_files)},
      {ERROR_WRITE_PROTECT, device(D::write_protected)},
      {ERROR_BAD_UNIT, device(D::unknown_unit)},
      {ERROR_NOT_READY, device(D::drive_not_ready)},
      {ERROR_BAD_COMMAND, device(D::unknown_command)},
      {ERROR_CRC, device(D::data_error)},
      {ERROR_BAD_LENGTH, device(D::bad_request_length)},
      {ERROR_SEEK, device(D::seek_error)},
      {ERROR_NOT_DOS_DISK, device(D::unknown_media)},
      {ERROR_SECTOR_NOT_FOUND, device(D::sector_not_found)},
      {ERROR_OUT_OF_PAPER, device(D::printer_out_of_paper)},
      {ERROR_WRITE_FAULT, device(D::write_fault)},
      {ERROR_READ_FAULT, device(D::read_fault)},
      {ERROR_GEN_FAILURE, device(D::general_failure)},
      {ERROR_HANDLE_DISK_FULL, device(D::write_fault)},
      {ERROR_DISK_FULL, device(D::write_fault)},
      {1295, device(D::write_fault)},  // quota exceeded
      {ERROR_IO_DEVICE, device(D::general_failure)},
      {ERROR_BAD_NETPATH, device(D::drive_not_ready)},
      {ERROR_UNEXP_NET_ERR, device(D::drive_not_ready)},
      {ERROR_NETNAME_DELETED, device(D::drive_not_ready)},
      {ERROR_INVALID_HANDLE, unnamed(6)},
      {ERROR_SHARING_VIOLATION, unnamed(32)},
      {ERROR_LOCK_VIOLATION, unnamed(33)},
      {ERROR_FILE_EXISTS, system(S::file_exists)},
      {ERROR_ALREADY_EXISTS, unnamed(183)},
      {ERROR_NO_DATA, unnamed(232)},
      // Codes beyond the table's range must not wrap onto a code it names (258 is 2 + 256).
      {258, unnamed(0xFF)},
      {ERROR_DIRECTORY, unnamed(0xFF)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("code " + std::to_string(row.code));
    const Failure classified = classify_win32_error(row.code);
    EXPECT_EQ(kind_of(classified), row.kind);
    EXPECT_EQ(classified.native, static_cast<int>(row.code)) << "the host's number is kept";
  }
}

TEST_F(WindowsPlatformTest, CreatingMakesAnEmptyOrdinaryFileAndNeverTouchesAnExistingOne) {
  const Opened created = platform_.create_new(scratch_.path("NEW.DAT"));
  keep(created);
  ASSERT_EQ(created.failure, std::nullopt);
  EXPECT_EQ(fs::file_size(scratch_.path("NEW.DAT")), 0u);
  EXPECT_EQ(GetFileAttributesA(scratch_.path("NEW.DAT").c_str()) &
                (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
            0u);
  ASSERT_EQ(platform_.write_at(created.handle, 0, bytes_of("kept")).count, 4u);

  const Opened again = platform_.create_new(scratch_.path("NEW.DAT"));
  keep(again);
  EXPECT_EQ(kind_of(again.failure), system(SystemFailure::file_exists));
  EXPECT_EQ(scratch_.file("NEW.DAT"), "kept");
}

// A created file is removed as it is closed only while it holds no byte and has no second
// name; one that another handle holds stays.
TEST_F(WindowsPlatformTest, ClosingRemovesOnlyAnEmptyFileOfOneName) {
  struct Case {
    const char* name;
    const char* bytes;
    bool second_name;
    bool held;  // another handle holds the file
    bool removed;
  };
  const std::vector<Case> cases = {
      {"empty, one name", "", false, false, true},
      {"a byte written", "x", false, false, false},
      {"a second name", "", true, false, false},
      {"held by another handle", "", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(scratch_.path("NEW.DAT"));
    fs::remove(scratch_.path("OTHER.DAT"));
    const Opened created = platform_.create_new(scratch_.path("NEW.DAT"));
    ASSERT_EQ(created.failure, std::nullopt);
    platform_.write_at(created.handle, 0, bytes_of(c.bytes));
    if (c.second_name) fs::create_hard_link(scratch_.path("NEW.DAT"), scratch_.path("OTHER.DAT"));
    const HANDLE other =
        c.held ? CreateFileA(scratch_.path("NEW.DAT").c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr)
               : INVALID_HANDLE_VALUE;
    EXPECT_EQ(platform_.close_removing_if_empty(created.handle, scratch_.path("NEW.DAT")),
              c.removed);
    if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
    EXPECT_EQ(fs::exists(scratch_.path("NEW.DAT")), !c.removed);
  }
}

TEST_F(WindowsPlatformTest, PositionedTransfersStopAtTheEndAndExtendTheFile) {
  const std::string records = std::string(60, 'a') + std::string(60, 'b') + "cccccccccc";
  scratch_.put_file("A.DAT", records);
  const FileHandle f = keep(platform_.open_existing(scratch_.path("A.DAT"), Access::read_write));
  ASSERT_NE(f, FileHandle{});

  std::string into(60, '?');
  const auto buffer = std::as_writable_bytes(std::span(into));
  Transfer t = platform_.read_at(f, 60, buffer);
  EXPECT_EQ(t.count, 60u);
  EXPECT_EQ(into, std::string(60, 'b'));
  t = platform_.read_at(f, 120, buffer);
  EXPECT_EQ(t.count, 10u) << "a short last record";
  EXPECT_EQ(t.failure, std::nullopt);
  t = platform_.read_at(f, 6000, buffer);
  EXPECT_EQ(t.count, 0u) << "wholly beyond the end";
  EXPECT_EQ(t.failure, std::nullopt);
  EXPECT_EQ(fs::file_size(scratch_.path("A.DAT")), 130u) << "reading does not extend the file";

  const std::string record(60, 'w');
  t = platform_.write_at(f, 120, bytes_of(record));
  EXPECT_EQ(t.count, 60u);
  EXPECT_EQ(t.failure, std::nullopt);
  t = platform_.write_at(f, 0, bytes_of(record));
  EXPECT_EQ(t.count, 60u);
  EXPECT_EQ(platform_.flush(f), std::nullopt);
  EXPECT_EQ(scratch_.file("A.DAT"), record + std::string(60, 'b') + record);
}

TEST_F(WindowsPlatformTest, ReadNextReadsOnUntilNothingIsLeft) {
  scratch_.put_file("M.DAT", "0123456789");
  const FileHandle f = keep(platform_.open_existing(scratch_.path("M.DAT"), Access::read_only));
  ASSERT_NE(f, FileHandle{});
  std::string into(4, '?');
  const auto buffer = std::as_writable_bytes(std::span(into));
  std::string got;
  for (Transfer t; (t = platform_.read_next(f, buffer)).count > 0;) {
    ASSERT_EQ(t.failure, std::nullopt);
    got += into.substr(0, t.count);
  }
  EXPECT_EQ(got, "0123456789");
  // A channel open for reading only cannot write.
  EXPECT_EQ(kind_of(platform_.write_at(f, 0, bytes_of("x")).failure),
            system(SystemFailure::access_denied));
}

TEST_F(WindowsPlatformTest, OpeningWhatCannotBeUsedFails) {
  fs::create_directory(scratch_.path("FOLDER"));
  scratch_.put_file("RO.DAT", "read-only");
  make_read_only("RO.DAT");
  struct Row {
    std::string name;
    Access access;
    Failure kind;
  };
  const std::vector<Row> rows = {
      {scratch_.path("MISSING.DAT"), Access::read_write, system(SystemFailure::file_not_found)},
      {scratch_.path("NONE\\MISSING.DAT"), Access::read_write,
       system(SystemFailure::path_not_found)},
      {scratch_.path("FOLDER"), Access::read_write, system(SystemFailure::access_denied)},
      {scratch_.path("FOLDER"), Access::read_only, system(SystemFailure::access_denied)},
      {scratch_.path("RO.DAT"), Access::read_write, system(SystemFailure::access_denied)},
      // Not UTF-8: no name of Windows (123, an invalid name).
      {"\xFF.DAT", Access::read_only, unnamed(ERROR_INVALID_NAME)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Opened opened = platform_.open_existing(row.name, row.access);
    keep(opened);
    EXPECT_EQ(kind_of(opened.failure), row.kind);
  }
  EXPECT_TRUE(keep(platform_.create_new(scratch_.path("FOLDER"))) == FileHandle{});
  EXPECT_TRUE(fs::is_directory(scratch_.path("FOLDER")));
  // The read-only file is still there to be read.
  EXPECT_NE(keep(platform_.open_existing(scratch_.path("RO.DAT"), Access::read_only)),
            FileHandle{});
  EXPECT_EQ(scratch_.file("RO.DAT"), "read-only");
}

TEST_F(WindowsPlatformTest, FilesAreSharedForReadingAndWritingWithoutLocks) {
  scratch_.put_file("S.DAT", std::string(120, 's'));
  const FileHandle f = keep(platform_.open_existing(scratch_.path("S.DAT"), Access::read_write));
  ASSERT_NE(f, FileHandle{});
  // Another program may open the same file for reading and writing meanwhile...
  const HANDLE other =
      other_handle("S.DAT", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_NE(other, INVALID_HANDLE_VALUE) << GetLastError();
  // ...and lock a record, which no one holds.
  OVERLAPPED region{};
  EXPECT_TRUE(
      LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 120, 0, &region));
}

TEST_F(WindowsPlatformTest, FileHeldWithoutSharingIsASharingViolation) {
  scratch_.put_file("H.DAT", std::string(60, 'h'));
  ASSERT_NE(other_handle("H.DAT", GENERIC_READ, 0), INVALID_HANDLE_VALUE);
  for (const Access access : {Access::read_only, Access::read_write}) {
    const Opened opened = platform_.open_existing(scratch_.path("H.DAT"), access);
    keep(opened);
    ASSERT_TRUE(opened.failure.has_value());
    EXPECT_EQ(kind_of(opened.failure), unnamed(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(opened.failure->native, ERROR_SHARING_VIOLATION);
  }
}

TEST_F(WindowsPlatformTest, RecordLockedByAnotherHandleIsALockViolation) {
  if (under_wine()) GTEST_SKIP() << "Wine does not hold reads and writes to another's locks";
  scratch_.put_file("L.DAT", std::string(180, 'l'));
  const FileHandle f = keep(platform_.open_existing(scratch_.path("L.DAT"), Access::read_write));
  ASSERT_NE(f, FileHandle{});
  const HANDLE other =
      other_handle("L.DAT", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  OVERLAPPED second{};
  second.Offset = 60;
  ASSERT_TRUE(
      LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 60, 0, &second));

  std::string into(60, '?');
  EXPECT_EQ(platform_.read_at(f, 0, std::as_writable_bytes(std::span(into))).count, 60u);
  const Transfer read = platform_.read_at(f, 60, std::as_writable_bytes(std::span(into)));
  EXPECT_EQ(kind_of(read.failure), unnamed(ERROR_LOCK_VIOLATION));
  const Transfer written = platform_.write_at(f, 60, bytes_of(std::string(60, 'w')));
  EXPECT_EQ(kind_of(written.failure), unnamed(ERROR_LOCK_VIOLATION));
  EXPECT_EQ(written.count, 0u);
  EXPECT_EQ(scratch_.file("L.DAT"), std::string(180, 'l'));
}

TEST_F(WindowsPlatformTest, OutputGoesToAFileOrAPipe) {
  scratch_.put_file("OUT.TXT", "");
  const HANDLE out = other_handle("OUT.TXT", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  SetStdHandle(STD_OUTPUT_HANDLE, out);
  SetStdHandle(STD_ERROR_HANDLE, out);
  {
    WindowsPlatform platform;
    const Transfer t = platform.write_output("line 1\n");
    EXPECT_EQ(t.count, 7u);
    EXPECT_EQ(t.failure, std::nullopt);
    platform.write_console("\nError 53  at pgm-ctr: 1 ");
  }
  EXPECT_EQ(scratch_.file("OUT.TXT"), "line 1\n\nError 53  at pgm-ctr: 1 ")
      << "bytes as given, LF kept";

  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  others_.push_back(write_end);
  SetStdHandle(STD_OUTPUT_HANDLE, write_end);
  WindowsPlatform platform;
  EXPECT_EQ(platform.write_output("through\n").count, 8u);
  char got[16] = {};
  DWORD n = 0;
  ASSERT_TRUE(ReadFile(read_end, got, sizeof got, &n, nullptr));
  EXPECT_EQ(std::string(got, n), "through\n");
  // A reader that has gone makes the write fail.
  CloseHandle(read_end);
  const Transfer gone = platform.write_output("lost\n");
  EXPECT_EQ(gone.count, 0u);
  EXPECT_EQ(kind_of(gone.failure), unnamed(ERROR_NO_DATA));
}

// Data that reaches a pipe in pieces, the second after the reader has taken the first, is
// read until the block is full or the writer has gone, where one ReadFile would stop after
// the first piece.
TEST_F(WindowsPlatformTest, ReadNextFromAPipeGathersThePieces) {
  struct Case {
    std::size_t block;
    std::vector<std::string> reads;
  };
  for (const Case& c : {Case{16, {"0123456789", ""}}, Case{6, {"012345", "6789", ""}}}) {
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
    others_.push_back(read_end);
    // The writer gives "0123", waits, gives "456789" and goes.
    const HANDLE writer = CreateThread(
        nullptr, 0,
        [](void* end) -> DWORD {
          DWORD n = 0;
          WriteFile(end, "0123", 4, &n, nullptr);
          Sleep(100);
          WriteFile(end, "456789", 6, &n, nullptr);
          CloseHandle(end);
          return 0;
        },
        write_end, 0, nullptr);
    ASSERT_NE(writer, nullptr);
    others_.push_back(writer);
    std::string into(c.block, '?');
    for (const std::string& expected : c.reads) {
      const Transfer t = platform_.read_next(FileHandle{HandleToLong(read_end)},
                                             std::as_writable_bytes(std::span(into)));
      EXPECT_EQ(t.failure, std::nullopt);
      EXPECT_EQ(into.substr(0, t.count), expected) << "block of " << c.block;
    }
    WaitForSingleObject(writer, 5000);
  }
}

TEST_F(WindowsPlatformTest, MissingStandardHandlesAreLeftAlone) {
  for (const HANDLE missing : {HANDLE{nullptr}, INVALID_HANDLE_VALUE}) {
    SetStdHandle(STD_ERROR_HANDLE, missing);
    SetStdHandle(STD_OUTPUT_HANDLE, missing);
    WindowsPlatform platform;
    platform.write_console("\nError 53  at pgm-ctr: 1 ");
    const Transfer t = platform.write_output("listing\n");
    EXPECT_EQ(t.count, 0u);
    EXPECT_EQ(kind_of(t.failure), unnamed(ERROR_INVALID_HANDLE));
  }
}

TEST_F(WindowsPlatformTest, DataFileNeverTakesTheReportOfAClosedErrorHandle) {
  // The standard error handle names a handle that was closed before the run began: the
  // next file opened gets that very value back.
  scratch_.put_file("GONE.TXT", "");
  const HANDLE gone = CreateFileA(scratch_.path("GONE.TXT").c_str(), GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(gone, INVALID_HANDLE_VALUE);
  SetStdHandle(STD_ERROR_HANDLE, gone);
  SetStdHandle(STD_OUTPUT_HANDLE, gone);
  CloseHandle(gone);

  WindowsPlatform platform;
  scratch_.put_file("ACCAUTO.DAT", std::string(60, 'r'));
  const Opened data = platform.open_existing(scratch_.path("ACCAUTO.DAT"), Access::read_write);
  ASSERT_EQ(data.failure, std::nullopt);
  const bool same_value = data.handle == FileHandle{HandleToLong(gone)};
  platform.write_console("\nError 62  at pgm-ctr: 1 ");
  EXPECT_TRUE(platform.write_output("listing\n").failure.has_value());
  platform.close(data.handle);
  EXPECT_EQ(scratch_.file("ACCAUTO.DAT"), std::string(60, 'r'))
      << (same_value ? "the data file had the closed handle's value" : "");
}

TEST_F(WindowsPlatformTest, LogKeepsWhatItHoldsAndTakesEachLineWholeAtItsEnd) {
  fixtures::expect_logs_keep_and_append(platform_, scratch_);
}

TEST_F(WindowsPlatformTest, LogIsHeldByOneHandleAtATime) {
  fixtures::expect_log_held_by_one_handle_at_a_time(platform_, scratch_);
}

TEST_F(WindowsPlatformTest, LogIsToldApartFromOtherFilesAndFolders) {
  fixtures::expect_names_told_apart(platform_, scratch_);
}

// A file of the scratch folder is not the console.
TEST_F(WindowsPlatformTest, LogOnAFileIsNotTheConsole) {
  scratch_.put_file("RUN.LOG", "");
  const Opened log = platform_.open_log(scratch_.path("RUN.LOG"));
  ASSERT_EQ(log.failure, std::nullopt);
  EXPECT_FALSE(platform_.is_console(log.handle));
  platform_.close(log.handle);
}

// Entering a folder changes where names are opened from; a name that is no folder fails,
// and the current folder stays.
TEST(WindowsPlatformFolderTest, EnteringAFolderOrFailingToLeavesTheCurrentOneKnown) {
  const fixtures::ScratchFolder scratch(fixtures::ScratchFolder::Enter::yes);
  fs::create_directory(scratch.path("BOOKS"));
  scratch.put_file("BOOKS\\ACCMST.DAT", "in the folder");
  scratch.put_file("FILE", "");
  const fs::path start = fs::current_path();
  WindowsPlatform platform;
  EXPECT_EQ(kind_of(platform.enter_folder("MISSING")), system(SystemFailure::file_not_found));
  EXPECT_EQ(kind_of(platform.enter_folder("MISSING\\BOOKS")),
            system(SystemFailure::path_not_found));
  EXPECT_EQ(kind_of(platform.enter_folder("FILE")), system(SystemFailure::not_a_folder));
  EXPECT_EQ(fs::current_path(), start);

  fixtures::expect_enters(platform, "BOOKS", "in the folder");
}

// Names in other scripts reach the file system as typed, and the current folder's path comes
// back in UTF-8, however long.
TEST(WindowsPlatformFolderTest, NamesInAnyScriptAndPathsOfAnyLength) {
  const fixtures::ScratchFolder scratch(fixtures::ScratchFolder::Enter::yes);
  const std::string greek = "\xCE\xB2\xCE\xB9\xCE\xB2\xCE\xBB\xCE\xAF\xCE\xB1";  // βιβλία
  const std::string cyrillic = "\xD0\xBB\xD0\xBE\xD0\xB3.log";                   // лог.log
  // Folders of 60 characters each, six deep: a path of more than 360.
  std::string deep = greek;
  for (int i = 0; i < 6; ++i) deep += "\\" + std::string(59, static_cast<char>('a' + i)) + "z";
  ASSERT_TRUE(fs::create_directories(fs::path(*utf16_of(deep))));

  WindowsPlatform platform;
  const Opened log = platform.open_log(cyrillic);
  ASSERT_EQ(log.failure, std::nullopt);
  EXPECT_EQ(platform.append(log.handle, "line\n").count, 5U);
  platform.close(log.handle);
  std::ifstream written(fs::path(L"\u043b\u043e\u0433.log"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "line\n");

  const std::optional<std::string> start = platform.current_folder_path();
  ASSERT_TRUE(start.has_value());
  EXPECT_EQ(platform.enter_folder(deep), std::nullopt);
  const std::optional<std::string> entered = platform.current_folder_path();
  ASSERT_TRUE(entered.has_value());
  EXPECT_EQ(*entered, *start + "\\" + deep);
  EXPECT_GT(entered->size(), 360U);
  const Opened created = platform.create_new("ACCAUTO.DAT");
  ASSERT_EQ(created.failure, std::nullopt);
  platform.close(created.handle);
  EXPECT_TRUE(fs::exists(fs::path(*utf16_of(*entered + "\\ACCAUTO.DAT"))));
  EXPECT_TRUE(is_folder(platform, *start + "\\" + greek));
  EXPECT_EQ(platform.enter_folder(*start), std::nullopt);
}

// Asking whether a file could be created, and looking at what stands under a name, take a
// name in any script as creating and opening do; the question leaves no trace.
TEST(WindowsPlatformFolderTest, CouldCreateAndLookAtTakeNamesInAnyScript) {
  const fixtures::ScratchFolder scratch(fixtures::ScratchFolder::Enter::yes);
  const std::string books = "\xD0\xBA\xD0\xBD\xD0\xB8\xD0\xB3\xD0\xB8";  // книги
  const std::string missing = "\xD0\xBD\xD0\xB5\xD1\x82";                // нет
  ASSERT_TRUE(fs::create_directory(fs::path(*utf16_of(books))));
  std::ofstream(fs::path(*utf16_of(books + "\\ACCMST.DAT")), std::ios::binary) << "1,2,3";

  WindowsPlatform platform;
  EXPECT_EQ(platform.could_create(books + "\\ACCAUTO.DAT"), std::nullopt);
  EXPECT_FALSE(fs::exists(fs::path(*utf16_of(books + "\\ACCAUTO.DAT"))));
  EXPECT_EQ(kind_of(platform.could_create(books + "\\ACCMST.DAT")),
            system(SystemFailure::file_exists));
  EXPECT_EQ(kind_of(platform.could_create(books)), system(SystemFailure::file_exists));
  EXPECT_EQ(kind_of(platform.could_create(missing + "\\ACCAUTO.DAT")),
            kind_of(platform.create_new(missing + "\\ACCAUTO.DAT").failure));
  EXPECT_EQ(kind_of(platform.could_create("\xFF\\ACCAUTO.DAT")), unnamed(ERROR_INVALID_NAME));

  struct Row {
    std::string name;
    NameLook::Kind kind;
    std::uint64_t size;
  };
  const std::vector<Row> rows = {
      {books, NameLook::Kind::folder, 0},
      {books + "\\ACCMST.DAT", NameLook::Kind::file, 5},
      {missing, NameLook::Kind::nothing, 0},
      {"\xFF", NameLook::Kind::nothing, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.name));
    const NameLook look = platform.look_at(row.name);
    EXPECT_EQ(look.kind, row.kind);
    EXPECT_EQ(look.size, row.size);
    EXPECT_FALSE(look.read_only);
  }
}

// A log under a device's name that cannot be opened says so; the null device takes the line
// and keeps nothing.
TEST(WindowsPlatformFolderTest, LogUnderADeviceNameThatCannotBeOpenedIsToldSo) {
  const fixtures::ScratchFolder scratch(fixtures::ScratchFolder::Enter::yes);
  WindowsPlatform platform;
  const Opened console = platform.open_log("CON");
  // Wine refuses the console as a log, as Windows does; were it opened, it would be closed.
  if (console.failure) {
    EXPECT_EQ(kind_of(console.failure), system(SystemFailure::device_name));
  } else {
    platform.close(console.handle);
  }
  EXPECT_EQ(kind_of(platform.open_log("MISSING\\run.log").failure),
            system(SystemFailure::path_not_found));
  const Opened null = platform.open_log("NUL");
  ASSERT_EQ(null.failure, std::nullopt);
  EXPECT_EQ(platform.append(null.handle, "line\n").count, 5U);
  platform.close(null.handle);
  EXPECT_TRUE(fs::is_empty(fs::current_path()));
}

}  // namespace
}  // namespace accredate::platform
