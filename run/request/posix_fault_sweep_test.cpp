// The fault sweep on the POSIX platform itself: whole requests (`-C books --log run.log`, a
// run and a dry run) on real files in a scratch folder, with the n-th system call of the
// platform's table failing, once or from then on, with each errno that the platform sorts
// and with EINTR and EAGAIN, and with each opening of a named file meeting another file in
// its place, as when the name is swapped between the look and the opening. A trial is
// judged by the first platform call that failed, as the fake platform's sweep judges one
// (testing/fault_sweep_judging.h); a failure that reaches no platform call leaves the
// trial as a clean one; and the number each failure gives is the one the error catalogue
// names for its errno. No file is left behind, none changed but ACCAUTO.DAT and the log.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "files/failure_table.h"
#include "platform/posix_platform.h"
#include "run/errors/error_catalogue.h"
#include "run/request/run_request.h"
#include "testing/fault_sweep_judging.h"
#include "testing/scratch_folder.h"

namespace accredate::run {
namespace {

namespace fs = std::filesystem;
namespace sweep = fixtures::sweep;

using platform::Failure;
using platform::FakePlatform;
using platform::FileHandle;
using platform::Opened;
using platform::PosixPlatform;
using platform::SystemCalls;
using platform::Transfer;
using sweep::Call;
using sweep::Fixture;
using sweep::Persistence;
using sweep::Swept;
using sweep::Trial;

// ---- The plan of a trial, which the system calls below follow ----

// A system call counted in a trial: its name, and for an opening the name opened and its
// flags.
struct Counted {
  std::string call;
  std::string name;
  int flags = 0;
};

// The most failures one trial may meet: a call repeated past them would never end.
constexpr std::size_t kMostFailures = 1000;

struct Plan {
  std::size_t n = 0;  // the system call that fails (or is swapped), counted from 1; 0: none
  int error = 0;
  bool from_then_on = false;
  std::string swapped_in;  // the file that the n-th call, an opening, opens in its name's place
  // Every file without a name is refused, as by a file system that cannot make one; not a
  // counted call.
  bool no_unnamed_files = false;
  // What the trial met.
  std::size_t calls = 0;
  std::size_t failures = 0;
  bool runaway = false;          // a call failed kMostFailures times and was let through
  std::string console;           // the standard error stream's bytes
  std::string output;            // the standard output's
  std::vector<Counted> counted;  // each counted call
};

Plan plan;
SystemCalls system_calls;  // the system's own calls

// Counts a call; whether it fails.
bool fails_now(std::string_view call, std::string_view name = {}, int flags = 0) {
  ++plan.calls;
  plan.counted.push_back({std::string(call), std::string(name), flags});
  if (plan.n == 0 || !plan.swapped_in.empty() || plan.calls < plan.n) return false;
  if (plan.calls > plan.n && !plan.from_then_on) return false;
  if (plan.failures == kMostFailures) {
    plan.runaway = true;
    return false;
  }
  ++plan.failures;
  return true;
}

template <typename R>
R failed() {
  errno = plan.error;
  if constexpr (std::is_pointer_v<R>) {
    return nullptr;
  } else {
    return static_cast<R>(-1);
  }
}

// A call of the table that fails as planned and otherwise is the system's.
template <auto Member>
struct Hook;
template <typename R, typename... A, R (*SystemCalls::*Member)(A...)>
struct Hook<Member> {
  static inline const char* name = "";
  static R call(A... arguments) {
    if (fails_now(name)) return failed<R>();
    return (system_calls.*Member)(arguments...);
  }
};

// Calls that release what they are given even when they fail, as close does.
template <auto Member>
struct Releasing;
template <typename R, typename... A, R (*SystemCalls::*Member)(A...)>
struct Releasing<Member> {
  static inline const char* name = "";
  static R call(A... arguments) {
    const bool fails = fails_now(name);
    const R result = (system_calls.*Member)(arguments...);
    return fails ? failed<R>() : result;
  }
};

int hooked_openat(int folder, const char* name, int flags, mode_t mode) {
  if (plan.no_unnamed_files && (flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  const bool swap = !plan.swapped_in.empty() && plan.calls + 1 == plan.n;
  if (fails_now("openat", name, flags)) return failed<int>();
  if (swap) return system_calls.openat(AT_FDCWD, plan.swapped_in.c_str(), flags, mode);
  return system_calls.openat(folder, name, flags, mode);
}

// The standard streams are the trial's: the console is kept and never fails; the output
// is kept, and fails as planned.
ssize_t hooked_write(int fd, const void* from, size_t size) {
  const auto* const bytes = static_cast<const char*>(from);
  if (fd == STDERR_FILENO) {
    plan.console.append(bytes, size);
    return static_cast<ssize_t>(size);
  }
  if (fails_now("write")) return failed<ssize_t>();
  if (fd != STDOUT_FILENO) return system_calls.write(fd, from, size);
  plan.output.append(bytes, size);
  return static_cast<ssize_t>(size);
}

// Neither standard stream is a terminal, and both always have room.
int hooked_isatty(int fd) {
  if (fails_now("isatty")) return 0;
  if (fd <= STDERR_FILENO) {
    errno = ENOTTY;
    return 0;
  }
  return system_calls.isatty(fd);
}
int hooked_poll(pollfd* fds, nfds_t count, int timeout) {
  if (fails_now("poll")) return failed<int>();
  if (count == 1 && fds[0].fd <= STDERR_FILENO) {
    fds[0].revents = fds[0].events;
    return 1;
  }
  return system_calls.poll(fds, count, timeout);
}

// Answers with the error number itself, not -1 and errno.
int hooked_getpwuid_r(uid_t user, passwd* entry, char* room, size_t size, passwd** found) {
  if (fails_now("getpwuid_r")) {
    *found = nullptr;
    return plan.error;
  }
  return system_calls.getpwuid_r(user, entry, room, size, found);
}

template <template <auto> typename Kind, auto Member>
void hook(SystemCalls& table, const char* name) {
  Kind<Member>::name = name;
  table.*Member = Kind<Member>::call;
}

// Puts the hooks in the table's place while it lives, and the system's calls back after.
class HookedCalls {
 public:
  HookedCalls() {
    SystemCalls& table = PosixPlatform::TEST_system_calls();
    system_calls = table;
    table.openat = hooked_openat;
    hook<Releasing, &SystemCalls::close>(table, "close");
    hook<Hook, &SystemCalls::dup2>(table, "dup2");
    hook<Hook, &SystemCalls::fcntl>(table, "fcntl");
    hook<Hook, &SystemCalls::fstat>(table, "fstat");
    hook<Hook, &SystemCalls::fstatat>(table, "fstatat");
    hook<Hook, &SystemCalls::read>(table, "read");
    table.write = hooked_write;
    hook<Hook, &SystemCalls::pread>(table, "pread");
    hook<Hook, &SystemCalls::pwrite>(table, "pwrite");
    hook<Hook, &SystemCalls::fdatasync>(table, "fdatasync");
    hook<Hook, &SystemCalls::readlinkat>(table, "readlinkat");
    hook<Hook, &SystemCalls::linkat>(table, "linkat");
    hook<Hook, &SystemCalls::unlinkat>(table, "unlinkat");
    hook<Hook, &SystemCalls::renameat2>(table, "renameat2");
    hook<Hook, &SystemCalls::fchown>(table, "fchown");
    hook<Hook, &SystemCalls::fchmod>(table, "fchmod");
    hook<Hook, &SystemCalls::faccessat>(table, "faccessat");
    hook<Hook, &SystemCalls::flock>(table, "flock");
    table.poll = hooked_poll;
    table.isatty = hooked_isatty;
    hook<Hook, &SystemCalls::chdir>(table, "chdir");
    hook<Hook, &SystemCalls::getcwd>(table, "getcwd");
    hook<Hook, &SystemCalls::fdopendir>(table, "fdopendir");
    hook<Hook, &SystemCalls::readdir>(table, "readdir");
    hook<Releasing, &SystemCalls::closedir>(table, "closedir");
    hook<Hook, &SystemCalls::nanosleep>(table, "nanosleep");
    table.getpwuid_r = hooked_getpwuid_r;
    hook<Hook, &SystemCalls::initgroups>(table, "initgroups");
    hook<Hook, &SystemCalls::setgroups>(table, "setgroups");
    hook<Hook, &SystemCalls::setresgid>(table, "setresgid");
    hook<Hook, &SystemCalls::setresuid>(table, "setresuid");
    hook<Hook, &SystemCalls::setreuid>(table, "setreuid");
    // Asking for the process's own ids cannot fail: those stay the system's.
  }
  ~HookedCalls() { PosixPlatform::TEST_system_calls() = system_calls; }
  HookedCalls(const HookedCalls&) = delete;
  HookedCalls& operator=(const HookedCalls&) = delete;
};

// ---- The platform's calls, recorded as the fake platform records its own ----

// The POSIX platform, each call recorded in `calls` with whether it failed and how.
class RecordedPlatform final : public platform::Platform {
 public:
  struct Outcome {
    bool failed = false;
    std::optional<Failure> failure;  // none for a failure without one (a last byte not read)
    bool short_transfer = false;     // a write stored fewer bytes than asked, without a failure
  };
  std::vector<FakePlatform::CallRecord> calls;
  std::vector<Outcome> outcomes;

  Opened open_existing(std::string_view name, platform::Access access) override {
    return opened(Call::open_existing, name, inner_.open_existing(name, access));
  }
  Opened create_new(std::string_view name) override {
    return opened(Call::create_new, name, inner_.create_new(name));
  }
  std::optional<Failure> could_create(std::string_view name) override {
    return ended(Call::could_create, std::string(name), inner_.could_create(name));
  }
  Transfer read_next(FileHandle file, std::span<std::byte> into) override {
    return moved({Call::read_next, name_of(file), 0, into.size()}, inner_.read_next(file, into),
                 false);
  }
  Transfer read_at(FileHandle file, std::uint64_t offset, std::span<std::byte> into) override {
    return moved({Call::read_at, name_of(file), offset, into.size()},
                 inner_.read_at(file, offset, into), false);
  }
  Transfer write_at(FileHandle file, std::uint64_t offset,
                    std::span<const std::byte> from) override {
    return moved({Call::write_at, name_of(file), offset, from.size()},
                 inner_.write_at(file, offset, from), true);
  }
  std::optional<Failure> flush(FileHandle file) override {
    return ended(Call::flush, name_of(file), inner_.flush(file));
  }
  std::optional<std::uint64_t> file_size(FileHandle file) override {
    const std::optional<std::uint64_t> size = inner_.file_size(file);
    // Every trial's data files are ordinary files: no size is a failure.
    record({Call::file_size, name_of(file)}, {!size.has_value(), std::nullopt, false});
    return size;
  }
  std::optional<Failure> close(FileHandle file) override {
    const std::string name = name_of(file);
    names_.erase(file.value);
    return ended(Call::close, name, inner_.close(file));
  }
  bool close_removing_if_empty(FileHandle file, std::string_view name) override {
    names_.erase(file.value);
    const bool removed = inner_.close_removing_if_empty(file, name);
    // Made after an error alone; a file kept is the removal's failure.
    record({Call::close_removing_if_empty, std::string(name)}, {!removed, std::nullopt, false});
    return removed;
  }
  Opened open_log(std::string_view name) override {
    return opened(Call::open_log, name, inner_.open_log(name));
  }
  Transfer append(FileHandle file, std::string_view bytes) override {
    return moved({Call::append, name_of(file), 0, bytes.size()}, inner_.append(file, bytes), true);
  }
  std::optional<Failure> hold_log(FileHandle file) override {
    return ended(Call::hold_log, name_of(file), inner_.hold_log(file));
  }
  std::optional<std::size_t> whole_append_size(FileHandle file) override {
    record({Call::whole_append_size, name_of(file)}, {});
    return inner_.whole_append_size(file);
  }
  std::optional<std::byte> last_byte(FileHandle file) override {
    const std::optional<std::byte> last = inner_.last_byte(file);
    // Every trial's log holds a line already: no last byte is a failure.
    record({Call::last_byte, name_of(file)}, {!last.has_value(), std::nullopt, false});
    return last;
  }
  bool is_same_file(FileHandle file, std::string_view name) override {
    record({Call::is_same_file, std::string(name)}, {});
    return inner_.is_same_file(file, name);
  }
  platform::NameLook look_at(std::string_view name) override {
    record({Call::look_at, std::string(name)}, {});
    return inner_.look_at(name);
  }
  std::string failure_text(int native) override { return inner_.failure_text(native); }
  std::optional<Failure> enter_folder(std::string_view name) override {
    return ended(Call::enter_folder, std::string(name), inner_.enter_folder(name));
  }
  std::optional<Failure> take_folder_owner_identity() override {
    return ended(Call::take_folder_owner_identity, "", inner_.take_folder_owner_identity());
  }
  std::optional<std::string> current_folder_path() override {
    record({Call::current_folder_path, ""}, {});
    return inner_.current_folder_path();
  }
  platform::LocalTime local_time() override {
    record({Call::local_time, ""}, {});
    return inner_.local_time();
  }
  Transfer write_stream(platform::StandardStream stream, std::string_view bytes) override {
    if (stream == platform::StandardStream::console) {
      record({Call::write_console, ""}, {});
      return inner_.write_stream(stream, bytes);
    }
    return moved({Call::write_output, "", 0, bytes.size()}, inner_.write_stream(stream, bytes),
                 true);
  }
  bool console_is_terminal() override { return inner_.console_is_terminal(); }
  bool is_console(FileHandle file) override { return inner_.is_console(file); }

 private:
  void record(FakePlatform::CallRecord call, Outcome outcome) {
    calls.push_back(std::move(call));
    outcomes.push_back(outcome);
  }
  Opened opened(Call call, std::string_view name, const Opened& result) {
    if (!result.failure) names_[result.handle.value] = std::string(name);
    record({call, std::string(name)}, {result.failure.has_value(), result.failure});
    return result;
  }
  std::optional<Failure> ended(Call call, std::string name, std::optional<Failure> failure) {
    record({call, std::move(name)}, {failure.has_value(), failure});
    return failure;
  }
  Transfer moved(FakePlatform::CallRecord call, const Transfer& t, bool writes) {
    const bool short_write = writes && !t.failure && t.count < call.size;
    record(std::move(call), {t.failure.has_value(), t.failure, short_write});
    return t;
  }
  std::string name_of(FileHandle file) const {
    const auto it = names_.find(file.value);
    return it == names_.end() ? "" : it->second;
  }

  PosixPlatform inner_;
  std::map<int, std::string> names_;
};

// ---- Trials on real files ----

constexpr std::string_view kIntruder = "ELSEWHERE.DAT";
constexpr std::string_view kIntruderBytes = "9,9,9\r\nnot the books' file\r\n";

// The descriptors the process holds.
std::size_t open_descriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// The names in `folder`.
std::set<std::string> names_in(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Today's date as the log's line begins with it.
std::string today_line_start() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d ", &local);
  return date;
}

struct RealTrial {
  Trial trial;
  std::vector<RecordedPlatform::Outcome> outcomes;  // of each of trial.calls
  std::set<std::string> left_in_folder;
  std::set<std::string> left_beside;
  std::string intruder;
  bool runaway = false;
  std::vector<Counted> counted;  // the system calls the trial made
};

// The scratch folder of the sweep: `books` with the data files, the log and the intruder
// beside it. Entered, as the current folder is the data folder's parent for the utility.
class Workplace {
 public:
  Workplace() { fs::create_directory(scratch_.path(sweep::kFolder)); }

  // A trial on the fixture's files, or (`again`) on what the last trial left.
  RealTrial run(const Fixture& fixture, Swept swept, Plan trial_plan, bool again = false) {
    const std::string books = scratch_.path(sweep::kFolder);
    if (!again) {
      for (const std::string& name : names_in(books)) fs::remove(fs::path(books) / name);
      scratch_.put_file(std::string(sweep::kFolder) + "/ACCMST.DAT", fixture.master);
      if (fixture.entries) {
        scratch_.put_file(std::string(sweep::kFolder) + "/ACCAUTO.DAT", *fixture.entries);
      }
    }
    scratch_.put_file(sweep::kLog, sweep::kEarlierLine);
    scratch_.put_file(kIntruder, kIntruderBytes);
    if (!trial_plan.swapped_in.empty()) trial_plan.swapped_in = scratch_.path(kIntruder);

    const std::size_t descriptors = open_descriptors();
    const std::string line_start = today_line_start();
    int status;
    std::vector<FakePlatform::CallRecord> calls;
    std::vector<RecordedPlatform::Outcome> outcomes;
    {
      RecordedPlatform recorded;  // made before the hooks, as the program makes it first
      const HookedCalls hooked;
      plan = std::move(trial_plan);
      status = run_request(recorded, sweep::request_of(swept));
      calls = std::move(recorded.calls);
      outcomes = std::move(recorded.outcomes);
    }
    const Plan met = std::move(plan);
    plan = {};
    const int back = ::chdir(scratch_.path("").c_str());
    EXPECT_EQ(back, 0);

    RealTrial real;
    std::optional<std::string> entries;
    if (fs::exists(books + "/ACCAUTO.DAT")) {
      entries = scratch_.file(std::string(sweep::kFolder) + "/ACCAUTO.DAT");
    }
    std::size_t file_calls = 0;
    for (const auto& call : calls) file_calls += FakePlatform::is_file_service(call.call);
    const std::size_t leaked = open_descriptors() - descriptors;
    real.trial = {{status, met.console, met.output, entries, leaked},
                  scratch_.file(std::string(sweep::kFolder) + "/ACCMST.DAT"),
                  folder_named_as_given(scratch_.file(sweep::kLog)),
                  std::move(calls),
                  file_calls,
                  line_start,
                  true};
    real.outcomes = std::move(outcomes);
    real.left_in_folder = names_in(books);
    real.left_beside = names_in(scratch_.path(""));
    real.intruder = scratch_.file(kIntruder);
    real.runaway = met.runaway;
    real.counted = met.counted;
    return real;
  }

 private:
  // `log` with the folder that a line names by its path named as -C names it, as a line
  // names it when the path cannot be found.
  std::string folder_named_as_given(std::string log) const {
    const std::string path = "\"" + scratch_.path(sweep::kFolder) + "\"";
    if (const auto at = log.find(path); at != std::string::npos) {
      log.replace(at, path.size(), "\"" + std::string(sweep::kFolder) + "\"");
    }
    return log;
  }

  // In memory where the host has a file system there, so that flushing costs nothing.
  fixtures::ScratchFolder scratch_{
      fixtures::ScratchFolder::Enter::yes,
      fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()};
};

// ---- Judging ----

// Whether `text` holds `word` as a word of its own.
bool names_word(std::string_view text, std::string_view word) {
  const auto part_of_word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  for (auto at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    const bool starts = at == 0 || !part_of_word(text[at - 1]);
    const bool ends = at + word.size() == text.size() || !part_of_word(text[at + word.size()]);
    if (starts && ends) return true;
  }
  return false;
}

// The error number that the catalogue gives the errno `error`: the error whose meaning
// names it, by the C library's name of it; but a missing file is 53 (every name of the
// trials is a bare one) and a folder under a file's name 75, which the catalogue tells in
// words. One that no meaning names is 51, a failure that no other number names.
int catalogued_number(int error) {
  if (error == ENOENT) return rt::error::file_not_found;
  if (error == EISDIR) return rt::error::access_denied;
  const char* const name = ::strerrorname_np(error);
  for (const ErrorEntry& entry : error_catalogue()) {
    if (name != nullptr && names_word(entry.meaning.posix, name)) return entry.number;
  }
  return rt::error::system_failure;
}

// The errnos swept: each that the platform sorts, and an interruption and a call that
// would have to wait, which are repeated or waited for.
std::vector<int> swept_errors() {
  std::vector<int> errors;
  errors.reserve(platform::kErrnoTable.size() + 2);
  for (const platform::ErrnoRow& row : platform::kErrnoTable) errors.push_back(row.error);
  errors.push_back(EINTR);
  errors.push_back(EAGAIN);
  return errors;
}
bool repeated(int error) { return error == EINTR || error == EAGAIN; }

std::string describe(const Plan& asked, const RealTrial& clean) {
  const Counted& call = clean.counted.at(asked.n - 1);
  std::string text = "system call " + std::to_string(asked.n) + " (" + call.call +
                     (call.name.empty() ? "" : " " + call.name) + ")";
  if (!asked.swapped_in.empty()) return text + ", another file in its name's place";
  return text + ", " + ::strerrorname_np(asked.error) +
         (asked.from_then_on ? ", from then on" : ", once");
}

struct Tally {
  std::size_t trials = 0;
  std::set<Call> request_calls_failed;
  std::set<std::string> failed_sites;
  std::set<std::string> calls_failed;  // the system calls failed, by name
};

// The first of the platform calls of `real` that ended otherwise than in `clean`: the call
// that a system call's failure reached.
struct Reached {
  bool hit = false;          // a call failed, and clean's did not
  bool short_write = false;  // or a write stored short, and clean's did not
  std::size_t index = 0;     // of that call
  bool diverged = false;     // a call was made that clean did not make, before either
  // A file's size could not be told, which keeps a run only from telling unasked the
  // records it added: clean's console write of that is passed over.
  bool size_untold = false;
};
Reached reached(const RealTrial& clean, const RealTrial& real) {
  Reached found;
  std::size_t j = 0;  // clean's call that the real one's stands against
  for (std::size_t i = 0; i < real.trial.calls.size(); ++i, ++j) {
    const RecordedPlatform::Outcome& got = real.outcomes[i];
    if (found.size_untold && j < clean.trial.calls.size() &&
        clean.trial.calls[j].call == Call::write_console &&
        real.trial.calls[i].call != Call::write_console) {
      ++j;
    }
    if (j >= clean.trial.calls.size() || real.trial.calls[i].call != clean.trial.calls[j].call) {
      found.diverged = !got.failed;
      found.hit = got.failed;
      found.index = i;
      return found;
    }
    const RecordedPlatform::Outcome& was = clean.outcomes[j];
    const bool hit = got.failed != was.failed || got.failure != was.failure;
    if (hit && real.trial.calls[i].call == Call::file_size) {
      found.size_untold = true;
      continue;
    }
    found.hit = hit;
    found.short_write = !found.hit && got.short_transfer && !was.short_transfer;
    found.index = i;
    if (found.hit || found.short_write) return found;
  }
  return {.size_untold = found.size_untold};
}

// Judges `real`, made as `asked` planned, against `clean`. `again` runs the request once
// more, with no failure, on what the trial left.
template <typename Again>
void judge(Swept swept, const Fixture& fixture, const RealTrial& clean, const RealTrial& real,
           const Plan& asked, Tally& tally, Again again) {
  Trial trial = real.trial;
  const Reached reach = reached(clean, real);
  EXPECT_FALSE(real.runaway) << "a call was repeated " << kMostFailures << " times";
  EXPECT_EQ(trial.master, fixture.master);
  EXPECT_EQ(real.intruder, kIntruderBytes);
  // Nothing is left behind: no name in the folder but the data files', none beside it; but
  // where every call fails from some point on, what a killed run would leave (a file under
  // its temporary name, or an empty ACCAUTO.DAT named before the failure): the next run
  // must then end normally, leaving nothing behind, as a clean trial does.
  std::set<std::string> in_folder = {"ACCMST.DAT"};
  if (trial.entries) in_folder.insert("ACCAUTO.DAT");
  const bool made = std::ranges::any_of(
      trial.calls, [](const auto& call) { return call.call == Call::create_new; });
  const bool unfinished =
      real.left_in_folder.contains("ACCAUTO.DAT.new") || (made && trial.entries == "");
  if (asked.from_then_on && unfinished) {
    if (real.left_in_folder.contains("ACCAUTO.DAT.new")) in_folder.insert("ACCAUTO.DAT.new");
    const RealTrial next = again();
    EXPECT_EQ(next.trial.status, 0) << next.trial.console;
    EXPECT_EQ(next.trial.entries, clean.trial.entries);
    EXPECT_EQ(next.left_in_folder, clean.left_in_folder);
    // ACCAUTO.DAT named before the failure came: what the judging of a run allows.
    trial.named_when_failing = trial.entries == "";
  }
  EXPECT_EQ(real.left_in_folder, in_folder);
  EXPECT_EQ(real.left_beside,
            (std::set<std::string>{std::string(sweep::kFolder), std::string(sweep::kLog),
                                   std::string(kIntruder)}));
  EXPECT_FALSE(reach.diverged) << "a call that no failure explains, after call "
                               << trial.calls.size();
  if (!reach.hit && !reach.short_write) {
    // The failure reached no platform call: the trial is a clean one, but for what a size
    // not told keeps it from saying.
    std::string told = clean.trial.console;
    if (reach.size_untold && told.ends_with(" added at its end\n")) told.clear();
    EXPECT_EQ(trial.status, clean.trial.status);
    EXPECT_EQ(trial.console, told);
    EXPECT_EQ(trial.output, clean.trial.output);
    EXPECT_EQ(trial.entries, clean.trial.entries);
    EXPECT_EQ(trial.open_handles, 0u);
    const std::size_t at = sweep::kEarlierLine.size() + 1;
    EXPECT_EQ(sweep::without_time(trial, trial.log, at),
              sweep::without_time(trial, clean.trial.log, at));
    return;
  }
  const std::size_t hit = reach.index;
  tally.calls_failed.insert(clean.counted[asked.n - 1].call);
  // The failure of the log's calls after the hit one.
  for (std::size_t i = hit + (reach.short_write ? 1 : 0);
       i < trial.calls.size() && !trial.log_failure; ++i) {
    if (trial.calls[i].name == sweep::kLog) trial.log_failure = real.outcomes[i].failure;
  }
  const Persistence persistence =
      asked.from_then_on ? Persistence::from_then_on : Persistence::once;
  std::size_t n = 0;
  for (std::size_t i = 0; i <= hit; ++i) n += FakePlatform::is_file_service(trial.calls[i].call);
  if (reach.short_write) {
    // A full medium or quota: the write stops short, without a failure.
    EXPECT_TRUE(asked.error == ENOSPC || asked.error == EDQUOT) << ::strerrorname_np(asked.error);
    const sweep::Inject inject{n, trial.log_failure.value_or(Failure{}), persistence};
    const FakePlatform::CallRecord& call = trial.calls[hit];
    EXPECT_EQ(trial.open_handles, 0u);
    sweep::Ending ending{rt::error::medium_full, rt::Site::write_entry};
    if (call.call == Call::write_at) {
      ASSERT_TRUE(trial.entries.has_value());
      EXPECT_EQ(*trial.entries, sweep::after_records(fixture, *clean.trial.entries,
                                                     call.offset / fixtures::kRecordLength));
    } else if (call.call == Call::write_output) {
      ending.site = rt::Site::print_output;
      EXPECT_TRUE(clean.trial.output.starts_with(trial.output));
      EXPECT_TRUE(trial.output.empty() || trial.output.back() == '\n');
      EXPECT_EQ(trial.entries, fixture.entries);
    } else {
      // The log's line did not fit: the run was over.
      ASSERT_EQ(call.call, Call::append) << trial.console;
      EXPECT_EQ(trial.status, kLogNotWrittenStatus);
      EXPECT_EQ(trial.log, sweep::kEarlierLine);
      EXPECT_EQ(
          trial.console,
          clean.trial.console +
              (persistence == Persistence::once
                   ? "accredate: the log \"run.log\" did not take this run's line: the medium is "
                     "full\n"
                   : sweep::log_not_written(inject.failure)));
      EXPECT_EQ(trial.entries, clean.trial.entries);
      EXPECT_EQ(trial.output, clean.trial.output);
      return;
    }
    tally.failed_sites.insert(std::to_string(rt::site_number(*ending.site)));
    sweep::expect_report_and_log(clean.trial, trial, inject, ending);
    return;
  }
  const std::optional<Failure>& hit_failure = real.outcomes[hit].failure;
  const Failure failure = hit_failure.value_or(trial.log_failure.value_or(Failure{}));
  const sweep::Inject inject{n, failure, persistence};
  if (!asked.swapped_in.empty()) {
    // The trust rule refuses the file it did not look at.
    EXPECT_TRUE(failure.is(platform::SystemFailure::access_denied)) << failure.code;
  } else if (hit_failure) {
    // The failure is the errno's, as the catalogue names it; or the platform's own word that
    // it refuses the file or that the name is taken, when what it met made it judge so.
    const bool own_word =
        (failure.is(platform::SystemFailure::access_denied) && failure.native == EACCES) ||
        (failure.is(platform::SystemFailure::file_exists) && failure.native == EEXIST);
    EXPECT_TRUE(failure.native == asked.error || own_word)
        << "errno " << failure.native << " for " << ::strerrorname_np(asked.error);
    if (failure.native == asked.error) {
      EXPECT_EQ(files::error_number_for(failure), catalogued_number(asked.error))
          << ::strerrorname_np(asked.error);
    }
  }
  sweep::Hit found = sweep::find_hit(trial, inject);
  // Whether removing a created ACCAUTO.DAT failed is what the real call answered: a plan
  // fails one system call, not every call after the hit.
  found.removal_failed = false;
  for (std::size_t i = 0; i < trial.calls.size(); ++i) {
    if (trial.calls[i].call == Call::close_removing_if_empty && real.outcomes[i].failed) {
      found.removal_failed = true;
    }
  }
  sweep::judge_trial(swept, fixture, clean.trial, trial, inject, found, tally.request_calls_failed,
                     tally.failed_sites);
}

// Sweeps `swept` on the POSIX platform: each fixture, each system call that a clean trial
// makes failing with each swept errno, once and (but the repeated ones) from then on, and
// each opening of a named file meeting another file in its place.
Tally sweep_posix(Swept swept) {
  Tally tally;
  Workplace workplace;
  // Each fixture, and the one that creates ACCAUTO.DAT again where no file can be made
  // without a name, so that it is made under a temporary name.
  struct Setting {
    Fixture fixture;
    bool no_unnamed_files;
  };
  std::vector<Setting> settings;
  for (const Fixture& fixture : sweep::fixtures()) settings.push_back({fixture, false});
  settings.push_back({sweep::fixtures().back(), true});
  for (const Setting& each : settings) {
    const Fixture& fixture = each.fixture;
    SCOPED_TRACE(fixture.name + (each.no_unnamed_files ? ", no file without a name" : ""));
    Plan setting;
    setting.no_unnamed_files = each.no_unnamed_files;
    const RealTrial clean = workplace.run(fixture, swept, setting);
    EXPECT_EQ(clean.trial.status, 0) << clean.trial.console;
    EXPECT_EQ(clean.trial.open_handles, 0u);
    sweep::expect_logged(clean.trial.log, clean.trial.line_start, 0, std::nullopt);
    const auto trial = [&](const Plan& asked) {
      SCOPED_TRACE(describe(asked, clean));
      ++tally.trials;
      const RealTrial real = workplace.run(fixture, swept, asked);
      judge(swept, fixture, clean, real, asked, tally,
            [&] { return workplace.run(fixture, swept, setting, true); });
    };
    for (std::size_t n = 1; n <= clean.counted.size(); ++n) {
      for (const int error : swept_errors()) {
        for (const bool from_then_on : {false, true}) {
          if (from_then_on && repeated(error)) continue;
          Plan asked = setting;
          asked.n = n;
          asked.error = error;
          asked.from_then_on = from_then_on;
          trial(asked);
        }
      }
      const Counted& call = clean.counted[n - 1];
      const bool names_a_file =
          call.name == "ACCMST.DAT" || call.name == "ACCAUTO.DAT" || call.name == sweep::kLog;
      if (call.call == "openat" && names_a_file &&
          (call.flags & (O_PATH | O_CREAT | O_TMPFILE)) == 0) {
        Plan asked = setting;
        asked.n = n;
        asked.swapped_in = "yes";  // the path of the intruder, set by the workplace
        trial(asked);
      }
    }
  }
  return tally;
}

void print_tally(const char* what, const Tally& tally) {
  std::printf("POSIX fault sweep (%s): %zu trials; system calls whose failure a platform call met:",
              what, tally.trials);
  for (const std::string& call : tally.calls_failed) std::printf(" %s", call.c_str());
  std::printf("; sites failed:");
  for (const std::string& site : tally.failed_sites) std::printf(" %s", site.c_str());
  std::printf("\n");
}

TEST(PosixFaultSweep, EveryFailingSystemCallEndsTheRunCleanly) {
  const Tally tally = sweep_posix(Swept::run);
  print_tally("run", tally);
  EXPECT_EQ(tally.request_calls_failed, sweep::every_request_call());
  EXPECT_EQ(tally.failed_sites,
            (std::set<std::string>{"10", "170", "180", "30", "40", "50", "90"}));
}

TEST(PosixFaultSweep, EveryFailingSystemCallEndsADryRunCleanlyAndChangesNothing) {
  const Tally tally = sweep_posix(Swept::dry_run);
  print_tally("dry run", tally);
  EXPECT_EQ(tally.request_calls_failed, sweep::every_request_call());
  EXPECT_EQ(tally.failed_sites,
            (std::set<std::string>{"10", "180", "190", "30", "40", "50", "90"}));
}

}  // namespace
}  // namespace accredate::run
