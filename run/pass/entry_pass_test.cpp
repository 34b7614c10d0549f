#include "run/pass/entry_pass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "files/auto_entry_record.h"
#include "files/master_values.h"
#include "rt/number.h"
#include "testing/fake_platform.h"
#include "testing/fixtures.h"

namespace accredate::run {
namespace {

constexpr std::int32_t kEvery = std::numeric_limits<std::int32_t>::max();

// The last record of a pass, for limits as the master file gives them (singles) and at
// the edges that only a direct call can reach.
TEST(LastRecordOfPass, IsTheLastNumberThatTheTestAdmits) {
  struct Case {
    std::string name;
    float limit;
    std::int32_t last;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"minus infinity", -inf, 0},
      {"-1", -1.0F, 0},
      {"-0", -0.0F, 0},
      {"0", 0.0F, 0},
      {"0.5", 0.5F, 0},
      {"the single just below 1", std::nextafter(1.0F, 0.0F), 0},
      {"1", 1.0F, 1},
      {"2.5: records 1 and 2", 2.5F, 2},
      {"10,000,000", 1e7F, 10000000},
      {"16,777,217 read as a single is 16,777,216", 16777217.0F, 16777216},
      {"16,777,218", 16777218.0F, 16777218},
      // Singles near the last record that 60-byte records can address (71,582,788):
      // 71,582,788 itself reads as 71,582,784; the next single, 71,582,792, lies beyond
      // it, and the record channel ends that pass with error 63 at record 71,582,789.
      {"71,582,788 read as a single", 71582788.0F, 71582784},
      {"71,582,792", 71582792.0F, 71582792},
      {"the largest single below 2^31", std::nextafter(2147483648.0F, 0.0F), 2147483520},
      {"2^31", 2147483648.0F, kEvery},
      {"the largest single", std::numeric_limits<float>::max(), kEvery},
      {"infinity", inf, kEvery},
      {"not a number", nan, kEvery},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int32_t last = last_record_of_pass(c.limit);
    EXPECT_EQ(last, c.last);
    // The pass's test as it is defined, on numbers of the run: the limit is not less than
    // the last record, and is less than the one after it.
    const rt::Number limit = c.limit;
    const auto record = static_cast<rt::Number>(last);
    if (last > 0) {
      EXPECT_FALSE(limit < record);
    }
    if (last < kEvery) {
      EXPECT_TRUE(limit < record + 1);
    }
  }
}

// Keeps and counts the verdicts that a preview is shown.
class KeptVerdicts final : public EntryHandler {
 public:
  void receive(rt::Runtime&, const StampedEntry& entry) override {
    verdicts.push_back(entry.verdict);
    tally.count(entry.verdict);
  }
  std::vector<EntryVerdict> verdicts;
  PassTally tally;
};

// One pass over `entries` on 2026-04-10, shown to `handler` when there is one.
PassCounts pass_on(const std::string& entries, files::RecordOpening opening,
                   EntryHandler* handler) {
  platform::FakePlatform fake;
  fake.date = {2026, 4, 10};
  fake.files[std::string(files::MasterFile::kFileName)] = fixtures::master_file("6");
  fake.files[std::string(files::AutoEntryRecord::kFileName)] = entries;
  rt::Runtime runtime(fake);
  files::ChannelRegistry channels;
  PassAccount account;
  pass_over_entries(runtime, channels, {opening, {}, handler, &account});
  return account.tally.counts();
}

// What a run does to each record and whether its new date names a day, as a preview is
// shown it and as a run's account counts it: both are the pass's one judgement.
TEST(EntryPass, APreviewAndARunsAccountJudgeEachRecordAlike) {
  struct Row {
    std::string record;
    EntryChange change;
    bool no_such_day;
  };
  const Row rows[] = {
      {fixtures::record("04-05-2026", "05 APR 26", 'a'), EntryChange::unchanged, false},
      // One of the two fields differs: still a change.
      {fixtures::record("04-05-2026", "05 MAR 26", 'b'), EntryChange::changed, false},
      {fixtures::record("03-05-2026", "05 APR 26", 'c'), EntryChange::changed, false},
      // Not yet due this month: March's 31st, a day of its month.
      {fixtures::record("03-31-2026", "31 MAR 26", 'd'), EntryChange::unchanged, false},
      // Due on a day that April lacks.
      {fixtures::record("04-00-2026", "00 APR 26", 'e'), EntryChange::unchanged, true},
      // Held in part, with its fields already right: completed, so added.
      {fixtures::record("04-06-2026", "06 APR 26", 'f').substr(0, 30), EntryChange::added, false},
  };
  std::string entries;
  for (const Row& row : rows) entries += row.record;

  KeptVerdicts shown;
  pass_on(entries, files::RecordOpening::trial, &shown);
  const PassCounts& preview = shown.tally.counts();
  ASSERT_EQ(shown.verdicts.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE("record " + std::to_string(i + 1));
    EXPECT_EQ(shown.verdicts[i].change, rows[i].change);
    EXPECT_EQ(shown.verdicts[i].no_such_day, rows[i].no_such_day);
  }
  const PassCounts run = pass_on(entries, files::RecordOpening::update, nullptr);
  EXPECT_EQ(run.records, preview.records);
  EXPECT_EQ(run.changed, 2u);
  EXPECT_EQ(run.changed, preview.changed);
  EXPECT_EQ(run.added, 1u);
  EXPECT_EQ(run.added, preview.added);
  EXPECT_EQ(run.days_not_in_month, 1u);
  EXPECT_EQ(run.days_not_in_month, preview.days_not_in_month);
}

}  // namespace
}  // namespace accredate::run
