/*
 * Checks the in-memory platform that other tests run on: which calls its failure plans hit, and
 * how its files, folders and size limit behave. A test sets up the fake's public state, such as
 * its files, its folders and any planned failure, makes calls, and then compares the returned
 * failures, the stored bytes and the record of calls. File-service calls share one running count
 * that starts with the fake, so the fixture's own opening of F.DAT shifts the number of each later
 * call by one. Plans therefore have to be set before the call they are meant for, and counts read
 * before a further call is made.
 */
#include "testing/fake_platform.h"

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace accredate::platform {
namespace {

using Call = FakePlatform::Call;
using Persistence = FakePlatform::Persistence;

const Failure kDenied = Failure::system(SystemFailure::access_denied);
const Failure kNotReady = Failure::device(DeviceFailure::drive_not_ready);

// The result is a view that owns nothing. With a literal, as in `bytes_of("XY")`, the temporary
// string lives only to the end of the full expression, so pass the result straight to a call and
// don't store it.
std::span<const std::byte> bytes_of(const std::string& s) {
  return std::as_bytes(std::span(s.data(), s.size()));
}

// A fake with one file open for reading and writing (file call 1).
struct OneOpenFile {
  FakePlatform fake;
  FileHandle file;

  OneOpenFile() {
    fake.files["F.DAT"] = "abcdef";
    file = fake.open_existing("F.DAT", Access::read_write).handle;
  }
  // Makes one read of 2 bytes at 0 and says whether it failed with `failure`.
  bool read_fails_with(const Failure& failure) {
    // Each check is itself a file call: it moves the count and can use up a plan. A read that
    // fails for another reason also gives false.
    std::byte into[2];
    return fake.read_at(file, 0, into).failure == failure;
  }
};

TEST(FakePlatformPlanTest, NthCallCountsFileCallsOnlyAndFailsOnce) {
  OneOpenFile f;
  // The number counts from the fake's first file call, not from this line. The fixture's open was
  // call 1, so 3 means the second read below.
  f.fake.fail_file_call(3, kNotReady);
  f.fake.local_time();  // not a file-service call: does not move the count
  f.fake.write_console("x");
  EXPECT_FALSE(f.read_fails_with(kNotReady));  // call 2
  EXPECT_TRUE(f.read_fails_with(kNotReady));   // call 3
  EXPECT_FALSE(f.read_fails_with(kNotReady));  // call 4: the plan was used up
  // One open and three reads; the read that failed is counted like the others.
  EXPECT_EQ(f.fake.file_calls(), 4u);
}

// Makes one call of `kind` on the open file `file` (a switch, so that a new kind of call
// must be added here).
void make_call(FakePlatform& fake, FileHandle file, Call kind) {
  std::byte into[1];
  switch (kind) {
    case Call::open_existing:
      fake.open_existing("F.DAT", Access::read_only);
      return;
    case Call::create_new:
      fake.create_new("NEW.DAT");
      return;
    case Call::could_create:
      fake.could_create("NEW.DAT");
      return;
    case Call::read_next:
      fake.read_next(file, into);
      return;
    case Call::read_at:
      fake.read_at(file, 0, into);
      return;
    case Call::write_at:
      fake.write_at(file, 0, bytes_of("Z"));
      return;
    case Call::flush:
      fake.flush(file);
      return;
    case Call::close:
      fake.close(file);
      return;
    case Call::close_removing_if_empty:
      fake.close_removing_if_empty(file, "F.DAT");
      return;
    case Call::enter_folder:
      fake.enter_folder("SUB");
      return;
    case Call::take_folder_owner_identity:
      fake.take_folder_owner_identity();
      return;
    case Call::open_log:
      fake.open_log("RUN.LOG");
      return;
    // This kind has no method of its own: `open_log` records it instead of `open_log` when given
    // the standard output's name.
    case Call::open_stream_log:
      fake.open_log(kStandardOutputName);
      return;
    case Call::append:
      fake.append(file, "line\n");
      return;
    case Call::hold_log:
      fake.hold_log(file);
      return;
    case Call::write_output:
      fake.write_output("x");
      return;
    case Call::local_time:
      fake.local_time();
      return;
    case Call::write_console:
      fake.write_console("x");
      return;
    case Call::is_same_file:
      fake.is_same_file(file, "F.DAT");
      return;
    case Call::current_folder_path:
      fake.current_folder_path();
      return;
    case Call::last_byte:
      fake.last_byte(file);
      return;
    case Call::look_at:
      fake.look_at("F.DAT");
      return;
    case Call::whole_append_size:
      fake.whole_append_size(file);
      return;
    case Call::file_size:
      fake.file_size(file);
      return;
  }
}

// The file-service calls are exactly those that a plan can fail: each one is numbered and
// fails as planned, and no other call is numbered, fails or uses up a plan.
TEST(FakePlatformPlanTest, PlansHitTheFileServicesAndNoOtherCall) {
  for (int k = 0; k <= static_cast<int>(Call::look_at); ++k) {
    const Call kind = static_cast<Call>(k);
    SCOPED_TRACE(k);
    // Each kind gets a fresh fixture, because the call before may have closed the handle or used
    // up the plan.
    OneOpenFile f;
    f.fake.folders.insert("SUB");
    f.fake.fail_file_call(2, kNotReady);
    make_call(f.fake, f.file, kind);
    // Guards the mapping in `make_call`: the checks below mean nothing if a different kind was
    // recorded.
    ASSERT_EQ(f.fake.calls.back().call, kind);
    const bool file_service = FakePlatform::is_file_service(kind);
    // Read the count before the next line, whose read adds a call. A file service is call 2 and
    // takes the plan, so that read is call 3 and does not meet it; after any other kind the read
    // is call 2 and does.
    EXPECT_EQ(f.fake.file_calls(), file_service ? 2u : 1u);
    EXPECT_EQ(f.read_fails_with(kNotReady), !file_service) << "the plan is left for call 2";
  }
}

TEST(FakePlatformPlanTest, NextOfAKindSkipsOtherKinds) {
  OneOpenFile f;
  f.fake.fail_next(Call::write_at, kDenied);
  EXPECT_FALSE(f.read_fails_with(kDenied));
  EXPECT_EQ(f.fake.flush(f.file), std::nullopt);
  const Transfer failed = f.fake.write_at(f.file, 0, bytes_of("XY"));
  EXPECT_EQ(failed.failure, kDenied);
  EXPECT_EQ(failed.count, 0u);
  EXPECT_EQ(f.fake.files["F.DAT"], "abcdef") << "a failed write stores nothing";
  // The same write now succeeds, which shows that a plan made without a persistence is spent by
  // one failure.
  EXPECT_EQ(f.fake.write_at(f.file, 0, bytes_of("XY")).failure, std::nullopt);
  EXPECT_EQ(f.fake.files["F.DAT"], "XYcdef");
}

TEST(FakePlatformPlanTest, FromThenOnFailsEveryLaterFileCall) {
  OneOpenFile f;
  // The kind only chooses where the failing starts. From that read on, calls of other kinds fail
  // too, with the same failure.
  f.fake.fail_next(Call::read_at, kNotReady, Persistence::from_then_on);
  EXPECT_EQ(f.fake.flush(f.file), std::nullopt) << "before the planned call";
  EXPECT_TRUE(f.read_fails_with(kNotReady));
  EXPECT_TRUE(f.read_fails_with(kNotReady));
  EXPECT_EQ(f.fake.write_at(f.file, 0, bytes_of("Z")).failure, kNotReady);
  EXPECT_EQ(f.fake.open_existing("F.DAT", Access::read_only).failure, kNotReady);
  EXPECT_EQ(f.fake.close(f.file), kNotReady);
  EXPECT_EQ(f.fake.open_handles(), 0u) << "a failed close still lets the handle go";
  EXPECT_EQ(f.fake.files["F.DAT"], "abcdef");
}

TEST(FakePlatformPlanTest, FailedOpeningOrCreatingLeavesNoFileAndNoHandle) {
  // Starts from a bare fake, not `OneOpenFile`, so that the handle count of 0 and the single
  // recorded call below are exact.
  FakePlatform fake;
  fake.fail_next(Call::create_new, kDenied);
  const Opened created = fake.create_new("NEW.DAT");
  EXPECT_EQ(created.failure, kDenied);
  EXPECT_FALSE(fake.files.contains("NEW.DAT"));
  EXPECT_EQ(fake.open_handles(), 0u);
  // Stops the test here if nothing was recorded, since the next lines index the first record. A
  // failed call is recorded too, with its name.
  ASSERT_EQ(fake.calls.size(), 1u);
  EXPECT_EQ(fake.calls[0].call, Call::create_new);
  EXPECT_EQ(fake.calls[0].name, "NEW.DAT");
}

TEST(FakePlatformFilesTest, OpeningSortsMissingFoldersAndReadOnlyFiles) {
  FakePlatform fake;
  fake.files["RO.DAT"] = "x";
  fake.read_only.insert("RO.DAT");
  fake.folders.insert("DIR");
  EXPECT_EQ(fake.open_existing("NONE.DAT", Access::read_only).failure,
            Failure::system(SystemFailure::file_not_found));
  // A folder's name is answered with access denied, not with file not found.
  EXPECT_EQ(fake.open_existing("DIR", Access::read_only).failure, kDenied);
  EXPECT_EQ(fake.open_existing("RO.DAT", Access::read_write).failure, kDenied);
  EXPECT_EQ(fake.open_existing("RO.DAT", Access::read_only).failure, std::nullopt);
  EXPECT_EQ(fake.create_new("RO.DAT").failure, Failure::system(SystemFailure::file_exists))
      << "never touches an existing file";
  EXPECT_EQ(fake.files["RO.DAT"], "x");
}

TEST(FakePlatformFilesTest, OnlyAFolderCanBeEntered) {
  FakePlatform fake;
  fake.files["F.DAT"] = "x";
  fake.folders.insert("BOOKS");
  EXPECT_EQ(fake.enter_folder("NONE"), Failure::system(SystemFailure::file_not_found));
  EXPECT_EQ(fake.enter_folder("F.DAT"), Failure::system(SystemFailure::not_a_folder));
  EXPECT_EQ(fake.current_folder, "");
  // Planned only after the two refusals above, which are calls of this same kind.
  fake.fail_next(Call::enter_folder, kDenied);
  EXPECT_EQ(fake.enter_folder("BOOKS"), kDenied);
  EXPECT_EQ(fake.enter_folder("BOOKS"), std::nullopt);
  EXPECT_EQ(fake.current_folder, "BOOKS");
  // Two refusals, the planned failure and the success: a refused call is numbered as well.
  EXPECT_EQ(fake.file_calls(), 4u);
}

TEST(FakePlatformFilesTest, FileSizeLimitStopsAWriteShortWithoutAFailure) {
  struct Case {
    std::uint64_t offset;
    std::string bytes;
    std::size_t stored;
    std::string file_after;
  };
  // The cases share one file and run in order, each starting from the `file_after` of the one
  // before. In the second, 6 bytes at offset 2 meet the limit of 6, so 4 fit and "1234" becomes
  // "12abcd".
  const std::vector<Case> cases = {
      {0, "1234", 4, "1234"},      // within the limit
      {2, "abcdef", 4, "12abcd"},  // crosses it: the part within is stored
      {6, "zz", 0, "12abcd"},      // at the limit
      {9, "zz", 0, "12abcd"},      // beyond it: the file does not grow
  };
  FakePlatform fake;
  fake.file_size_limit = 6;
  const FileHandle file = fake.create_new("F.DAT").handle;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes + " at " + std::to_string(c.offset));
    const Transfer t = fake.write_at(file, c.offset, bytes_of(c.bytes));
    EXPECT_EQ(t.count, c.stored);
    // A short write shows only in its count, so a caller has to compare that with the size it
    // asked for.
    EXPECT_EQ(t.failure, std::nullopt);
    EXPECT_EQ(fake.files["F.DAT"], c.file_after);
  }
}

TEST(FakePlatformFilesTest, TransfersAreRecordedWithOffsetAndSize) {
  OneOpenFile f;
  std::byte into[10];
  // The file has 6 bytes, so a read of 10 at offset 4 gets the last 2.
  const Transfer t = f.fake.read_at(f.file, 4, into);
  EXPECT_EQ(t.count, 2u) << "the end of the file";
  EXPECT_EQ(t.failure, std::nullopt);
  EXPECT_EQ(f.fake.read_at(f.file, 6, into).count, 0u);
  f.fake.write_at(f.file, 8, bytes_of("Q"));
  // Writing at 8 in a file of 6 bytes fills the gap with two zero bytes. The length 9 is given
  // because the string would otherwise end at the first of them.
  EXPECT_EQ(f.fake.files["F.DAT"], std::string("abcdef\0\0Q", 9));
  // The read at the very end, which moved no bytes, is recorded like the other.
  ASSERT_EQ(f.fake.count(Call::read_at), 2u);
  const auto& last = f.fake.calls.back();
  EXPECT_EQ(last.call, Call::write_at);
  EXPECT_EQ(last.name, "F.DAT");
  EXPECT_EQ(last.offset, 8u);
  EXPECT_EQ(last.size, 1u);
}

}  // namespace
}  // namespace accredate::platform
