// Any interruption, then a second run. A first run's record writes are kept, and the
// interruption is played back onto the file as it was before the run: any subset of the
// writes lost (as after a power cut with the page cache unwritten; the writes never
// overlap, so their order does not matter), or a write that spans a 512-byte sector
// boundary stored on one side of it only. A second run, on the same day or on a later
// one, must then leave exactly the bytes of one clean run on its own date.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "testing/fake_platform.h"
#include "testing/fake_run.h"
#include "testing/fixtures.h"

namespace accredate::run {
namespace {

using platform::Date;
using platform::FakePlatform;
using Call = FakePlatform::Call;

constexpr std::size_t kSector = 512;

// Records for days 03, 05, 20 and 31 in turn, last dated in 2019, each with its own bytes.
std::string entries(int n) {
  static const char* const kDays[] = {"03", "05", "20", "31"};
  std::string file;
  for (int i = 0; i < n; ++i) {
    const std::string day = kDays[i % 4];
    const char filler = static_cast<char>('a' + i % 26);
    file += fixtures::record("07-" + day + "-2019", day + " JUL 19", filler);
  }
  return file;
}

// One piece of a write that reached the medium: `bytes` at `offset`.
struct Piece {
  std::uint64_t offset;
  std::string bytes;
};

struct RunResult {
  int status;
  std::optional<std::string> entries;  // ACCAUTO.DAT after the run; none: no such file
  std::vector<Piece> writes;           // every record write, whole, in order
};

// A run on `today` over `entries` (none: no ACCAUTO.DAT).
RunResult run_on(Date today, int count, const std::optional<std::string>& entries) {
  FakePlatform fake =
      fixtures::fake_with(today, fixtures::master_file(std::to_string(count)), entries);
  const fixtures::FakeRunOutcome ran = fixtures::run_on_fake(fake);
  RunResult run{ran.status, ran.entries, {}};
  // No record is written twice, so each write's bytes are what the file holds there now.
  for (const auto& call : fake.calls) {
    if (call.call == Call::write_at) {
      run.writes.push_back({call.offset, run.entries->substr(call.offset, call.size)});
    }
  }
  return run;
}

// The file before the first run with `pieces` stored onto it; a piece beyond the end
// leaves zero bytes before it, as a file whose size reached the medium before its data.
std::string played_back(const std::optional<std::string>& before,
                        const std::vector<Piece>& pieces) {
  std::string file = before.value_or("");
  for (const Piece& piece : pieces) {
    if (file.size() < piece.offset + piece.bytes.size()) {
      file.resize(piece.offset + piece.bytes.size(), '\0');
    }
    file.replace(piece.offset, piece.bytes.size(), piece.bytes);
  }
  return file;
}

// The two pieces of a write that spans a sector boundary; none for one that does not.
std::vector<Piece> cut_at_sector(const Piece& write) {
  const std::uint64_t boundary = (write.offset / kSector + 1) * kSector;
  if (boundary >= write.offset + write.bytes.size()) return {};
  const std::size_t before = boundary - write.offset;
  return {{write.offset, write.bytes.substr(0, before)}, {boundary, write.bytes.substr(before)}};
}

struct Scenario {
  const char* name;
  std::optional<std::string> entries;  // before the first run
  int count;
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

class Interruption : public ::testing::TestWithParam<Scenario> {};

TEST_P(Interruption, ASecondRunLeavesTheBytesOfOneCleanRun) {
  const Scenario& s = GetParam();
  const Date first_day{2026, 1, 10};  // the 20th and the 31st go to December 2025
  const RunResult first = run_on(first_day, s.count, s.entries);
  ASSERT_EQ(first.status, 0);
  ASSERT_EQ(first.writes.size(), static_cast<std::size_t>(s.count));

  // What was left by the interruption: the subsets of the writes, and each write cut at
  // a sector boundary with the pieces of the others on either side kept or lost.
  std::vector<std::vector<Piece>> interrupted;
  interrupted.emplace_back();
  for (std::size_t i = 0; i < first.writes.size(); ++i) {
    std::vector<Piece> all_but_one;
    for (std::size_t j = 0; j < first.writes.size(); ++j) {
      if (j != i) all_but_one.push_back(first.writes[j]);
    }
    interrupted.push_back({first.writes[i]});
    interrupted.push_back(all_but_one);
    for (const Piece& piece : cut_at_sector(first.writes[i])) {
      interrupted.push_back({piece});
      std::vector<Piece> cut = all_but_one;
      cut.push_back(piece);
      interrupted.push_back(cut);
    }
  }
  std::mt19937 random(20260110);
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<Piece> kept;
    for (const Piece& write : first.writes) {
      const std::vector<Piece> pieces = cut_at_sector(write);
      const auto pick = random() % 4;  // 0: lost; 1: cut, when it can be; else whole
      if (pick == 0) continue;
      kept.push_back(pick == 1 && !pieces.empty() ? pieces[random() % 2] : write);
    }
    interrupted.push_back(kept);
  }

  for (const Date second_day : {first_day, Date{2026, 1, 25}, Date{2026, 3, 4}}) {
    SCOPED_TRACE(std::to_string(second_day.year) + "-" + std::to_string(second_day.month) + "-" +
                 std::to_string(second_day.day));
    const RunResult clean = run_on(second_day, s.count, s.entries);
    ASSERT_EQ(clean.status, 0);
    for (std::size_t i = 0; i < interrupted.size(); ++i) {
      // Without any piece the file may not even have been created.
      const bool nothing_stored = interrupted[i].empty() && !s.entries;
      for (const bool created : {true, false}) {
        if (!created && !nothing_stored) continue;
        const std::optional<std::string> left =
            created ? std::optional(played_back(s.entries, interrupted[i])) : std::nullopt;
        const RunResult second = run_on(second_day, s.count, left);
        ASSERT_EQ(second.status, 0) << "interruption " << i;
        ASSERT_EQ(second.entries, clean.entries) << "interruption " << i;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, Interruption,
                         ::testing::Values(
                             // Record 9 spans the first sector boundary, record 18 the second.
                             Scenario{"EveryRecordInTheFile", entries(20), 20},
                             Scenario{"FileGrowsBeyondItsEnd", entries(7), 20},
                             Scenario{"NoFileBeforeTheRun", std::nullopt, 20}),
                         [](const ::testing::TestParamInfo<Scenario>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
}  // namespace accredate::run
