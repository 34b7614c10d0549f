/*
 * Checks how a record channel is opened, bound to fields, read, written and closed, against a fake
 * platform that keeps its files in memory and logs the calls made on it. FakeRun joins the fake, a
 * runtime on top of it, a channel registry and the handle of the open channel. A test plants files
 * or failures in the fake, opens, acts, and then compares the error number, the call log, the
 * stored bytes, the registry and the budget's bytes in use. Table-driven tests build a new FakeRun
 * for each row, so neither a planted failure nor an open channel carries over.
 */
#include "files/record_channel.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "files/auto_entry_record.h"
#include "files/channel_close.h"
#include "files/channel_registry.h"
#include "files/failure_table.h"
#include "rt/byte_budget.h"
#include "rt/error_number.h"
#include "rt/number_store.h"
#include "rt/runtime.h"
#include "testing/fake_platform.h"
#include "testing/fixtures.h"
#include "testing/record_file_test.h"
#include "testing/run_error_of.h"
#include "testing/store_int32.h"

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

// The record as its bound fields show it, one after the other.
std::string shown(const RecordChannelHandle& channel, const std::vector<BoundField>& fields) {
  std::string bytes;
  // Bytes are joined in the order of the list, not by offset. The result equals the whole 60-byte
  // record only when the fields lie end to end and cover it, as those bound with
  // AutoEntryRecord::kWidths do.
  for (const BoundField& f : fields) bytes += field_bytes(channel, f);
  return bytes;
}

// A run on the fake platform; whatever is left open is closed at the end, as the end of
// the run does.
struct FakeRun {
  // Tests of the budget pass a smaller capacity; a record channel takes its record length from it,
  // so 59 is one byte too few for a 60-byte record.
  explicit FakeRun(std::size_t capacity = rt::ByteBudget::kCapacity) : runtime(fake, capacity) {}
  // The body runs before any member is destroyed, so the fake, the runtime and the registry can
  // all still be used here. Failures are ignored because a test may have planted one that is still
  // waiting, and an exception that leaves a destructor ends the whole test program.
  ~FakeRun() { close_all_ignoring_failures(runtime, channels); }

  // Opens ACCAUTO.DAT as `channel`, and binds the seven fields of its record.
  std::vector<BoundField> open_entry_file(RecordOpening opening = RecordOpening::update) {
    // The opening is evaluated before emplace is entered, so when it fails `channel` stays empty
    // in a new run. read, write and shown dereference `channel` without a check, so they may be
    // called only after an opening that succeeded.
    channel.emplace(open_record_channel(runtime, channels, kChannel, AutoEntryRecord::kFileName,
                                        kLength, opening));
    return bind_record_fields(runtime, channels, kChannel, AutoEntryRecord::kWidths);
  }
  std::size_t read(std::int32_t record_number) {
    return read_record(runtime, *channel, record_number);
  }
  void write(std::int32_t record_number) { write_record(runtime, *channel, record_number); }
  std::string shown(const std::vector<BoundField>& fields) const {
    return files::shown(*channel, fields);
  }
  // The file-service calls made so far, of one kind.
  std::vector<FakePlatform::CallRecord> calls_of(Call kind) const {
    // The records are copied out, so a list taken earlier does not grow with later calls; ask
    // again after each step that is to be counted.
    std::vector<FakePlatform::CallRecord> out;
    for (const auto& c : fake.calls) {
      if (c.call == kind) out.push_back(c);
    }
    return out;
  }

  // The order of the members matters: runtime is constructed from fake, so fake must be declared
  // first. Members are destroyed in reverse, which lets fake outlive runtime as well.
  FakePlatform fake;
  rt::Runtime runtime;
  ChannelRegistry channels;
  std::optional<RecordChannelHandle> channel;  // ACCAUTO.DAT, once open_entry_file has opened it
};

// --- Opening -------------------------------------------------------------------------

TEST(RecordChannelOpenTest, ExistingFileIsOpenedNotReadAndNotCreated) {
  FakeRun run;
  // Two records of 60 bytes and four more make 124 bytes, which is no whole number of records;
  // opening must neither refuse such a file nor trim it.
  run.fake.files["ACCAUTO.DAT"] = sample_file(2) + "tail";
  run.open_entry_file();
  // An assertion that stops the test, because the next lines index calls[0].
  ASSERT_EQ(run.fake.calls.size(), 1u);
  EXPECT_EQ(run.fake.calls[0].call, Call::open_existing);
  EXPECT_EQ(run.fake.calls[0].name, "ACCAUTO.DAT");
  EXPECT_EQ(run.fake.files["ACCAUTO.DAT"], sample_file(2) + "tail");
  ASSERT_NE(run.channels.find(kChannel), nullptr);
  // Exactly 60 bytes are charged for the open channel, and closing must return all of them, or
  // later openings in the same run would find less room.
  EXPECT_EQ(run.runtime.budget().in_use(), kLength) << "the record buffer's room";
  close_channel(run.runtime, run.channels, kChannel);
  EXPECT_EQ(run.runtime.budget().in_use(), 0u);
}

TEST(RecordChannelOpenTest, MissingFileIsCreatedEmpty) {
  FakeRun run;
  run.open_entry_file();
  EXPECT_EQ(run.calls_of(Call::open_existing).size(), 1u);
  // The create comes only after the opening has found nothing, so one call of each kind is
  // expected.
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
  // One row for each way the race can end. Two openings and one create are expected in all of
  // them; only the answer to the second opening differs.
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
      // The file is there from the start, but the first opening is told that it is not. The create
      // then meets the existing file by itself, so no failure has to be planted for it.
      run.fake.files["ACCAUTO.DAT"] = sample_file(2);
      run.fake.fail_next(Call::open_existing, Failure::system(SystemFailure::file_not_found));
    } else {
      // No file exists, so the first opening fails without help and only the create has to be
      // planted. With Persistence::once the second opening looks for the file and misses it; with
      // from_then_on it is answered "exists" too, which ends as system_failure.
      run.fake.fail_next(Call::create_new, exists, row.persistence);
    }
    std::optional<RecordChannelHandle> opened;
    // error_of gives 0 when the call ends normally, so one comparison with row.error covers both
    // the rows that open and those that fail.
    const auto error = error_of([&] {
      opened.emplace(open_record_channel(run.runtime, run.channels, kChannel,
                                         AutoEntryRecord::kFileName, kLength));
    });
    EXPECT_EQ(run.calls_of(Call::create_new).size(), 1u);
    EXPECT_EQ(run.calls_of(Call::open_existing).size(), 2u) << "opened again once, no more";
    EXPECT_EQ(error, row.error);
    if (row.error != 0) {
      // A failed opening must leave neither the channel's number registered nor its 60 bytes
      // charged.
      EXPECT_TRUE(run.channels.TEST_empty());
      EXPECT_EQ(run.runtime.budget().in_use(), 0u);
      continue;
    }
    ASSERT_TRUE(opened.has_value());
    // Reading record 2 in full shows that the handle leads to the file of the other run; a newly
    // created empty file would give 0 bytes.
    EXPECT_EQ(read_record(run.runtime, *opened, 2), kLength);
    EXPECT_EQ(run.fake.files["ACCAUTO.DAT"], sample_file(2)) << "the other run's file is kept";
  }
}

TEST(RecordChannelOpenTest, ReadOnlyFileIsRefusedAndNotCreated) {
  // A trial never writes, yet it must be refused here just as an update is, so that it foretells
  // how the update would end.
  for (const RecordOpening opening : {RecordOpening::update, RecordOpening::trial}) {
    FakeRun run;
    run.fake.files["ACCAUTO.DAT"] = sample_file(1);
    run.fake.read_only.insert("ACCAUTO.DAT");
    EXPECT_EQ(error_of([&] { run.open_entry_file(opening); }), error::access_denied);
    EXPECT_EQ(run.calls_of(Call::create_new).size(), 0u);
    EXPECT_EQ(run.fake.files["ACCAUTO.DAT"], sample_file(1));
    EXPECT_TRUE(run.channels.TEST_empty());
    EXPECT_EQ(run.runtime.budget().in_use(), 0u);
  }
}

// A trial opens the file as an update does, but never creates or writes it, and a missing
// one that could be created reads as an empty file.
TEST(RecordChannelTrialTest, ExistingFileIsReadWithTheCountItHolds) {
  FakeRun run;
  // 120 bytes of whole records and 10 bytes of a third make 130, so one file serves a full read, a
  // partial read and a read past the end.
  run.fake.files["ACCAUTO.DAT"] = sample_file(2) + sample_record(3).substr(0, 10);
  // The name is given in small letters while the file is stored in capitals, so a trial must turn
  // the name to capitals as an update does.
  const RecordChannelHandle channel = open_record_channel(
      run.runtime, run.channels, kChannel, "accauto.dat", kLength, RecordOpening::trial);
  const auto fields =
      bind_record_fields(run.runtime, run.channels, kChannel, AutoEntryRecord::kWidths);
  EXPECT_EQ(read_record(run.runtime, channel, 2), kLength);
  EXPECT_EQ(shown(channel, fields), sample_record(2));
  // Record 3 starts at offset 120 and the file ends at 130, so the count is 10. The buffer still
  // held record 2 before this read, so the 50 zeros after the 10 bytes show that the rest is
  // cleared and not left over.
  EXPECT_EQ(read_record(run.runtime, channel, 3), 10u);
  EXPECT_EQ(shown(channel, fields), sample_record(3).substr(0, 10) + zeros(50));
  EXPECT_EQ(read_record(run.runtime, channel, 4), 0u);
  EXPECT_EQ(shown(channel, fields), zeros(kLength));

  // The refusal comes before any platform call, which the empty list of write_at calls confirms
  // further down.
  EXPECT_EQ(error_of([&] { write_record(run.runtime, channel, 1); }), error::access_denied);
  close_channel(run.runtime, run.channels, kChannel);
  EXPECT_TRUE(run.calls_of(Call::write_at).empty());
  EXPECT_TRUE(run.calls_of(Call::flush).empty()) << "a refused write leaves nothing to flush";
  EXPECT_EQ(run.calls_of(Call::close).size(), 1u);
  EXPECT_EQ(run.fake.open_handles(), 0u);
}

TEST(RecordChannelTrialTest, MissingFileIsNotCreatedAndReadsAsEmpty) {
  FakeRun run;
  const auto fields = run.open_entry_file(RecordOpening::trial);
  // The buffer is charged even though no file is behind the channel, so a trial runs out of room
  // where the update would.
  EXPECT_EQ(run.runtime.budget().in_use(), kLength);
  for (const std::int32_t n : {1, 1000}) {
    EXPECT_EQ(run.read(n), 0u);
    EXPECT_EQ(run.shown(fields), zeros(kLength));
  }
  // The record number is still checked.
  EXPECT_EQ(error_of([&] { run.read(0); }), error::bad_record_number);
  EXPECT_EQ(error_of([&] { run.write(1); }), error::access_denied);
  close_channel(run.runtime, run.channels, kChannel);
  // The log is checked after close_channel, so it also shows that a channel without a file asks
  // the platform to close nothing.
  ASSERT_EQ(run.fake.calls.size(), 2u) << "one open and one question; no creation, read or close";
  EXPECT_EQ(run.fake.calls[1].call, Call::could_create);
  EXPECT_FALSE(run.fake.files.contains("ACCAUTO.DAT"));
  EXPECT_EQ(run.runtime.budget().in_use(), 0u);
}

// Where the file could not be created, a trial ends as the update would, with nothing made.
TEST(RecordChannelTrialTest, MissingFileThatCouldNotBeCreatedEndsTheRunAsAnUpdateWould) {
  for (const Failure failure : {Failure::system(SystemFailure::access_denied),
                                Failure::device(platform::DeviceFailure::write_protected),
                                Failure::device(platform::DeviceFailure::write_fault)}) {
    for (const RecordOpening opening : {RecordOpening::update, RecordOpening::trial}) {
      FakeRun run;
      // Set as a property of the fake and not with fail_next, because the two openings meet it in
      // different calls: the update at create_new, the trial at could_create. Both must end with
      // the same error number.
      run.fake.create_failure = failure;
      EXPECT_EQ(error_of([&] { run.open_entry_file(opening); }), error_number_for(failure));
      EXPECT_FALSE(run.fake.files.contains("ACCAUTO.DAT"));
      EXPECT_TRUE(run.channels.TEST_empty());
      EXPECT_EQ(run.runtime.budget().in_use(), 0u);
    }
  }
}

TEST(RecordChannelTrialTest, FileMadeByAnotherRunSinceItWasNotFoundIsOpened) {
  FakeRun run;
  run.fake.files["ACCAUTO.DAT"] = sample_file(1);
  // Only the first opening is told that the file is missing. The trial then learns that the file
  // exists after all and opens it again, which makes two openings and no create.
  run.fake.fail_next(Call::open_existing, Failure::system(SystemFailure::file_not_found));
  const auto fields = run.open_entry_file(RecordOpening::trial);
  EXPECT_EQ(run.read(1), kLength);
  EXPECT_EQ(run.shown(fields), sample_record(1));
  EXPECT_EQ(run.calls_of(Call::open_existing).size(), 2u);
  EXPECT_EQ(run.calls_of(Call::create_new).size(), 0u);
}

TEST(RecordChannelTrialTest, OtherFailuresToOpenEndTheRunAsForAnUpdate) {
  for (const Failure failure : {Failure::system(SystemFailure::access_denied),
                                Failure::system(SystemFailure::path_not_found),
                                Failure::device(platform::DeviceFailure::drive_not_ready)}) {
    FakeRun run;
    run.fake.fail_next(Call::open_existing, failure);
    const auto error = error_of([&] {
      open_record_channel(run.runtime, run.channels, kChannel, AutoEntryRecord::kFileName, kLength,
                          RecordOpening::trial);
    });
    EXPECT_EQ(error, error_number_for(failure));
    EXPECT_TRUE(run.channels.TEST_empty());
    EXPECT_EQ(run.runtime.budget().in_use(), 0u);
  }
}

// Capitals are made byte by byte for a to z alone, in the directory part too. A conversion that
// followed a Latin-1 locale would turn the byte E9 into C9 and so name another file.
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
    open_record_channel(run.runtime, run.channels, 2, given, AutoEntryRecord::kRecordLength);
    ASSERT_FALSE(run.fake.calls.empty());
    EXPECT_EQ(run.fake.calls[0].name, used);
    EXPECT_TRUE(run.fake.files.contains(used));
  }
}

TEST(RecordChannelOpenTest, ArgumentsAreCheckedInOrderBeforeAnyFileCall) {
  // The first rows break several rules at once, so the error that comes back shows which check
  // runs first. Each row then mends the rule just tested: with length 60, the number in use and a
  // capacity of 0, the number is reported and not the room.
  struct Case {
    const char* what;
    std::string name;
    std::int16_t length;
    bool number_open;
    std::size_t capacity;
    int error;
  };
  // Used where the room must not be the reason for a refusal.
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
      // An entry put straight into the registry makes the number count as open without a file call
      // or a charge to the budget, so both can still be expected to be zero below.
      run.channels.add(FileChannel{kChannel, {}, RecordChannelState{}, {}});
    }
    const std::size_t registered = run.channels.TEST_channels().size();
    EXPECT_EQ(error_of([&] {
                open_record_channel(run.runtime, run.channels, kChannel, c.name, c.length);
              }),
              c.error);
    if (c.error != 0) {
      EXPECT_EQ(run.fake.file_calls(), 0u);
      // Compared with the count taken before the call, because the rows with an open number start
      // with one entry and the others with none.
      EXPECT_EQ(run.channels.TEST_channels().size(), registered);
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

// GoogleTest finds this by the type of its argument, so it has to stay in the namespace of
// FailingOperation. Without it a failing test would print the bytes of the object in place of its
// name.
void PrintTo(const FailingOperation& op, std::ostream* os) { *os << op.name; }

// Every kind of failure but those that `skipped` names: an opening that finds no file
// creates it, and a create that finds one opens it (tested above).
std::vector<Failure> every_failure_but(bool (*skipped)(const Failure&)) {
  // The order of every_failure_kind is kept, and the filter is a plain function pointer, so a
  // filter can capture nothing.
  std::vector<Failure> failures;
  for (const Failure& f : fixtures::every_failure_kind()) {
    if (!skipped(f)) failures.push_back(f);
  }
  return failures;
}

bool means_exists(const Failure& f) { return f.is(SystemFailure::file_exists); }

// Each row pairs the call that fails with an operation that must reach it. The two opening rows
// start with no file, so the row that creates gets to create_new by way of an ordinary "not
// found"; the other rows start with two records stored and the channel open.
const FailingOperation kFailingOperations[] = {
    {"opening", Call::open_existing, every_failure_but(fixtures::means_not_found), false,
     [](FakeRun& run) { run.open_entry_file(); }, true},
    {"creating", Call::create_new, every_failure_but(means_exists), false,
     [](FakeRun& run) { run.open_entry_file(); }, true},
    {"reading", Call::read_at, fixtures::every_failure_kind(), true,
     [](FakeRun& run) { run.read(1); }, false},
    {"writing", Call::write_at, fixtures::every_failure_kind(), true,
     [](FakeRun& run) { run.write(1); }, false},
    // Record 1 is read and written back unchanged first, so that closing has to flush.
    {"flushing", Call::flush, fixtures::every_failure_kind(), true,
     [](FakeRun& run) { close_all_channels(run.runtime, run.channels); }, true},
    {"closing", Call::close, fixtures::every_failure_kind(), true,
     [](FakeRun& run) { close_channel(run.runtime, run.channels, kChannel); }, true},
};

// Carries no state: each failure kind gets its own FakeRun inside the test body, and the parameter
// is one row of the table.
class FailureReachesItsErrorTest : public ::testing::TestWithParam<FailingOperation> {};

TEST_P(FailureReachesItsErrorTest, EveryFailureKind) {
  const FailingOperation& op = GetParam();
  for (const Failure& failure : op.failures) {
    SCOPED_TRACE(fixtures::describe(failure));
    FakeRun run;
    if (op.open_before) {
      run.fake.files["ACCAUTO.DAT"] = sample_file(2);
      run.open_entry_file();
      // A channel that has written nothing is closed without a flush, so the planted failure would
      // never be met. Writing record 1 back as it was read keeps the later comparison of the file
      // true.
      if (op.fails == Call::flush) {
        run.read(1);
        run.write(1);
      }
    }
    // Planted only after the preparation, so that the operation under test meets the failure and
    // not the opening, reading or writing that came before it.
    run.fake.fail_next(op.fails, failure);
    EXPECT_EQ(error_of([&] { op.operation(run); }), error_number_for(failure));
    if (op.closes_the_channel) {
      EXPECT_EQ(run.channels.find(kChannel), nullptr);
      EXPECT_EQ(run.runtime.budget().in_use(), 0u) << "the buffer's room is given back";
      // For the flushing row this means that the handle is closed even though the flush before it
      // failed.
      EXPECT_EQ(run.fake.open_handles(), 0u);
    } else {
      EXPECT_NE(run.channels.find(kChannel), nullptr) << "left open for the end of the run";
    }
    if (op.open_before) {
      EXPECT_EQ(run.fake.files["ACCAUTO.DAT"], sample_file(2)) << "the file is not changed";
    } else {
      // When the opening itself fails, no create may be tried; when the create fails, it must not
      // be tried again.
      EXPECT_EQ(run.calls_of(Call::create_new).size(), op.fails == Call::create_new ? 1u : 0u);
      EXPECT_FALSE(run.fake.files.contains("ACCAUTO.DAT")) << "nothing is created";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, FailureReachesItsErrorTest,
                         ::testing::ValuesIn(kFailingOperations),
                         [](const ::testing::TestParamInfo<FailingOperation>& row) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and wants them unique, so each `name` in the table has to be a
                           // single plain word of its own.
                           return std::string(row.param.name);
                         });

// A failure that says the file is not there makes opening create the file instead.
TEST(RecordChannelOpenTest, AFailureThatSaysNotFoundCreatesTheFile) {
  for (const Failure& failure : fixtures::every_failure_kind()) {
    // Takes exactly the kinds that the "opening" row leaves out, so the two tests together cover
    // every kind of failure.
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
  // Opened without open_entry_file, because that binds at once, and here a record must be in the
  // buffer before the fields are bound.
  const RecordChannelHandle channel =
      open_record_channel(run.runtime, run.channels, kChannel, "ACCAUTO.DAT", kLength);
  read_record(run.runtime, channel, 2);
  const std::size_t calls = run.fake.file_calls();

  const std::vector<BoundField> fields =
      bind_record_fields(run.runtime, run.channels, kChannel, AutoEntryRecord::kWidths);
  ASSERT_EQ(fields.size(), AutoEntryRecord::kFieldCount);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fields[i].channel, kChannel);
    EXPECT_EQ(fields[i].bytes.offset, AutoEntryRecord::kOffsets[i]);
    EXPECT_EQ(fields[i].bytes.width, AutoEntryRecord::kWidths[i]);
  }
  EXPECT_EQ(run.fake.file_calls(), calls) << "binding reads nothing";
  EXPECT_EQ(shown(channel, fields), sample_record(2)) << "nor changes the buffer";

  // A view, not a copy: the next read shows through every field.
  read_record(run.runtime, channel, 1);
  EXPECT_EQ(shown(channel, fields), sample_record(1));
}

TEST(RecordChannelBindTest, FieldsMustFitTheRecord) {
  // The widths are added up and compared with the 60 bytes of the record. 30 + 30 + 0 ends exactly
  // at 60 and is accepted, the empty last field included, while 10 + 4 + 9 + 2 + 3 + 24 + 9 makes
  // 61 and is refused.
  struct Case {
    std::vector<std::size_t> widths;
    int error;
  };
  const std::vector<Case> cases = {
      {{kLength}, 0},
      {{30, 30, 0}, 0},
      {{kLength + 1}, error::fields_too_long},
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
  // One field as wide as the record, so if offsets carried on from the seven fields bound before,
  // it would start at 60 and not fit.
  const std::array<std::size_t, 1> whole{kLength};
  const std::vector<BoundField> second =
      bind_record_fields(run.runtime, run.channels, kChannel, whole);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].bytes.offset, 0u);
  run.read(1);
  EXPECT_EQ(field_bytes(*run.channel, second[0]), sample_record(1));
  // Both lists refer to the same buffer, so one read shows through the old fields and the new one
  // alike.
  EXPECT_EQ(run.shown(first), sample_record(1)) << "the first binding stays";
}

// --- Channels that are not open record channels --------------------------------------

// A record channel is looked up by its number only to bind its fields (and by whatever
// finds it in the registry); a number that is not an open record channel is error 54
// there, before any call of the platform.
TEST(RecordChannelKindTest, OnlyAnOpenRecordChannelServesRecords) {
  FakeRun run;
  run.open_entry_file();
  run.channels.add(FileChannel{1, {}, TextChannelState{}, {}});  // a text channel
  const std::array<std::size_t, 1> width{4};
  // Counts the calls afresh each time, since the opening, and later the closing, have already
  // added to the log. Both ways of looking a number up must refuse it alike.
  const auto expect_refused = [&](std::int16_t number) {
    const std::size_t calls = run.fake.file_calls();
    EXPECT_EQ(error_of([&] { bind_record_fields(run.runtime, run.channels, number, width); }),
              error::wrong_channel);
    EXPECT_EQ(
        error_of([&] { channel_of_kind<RecordChannelState>(run.runtime, run.channels, number); }),
        error::wrong_channel);
    EXPECT_EQ(run.fake.file_calls(), calls);
  };
  // Number 1 is registered but as a text channel, and number 3 is not registered at all; the error
  // is the same for both.
  for (const std::int16_t number : {std::int16_t{1}, std::int16_t{3}}) {
    SCOPED_TRACE(number);
    expect_refused(number);
  }
  // Taken out by hand, as it was put in by hand, so that the end of the run does not try to close
  // it.
  run.channels.remove(1);

  // After closing, the channel's number is tied to nothing.
  close_channel(run.runtime, run.channels, kChannel);
  SCOPED_TRACE("closed");
  expect_refused(kChannel);
}

// --- Record numbers ------------------------------------------------------------------

struct RecordNumberCase {
  // Record n begins at (n - 1) * 60 and must end below 2^32. Record 71,582,788 begins at
  // 4,294,967,220 and ends at 4,294,967,280, just under 4,294,967,296; the next one would end at
  // 4,294,967,340. Exactly one of `offset` and a nonzero `error` is set in each row.
  const char* what;
  std::int32_t number;
  std::optional<std::uint64_t> offset;  // where the record begins, or...
  int error;                            // ...the error that refuses the number
};

// (The pass counts its records in a 32-bit integer. Where a test starts from a number of
// the run, testing/store_int32.h makes the record number, rounding and faults included.)
const std::vector<RecordNumberCase> kRecordNumbers = {
    {"1", 1, 0, 0},
    {"2", 2, kLength, 0},
    {"4", 4, 3 * kLength, 0},
    {"0", 0, std::nullopt, error::bad_record_number},
    {"-1", -1, std::nullopt, error::bad_record_number},
    {"71,582,788: the last whole record below 2^32", 71582788, 71582787 * kLength, 0},
    {"71,582,789", 71582789, std::nullopt, error::bad_record_number},
    {"2^31 - 1", 2147483647, std::nullopt, error::bad_record_number},
    {"-2^31, what a store that faults yields", std::numeric_limits<std::int32_t>::min(),
     std::nullopt, error::bad_record_number},
};

TEST(RecordNumberTest, ReadingTakesTheRecordAtItsNumber) {
  for (const RecordNumberCase& c : kRecordNumbers) {
    SCOPED_TRACE(c.what);
    FakeRun run;
    run.fake.files["ACCAUTO.DAT"] = sample_file(4);
    run.open_entry_file();
    EXPECT_EQ(error_of([&] { run.read(c.number); }), c.error);
    const auto reads = run.calls_of(Call::read_at);
    if (c.offset) {
      // The far record lies beyond the 240 bytes of the file, yet it too takes one read of 60
      // bytes at its full offset and ends without an error.
      ASSERT_EQ(reads.size(), 1u);
      EXPECT_EQ(reads[0].offset, *c.offset);
      EXPECT_EQ(reads[0].size, kLength);
    } else {
      EXPECT_TRUE(reads.empty());
      // A refused number leaves the channel open and usable.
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
    // Record 4 ends at byte 240 and fits under the limit. Record 71,582,788 has a valid number, so
    // its write is sent and then ends as medium_full. Refused numbers have no offset and keep
    // their own error.
    const int expected = c.offset && *c.offset + kLength > 1000 ? error::medium_full : c.error;
    EXPECT_EQ(error_of([&] { run.write(c.number); }), expected);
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

// A number of the run that does not fit a 32-bit integer leaves error 6 pending, and the
// integer it yields is refused: the run ends with the 6, reported once, and nothing is
// read or written.
TEST(RecordNumberTest, ANumberThatDoesNotFitEndsWithError6) {
  const struct {
    const char* what;
    rt::Number number;
  } cases[] = {
      {"2^31 - 0.5 rounds to 2^31", 2147483647.5L},
      {"three thousand million", 3e9L},
      {"minus three thousand million", -3e9L},
      {"not a number", std::numeric_limits<rt::Number>::quiet_NaN()},
      {"infinity", std::numeric_limits<rt::Number>::infinity()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeRun run;
    run.fake.files["ACCAUTO.DAT"] = sample_file(4);
    run.open_entry_file();
    // store_int32 runs before read is entered, so the error is already pending when the record
    // number is looked at. The pending error must win, or the refused integer would end the run as
    // bad_record_number.
    EXPECT_EQ(error_of([&] { run.read(rt::store_int32(run.runtime, c.number)); }),
              error::does_not_fit);
    EXPECT_EQ(run.runtime.pending_fault(), 0) << "a fault is reported once";
    // The first report cleared the pending error, so the number is stored once more to raise it
    // again for the write.
    EXPECT_EQ(error_of([&] { run.write(rt::store_int32(run.runtime, c.number)); }),
              error::does_not_fit);
    EXPECT_TRUE(run.calls_of(Call::read_at).empty());
    EXPECT_TRUE(run.calls_of(Call::write_at).empty());
  }
}

TEST(RecordNumberTest, TheLargestNumberDependsOnTheRecordLength) {
  struct Case {
    std::int16_t length;
    std::int32_t number;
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
    // The file is created empty, and a read past the end is no error, so an error can come only
    // from the check of the number.
    const RecordChannelHandle channel =
        open_record_channel(run.runtime, run.channels, 1, "F.DAT", c.length);
    EXPECT_EQ(error_of([&] { read_record(run.runtime, channel, c.number); }), c.error);
  }
}

// --- Reading, assigning and writing on the fake --------------------------------------

TEST(RecordTransferTest, ReadIsOneTransferThatReplacesTheWholeBuffer) {
  FakeRun run;
  run.fake.files["ACCAUTO.DAT"] = sample_file(3);
  const std::vector<BoundField> fields = run.open_entry_file();
  run.read(2);
  EXPECT_EQ(run.shown(fields), sample_record(2));

  const std::size_t calls = run.fake.calls.size();
  // Record 2 is still in the buffer at this point, so the zeros expected below can only come from
  // this read.
  run.read(4);  // wholly beyond the end
  ASSERT_EQ(run.fake.calls.size(), calls + 1) << "one call, nothing else";
  EXPECT_EQ(run.fake.calls.back().call, Call::read_at);
  EXPECT_EQ(run.shown(fields), zeros(kLength));
  EXPECT_EQ(run.fake.files["ACCAUTO.DAT"], sample_file(3)) << "reading never extends the file";
}

TEST(RecordTransferTest, WriteIsOneTransferOfTheWholeBufferWhichStaysAsItWas) {
  FakeRun run;
  run.fake.files["ACCAUTO.DAT"] = sample_file(3);
  const std::vector<BoundField> fields = run.open_entry_file();
  run.read(2);
  // Changes the buffer alone; the file gets the new date only with the write that follows. The
  // field begins at byte 0 and is 10 bytes wide, which is why the expected record is built with
  // replace(0, 10, ...).
  fixtures::assign_field<AutoEntryRecord::entry_date>(*run.channel, fields, "04-10-2026");
  const std::size_t calls = run.fake.calls.size();
  run.write(2);
  ASSERT_EQ(run.fake.calls.size(), calls + 1) << "one call, no flush, nothing else";
  EXPECT_EQ(run.fake.calls.back().call, Call::write_at);
  std::string record = sample_record(2);
  record.replace(0, 10, "04-10-2026");
  EXPECT_EQ(run.fake.files["ACCAUTO.DAT"], sample_record(1) + record + sample_record(3));
  EXPECT_EQ(run.shown(fields), record);
  // This mark is what makes closing flush the file. It must be set by the write, as the write
  // itself does not flush.
  EXPECT_TRUE(std::get<RecordChannelState>(run.channels.find(kChannel)->state).written);
}

TEST(RecordTransferTest, AShortWriteWithoutAFailureIsError61) {
  FakeRun run;
  run.fake.files["ACCAUTO.DAT"] = sample_file(1);
  // Record 2 would fill bytes 60 to 119, so with a limit of 90 only its first 30 bytes are stored.
  // They stay in the file, and the short count alone, without a failure from the platform, must
  // end the run.
  run.fake.file_size_limit = 90;
  run.open_entry_file();
  run.read(1);
  EXPECT_EQ(error_of([&] { run.write(2); }), error::medium_full);
  EXPECT_NE(run.channels.find(kChannel), nullptr) << "left open for the end of the run";
  EXPECT_EQ(run.fake.files["ACCAUTO.DAT"].size(), 90u);
}

TEST(RecordTransferTest, AssignWholeFieldFillsTheFieldAndNothingElse) {
  using Assign =
      void (*)(const RecordChannelHandle&, const std::vector<BoundField>&, std::string_view);
  struct Case {
    // `assign` must be the instantiation for `field`, since the expected bytes are placed by the
    // offset and width of `field`. `field_after` is both the text assigned and the text expected,
    // and has to be exactly as long as the field.
    AutoEntryRecord::Field field;
    Assign assign;  // fixtures::assign_field of that field
    std::string field_after;
  };
  using fixtures::assign_field;
  const std::vector<Case> cases = {
      {AutoEntryRecord::entry_date_text, assign_field<AutoEntryRecord::entry_date_text>,
       "abc      "},
      {AutoEntryRecord::entry_date, assign_field<AutoEntryRecord::entry_date>, "1234567890"},
      {AutoEntryRecord::entry_date, assign_field<AutoEntryRecord::entry_date>, "04-10-2026"},
      {AutoEntryRecord::field_2, assign_field<AutoEntryRecord::field_2>, "    "},
      {AutoEntryRecord::amount, assign_field<AutoEntryRecord::amount>,
       std::string("\0\x1A      ", 8)},
      {AutoEntryRecord::description, assign_field<AutoEntryRecord::description>,
       std::string(24, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.field_after));
    FakeRun run;
    run.fake.files["ACCAUTO.DAT"] = sample_file(1);
    const std::vector<BoundField> fields = run.open_entry_file();
    run.read(1);
    c.assign(*run.channel, fields, c.field_after);
    std::string expected = sample_record(1);
    // The replacement is as long as the part it replaces, so the other fields keep their places,
    // and comparing the whole record shows a stray byte on either side.
    expected.replace(AutoEntryRecord::kOffsets[c.field], AutoEntryRecord::kWidths[c.field],
                     c.field_after);
    EXPECT_EQ(run.shown(fields), expected);
  }
}

}  // namespace
}  // namespace accredate::files
