#include "files/record_channel.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/auto_entry_record.h"
#include "files/channel_close.h"
#include "files/channel_registry.h"
#include "files/failure_table.h"
#include "platform/fake_platform.h"
#include "rt/byte_budget.h"
#include "rt/error_number.h"
#include "rt/run_error_of.h"
#include "rt/runtime.h"
#include "testing/fixtures.h"

namespace accredate::files {
namespace {

namespace error = rt::error;

using fixtures::sample_file;
using fixtures::sample_record;
using fixtures::zeros;
using rt::error_of;

using platform::Failure;
using platform::FakePlatform;
using platform::SystemFailure;
using Call = FakePlatform::Call;

constexpr std::int16_t kChannel = AutoEntryRecord::kChannel;
constexpr std::size_t kLength = AutoEntryRecord::kRecordLength;

// The record as its seven bound fields show it, one after the other.
std::string shown(ChannelRegistry& channels, const std::vector<BoundField>& fields) {
  std::string bytes;
  for (const BoundField& f : fields) bytes += field_bytes(channels, f);
  return bytes;
}

// A run on the fake platform; whatever is left open is closed at the end, as the end of
// the run does.
struct FakeRun {
  explicit FakeRun(std::size_t capacity = rt::ByteBudget::kCapacity) : runtime(fake, capacity) {}
  ~FakeRun() { close_all_ignoring_failures(runtime, channels); }

  std::vector<BoundField> open_entry_file() {
    open_record_channel(runtime, channels, kChannel, AutoEntryRecord::kFileName, kLength);
    return bind_record_fields(runtime, channels, kChannel, AutoEntryRecord::kWidths);
  }
  // The file-service calls made so far, of one kind.
  std::vector<FakePlatform::CallRecord> calls_of(Call kind) const {
    std::vector<FakePlatform::CallRecord> out;
    for (const auto& c : fake.calls) {
      if (c.call == kind) out.push_back(c);
    }
    return out;
  }

  FakePlatform fake;
  rt::Runtime runtime;
  ChannelRegistry channels;
};

// --- Opening -------------------------------------------------------------------------

TEST(RecordChannelOpenTest, ExistingFileIsOpenedNotReadAndNotCreated) {
  FakeRun run;
  run.fake.files["ACCAUTO.DAT"] = sample_file(2) + "tail";
  run.open_entry_file();
  ASSERT_EQ(run.fake.calls.size(), 1u);
  EXPECT_EQ(run.fake.calls[0].call, Call::open_existing);
  EXPECT_EQ(run.fake.calls[0].name, "ACCAUTO.DAT");
  EXPECT_EQ(run.fake.files["ACCAUTO.DAT"], sample_file(2) + "tail");
  ASSERT_NE(run.channels.find(kChannel), nullptr);
  EXPECT_EQ(run.runtime.budget().in_use(), kLength) << "the record buffer's room";
  close_channel(run.runtime, run.channels, kChannel);
  EXPECT_EQ(run.runtime.budget().in_use(), 0u);
}

TEST(RecordChannelOpenTest, MissingFileIsCreatedEmpty) {
  FakeRun run;
  run.open_entry_file();
  EXPECT_EQ(run.calls_of(Call::open_existing).size(), 1u);
  EXPECT_EQ(run.calls_of(Call::create_new).size(), 1u);
  ASSERT_TRUE(run.fake.files.contains("ACCAUTO.DAT"));
  EXPECT_EQ(run.fake.files["ACCAUTO.DAT"], "");
  EXPECT_NE(run.channels.find(kChannel), nullptr);
}

// Two runs started together: the create of one may find the file that the other has just
// made. That file is then opened instead, once; when it is not there after all, or the
// second opening fails too, the run ends with that failure.
TEST(RecordChannelOpenTest, CreateThatFindsTheFileThereOpensItInstead) {
  using Persistence = FakePlatform::Persistence;
  const Failure exists = Failure::system(SystemFailure::file_exists);
  struct Row {
    const char* what;
    bool made_meanwhile;      // the file appears between the opening and the create
    Persistence persistence;  // of the "exists" answer to the create, when planted
    int error;                // 0: opened
  };
  const Row rows[] = {
      {"made by another run meanwhile", true, Persistence::once, 0},
      {"gone again before the second opening", false, Persistence::once, error::file_not_found},
      {"every call answers that it exists", false, Persistence::from_then_on,
       error::system_failure},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FakeRun run;
    if (row.made_meanwhile) {
      run.fake.files["ACCAUTO.DAT"] = sample_file(2);
      run.fake.fail_next(Call::open_existing, Failure::system(SystemFailure::file_not_found));
    } else {
      run.fake.fail_next(Call::create_new, exists, row.persistence);
    }
    std::optional<RecordChannel> opened;
    const auto error = error_of([&] {
      opened.emplace(open_record_channel(run.runtime, run.channels, kChannel,
                                         AutoEntryRecord::kFileName, kLength));
    });
    EXPECT_EQ(run.calls_of(Call::create_new).size(), 1u);
    EXPECT_EQ(run.calls_of(Call::open_existing).size(), 2u) << "opened again once, no more";
    EXPECT_EQ(error, row.error);
    if (row.error != 0) {
      EXPECT_TRUE(run.channels.empty());
      EXPECT_EQ(run.runtime.budget().in_use(), 0u);
      continue;
    }
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(read_record(run.runtime, *opened, 2), kLength);
    EXPECT_EQ(run.fake.files["ACCAUTO.DAT"], sample_file(2)) << "the other run's file is kept";
  }
}

TEST(RecordChannelOpenTest, ReadOnlyFileIsRefusedAndNotCreated) {
  FakeRun run;
  run.fake.files["ACCAUTO.DAT"] = sample_file(1);
  run.fake.read_only.insert("ACCAUTO.DAT");
  EXPECT_EQ(error_of([&] { run.open_entry_file(); }), error::access_denied);
  EXPECT_EQ(run.calls_of(Call::create_new).size(), 0u);
  EXPECT_EQ(run.fake.files["ACCAUTO.DAT"], sample_file(1));
  EXPECT_TRUE(run.channels.empty());
  EXPECT_EQ(run.runtime.budget().in_use(), 0u);
}

// Opened only to be read, the file is never created or written, and a missing one
// reads as an empty file.
TEST(RecordChannelReadOnlyTest, ExistingFileIsReadWithTheCountItHolds) {
  FakeRun run;
  run.fake.files["ACCAUTO.DAT"] = sample_file(2) + sample_record(3).substr(0, 10);
  run.fake.read_only.insert("ACCAUTO.DAT");  // a file nobody may write is fine to read
  open_record_channel(run.runtime, run.channels, kChannel, "accauto.dat", kLength,
                      RecordOpening::read_only);
  const auto fields =
      bind_record_fields(run.runtime, run.channels, kChannel, AutoEntryRecord::kWidths);
  EXPECT_EQ(read_record(run.runtime, run.channels, kChannel, 2), kLength);
  EXPECT_EQ(shown(run.channels, fields), sample_record(2));
  EXPECT_EQ(read_record(run.runtime, run.channels, kChannel, 3), 10u);
  EXPECT_EQ(shown(run.channels, fields), sample_record(3).substr(0, 10) + zeros(50));
  EXPECT_EQ(read_record(run.runtime, run.channels, kChannel, 4), 0u);
  EXPECT_EQ(shown(run.channels, fields), zeros(kLength));

  EXPECT_EQ(error_of([&] { write_record(run.runtime, run.channels, kChannel, 1); }),
            error::access_denied);
  close_channel(run.runtime, run.channels, kChannel);
  EXPECT_TRUE(run.calls_of(Call::write_at).empty());
  EXPECT_TRUE(run.calls_of(Call::flush).empty()) << "a refused write leaves nothing to flush";
  EXPECT_EQ(run.calls_of(Call::close).size(), 1u);
  EXPECT_EQ(run.fake.open_handles(), 0u);
}

TEST(RecordChannelReadOnlyTest, MissingFileIsNotCreatedAndReadsAsEmpty) {
  FakeRun run;
  open_record_channel(run.runtime, run.channels, kChannel, AutoEntryRecord::kFileName, kLength,
                      RecordOpening::read_only);
  const auto fields =
      bind_record_fields(run.runtime, run.channels, kChannel, AutoEntryRecord::kWidths);
  EXPECT_EQ(run.runtime.budget().in_use(), kLength);
  for (const rt::Number n : {1.0L, 1000.0L}) {
    EXPECT_EQ(read_record(run.runtime, run.channels, kChannel, n), 0u);
    EXPECT_EQ(shown(run.channels, fields), zeros(kLength));
  }
  // The record number is still checked.
  EXPECT_EQ(error_of([&] { read_record(run.runtime, run.channels, kChannel, 0); }),
            error::bad_record_number);
  EXPECT_EQ(error_of([&] { write_record(run.runtime, run.channels, kChannel, 1); }),
            error::access_denied);
  close_channel(run.runtime, run.channels, kChannel);
  EXPECT_EQ(run.fake.calls.size(), 1u) << "one open; no creation, read, write or close";
  EXPECT_FALSE(run.fake.files.contains("ACCAUTO.DAT"));
  EXPECT_EQ(run.runtime.budget().in_use(), 0u);
}

TEST(RecordChannelReadOnlyTest, OtherFailuresToOpenEndTheRunAsForAnUpdate) {
  for (const Failure failure : {Failure::system(SystemFailure::access_denied),
                                Failure::system(SystemFailure::path_not_found),
                                Failure::device(platform::DeviceFailure::drive_not_ready)}) {
    FakeRun run;
    run.fake.fail_next(Call::open_existing, failure);
    const auto error = error_of([&] {
      open_record_channel(run.runtime, run.channels, kChannel, AutoEntryRecord::kFileName, kLength,
                          RecordOpening::read_only);
    });
    EXPECT_EQ(error, error_number_for(failure));
    EXPECT_TRUE(run.channels.empty());
    EXPECT_EQ(run.runtime.budget().in_use(), 0u);
  }
}

TEST(RecordChannelOpenTest, NameIsUsedInCapitalsOfAToZOnly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"accauto.dat", "ACCAUTO.DAT"},
      {"ACCAUTO.DAT", "ACCAUTO.DAT"},
      {"sub/Mix-1_z.dat", "SUB/MIX-1_Z.DAT"},
      {"\xc3\xa4q\xe9.dat", "\xc3\xa4Q\xe9.DAT"},  // bytes beyond a to z are not changed
  };
  for (const auto& [given, used] : cases) {
    SCOPED_TRACE(given);
    FakeRun run;
    open_record_channel(run.runtime, run.channels, 2, given, 60);
    ASSERT_FALSE(run.fake.calls.empty());
    EXPECT_EQ(run.fake.calls[0].name, used);
    EXPECT_TRUE(run.fake.files.contains(used));
  }
}

TEST(RecordChannelOpenTest, ArgumentsAreCheckedInOrderBeforeAnyFileCall) {
  struct Case {
    const char* what;
    std::string name;
    std::int16_t length;
    bool number_open;
    std::size_t capacity;
    int error;
  };
  const std::size_t big = rt::ByteBudget::kCapacity;
  const std::vector<Case> cases = {
      {"empty name first", "", 0, true, 0, error::empty_file_name},
      {"then the length", "A.DAT", 0, true, 0, error::bad_argument},
      {"length -1", "A.DAT", -1, false, big, error::bad_argument},
      {"length 32736", "A.DAT", 32736, false, big, error::bad_argument},
      {"then the number", "A.DAT", 60, true, 0, error::channel_already_open},
      {"then the room", "A.DAT", 60, false, 59, error::budget_exhausted},
      {"length 1", "A.DAT", 1, false, 1, 0},
      {"length 32735", "A.DAT", 32735, false, 32735, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeRun run(c.capacity);
    if (c.number_open) {
      run.channels.add(FileChannel{kChannel, {}, RecordAccess{}, {}});
    }
    const std::size_t registered = run.channels.channels().size();
    EXPECT_EQ(error_of([&] {
                open_record_channel(run.runtime, run.channels, kChannel, c.name, c.length);
              }),
              c.error);
    if (c.error != 0) {
      EXPECT_EQ(run.fake.file_calls(), 0u);
      EXPECT_EQ(run.channels.channels().size(), registered);
      EXPECT_EQ(run.runtime.budget().in_use(), 0u);
    } else {
      EXPECT_EQ(run.runtime.budget().in_use(), static_cast<std::size_t>(c.length));
    }
    if (c.number_open) run.channels.remove(kChannel);  // a stand-in with no file to close
  }
}

// --- Failures of the operating system and the device, operation by operation ----------

// The failure table (failure_table_test.cpp) says which error each failure is. Each
// operation on a record channel whose platform call fails must end with that error, for
// every kind of failure, and leave the channel open or closed as its row says.
struct FailingOperation {
  const char* name;
  Call fails;                     // the platform call that fails
  std::vector<Failure> failures;  // the failures that it meets
  bool open_before;               // ACCAUTO.DAT holds two records and is open before
  std::function<void(FakeRun&)> operation;
  bool closes_the_channel;  // the channel is gone and its room given back
};

void PrintTo(const FailingOperation& op, std::ostream* os) { *os << op.name; }

// Every kind of failure but those that `skipped` names: an opening that finds no file
// creates it, and a create that finds one opens it (tested above).
std::vector<Failure> every_failure_but(bool (*skipped)(const Failure&)) {
  std::vector<Failure> failures;
  for (const Failure& f : fixtures::every_failure_kind()) {
    if (!skipped(f)) failures.push_back(f);
  }
  return failures;
}

bool means_exists(const Failure& f) { return f.is(SystemFailure::file_exists); }

const FailingOperation kFailingOperations[] = {
    {"opening", Call::open_existing, every_failure_but(fixtures::means_not_found), false,
     [](FakeRun& run) { run.open_entry_file(); }, true},
    {"creating", Call::create_new, every_failure_but(means_exists), false,
     [](FakeRun& run) { run.open_entry_file(); }, true},
    {"reading", Call::read_at, fixtures::every_failure_kind(), true,
     [](FakeRun& run) { read_record(run.runtime, run.channels, kChannel, 1); }, false},
    {"writing", Call::write_at, fixtures::every_failure_kind(), true,
     [](FakeRun& run) { write_record(run.runtime, run.channels, kChannel, 1); }, false},
    // Record 1 is read and written back unchanged first, so that closing has to flush.
    {"flushing", Call::flush, fixtures::every_failure_kind(), true,
     [](FakeRun& run) { close_all_channels(run.runtime, run.channels); }, true},
    {"closing", Call::close, fixtures::every_failure_kind(), true,
     [](FakeRun& run) { close_channel(run.runtime, run.channels, kChannel); }, true},
};

class FailureReachesItsErrorTest : public ::testing::TestWithParam<FailingOperation> {};

TEST_P(FailureReachesItsErrorTest, EveryFailureKind) {
  const FailingOperation& op = GetParam();
  for (const Failure& failure : op.failures) {
    SCOPED_TRACE(fixtures::describe(failure));
    FakeRun run;
    if (op.open_before) {
      run.fake.files["ACCAUTO.DAT"] = sample_file(2);
      run.open_entry_file();
      if (op.fails == Call::flush) {
        read_record(run.runtime, run.channels, kChannel, 1);
        write_record(run.runtime, run.channels, kChannel, 1);
      }
    }
    run.fake.fail_next(op.fails, failure);
    EXPECT_EQ(error_of([&] { op.operation(run); }), error_number_for(failure));
    if (op.closes_the_channel) {
      EXPECT_EQ(run.channels.find(kChannel), nullptr);
      EXPECT_EQ(run.runtime.budget().in_use(), 0u) << "the buffer's room is given back";
      EXPECT_EQ(run.fake.open_handles(), 0u);
    } else {
      EXPECT_NE(run.channels.find(kChannel), nullptr) << "left open for the end of the run";
    }
    if (op.open_before) {
      EXPECT_EQ(run.fake.files["ACCAUTO.DAT"], sample_file(2)) << "the file is not changed";
    } else {
      EXPECT_EQ(run.calls_of(Call::create_new).size(), op.fails == Call::create_new ? 1u : 0u);
      EXPECT_FALSE(run.fake.files.contains("ACCAUTO.DAT")) << "nothing is created";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, FailureReachesItsErrorTest,
                         ::testing::ValuesIn(kFailingOperations),
                         [](const ::testing::TestParamInfo<FailingOperation>& info) {
                           return std::string(info.param.name);
                         });

// A failure that says the file is not there makes opening create the file instead.
TEST(RecordChannelOpenTest, AFailureThatSaysNotFoundCreatesTheFile) {
  for (const Failure& failure : fixtures::every_failure_kind()) {
    if (!fixtures::means_not_found(failure)) continue;
    SCOPED_TRACE(fixtures::describe(failure));
    FakeRun run;
    run.fake.fail_next(Call::open_existing, failure);
    EXPECT_EQ(error_of([&] { run.open_entry_file(); }), 0);
    EXPECT_EQ(run.calls_of(Call::create_new).size(), 1u);
    EXPECT_NE(run.channels.find(kChannel), nullptr);
    EXPECT_EQ(run.fake.files["ACCAUTO.DAT"], "");
  }
}

// --- Binding -------------------------------------------------------------------------

TEST(RecordChannelBindTest, EntryRecordFieldsAreViewsOntoTheBuffer) {
  FakeRun run;
  run.fake.files["ACCAUTO.DAT"] = sample_file(2);
  open_record_channel(run.runtime, run.channels, kChannel, "ACCAUTO.DAT", kLength);
  read_record(run.runtime, run.channels, kChannel, 2);
  const std::size_t calls = run.fake.file_calls();

  const std::vector<BoundField> fields =
      bind_record_fields(run.runtime, run.channels, kChannel, AutoEntryRecord::kWidths);
  ASSERT_EQ(fields.size(), AutoEntryRecord::kFieldCount);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fields[i].channel, kChannel);
    EXPECT_EQ(fields[i].view.offset, AutoEntryRecord::kOffsets[i]);
    EXPECT_EQ(fields[i].view.width, AutoEntryRecord::kWidths[i]);
  }
  EXPECT_EQ(run.fake.file_calls(), calls) << "binding reads nothing";
  EXPECT_EQ(shown(run.channels, fields), sample_record(2)) << "nor changes the buffer";

  // A view, not a copy: the next read shows through every field.
  read_record(run.runtime, run.channels, kChannel, 1);
  EXPECT_EQ(shown(run.channels, fields), sample_record(1));
}

TEST(RecordChannelBindTest, FieldsMustFitTheRecord) {
  struct Case {
    std::vector<std::size_t> widths;
    int error;
  };
  const std::vector<Case> cases = {
      {{60}, 0},
      {{30, 30, 0}, 0},
      {{61}, error::fields_too_long},
      {{10, 4, 9, 2, 3, 24, 9}, error::fields_too_long},
      {{0, std::numeric_limits<std::size_t>::max()}, error::fields_too_long},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.widths));
    FakeRun run;
    open_record_channel(run.runtime, run.channels, kChannel, "ACCAUTO.DAT", kLength);
    EXPECT_EQ(error_of([&] { bind_record_fields(run.runtime, run.channels, kChannel, c.widths); }),
              c.error);
  }
}

TEST(RecordChannelBindTest, ASecondBindingStartsFromTheFirstByteAgain) {
  FakeRun run;
  run.fake.files["ACCAUTO.DAT"] = sample_file(1);
  const std::vector<BoundField> first = run.open_entry_file();
  const std::array<std::size_t, 1> whole{60};
  const std::vector<BoundField> second =
      bind_record_fields(run.runtime, run.channels, kChannel, whole);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].view.offset, 0u);
  read_record(run.runtime, run.channels, kChannel, 1);
  EXPECT_EQ(field_bytes(run.channels, second[0]), sample_record(1));
  EXPECT_EQ(shown(run.channels, first), sample_record(1)) << "the first binding stays";
}

// --- Channels that are not open record channels --------------------------------------

TEST(RecordChannelKindTest, OnlyAnOpenRecordChannelServesRecords) {
  FakeRun run;
  const std::vector<BoundField> fields = run.open_entry_file();
  run.channels.add(FileChannel{1, {}, TextAccess{}, {}});  // a text channel
  const std::array<std::size_t, 1> width{4};
  for (const std::int16_t number : {std::int16_t{1}, std::int16_t{3}}) {
    SCOPED_TRACE(number);
    const std::size_t calls = run.fake.file_calls();
    EXPECT_EQ(error_of([&] { bind_record_fields(run.runtime, run.channels, number, width); }),
              error::wrong_channel);
    EXPECT_EQ(error_of([&] { read_record(run.runtime, run.channels, number, 1); }),
              error::wrong_channel);
    EXPECT_EQ(error_of([&] { write_record(run.runtime, run.channels, number, 1); }),
              error::wrong_channel);
    EXPECT_EQ(error_of([&] {
                assign_left(run.runtime, run.channels, {number, {0, 4}}, "x");
              }),
              error::wrong_channel);
    EXPECT_EQ(field_bytes(run.channels, {number, {0, 4}}), "");
    EXPECT_EQ(run.fake.file_calls(), calls);
  }
  run.channels.remove(1);

  // After closing, the fields of the channel are tied to nothing.
  close_channel(run.runtime, run.channels, kChannel);
  EXPECT_EQ(field_bytes(run.channels, fields[0]), "");
  EXPECT_EQ(error_of([&] { assign_left(run.runtime, run.channels, fields[0], "x"); }),
            error::wrong_channel);
}

// --- Record numbers ------------------------------------------------------------------

struct RecordNumberCase {
  const char* what;
  rt::Number number;
  std::optional<std::uint64_t> offset;  // where the record begins, or...
  int error;                            // ...the error that refuses the number
};

const std::vector<RecordNumberCase> kRecordNumbers = {
    {"1", 1, 0, 0},
    {"1.5 rounds to even 2", 1.5L, 60, 0},
    {"2.5 rounds to even 2", 2.5L, 60, 0},
    {"3.5 rounds to even 4", 3.5L, 180, 0},
    {"2.4", 2.4L, 60, 0},
    {"0.5 rounds to even 0", 0.5L, std::nullopt, error::bad_record_number},
    {"0", 0, std::nullopt, error::bad_record_number},
    {"-0.4 rounds to 0", -0.4L, std::nullopt, error::bad_record_number},
    {"-1", -1, std::nullopt, error::bad_record_number},
    {"71,582,788: the last whole record below 2^32", 71582788, 4294967220u, 0},
    {"71,582,788.5 rounds to even 71,582,788", 71582788.5L, 4294967220u, 0},
    {"71,582,789", 71582789, std::nullopt, error::bad_record_number},
    {"2^31 - 1", 2147483647, std::nullopt, error::bad_record_number},
    {"2^31 - 0.5 rounds to 2^31: does not fit", 2147483647.5L, std::nullopt, error::does_not_fit},
    {"three thousand million", 3e9L, std::nullopt, error::does_not_fit},
    {"minus three thousand million", -3e9L, std::nullopt, error::does_not_fit},
    {"not a number", std::numeric_limits<rt::Number>::quiet_NaN(), std::nullopt,
     error::does_not_fit},
    {"infinity", std::numeric_limits<rt::Number>::infinity(), std::nullopt, error::does_not_fit},
};

TEST(RecordNumberTest, ReadingTakesTheRecordAtItsNumber) {
  for (const RecordNumberCase& c : kRecordNumbers) {
    SCOPED_TRACE(c.what);
    FakeRun run;
    run.fake.files["ACCAUTO.DAT"] = sample_file(4);
    run.open_entry_file();
    EXPECT_EQ(error_of([&] { read_record(run.runtime, run.channels, kChannel, c.number); }),
              c.error);
    EXPECT_EQ(run.runtime.pending_fault(), 0) << "a fault is reported once";
    const auto reads = run.calls_of(Call::read_at);
    if (c.offset) {
      ASSERT_EQ(reads.size(), 1u);
      EXPECT_EQ(reads[0].offset, *c.offset);
      EXPECT_EQ(reads[0].size, kLength);
    } else {
      EXPECT_TRUE(reads.empty());
      EXPECT_NE(run.channels.find(kChannel), nullptr);
    }
  }
}

TEST(RecordNumberTest, WritingPutsTheRecordAtItsNumber) {
  for (const RecordNumberCase& c : kRecordNumbers) {
    SCOPED_TRACE(c.what);
    FakeRun run;
    run.open_entry_file();
    // A limit keeps the far records from being stored in memory; their write stops short.
    run.fake.file_size_limit = 1000;
    const int expected = c.offset && *c.offset + kLength > 1000 ? error::medium_full : c.error;
    EXPECT_EQ(error_of([&] { write_record(run.runtime, run.channels, kChannel, c.number); }),
              expected);
    const auto writes = run.calls_of(Call::write_at);
    if (c.offset) {
      ASSERT_EQ(writes.size(), 1u);
      EXPECT_EQ(writes[0].offset, *c.offset);
      EXPECT_EQ(writes[0].size, kLength);
    } else {
      EXPECT_TRUE(writes.empty());
    }
  }
}

// The channel that opening returns takes whole record numbers: each one that the table
// holds reads and writes as it does through the registry, with the same errors.
TEST(RecordNumberTest, TheChannelOpenedTakesWholeNumbersAsTheRegistryDoes) {
  for (const RecordNumberCase& c : kRecordNumbers) {
    if (c.number != std::trunc(c.number) || std::fabs(c.number) > 2147483647) continue;
    SCOPED_TRACE(c.what);
    const auto n = static_cast<std::int32_t>(c.number);
    FakeRun run;
    run.fake.files["ACCAUTO.DAT"] = sample_file(4);
    run.fake.file_size_limit = 1000;
    const RecordChannel channel = open_record_channel(run.runtime, run.channels, kChannel,
                                                      AutoEntryRecord::kFileName, kLength);
    EXPECT_EQ(error_of([&] { read_record(run.runtime, channel, n); }), c.error);
    const int write_error = c.offset && *c.offset + kLength > 1000 ? error::medium_full : c.error;
    EXPECT_EQ(error_of([&] { write_record(run.runtime, channel, n); }), write_error);
    for (const Call kind : {Call::read_at, Call::write_at}) {
      const auto transfers = run.calls_of(kind);
      ASSERT_EQ(transfers.size(), c.offset ? 1u : 0u);
      if (c.offset) {
        EXPECT_EQ(transfers[0].offset, *c.offset);
      }
    }
  }
}

TEST(RecordNumberTest, TheLargestNumberDependsOnTheRecordLength) {
  struct Case {
    std::int16_t length;
    rt::Number number;
    int error;
  };
  const std::vector<Case> cases = {
      {1, 2147483647, 0},  // every positive 32-bit number
      {4, 1073741823, 0},
      {4, 1073741824, error::bad_record_number},  // its end would be exactly 2^32
      {32735, 131204, 0},
      {32735, 131205, error::bad_record_number},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " bytes, record " + std::to_string(c.number));
    FakeRun run;
    open_record_channel(run.runtime, run.channels, 1, "F.DAT", c.length);
    EXPECT_EQ(error_of([&] { read_record(run.runtime, run.channels, 1, c.number); }), c.error);
  }
}

// --- Reading, assigning and writing on the fake --------------------------------------

TEST(RecordTransferTest, ReadIsOneTransferThatReplacesTheWholeBuffer) {
  FakeRun run;
  run.fake.files["ACCAUTO.DAT"] = sample_file(3);
  const std::vector<BoundField> fields = run.open_entry_file();
  read_record(run.runtime, run.channels, kChannel, 2);
  EXPECT_EQ(shown(run.channels, fields), sample_record(2));

  const std::size_t calls = run.fake.calls.size();
  read_record(run.runtime, run.channels, kChannel, 4);  // wholly beyond the end
  ASSERT_EQ(run.fake.calls.size(), calls + 1) << "one call, nothing else";
  EXPECT_EQ(run.fake.calls.back().call, Call::read_at);
  EXPECT_EQ(shown(run.channels, fields), zeros(kLength));
  EXPECT_EQ(run.fake.files["ACCAUTO.DAT"], sample_file(3)) << "reading never extends the file";
}

TEST(RecordTransferTest, WriteIsOneTransferOfTheWholeBufferWhichStaysAsItWas) {
  FakeRun run;
  run.fake.files["ACCAUTO.DAT"] = sample_file(3);
  const std::vector<BoundField> fields = run.open_entry_file();
  read_record(run.runtime, run.channels, kChannel, 2);
  assign_left(run.runtime, run.channels, fields[AutoEntryRecord::entry_date], "04-10-2026");
  const std::size_t calls = run.fake.calls.size();
  write_record(run.runtime, run.channels, kChannel, 2);
  ASSERT_EQ(run.fake.calls.size(), calls + 1) << "one call, no flush, nothing else";
  EXPECT_EQ(run.fake.calls.back().call, Call::write_at);
  std::string record = sample_record(2);
  record.replace(0, 10, "04-10-2026");
  EXPECT_EQ(run.fake.files["ACCAUTO.DAT"], sample_record(1) + record + sample_record(3));
  EXPECT_EQ(shown(run.channels, fields), record);
  EXPECT_TRUE(std::get<RecordAccess>(run.channels.find(kChannel)->access).written);
}

TEST(RecordTransferTest, AShortWriteWithoutAFailureIsError61) {
  FakeRun run;
  run.fake.files["ACCAUTO.DAT"] = sample_file(1);
  run.fake.file_size_limit = 90;
  run.open_entry_file();
  read_record(run.runtime, run.channels, kChannel, 1);
  EXPECT_EQ(error_of([&] { write_record(run.runtime, run.channels, kChannel, 2); }),
            error::medium_full);
  EXPECT_NE(run.channels.find(kChannel), nullptr) << "left open for the end of the run";
  EXPECT_EQ(run.fake.files["ACCAUTO.DAT"].size(), 90u);
}

TEST(RecordTransferTest, AssignLeftFillsTheFieldAndNothingElse) {
  struct Case {
    AutoEntryRecord::Field field;
    std::string text;
    std::string field_after;
  };
  const std::vector<Case> cases = {
      {AutoEntryRecord::entry_date_text, "abc", "abc      "},
      {AutoEntryRecord::entry_date, "123456789012", "1234567890"},
      {AutoEntryRecord::entry_date, "04-10-2026", "04-10-2026"},
      {AutoEntryRecord::field_2, "", "    "},
      {AutoEntryRecord::field_7, std::string("\0\x1A", 2), std::string("\0\x1A      ", 8)},
      {AutoEntryRecord::field_6, std::string(30, 'x'), std::string(24, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    FakeRun run;
    run.fake.files["ACCAUTO.DAT"] = sample_file(1);
    const std::vector<BoundField> fields = run.open_entry_file();
    read_record(run.runtime, run.channels, kChannel, 1);
    assign_left(run.runtime, run.channels, fields[c.field], c.text);
    std::string expected = sample_record(1);
    expected.replace(AutoEntryRecord::kOffsets[c.field], AutoEntryRecord::kWidths[c.field],
                     c.field_after);
    EXPECT_EQ(shown(run.channels, fields), expected);
  }
}

}  // namespace
}  // namespace accredate::files
