// The fault sweep: the whole utility run again and again on small fixtures, with the
// n-th platform call failing (once, or from then on) in every way a call can fail, and
// then with the n-th request for room in the byte budget refused. Every trial must end
// with the one report its failure calls for, every file closed, and ACCAUTO.DAT holding
// exactly what the run had finished: the records before the failing one stamped, the
// others as they were. A preview, swept the same way, must end with the same reports,
// change no file and print only whole lines of its listing; as JSON, the document's first
// bytes and never its summary. Every report a trial ends with names an error and a site
// that the error catalogue lists together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "files/failure_table.h"
#include "rt/error_number.h"
#include "run/errors/error_catalogue.h"
#include "run/preview/preview.h"
#include "testing/fake_platform.h"
#include "testing/fake_run.h"
#include "testing/fixtures.h"

namespace accredate::run {
namespace {

namespace error = rt::error;

using fixtures::every_failure_kind;
using fixtures::master_file;
using fixtures::means_not_found;
using fixtures::record_for_day;
using platform::Failure;
using platform::FakePlatform;
using Call = FakePlatform::Call;
using Persistence = FakePlatform::Persistence;

struct Fixture {
  std::string name;
  std::string master;
  std::optional<std::string> entries;  // none: ACCAUTO.DAT is missing
};

std::vector<Fixture> fixtures() {
  // Long texts make the master file span two blocks.
  const std::string long_a(100, 'A'), long_b(100, 'B');
  return {
      // Two records in the file, four processed: the last two lie beyond its end.
      {"records beyond the end", master_file("4", long_a, long_b),
       record_for_day("05", 'a') + record_for_day("20", 'b')},
      {"entry file missing", master_file("2", long_a, long_b), std::nullopt},
  };
}

struct Trial : fixtures::FakeRunOutcome {
  std::string master;
  std::vector<FakePlatform::CallRecord> calls;
  std::size_t file_calls;
};

// What is swept: a run, or a dry run listed as text or as JSON.
enum class Swept { run, dry_run, json_dry_run };

// `prepare` is called with the fake platform before the trial and with the run's
// runtime before the logic.
template <typename Prepare>
Trial run_trial(const Fixture& fixture, Prepare prepare, Swept swept = Swept::run) {
  FakePlatform fake = fixtures::fake_with({2026, 1, 10}, fixture.master, fixture.entries);
  fixtures::FakeRunRequest request{.before_logic = [&](rt::Runtime& r) { prepare(r); }};
  if (swept != Swept::run) {
    request.preview = {PreviewMode::dry_run, std::nullopt,
                       swept == Swept::json_dry_run ? PreviewFormat::json : PreviewFormat::text};
  }
  prepare(fake);
  return {fixtures::run_on_fake(fake, request), fake.files["ACCMST.DAT"], fake.calls,
          fake.file_calls()};
}

struct NoFault {
  void operator()(FakePlatform&) {}
  void operator()(rt::Runtime&) {}
};

// The records of a file, a record length each (the last one possibly short).
std::vector<std::string> records_of(const std::string& bytes) {
  std::vector<std::string> records;
  for (std::size_t at = 0; at < bytes.size(); at += fixtures::kRecordLength)
    records.push_back(bytes.substr(at, fixtures::kRecordLength));
  return records;
}

// The file as a run leaves it that stamped records 1 to `done` and no more.
std::string after_records(const Fixture& fixture, const std::string& finished, std::size_t done) {
  const std::vector<std::string> stamped = records_of(finished);
  const std::vector<std::string> original = records_of(fixture.entries.value_or(""));
  std::string bytes;
  for (std::size_t i = 0; i < std::max(original.size(), done); ++i) {
    bytes += i < done ? stamped[i] : original[i];
  }
  return bytes;
}

// Whether the catalogue that --explain prints lists `site` among the sites of error
// `number`.
bool catalogue_lists(int number, rt::Site site) {
  const ErrorEntry* const entry = find_error(number);
  return entry != nullptr && std::ranges::find(entry->sites, site) != entry->sites.end();
}

// The site a failure of `call` is reported at.
rt::Site site_of(const FakePlatform::CallRecord& call, bool first_block) {
  const bool master = call.name == "ACCMST.DAT";
  switch (call.call) {
    case Call::open_existing:
    case Call::create_new:
      return master ? rt::Site::open_master_file : rt::Site::open_entry_file;
    case Call::read_next:
      return first_block ? rt::Site::open_master_file : rt::Site::read_master_values;
    case Call::read_at:
      return rt::Site::read_entry;
    case Call::write_at:
      return rt::Site::write_entry;
    case Call::write_output:
      return rt::Site::print_output;
    default:
      return master ? rt::Site::close_master_file : rt::Site::close_entry_file;
  }
}

// Fails the n-th file-service call with `failure`.
struct Inject {
  std::size_t n;
  Failure failure;
  Persistence persistence;
  void operator()(FakePlatform& fake) const { fake.fail_file_call(n, failure, persistence); }
  void operator()(rt::Runtime&) const {}
};

// The call that a trial's injection hit, and what came before it.
struct Hit {
  const FakePlatform::CallRecord* call = nullptr;
  bool first_block = false;  // the call read the master file's first block, or came before
  bool created = false;      // ACCAUTO.DAT was created by the trial
};

Hit find_hit(const Trial& trial, const Inject& inject) {
  Hit hit;
  std::size_t index = 0, reads_of_blocks = 0;
  for (const auto& call : trial.calls) {
    if (!FakePlatform::is_file_service(call.call)) continue;
    ++index;
    const bool failed =
        index == inject.n || (index > inject.n && inject.persistence == Persistence::from_then_on);
    if (call.call == Call::create_new && !failed) hit.created = true;
    if (index <= inject.n && call.call == Call::read_next) ++reads_of_blocks;
    if (index == inject.n) hit.call = &call;
  }
  hit.first_block = reads_of_blocks == 1;
  return hit;
}

std::string describe(const Inject& inject, const Hit& hit) {
  return "call " + std::to_string(inject.n) + " (" + hit.call->name + "), failure " +
         std::to_string(inject.failure.code) +
         (inject.failure.source == Failure::Source::device ? " device" : " system") +
         (inject.persistence == Persistence::once ? ", once" : ", from then on");
}

// Runs `judge(trial, inject, hit)` for every trial of the sweep over `swept`: each
// fixture, each file-service call that a clean trial makes, each failure and persistence.
// Returns the number of trials.
template <typename Judge>
std::size_t sweep(Swept swept, Judge judge) {
  std::size_t trials = 0;
  for (const Fixture& fixture : fixtures()) {
    SCOPED_TRACE(fixture.name);
    for (std::size_t n = 1;; ++n) {
      bool reached = false;
      for (const Failure& failure : every_failure_kind()) {
        for (const Persistence persistence : {Persistence::once, Persistence::from_then_on}) {
          const Inject inject{n, failure, persistence};
          const Trial trial = run_trial(fixture, inject, swept);
          if (trial.file_calls < n) continue;  // the trial ended before call n
          reached = true;
          ++trials;
          const Hit hit = find_hit(trial, inject);
          if (hit.call == nullptr) {
            ADD_FAILURE() << "call " << n << " not found";
            continue;
          }
          SCOPED_TRACE(describe(inject, hit));
          EXPECT_EQ(trial.open_handles, 0u);
          judge(fixture, trial, inject, hit);
        }
      }
      if (!reached) break;
    }
  }
  return trials;
}

TEST(FaultSweep, EveryFailingPlatformCallEndsTheRunCleanly) {
  std::set<std::string> failed_sites;
  const std::size_t trials = sweep(Swept::run, [&](const Fixture& fixture, const Trial& trial,
                                                   const Inject& inject, const Hit& hit) {
    const std::string finished = *run_trial(fixture, NoFault{}).entries;
    // A file that was there stays; one the run created stays too.
    ASSERT_EQ(trial.entries.has_value(), fixture.entries.has_value() || hit.created);
    if (!trial.entries) return;

    // A "not found" answer to opening ACCAUTO.DAT is no failure: the file is created.
    const bool opening_entries =
        hit.call->call == Call::open_existing && hit.call->name == "ACCAUTO.DAT";
    if (opening_entries && means_not_found(inject.failure) &&
        inject.persistence == Persistence::once) {
      if (!fixture.entries) {
        EXPECT_EQ(trial.status, 0);
        EXPECT_EQ(*trial.entries, finished);
      } else {
        // The file was there after all (as when another run has just made it): the create
        // finds it, and it is opened instead.
        EXPECT_EQ(trial.status, 0);
        EXPECT_EQ(*trial.entries, finished);
      }
      return;
    }

    const int expected = files::error_number_for(inject.failure);
    const rt::Site site = site_of(*hit.call, hit.first_block);
    failed_sites.insert(std::to_string(rt::site_number(site)));
    EXPECT_EQ(trial.status, expected);
    EXPECT_EQ(trial.console, rt::run_error_report(expected, site));
    EXPECT_TRUE(catalogue_lists(expected, site));

    std::size_t done = 0;  // records the run had finished
    if (hit.call->call == Call::read_at || hit.call->call == Call::write_at) {
      done = hit.call->offset / fixtures::kRecordLength;
    } else if (site == rt::Site::close_entry_file) {
      done = records_of(finished).size();
    }
    EXPECT_EQ(*trial.entries, after_records(fixture, finished, done));
  });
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
    const std::size_t trials = sweep(swept, [&](const Fixture& fixture, const Trial& trial,
                                                const Inject& inject, const Hit& hit) {
      const std::string listing = run_trial(fixture, NoFault{}, swept).output;
      EXPECT_EQ(trial.entries, fixture.entries) << "nothing is created, written or removed";
      EXPECT_EQ(trial.master, fixture.master);
      for (const auto& call : trial.calls) {
        EXPECT_TRUE(call.call != Call::create_new && call.call != Call::write_at);
      }

      // A "not found" answer to opening ACCAUTO.DAT is no failure: it previews as empty,
      // unless opening the master file fails next.
      const bool opening_entries =
          hit.call->call == Call::open_existing && hit.call->name == "ACCAUTO.DAT";
      const bool entries_not_found = opening_entries && means_not_found(inject.failure);
      if (entries_not_found && inject.persistence == Persistence::once) {
        Fixture without_entries = fixture;
        without_entries.entries.reset();
        EXPECT_EQ(trial.status, 0);
        EXPECT_EQ(trial.output, run_trial(without_entries, NoFault{}, swept).output);
        return;
      }

      const int expected = files::error_number_for(inject.failure);
      const rt::Site site =
          entries_not_found ? rt::Site::open_master_file : site_of(*hit.call, hit.first_block);
      failed_sites.insert(std::to_string(rt::site_number(site)));
      EXPECT_EQ(trial.status, expected);
      EXPECT_EQ(trial.console, rt::run_error_report(expected, site));
      EXPECT_TRUE(catalogue_lists(expected, site));
      // The listing's first bytes, and never its summary, which comes last: as text, whole
      // lines; as JSON, whole records.
      EXPECT_TRUE(listing.starts_with(trial.output));
      EXPECT_LT(trial.output.size(), listing.size());
      const char last = swept == Swept::dry_run ? '\n' : '}';
      EXPECT_TRUE(trial.output.empty() || trial.output.back() == last);
    });
    std::printf("preview fault sweep (%s): %zu trials, sites failed:",
                swept == Swept::dry_run ? "text" : "json", trials);
    for (const std::string& site : failed_sites) std::printf(" %s", site.c_str());
    std::printf("\n");
    EXPECT_EQ(failed_sites, (std::set<std::string>{"10", "180", "190", "30", "40", "50", "90"}));
  }
}

TEST(FaultSweep, EveryRefusedRequestForRoomEndsTheRunWithError14) {
  std::size_t trials = 0;
  for (const Swept swept : {Swept::run, Swept::dry_run, Swept::json_dry_run}) {
    for (const Fixture& fixture : fixtures()) {
      SCOPED_TRACE(fixture.name + (swept == Swept::run ? ", run" : ", dry run"));
      const Trial clean = run_trial(fixture, NoFault{}, swept);
      for (std::size_t n = 1;; ++n) {
        struct Refuse {
          std::size_t n;
          void operator()(FakePlatform&) const {}
          void operator()(rt::Runtime& runtime) const { runtime.budget().TEST_refuse_request(n); }
        } refuse{n};
        const Trial trial = run_trial(fixture, refuse, swept);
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
        EXPECT_TRUE(catalogue_lists(error::budget_exhausted, site)) << trial.console;
        EXPECT_EQ(trial.open_handles, 0u);
        if (swept != Swept::run) {
          EXPECT_EQ(trial.entries, fixture.entries);
          EXPECT_TRUE(clean.output.starts_with(trial.output));
          continue;
        }
        // The records written before the refusal are stamped, the rest as they were.
        std::size_t written = 0;
        bool created = false;
        for (const auto& call : trial.calls) {
          written += call.call == Call::write_at;
          created = created || call.call == Call::create_new;
        }
        ASSERT_EQ(trial.entries.has_value(), fixture.entries.has_value() || created);
        if (!trial.entries) continue;
        EXPECT_EQ(*trial.entries, after_records(fixture, *clean.entries, written));
      }
    }
  }
  std::printf("byte budget sweep: %zu refused requests\n", trials);
  EXPECT_GT(trials, 0u);
}

}  // namespace
}  // namespace accredate::run
