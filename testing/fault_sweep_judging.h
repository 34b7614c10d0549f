// How the fault sweeps judge a trial: a whole request (`-C books --log run.log`) on small
// fixtures with one call failing, once or from then on, held to what that failure calls
// for: the report or refusal and the status, every file closed, ACCAUTO.DAT holding exactly
// what the run had finished, no file changed by a preview, and the log's line or the
// console's word that the log did not take it. The sweep of the fake platform fails its
// file-service calls; the sweep of the POSIX platform fails its system calls and judges
// each trial by the first platform call that failed, recorded in the same form.
#ifndef ACCREDATE_TESTING_FAULT_SWEEP_JUDGING_H_
#define ACCREDATE_TESTING_FAULT_SWEEP_JUDGING_H_

#include <algorithm>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "files/failure_table.h"
#include "platform/platform.h"
#include "rt/error_number.h"
#include "rt/site.h"
#include "rt/start.h"
#include "run/command_line/request.h"
#include "run/errors/error_catalogue.h"
#include "run/preview/preview.h"
#include "run/request/run_log.h"
#include "testing/fake_platform.h"
#include "testing/fake_run.h"
#include "testing/fixtures.h"

namespace accredate::fixtures::sweep {

using platform::Failure;
using platform::FakePlatform;
using Call = FakePlatform::Call;
using Persistence = FakePlatform::Persistence;

struct Fixture {
  std::string name;
  std::string master;
  std::optional<std::string> entries;  // none: ACCAUTO.DAT is missing
};

inline std::vector<Fixture> fixtures() {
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
inline constexpr std::string_view kFolder = "books";
inline constexpr std::string_view kLog = "run.log";
inline constexpr std::string_view kEarlierLine = "2026-01-09 06:30:00 cut short";

struct Trial : FakeRunOutcome {
  std::string master;
  std::string log;
  std::vector<FakePlatform::CallRecord> calls;
  std::size_t file_calls;
  std::string line_start;   // how the run's line in the log begins: its date, or more
  bool real_clock = false;  // the line's time is the clock's, not a set one
  // ACCAUTO.DAT was named by the call that made it before that call failed.
  bool named_when_failing = false;
  // The failure of the log's calls after the hit one, when it is not the hit one's own.
  std::optional<Failure> log_failure = std::nullopt;
};

// What is swept: a run, or a dry run listed as text or as JSON.
enum class Swept { run, dry_run, json_dry_run };

inline std::optional<run::PreviewRequest> preview_of(Swept swept) {
  if (swept == Swept::run) return std::nullopt;
  return run::PreviewRequest{
      run::PreviewMode::dry_run, std::nullopt,
      swept == Swept::json_dry_run ? run::PreviewFormat::json : run::PreviewFormat::text};
}

// The request of every trial.
inline run::RunRequest request_of(Swept swept) {
  return {preview_of(swept), std::string(kFolder), false, std::string(kLog)};
}

// The records of a file, a record length each (the last one possibly short).
inline std::vector<std::string> records_of(const std::string& bytes) {
  std::vector<std::string> records;
  for (std::size_t at = 0; at < bytes.size(); at += kRecordLength)
    records.push_back(bytes.substr(at, kRecordLength));
  return records;
}

// The file as a run leaves it that stamped records 1 to `done` and no more.
inline std::string after_records(const Fixture& fixture, const std::string& finished,
                                 std::size_t done) {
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
inline bool catalogue_lists(int number, rt::Site site) {
  const run::ErrorEntry* const entry = run::find_error(number);
  return entry != nullptr && std::ranges::find(entry->sites, site) != entry->sites.end();
}

// The site a failure of `call` on a data file is reported at.
inline rt::Site site_of(const FakePlatform::CallRecord& call, bool first_block) {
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

// The n-th file-service call failing with `failure`.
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
inline bool created_file_kept(const Trial& trial, const Hit& hit) {
  return hit.created && (trial.status == 0 || hit.wrote || hit.removal_failed);
}

inline Hit find_hit(const Trial& trial, const Inject& inject) {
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
inline std::vector<Call> calls_after(const Trial& trial, const Hit& hit, std::string_view name) {
  std::vector<Call> after;
  for (auto it = trial.calls.begin() + (hit.call - trial.calls.data()) + 1; it != trial.calls.end();
       ++it) {
    if (FakePlatform::is_file_service(it->call) && it->name == name) after.push_back(it->call);
  }
  return after;
}

inline std::string describe(const Inject& inject, const Hit& hit) {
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
inline std::string log_not_written(const Failure& failure) {
  const std::string number = std::to_string(files::error_number_for(failure));
  return "accredate: the log \"" + std::string(kLog) + "\" did not take this run's line: error " +
         number + " (see accredate --explain " + number + ")\n";
}

// A log that holds the earlier line, ended, and one line of this run, beginning with
// `line_start`, with `status`.
inline void expect_logged(const std::string& log, std::string_view line_start, int status,
                          const std::optional<rt::Site>& site) {
  std::string end = "; exit status " + std::to_string(status);
  if (site) {
    end +=
        ", error " + std::to_string(status) + " at site " + std::to_string(rt::site_number(*site));
  }
  EXPECT_TRUE(log.starts_with(std::string(kEarlierLine) + "\n" + std::string(line_start))) << log;
  EXPECT_TRUE(log.ends_with(end + "\n")) << log;
  EXPECT_EQ(std::ranges::count(log, '\n'), 2) << log;
}

// The failure that the log's calls after the hit one met.
inline Failure log_failure_of(const Trial& trial, const Inject& inject) {
  return trial.log_failure.value_or(inject.failure);
}

// The report and the log of a trial that ended as `ending` after a failure of a data
// file's call: a failure once leaves the log its line; one from then on fails the log's
// calls too, and the console says that the line was not written. A normal end tells on
// the console what `clean`, the trial with no failure, told unasked.
inline void expect_report_and_log(const Trial& clean, const Trial& trial, const Inject& inject,
                                  const Ending& ending) {
  EXPECT_EQ(trial.status, ending.status);
  const std::string report =
      ending.site ? rt::run_error_report(ending.status, *ending.site) : clean.console;
  if (inject.persistence == Persistence::once) {
    EXPECT_EQ(trial.console, report);
    expect_logged(trial.log, trial.line_start, ending.status, ending.site);
  } else {
    EXPECT_EQ(trial.console,
              report + (ending.site ? "\n" : "") + log_not_written(log_failure_of(trial, inject)));
    EXPECT_EQ(trial.log, kEarlierLine);
  }
}

// A failure of a call of the request itself, before the data files or after them: the
// log's open, its last byte, its append and its close, entering the folder of -C and
// taking its owner's identity.
inline bool is_request_call(const FakePlatform::CallRecord& call) {
  return call.name == kLog || call.call == Call::enter_folder ||
         call.call == Call::take_folder_owner_identity;
}

// `log` with the time of the run's line, which begins at byte `at`, blotted out when the
// trial ran on a real clock, whose time differs from run to run: the date and the rest stay.
inline std::string without_time(const Trial& trial, std::string log, std::size_t at) {
  constexpr std::size_t kDateLength = 11, kTimeLength = 8;  // "2026-01-10 ", "06:30:00"
  if (trial.real_clock && log.size() >= at + kDateLength + kTimeLength) {
    log.replace(at + kDateLength, kTimeLength, kTimeLength, '*');
  }
  return log;
}

// How a trial whose request call failed ends, against `clean`, the trial with no failure.
inline void judge_request_call(const Fixture& fixture, const Trial& clean, const Trial& trial,
                               const Inject& inject, const Hit& hit) {
  const bool once = inject.persistence == Persistence::once;
  const Failure log_failure = log_failure_of(trial, inject);
  EXPECT_EQ(trial.master, fixture.master);
  // The log as `clean` left it, or with its line joined to the earlier, cut one.
  const auto expect_clean_line = [&](bool joined) {
    const std::string expected =
        joined ? std::string(kEarlierLine) + clean.log.substr(kEarlierLine.size() + 1) : clean.log;
    const std::size_t at = kEarlierLine.size() + (joined ? 0 : 1);
    EXPECT_EQ(without_time(trial, trial.log, at), without_time(trial, expected, at));
  };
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
      EXPECT_EQ(trial.console.ends_with(log_not_written(log_failure)), !once);
      if (once) {
        expect_logged(trial.log, trial.line_start, rt::kNotStartedStatus, std::nullopt);
      } else {
        EXPECT_EQ(trial.log, kEarlierLine);
      }
      EXPECT_EQ(trial.entries, fixture.entries);
      EXPECT_EQ(trial.output, "");
      return;
    case Call::last_byte:  // once: the line follows the cut one on the same line
      EXPECT_EQ(trial.status, once ? 0 : run::kLogNotWrittenStatus);
      EXPECT_EQ(trial.console, clean.console + (once ? "" : log_not_written(log_failure)));
      if (once) {
        expect_clean_line(true);
      } else {
        EXPECT_EQ(trial.log, kEarlierLine);
      }
      break;
    case Call::hold_log:  // once: the line is written all the same
      EXPECT_EQ(trial.status, once ? 0 : run::kLogNotWrittenStatus);
      EXPECT_EQ(trial.console, clean.console + (once ? "" : log_not_written(log_failure)));
      if (once) {
        expect_clean_line(false);
      } else {
        EXPECT_EQ(trial.log, kEarlierLine);
      }
      break;
    case Call::append:  // the run is done; its line is not written
      EXPECT_EQ(trial.status, run::kLogNotWrittenStatus);
      EXPECT_EQ(trial.console, clean.console + log_not_written(log_failure));
      EXPECT_EQ(trial.log, kEarlierLine);
      break;
    case Call::close:  // the line is written, but the log may not hold it
      EXPECT_EQ(trial.status, run::kLogNotWrittenStatus);
      EXPECT_EQ(trial.console, clean.console + log_not_written(log_failure));
      expect_clean_line(false);
      break;
    default:
      ADD_FAILURE() << "an unexpected call of the request";
      return;
  }
  // The run or preview itself was over.
  EXPECT_EQ(trial.entries, clean.entries);
  EXPECT_EQ(trial.output, clean.output);
}

// Whether the hit call is the opening of ACCAUTO.DAT answered "not found" once: no failure,
// for the file is then created (or, by a preview, read as empty).
inline bool entries_not_found_once(const Inject& inject, const Hit& hit) {
  return hit.call->call == Call::open_existing && hit.call->name == "ACCAUTO.DAT" &&
         means_not_found(inject.failure) && inject.persistence == Persistence::once;
}

// After ACCAUTO.DAT was answered "not found" once: `creating` (the call that makes it, or
// asks whether it could be made) comes next, and then, when the file was there after all,
// opening it again.
inline void expect_made_or_opened(const Fixture& fixture, const Trial& trial, const Hit& hit,
                                  Call creating) {
  std::vector<Call> after = calls_after(trial, hit, "ACCAUTO.DAT");
  after.resize(2, Call::local_time);  // not a file service: no such call
  EXPECT_EQ(after[0], creating);
  EXPECT_EQ(after[1] == Call::open_existing, fixture.entries.has_value());
}

// The error a trial ends with: its failure's, except that `creating` (the call that makes
// ACCAUTO.DAT, or asks whether it could be made) answered "it exists" once opens the file
// instead, and finds none there.
inline int error_of_trial(const Inject& inject, const Hit& hit, Call creating) {
  const bool exists_but_missing = hit.call->call == creating &&
                                  inject.failure.is(platform::SystemFailure::file_exists) &&
                                  inject.persistence == Persistence::once;
  return exists_but_missing ? int{rt::error::file_not_found}
                            : files::error_number_for(inject.failure);
}

// The ending of a run whose data file's call failed as `inject` says, and what it left in
// ACCAUTO.DAT; the site of each report is added to `failed_sites`.
inline Ending judge_run(const Fixture& fixture, const Trial& clean, const Trial& trial,
                        const Inject& inject, const Hit& hit, std::set<std::string>& failed_sites) {
  const std::string& finished = *clean.entries;
  const int expected = error_of_trial(inject, hit, Call::create_new);
  if (expected == rt::error::file_not_found && hit.call->call == Call::create_new &&
      trial.entries) {
    // Answered "it exists", the run opened the file that was there after all (one that the
    // platform had named before it met the failure).
    EXPECT_EQ(trial.entries, finished);
    return {0, std::nullopt};
  }
  // A file that was there stays; one the run created stays once it holds records.
  EXPECT_EQ(trial.entries.has_value(), fixture.entries.has_value() ||
                                           created_file_kept(trial, hit) ||
                                           trial.named_when_failing);

  if (entries_not_found_once(inject, hit)) {
    // The file is created; one that was there after all (as when another run has just
    // made it) fails the create, and is opened instead.
    expect_made_or_opened(fixture, trial, hit, Call::create_new);
    EXPECT_EQ(trial.entries, finished);
    return {0, std::nullopt};
  }

  const rt::Site site = site_of(*hit.call, hit.first_block);
  failed_sites.insert(std::to_string(rt::site_number(site)));
  EXPECT_TRUE(catalogue_lists(expected, site));

  std::size_t done = 0;  // records the run had finished
  if (hit.call->call == Call::read_at || hit.call->call == Call::write_at) {
    done = hit.call->offset / kRecordLength;
  } else if (site == rt::Site::close_entry_file) {
    done = records_of(finished).size();
  }
  if (trial.entries) {
    EXPECT_EQ(*trial.entries, after_records(fixture, finished, done));
  }
  return {expected, site};
}

// The ending of a preview (`swept`) whose data file's call failed as `inject` says, which
// changes no file and prints only the first lines of its listing (whole records of its
// document), never the summary; the site of each report is added to `failed_sites`.
inline Ending judge_preview(Swept swept, const Fixture& fixture, const Trial& clean,
                            const Trial& trial, const Inject& inject, const Hit& hit,
                            std::set<std::string>& failed_sites) {
  const std::string& listing = clean.output;
  EXPECT_EQ(trial.entries, fixture.entries) << "nothing is created, written or removed";
  EXPECT_EQ(trial.master, fixture.master);
  for (const auto& call : trial.calls) {
    EXPECT_TRUE(call.call != Call::create_new && call.call != Call::write_at);
  }

  // A "not found" answer to opening ACCAUTO.DAT is no failure: the preview asks whether
  // the file could be created, which finds it there when it is (as when another run has
  // just made it), and opens it again, as a run does.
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
}

// Judges `trial`, whose failure `inject` hit a call it made, against `clean`, the trial
// with no failure: the run's ending by judge_run, a preview's by judge_preview, a call of
// the request by judge_request_call (whose kind is added to `request_calls_failed`).
inline void judge_trial(Swept swept, const Fixture& fixture, const Trial& clean, const Trial& trial,
                        const Inject& inject, const Hit& hit, std::set<Call>& request_calls_failed,
                        std::set<std::string>& failed_sites) {
  if (hit.call == nullptr) {
    ADD_FAILURE() << "call " << inject.n << " not found";
    return;
  }
  SCOPED_TRACE(describe(inject, hit));
  EXPECT_EQ(trial.open_handles, 0u);
  if (is_request_call(*hit.call)) {
    request_calls_failed.insert(hit.call->call);
    judge_request_call(fixture, clean, trial, inject, hit);
    return;
  }
  const Ending ending =
      swept == Swept::run ? judge_run(fixture, clean, trial, inject, hit, failed_sites)
                          : judge_preview(swept, fixture, clean, trial, inject, hit, failed_sites);
  expect_report_and_log(clean, trial, inject, ending);
}

// The calls of the request that a sweep of the fake platform must have failed.
inline std::set<Call> every_request_call() {
  return {Call::open_log,  Call::enter_folder, Call::take_folder_owner_identity,
          Call::last_byte, Call::append,       Call::hold_log,
          Call::close};
}

}  // namespace accredate::fixtures::sweep

#endif  // ACCREDATE_TESTING_FAULT_SWEEP_JUDGING_H_
