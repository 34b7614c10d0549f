// The fault sweep: the whole utility run again and again on small fixtures, as a logged
// run in a named folder, with the n-th platform call failing (once, or from then on) in
// every way a call can fail, and then with the n-th request for room in the byte budget
// refused. Every trial must end with the one report or refusal its failure calls for and
// its documented status, every file closed, ACCAUTO.DAT holding exactly what the run had
// finished (the records before the failing one stamped, the others as they were), and the
// log holding the run's line or the console saying that it does not. A preview, swept the same way,
// must end with the same reports, change no file and print only whole lines of its listing; as
// JSON, the document's first bytes and never its summary. Every report a trial ends with names an
// error and a site that the error catalogue lists together, as does every report of an error
// that the data files or the medium cause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files/failure_table.h"
#include "rt/error_number.h"
#include "rt/start.h"
#include "run/errors/error_catalogue.h"
#include "run/preview/preview.h"
#include "run/request/run_log.h"
#include "testing/fake_platform.h"
#include "testing/fake_run.h"
#include "testing/fault_sweep_judging.h"
#include "testing/fixtures.h"

namespace accredate::run {
namespace {

namespace error = rt::error;
namespace sweep = fixtures::sweep;

using fixtures::every_failure_kind;
using fixtures::master_file;
using fixtures::record_for_day;
using platform::Failure;
using platform::FakePlatform;
using sweep::Call;
using sweep::Fixture;
using sweep::Inject;
using sweep::Persistence;
using sweep::Swept;
using sweep::Trial;

// The time of day the fake's clock gives, which begins the run's line in the log.
constexpr std::string_view kLineStart = "2026-01-10 06:30:00 ";

FakePlatform fake_for(const Fixture& fixture) {
  return fixtures::fake_with({2026, 1, 10}, fixture.master, fixture.entries);
}

Trial trial_on(FakePlatform& fake, const fixtures::FakeRunOutcome& outcome) {
  return {outcome,    fake.files["ACCMST.DAT"], fake.files[std::string(sweep::kLog)],
          fake.calls, fake.file_calls(),        std::string(kLineStart)};
}

// `prepare` is called with the fake platform before the trial.
template <typename Prepare>
Trial run_trial(const Fixture& fixture, Prepare prepare, Swept swept = Swept::run) {
  FakePlatform fake = fake_for(fixture);
  fake.folders.insert(std::string(sweep::kFolder));
  fake.files[std::string(sweep::kLog)] = sweep::kEarlierLine;
  prepare(fake);
  return trial_on(fake, fixtures::run_request_on_fake(fake, sweep::request_of(swept)));
}

struct NoFault {
  void operator()(FakePlatform&) const {}
};

// Runs the sweep over `swept`: each fixture, each file-service call that a clean trial
// makes, each failure and persistence, every trial judged by sweep::judge_trial. Returns
// the number of trials; the site of each report is added to `failed_sites`.
std::size_t sweep_fake(Swept swept, std::set<std::string>& failed_sites) {
  std::size_t trials = 0;
  std::set<Call> request_calls_failed;
  for (const Fixture& fixture : sweep::fixtures()) {
    SCOPED_TRACE(fixture.name);
    const Trial clean = run_trial(fixture, NoFault{}, swept);
    sweep::expect_logged(clean.log, kLineStart, 0, std::nullopt);
    // Both fixtures' runs add records at the end of ACCAUTO.DAT, and say so; previews don't.
    EXPECT_EQ(clean.console.ends_with(" added at its end\n"), swept == Swept::run) << clean.console;
    for (std::size_t n = 1;; ++n) {
      bool reached = false;
      for (const Failure& failure : every_failure_kind()) {
        for (const Persistence persistence : {Persistence::once, Persistence::from_then_on}) {
          const Inject inject{n, failure, persistence};
          const Trial trial = run_trial(fixture, inject, swept);
          if (trial.file_calls < n) continue;  // the trial ended before call n
          reached = true;
          ++trials;
          sweep::judge_trial(swept, fixture, clean, trial, inject, sweep::find_hit(trial, inject),
                             request_calls_failed, failed_sites);
        }
      }
      if (!reached) break;
    }
  }
  EXPECT_EQ(request_calls_failed, sweep::every_request_call());
  return trials;
}

// Runs that end with an error the data files or the medium cause, not the failure of a
// call (the fault sweep covers those): each report names a pair the catalogue lists.
TEST(FaultSweep, EveryErrorTheDataCauseHasItsSiteInTheCatalogue) {
  using rt::Site;
  struct Case {
    std::string name;
    std::string master;
    std::string entries;
    Site site;
    std::optional<PreviewMode> preview{};
    std::optional<std::uint64_t> file_size_limit{};
    std::optional<std::size_t> output_limit{};
    platform::Date today{2026, 4, 10};
  };
  std::string overflowing = master_file("1");
  overflowing.replace(0, 1, "40000");
  const std::string one = record_for_day("05", 'a');
  const Case cases[] = {
      {"master file short", "1,2,3\r\n", one, Site::read_master_values},
      {"master value too large", overflowing, one, Site::read_master_values_end},
      {"year beyond four digits",
       master_file("1"),
       one,
       Site::read_today,
       {},
       {},
       {},
       {10000, 1, 5}},
      {"medium full", master_file("2"), one + one, Site::write_entry, {}, 90},
      {"output full",
       master_file("2"),
       one + one,
       Site::print_output,
       PreviewMode::dry_run,
       {},
       10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake = fixtures::fake_with(c.today, c.master, c.entries);
    fake.file_size_limit = c.file_size_limit;
    fake.output_limit = c.output_limit;
    fixtures::FakeRunRequest request;
    if (c.preview) request.preview = {*c.preview, std::nullopt};
    const fixtures::FakeRunOutcome run = fixtures::run_on_fake(fake, request);
    const int status = run.status;
    EXPECT_EQ(run.console, rt::run_error_report(status, c.site));
    const ErrorEntry* const entry = find_error(status);
    ASSERT_NE(entry, nullptr) << status;
    EXPECT_TRUE(std::ranges::find(entry->sites, c.site) != entry->sites.end())
        << "error " << status << " at site " << rt::site_number(c.site);
  }
}

TEST(FaultSweep, EveryFailingPlatformCallEndsTheRunCleanly) {
  std::set<std::string> failed_sites;
  const std::size_t trials = sweep_fake(Swept::run, failed_sites);
  std::printf("fault sweep: %zu trials, %zu kinds of failure, sites failed:", trials,
              every_failure_kind().size());
  for (const std::string& site : failed_sites) std::printf(" %s", site.c_str());
  std::printf("\n");
  EXPECT_EQ(failed_sites, (std::set<std::string>{"10", "170", "180", "30", "40", "50", "90"}));
}

TEST(FaultSweep, EveryFailingPlatformCallEndsAPreviewCleanlyAndChangesNothing) {
  for (const Swept swept : {Swept::dry_run, Swept::json_dry_run}) {
    SCOPED_TRACE(swept == Swept::dry_run ? "text" : "json");
    std::set<std::string> failed_sites;
    const std::size_t trials = sweep_fake(swept, failed_sites);
    std::printf("preview fault sweep (%s): %zu trials, sites failed:",
                swept == Swept::dry_run ? "text" : "json", trials);
    for (const std::string& site : failed_sites) std::printf(" %s", site.c_str());
    std::printf("\n");
    EXPECT_EQ(failed_sites, (std::set<std::string>{"10", "180", "190", "30", "40", "50", "90"}));
  }
}

// A run or preview of `fixture` with the `refused`-th request for room in the byte budget
// refused (none: every request granted).
Trial budget_trial(const Fixture& fixture, std::optional<std::size_t> refused, Swept swept) {
  FakePlatform fake = fake_for(fixture);
  const fixtures::FakeRunRequest request{sweep::preview_of(swept), [&](rt::Runtime& runtime) {
                                           if (refused)
                                             runtime.budget().TEST_refuse_request(*refused);
                                         }};
  return trial_on(fake, fixtures::run_on_fake(fake, request));
}

TEST(FaultSweep, EveryRefusedRequestForRoomEndsTheRunWithError14) {
  std::size_t trials = 0;
  for (const Swept swept : {Swept::run, Swept::dry_run, Swept::json_dry_run}) {
    for (const Fixture& fixture : sweep::fixtures()) {
      SCOPED_TRACE(fixture.name + (swept == Swept::run ? ", run" : ", dry run"));
      const Trial clean = budget_trial(fixture, std::nullopt, swept);
      for (std::size_t n = 1;; ++n) {
        const Trial trial = budget_trial(fixture, n, swept);
        if (trial.status == 0) {
          EXPECT_EQ(trial.entries, clean.entries);
          EXPECT_EQ(trial.output, clean.output);
          break;
        }
        ++trials;
        SCOPED_TRACE("request " + std::to_string(n));
        EXPECT_EQ(trial.status, error::budget_exhausted);
        constexpr std::string_view kReport = "\nError 14  at pgm-ctr: ";
        ASSERT_TRUE(trial.console.starts_with(kReport)) << trial.console;
        const auto site = static_cast<rt::Site>(std::stoi(trial.console.substr(kReport.size())));
        EXPECT_EQ(trial.console, rt::run_error_report(error::budget_exhausted, site));
        EXPECT_TRUE(sweep::catalogue_lists(error::budget_exhausted, site)) << trial.console;
        EXPECT_EQ(trial.open_handles, 0u);
        if (swept != Swept::run) {
          EXPECT_EQ(trial.entries, fixture.entries);
          EXPECT_TRUE(clean.output.starts_with(trial.output));
          continue;
        }
        // The records written before the refusal are stamped, the rest as they were.
        // A created file that no record reached is removed.
        std::size_t written = 0;
        bool created = false;
        for (const auto& call : trial.calls) {
          written += call.call == Call::write_at;
          created = created || call.call == Call::create_new;
        }
        ASSERT_EQ(trial.entries.has_value(),
                  fixture.entries.has_value() || (created && written > 0));
        if (!trial.entries) continue;
        EXPECT_EQ(*trial.entries, sweep::after_records(fixture, *clean.entries, written));
      }
    }
  }
  std::printf("byte budget sweep: %zu refused requests\n", trials);
  EXPECT_GT(trials, 0u);
}

}  // namespace
}  // namespace accredate::run
