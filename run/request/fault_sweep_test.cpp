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

// Every trial is a logged run (or preview) in a named folder, as `-C books --log run.log`
// asks for it; the log holds a line that an earlier run left cut short.
constexpr std::string_view kFolder = "books";
constexpr std::string_view kLog = "run.log";
constexpr std::string_view kEarlierLine = "2026-01-09 06:30:00 cut short";
constexpr std::string_view kLineStart = "2026-01-10 06:30:00 ";

struct Trial : fixtures::FakeRunOutcome {
  std::string master;
  std::string log;
  std::vector<FakePlatform::CallRecord> calls;
  std::size_t file_calls;
};

// What is swept: a run, or a dry run listed as text or as JSON.
enum class Swept { run, dry_run, json_dry_run };

std::optional<PreviewRequest> preview_of(Swept swept) {
  if (swept == Swept::run) return std::nullopt;
  return PreviewRequest{PreviewMode::dry_run, std::nullopt,
                        swept == Swept::json_dry_run ? PreviewFormat::json : PreviewFormat::text};
}

FakePlatform fake_for(const Fixture& fixture) {
  return fixtures::fake_with({2026, 1, 10}, fixture.master, fixture.entries);
}

Trial trial_on(FakePlatform& fake, const fixtures::FakeRunOutcome& outcome) {
  return {outcome, fake.files["ACCMST.DAT"], fake.files[std::string(kLog)], fake.calls,
          fake.file_calls()};
}

// `prepare` is called with the fake platform before the trial.
template <typename Prepare>
Trial run_trial(const Fixture& fixture, Prepare prepare, Swept swept = Swept::run) {
  FakePlatform fake = fake_for(fixture);
  fake.folders.insert(std::string(kFolder));
  fake.files[std::string(kLog)] = kEarlierLine;
  prepare(fake);
  const RunRequest request{preview_of(swept), std::string(kFolder), false, std::string(kLog)};
  return trial_on(fake, fixtures::run_request_on_fake(fake, request));
}

struct NoFault {
  void operator()(FakePlatform&) const {}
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

// The site a failure of `call` on a data file is reported at.
rt::Site site_of(const FakePlatform::CallRecord& call, bool first_block) {
  const bool master = call.name == "ACCMST.DAT";
  switch (call.call) {
    case Call::open_existing:
    case Call::create_new:
    case Call::could_create:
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
};

// The call that a trial's injection hit, and what came before it.
struct Hit {
  const FakePlatform::CallRecord* call = nullptr;
  bool first_block = false;     // the call read the master file's first block, or came before
  bool created = false;         // ACCAUTO.DAT was created by the trial
  bool wrote = false;           // a record was written, or its write tried
  bool removal_failed = false;  // the removing close of a created ACCAUTO.DAT was failed
};

// Whether the trial left the ACCAUTO.DAT it created: the end of a run that an error ended
// before its first record removes the file, unless removing it fails.
bool created_file_kept(const Trial& trial, const Hit& hit) {
  return hit.created && (trial.status == 0 || hit.wrote || hit.removal_failed);
}

Hit find_hit(const Trial& trial, const Inject& inject) {
  Hit hit;
  std::size_t index = 0, reads_of_blocks = 0;
  for (const auto& call : trial.calls) {
    if (!FakePlatform::is_file_service(call.call)) continue;
    ++index;
    const bool failed =
        index == inject.n || (index > inject.n && inject.persistence == Persistence::from_then_on);
    if (call.call == Call::create_new && !failed) hit.created = true;
    if (call.call == Call::write_at) hit.wrote = true;
    if (call.call == Call::close_removing_if_empty && failed) hit.removal_failed = true;
    if (index <= inject.n && call.call == Call::read_next) ++reads_of_blocks;
    if (index == inject.n) hit.call = &call;
  }
  hit.first_block = reads_of_blocks == 1;
  return hit;
}

// The file-service calls on `name` that a trial made after the hit one, in order.
std::vector<Call> calls_after(const Trial& trial, const Hit& hit, std::string_view name) {
  std::vector<Call> after;
  for (auto it = trial.calls.begin() + (hit.call - trial.calls.data()) + 1; it != trial.calls.end();
       ++it) {
    if (FakePlatform::is_file_service(it->call) && it->name == name) after.push_back(it->call);
  }
  return after;
}

std::string describe(const Inject& inject, const Hit& hit) {
  return "call " + std::to_string(inject.n) + " (" + hit.call->name + "), failure " +
         std::to_string(inject.failure.code) +
         (inject.failure.source == Failure::Source::device ? " device" : " system") +
         (inject.persistence == Persistence::once ? ", once" : ", from then on");
}

// How a trial that failed a data file's call must end: its status, and the site of its
// report when a run-time error ended it.
struct Ending {
  int status;
  std::optional<rt::Site> site;
};

// The console's message for a log that did not take the run's line because of `failure`.
std::string log_not_written(const Failure& failure) {
  const std::string number = std::to_string(files::error_number_for(failure));
  return "accredate: the log \"" + std::string(kLog) + "\" did not take this run's line: error " +
         number + " (see accredate --explain " + number + ")\n";
}

// A log that holds the earlier line, ended, and one line of this run with `status`.
void expect_logged(const std::string& log, int status, const std::optional<rt::Site>& site) {
  std::string end = "; exit status " + std::to_string(status);
  if (site) {
    end +=
        ", error " + std::to_string(status) + " at site " + std::to_string(rt::site_number(*site));
  }
  EXPECT_TRUE(log.starts_with(std::string(kEarlierLine) + "\n" + std::string(kLineStart))) << log;
  EXPECT_TRUE(log.ends_with(end + "\n")) << log;
  EXPECT_EQ(std::ranges::count(log, '\n'), 2) << log;
}

// The report and the log of a trial that ended as `ending` after a failure of a data
// file's call: a failure once leaves the log its line; one from then on fails the log's
// calls too, and the console says that the line was not written. A normal end tells on
// the console what `clean`, the trial with no failure, told unasked.
void expect_report_and_log(const Trial& clean, const Trial& trial, const Inject& inject,
                           const Ending& ending) {
  EXPECT_EQ(trial.status, ending.status);
  const std::string report =
      ending.site ? rt::run_error_report(ending.status, *ending.site) : clean.console;
  if (inject.persistence == Persistence::once) {
    EXPECT_EQ(trial.console, report);
    expect_logged(trial.log, ending.status, ending.site);
  } else {
    EXPECT_EQ(trial.console, report + (ending.site ? "\n" : "") + log_not_written(inject.failure));
    EXPECT_EQ(trial.log, kEarlierLine);
  }
}

// A failure of a call of the request itself, before the data files or after them: the
// log's open, its last byte, its append and its close, entering the folder of -C and
// taking its owner's identity.
bool is_request_call(const FakePlatform::CallRecord& call) {
  return call.name == kLog || call.call == Call::enter_folder ||
         call.call == Call::take_folder_owner_identity;
}

// How a trial whose request call failed ends, against `clean`, the trial with no failure.
void judge_request_call(const Fixture& fixture, const Trial& clean, const Trial& trial,
                        const Inject& inject, const Hit& hit) {
  const bool once = inject.persistence == Persistence::once;
  EXPECT_EQ(trial.master, fixture.master);
  switch (hit.call->call) {
    case Call::open_log:  // a refusal, and nothing else done
      EXPECT_EQ(trial.status, rt::kNotStartedStatus);
      EXPECT_TRUE(trial.console.starts_with("accredate: cannot open the log \"run.log\""))
          << trial.console;
      EXPECT_EQ(trial.file_calls, inject.n) << "no file is touched after the log's open";
      EXPECT_EQ(trial.log, kEarlierLine);
      EXPECT_EQ(trial.entries, fixture.entries);
      EXPECT_EQ(trial.output, "");
      return;
    case Call::enter_folder:  // a refusal, which the log records
    case Call::take_folder_owner_identity:
      EXPECT_EQ(trial.status, rt::kNotStartedStatus);
      EXPECT_TRUE(trial.console.starts_with(hit.call->call == Call::enter_folder
                                                ? "accredate: cannot enter the folder \"books\""
                                                : "accredate: cannot take the identity of the "
                                                  "owner of the folder \"books\""))
          << trial.console;
      EXPECT_EQ(calls_after(trial, hit, "ACCAUTO.DAT"), std::vector<Call>{});
      EXPECT_EQ(calls_after(trial, hit, "ACCMST.DAT"), std::vector<Call>{});
      EXPECT_EQ(trial.console.ends_with(log_not_written(inject.failure)), !once);
      if (once) {
        expect_logged(trial.log, rt::kNotStartedStatus, std::nullopt);
      } else {
        EXPECT_EQ(trial.log, kEarlierLine);
      }
      EXPECT_EQ(trial.entries, fixture.entries);
      EXPECT_EQ(trial.output, "");
      return;
    case Call::last_byte:  // once: the line follows the cut one on the same line
      EXPECT_EQ(trial.status, once ? 0 : kLogNotWrittenStatus);
      EXPECT_EQ(trial.console, clean.console + (once ? "" : log_not_written(inject.failure)));
      EXPECT_EQ(trial.log,
                once ? std::string(kEarlierLine) + clean.log.substr(kEarlierLine.size() + 1)
                     : std::string(kEarlierLine));
      break;
    case Call::hold_log:  // once: the line is written all the same
      EXPECT_EQ(trial.status, once ? 0 : kLogNotWrittenStatus);
      EXPECT_EQ(trial.console, clean.console + (once ? "" : log_not_written(inject.failure)));
      EXPECT_EQ(trial.log, once ? clean.log : std::string(kEarlierLine));
      break;
    case Call::append:  // the run is done; its line is not written
      EXPECT_EQ(trial.status, kLogNotWrittenStatus);
      EXPECT_EQ(trial.console, clean.console + log_not_written(inject.failure));
      EXPECT_EQ(trial.log, kEarlierLine);
      break;
    case Call::close:  // the line is written, but the log may not hold it
      EXPECT_EQ(trial.status, kLogNotWrittenStatus);
      EXPECT_EQ(trial.console, clean.console + log_not_written(inject.failure));
      EXPECT_EQ(trial.log, clean.log);
      break;
    default:
      ADD_FAILURE() << "an unexpected call of the request";
      return;
  }
  // The run or preview itself was over.
  EXPECT_EQ(trial.entries, clean.entries);
  EXPECT_EQ(trial.output, clean.output);
}

// Runs `judge(fixture, trial, inject, hit)`, which gives the ending due, for every trial of
// the sweep over `swept` that fails a data file's call, and checks the report and the log
// against that ending; checks every trial that fails a call of the request itself with
// judge_request_call. Trials: each fixture, each file-service call that a clean trial
// makes, each failure and persistence. Returns the number of trials.
template <typename Judge>
std::size_t sweep(Swept swept, Judge judge) {
  std::size_t trials = 0;
  std::set<Call> request_calls_failed;
  for (const Fixture& fixture : fixtures()) {
    SCOPED_TRACE(fixture.name);
    const Trial clean = run_trial(fixture, NoFault{}, swept);
    expect_logged(clean.log, 0, std::nullopt);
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
          const Hit hit = find_hit(trial, inject);
          if (hit.call == nullptr) {
            ADD_FAILURE() << "call " << n << " not found";
            continue;
          }
          SCOPED_TRACE(describe(inject, hit));
          EXPECT_EQ(trial.open_handles, 0u);
          if (is_request_call(*hit.call)) {
            request_calls_failed.insert(hit.call->call);
            judge_request_call(fixture, clean, trial, inject, hit);
          } else {
            expect_report_and_log(clean, trial, inject, judge(fixture, clean, trial, inject, hit));
          }
        }
      }
      if (!reached) break;
    }
  }
  EXPECT_EQ(request_calls_failed,
            (std::set<Call>{Call::open_log, Call::enter_folder, Call::take_folder_owner_identity,
                            Call::last_byte, Call::append, Call::hold_log, Call::close}));
  return trials;
}

// Whether the hit call is the opening of ACCAUTO.DAT answered "not found" once: no failure,
// for the file is then created (or, by a preview, read as empty).
bool entries_not_found_once(const Inject& inject, const Hit& hit) {
  return hit.call->call == Call::open_existing && hit.call->name == "ACCAUTO.DAT" &&
         means_not_found(inject.failure) && inject.persistence == Persistence::once;
}

// After ACCAUTO.DAT was answered "not found" once: `creating` (the call that makes it, or
// asks whether it could be made) comes next, and then, when the file was there after all,
// opening it again.
void expect_made_or_opened(const Fixture& fixture, const Trial& trial, const Hit& hit,
                           Call creating) {
  std::vector<Call> after = calls_after(trial, hit, "ACCAUTO.DAT");
  after.resize(2, Call::local_time);  // not a file service: no such call
  EXPECT_EQ(after[0], creating);
  EXPECT_EQ(after[1] == Call::open_existing, fixture.entries.has_value());
}

// The error a trial ends with: its failure's, except that `creating` (the call that makes
// ACCAUTO.DAT, or asks whether it could be made) answered "it exists" once opens the file
// instead, and finds none there.
int error_of_trial(const Inject& inject, const Hit& hit, Call creating) {
  const bool exists_but_missing = hit.call->call == creating &&
                                  inject.failure.is(platform::SystemFailure::file_exists) &&
                                  inject.persistence == Persistence::once;
  return exists_but_missing ? int{error::file_not_found} : files::error_number_for(inject.failure);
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
  const std::size_t trials =
      sweep(Swept::run,
            [&](const Fixture& fixture, const Trial& clean, const Trial& trial,
                const Inject& inject, const Hit& hit) -> Ending {
              const std::string& finished = *clean.entries;
              // A file that was there stays; one the run created stays once it holds records.
              EXPECT_EQ(trial.entries.has_value(),
                        fixture.entries.has_value() || created_file_kept(trial, hit));

              if (entries_not_found_once(inject, hit)) {
                // The file is created; one that was there after all (as when another run has just
                // made it) fails the create, and is opened instead.
                expect_made_or_opened(fixture, trial, hit, Call::create_new);
                EXPECT_EQ(trial.entries, finished);
                return {0, std::nullopt};
              }

              const int expected = error_of_trial(inject, hit, Call::create_new);
              const rt::Site site = site_of(*hit.call, hit.first_block);
              failed_sites.insert(std::to_string(rt::site_number(site)));
              EXPECT_TRUE(catalogue_lists(expected, site));

              std::size_t done = 0;  // records the run had finished
              if (hit.call->call == Call::read_at || hit.call->call == Call::write_at) {
                done = hit.call->offset / fixtures::kRecordLength;
              } else if (site == rt::Site::close_entry_file) {
                done = records_of(finished).size();
              }
              if (trial.entries) {
                EXPECT_EQ(*trial.entries, after_records(fixture, finished, done));
              }
              return {expected, site};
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
    const std::size_t trials = sweep(
        swept,
        [&](const Fixture& fixture, const Trial& clean, const Trial& trial, const Inject& inject,
            const Hit& hit) -> Ending {
          const std::string& listing = clean.output;
          EXPECT_EQ(trial.entries, fixture.entries) << "nothing is created, written or removed";
          EXPECT_EQ(trial.master, fixture.master);
          for (const auto& call : trial.calls) {
            EXPECT_TRUE(call.call != Call::create_new && call.call != Call::write_at);
          }

          // A "not found" answer to opening ACCAUTO.DAT is no failure: the preview asks
          // whether the file could be created, which finds it there when it is (as when
          // another run has just made it), and opens it again, as a run does.
          if (entries_not_found_once(inject, hit)) {
            expect_made_or_opened(fixture, trial, hit, Call::could_create);
            EXPECT_EQ(trial.output, listing);
            return {0, std::nullopt};
          }

          const int expected = error_of_trial(inject, hit, Call::could_create);
          const rt::Site site = site_of(*hit.call, hit.first_block);
          failed_sites.insert(std::to_string(rt::site_number(site)));
          EXPECT_TRUE(catalogue_lists(expected, site));
          // The listing's first bytes, and never its summary, which comes last: as text, whole
          // lines; as JSON, whole records.
          EXPECT_TRUE(listing.starts_with(trial.output));
          EXPECT_LT(trial.output.size(), listing.size());
          const char last = swept == Swept::dry_run ? '\n' : '}';
          EXPECT_TRUE(trial.output.empty() || trial.output.back() == last);
          return {expected, site};
        });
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
  const fixtures::FakeRunRequest request{preview_of(swept), [&](rt::Runtime& runtime) {
                                           if (refused)
                                             runtime.budget().TEST_refuse_request(*refused);
                                         }};
  return trial_on(fake, fixtures::run_on_fake(fake, request));
}

TEST(FaultSweep, EveryRefusedRequestForRoomEndsTheRunWithError14) {
  std::size_t trials = 0;
  for (const Swept swept : {Swept::run, Swept::dry_run, Swept::json_dry_run}) {
    for (const Fixture& fixture : fixtures()) {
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
        EXPECT_TRUE(catalogue_lists(error::budget_exhausted, site)) << trial.console;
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
        EXPECT_EQ(*trial.entries, after_records(fixture, *clean.entries, written));
      }
    }
  }
  std::printf("byte budget sweep: %zu refused requests\n", trials);
  EXPECT_GT(trials, 0u);
}

}  // namespace
}  // namespace accredate::run
