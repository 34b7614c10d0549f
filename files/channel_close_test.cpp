/*
 * Checks the order of flush and close calls, which failure is reported, and that closing gives
 * everything back. Channels are mostly put into the registry by hand over a fake platform, which
 * records the calls made to it and fails those a test asks it to. The last test goes through
 * open_record_channel instead, because it depends on what a real opening notes about a file it
 * created. The tests share one check that the registry, the byte budget and the fake's handles are
 * all empty afterwards.
 */
#include "files/channel_close.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/channel_registry.h"
#include "files/record_channel.h"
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
using platform::FakePlatform;
using platform::SystemFailure;
using Call = FakePlatform::Call;

// Channels registered straight into the registry, each with a file open on the fake and
// 60 bytes of room in the byte budget.
class ChannelCloseTest : public ::testing::Test {
 protected:
  enum class Kind { text, record, written_record };

  // Closes whatever a test left open, such as channel 2 in the first test, while the registry, the
  // runtime and the fake still exist.
  ~ChannelCloseTest() override { close_all_ignoring_failures(runtime_, channels_); }

  // Empties the named file on the fake and registers a channel for it. A failed ASSERT leaves only
  // this helper, not the calling test. The record's created field is not set here, so these
  // channels do not stand for files that the opening made.
  void open(std::int16_t number, const std::string& name, Kind kind) {
    fake_.files[name] = "";
    const platform::Opened opened = fake_.open_existing(name, platform::Access::read_write);
    ASSERT_EQ(opened.failure, std::nullopt);
    FileChannel channel{number, opened.handle, TextChannelState{}, rt::Room::reserve(runtime_, 60)};
    if (kind != Kind::text) {
      RecordChannelState record;
      record.buffer.resize(60);
      // The flag is set by hand, with no record written, as it alone decides whether closing
      // flushes.
      record.written = kind == Kind::written_record;
      channel.state = std::move(record);
    }
    channels_.add(std::move(channel));
  }

  // The file-service calls made since opening, as "close NAME" and the like.
  std::vector<std::string> calls_after_opening() const {
    // Filters the whole call log, so openings and other calls drop out but flushes and closes from
    // an earlier round would still show.
    std::vector<std::string> out;
    for (const auto& c : fake_.calls) {
      if (c.call == Call::flush) out.push_back("flush " + c.name);
      if (c.call == Call::close) out.push_back("close " + c.name);
    }
    return out;
  }

  void expect_all_gone() {
    EXPECT_TRUE(channels_.TEST_empty());
    EXPECT_EQ(runtime_.budget().in_use(), 0u) << "every buffer's room is given back";
    EXPECT_EQ(fake_.open_handles(), 0u);
  }

  using Calls = std::vector<std::string>;

  // The order of these members matters: the runtime is built on the fake, and the registry,
  // declared last, is destroyed first.
  FakePlatform fake_;
  rt::Runtime runtime_{fake_};
  ChannelRegistry channels_;
};

TEST_F(ChannelCloseTest, ClosingANumberThatIsNotOpenDoesNothing) {
  // Another channel is open, so closing the wrong one would show in the call count or in the
  // lookup of channel 2.
  open(2, "A.DAT", Kind::written_record);
  const std::size_t calls = fake_.file_calls();
  EXPECT_EQ(error_of([&] { close_channel(runtime_, channels_, 1); }), 0);
  EXPECT_EQ(fake_.file_calls(), calls);
  EXPECT_NE(channels_.find(2), nullptr);
}

TEST_F(ChannelCloseTest, OnlyAWrittenRecordChannelIsFlushedBeforeClosing) {
  open(1, "T.DAT", Kind::text);
  open(2, "R.DAT", Kind::record);
  open(3, "W.DAT", Kind::written_record);
  for (std::int16_t n : std::initializer_list<std::int16_t>{1, 2, 3})
    EXPECT_EQ(error_of([&] { close_channel(runtime_, channels_, n); }), 0);
  EXPECT_EQ(calls_after_opening(),
            (Calls{"close T.DAT", "close R.DAT", "flush W.DAT", "close W.DAT"}));
  expect_all_gone();
}

// A failed flush must not skip the close, and the channel must be gone by the time the error is
// raised. When both fail, the seek error from the flush is already held, so the denied close is
// dropped and the result is medium_failure, not access_denied.
TEST_F(ChannelCloseTest, AFailureWhileClosingStillClosesAndReleasesThenReports) {
  struct Case {
    const char* name;
    std::optional<Failure> flush_failure;
    std::optional<Failure> close_failure;
    int error;
  };
  const Failure seek = Failure::device(DeviceFailure::seek_error);
  const Failure denied = Failure::system(SystemFailure::access_denied);
  const std::vector<Case> cases = {
      {"close fails", std::nullopt, denied, error::access_denied},
      {"flush fails", seek, std::nullopt, error::medium_failure},
      {"both fail: the flush's failure counts", seek, denied, error::medium_failure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rounds share one fake, so without this the second round would see four calls instead of
    // two.
    fake_.calls.clear();
    open(2, "W.DAT", Kind::written_record);
    if (c.flush_failure) fake_.fail_next(Call::flush, *c.flush_failure);
    if (c.close_failure) fake_.fail_next(Call::close, *c.close_failure);
    EXPECT_EQ(error_of([&] { close_channel(runtime_, channels_, 2); }), c.error);
    EXPECT_EQ(calls_after_opening(), (Calls{"flush W.DAT", "close W.DAT"}));
    expect_all_gone();
  }
}

// The numbers are opened as 2, 1, 3, so the expected calls tell the order of opening from the
// order of numbers. Both failures fall on B.DAT: its flush gives write_protected, which is kept,
// and its close gives path_not_found, which is dropped. A.DAT and C.DAT must still be closed
// before the error is raised.
TEST_F(ChannelCloseTest, CloseAllGoesOnAfterAFailureAndReportsTheFirstAtTheEnd) {
  open(2, "B.DAT", Kind::written_record);
  open(1, "A.DAT", Kind::text);
  open(3, "C.DAT", Kind::text);
  fake_.fail_next(Call::flush, Failure::device(DeviceFailure::write_protected));
  fake_.fail_next(Call::close, Failure::system(SystemFailure::path_not_found));
  EXPECT_EQ(error_of([&] { close_all_channels(runtime_, channels_); }), error::write_protected);
  EXPECT_EQ(calls_after_opening(),
            (Calls{"flush B.DAT", "close B.DAT", "close A.DAT", "close C.DAT"}));
  expect_all_gone();
}

TEST_F(ChannelCloseTest, CloseAllWithoutFailuresRaisesNothing) {
  open(2, "B.DAT", Kind::written_record);
  open(1, "A.DAT", Kind::text);
  EXPECT_EQ(error_of([&] { close_all_channels(runtime_, channels_); }), 0);
  expect_all_gone();
}

TEST_F(ChannelCloseTest, TheEndOfTheRunClosesAllInOrderOfOpeningIgnoringFailures) {
  open(2, "B.DAT", Kind::written_record);
  open(1, "A.DAT", Kind::text);
  // The flush goes on failing, yet the loop must still end and close both channels, because
  // removal does not depend on success.
  fake_.fail_next(Call::flush, Failure::device(DeviceFailure::general_failure),
                  FakePlatform::Persistence::from_then_on);
  EXPECT_EQ(error_of([&] { close_all_ignoring_failures(runtime_, channels_); }), 0);
  EXPECT_EQ(calls_after_opening(), (Calls{"flush B.DAT", "close B.DAT", "close A.DAT"}));
  expect_all_gone();
}

// Removal takes three things together: the opening created the file, no record went through the
// channel, and the file is still empty under its only name. Each later case changes one condition
// of the first, and in each of them the file stays.
TEST_F(ChannelCloseTest, TheEndOfTheRunRemovesOnlyAnUnwrittenEmptyFileItCreatedItself) {
  struct Case {
    const char* name;
    bool there_before;    // the file was there when the channel was opened
    bool write_a_record;  // a record was written through the channel
    const char* added;    // bytes another process put into the file
    bool second_name;     // the file has a second name
    bool removal_fails;   // the platform fails the removing close
    bool normal_end;      // the channels are closed as a run that ends well closes them
    bool kept;
  };
  const std::vector<Case> cases = {
      {"created, nothing written", false, false, "", false, false, false, false},
      {"created, a record written", false, true, "", false, false, false, true},
      {"there before, empty", true, false, "", false, false, false, true},
      {"created, then written by another process", false, false, "x", false, false, false, true},
      {"created, then given a second name", false, false, "", true, false, false, true},
      {"created, the removal fails", false, false, "", false, true, false, true},
      {"created, the run ends well", false, false, "", false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A file kept by the case before would make the next opening find it there, and nothing would
    // count as created.
    fake_.files.clear();
    fake_.other_names.clear();
    if (c.there_before) fake_.files["R.DAT"] = "";
    const RecordChannelHandle channel = open_record_channel(runtime_, channels_, 2, "R.DAT", 60);
    if (c.write_a_record) write_record(runtime_, channel, 1);
    // The bytes go in behind the channel's back, so it still counts as unwritten and the removing
    // close is tried; only the file's content can save it.
    fake_.files["R.DAT"] += c.added;
    if (c.second_name) fake_.other_names["R.DAT"] = "S.DAT";
    if (c.removal_fails) {
      fake_.fail_next(Call::close_removing_if_empty, Failure::system(SystemFailure::access_denied));
    }
    if (c.normal_end) {
      // The reporting close has no removal step, so even an empty file that the run created stays.
      EXPECT_EQ(error_of([&] { close_all_channels(runtime_, channels_); }), 0);
    } else {
      EXPECT_EQ(error_of([&] { close_all_ignoring_failures(runtime_, channels_); }), 0);
    }
    EXPECT_EQ(fake_.files.contains("R.DAT"), c.kept);
    // This holds for the failed removal too: the file stays, but its handle, its room and its
    // place in the registry are released.
    expect_all_gone();
  }
}

}  // namespace
}  // namespace accredate::files
