#include "harness.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <thread>
#include <utility>

extern char** environ;

namespace accredate::e2e {
namespace {

using namespace std::string_literals;

bool starts_with_any(std::string_view entry, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    if (entry.starts_with(name)) return true;
  }
  return false;
}

// The program `name` as found on the search path; empty when it is not there.
std::string find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Removes what the clock library keeps for process `pid`: a little shared memory, named
// by the process id, which outlives the process (the library does not remove it when
// the utility ends, is killed or has no descriptor left). Left there, it makes the
// library refuse to start (exit status 1) in a later process given the same id. Safe
// after fork.
void remove_clock_state(pid_t pid) {
  char id[16];  // the digits of `pid`, from the last
  std::size_t digits = 0;
  for (auto rest = static_cast<unsigned long>(pid); digits == 0 || rest != 0; rest /= 10) {
    id[digits++] = static_cast<char>('0' + rest % 10);
  }
  for (const std::string_view prefix : {"/dev/shm/faketime_shm_", "/dev/shm/sem.faketime_sem_"}) {
    char path[64];
    std::size_t end = prefix.copy(path, sizeof path - sizeof id - 1);
    for (std::size_t i = digits; i > 0; --i) path[end++] = id[i - 1];
    path[end] = '\0';
    ::unlink(path);
  }
}

// The user and group that runs without privileges.
constexpr uid_t kNobody = 65534;

// Waits for child `pid` to end until `deadline`, checking often enough that a short run
// is not kept waiting; the status it ended with, or none when it is still running then.
std::optional<int> wait_until(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  auto pause = std::chrono::microseconds(50);
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid) return status;
    if (ended < 0 && errno != EINTR) {
      ADD_FAILURE() << "waitpid: " << std::strerror(errno);
      return status;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(5000));
  }
}

}  // namespace

const std::optional<std::string>& strace_refusal() {
  static const std::optional<std::string> refusal = []() -> std::optional<std::string> {
    if (run_program({"strace", "-f", "-o", "/dev/null", "true"}, std::chrono::seconds(10)) == 0) {
      return std::nullopt;
    }
    return "strace cannot trace a program here: it is missing (scripts/test installs it) or "
           "ptrace is refused";
  }();
  return refusal;
}

// The unprivileged user needs to pass through every folder from the root down to the
// scratch folders; the utility itself is copied there for it
// (EndToEnd::copy_for_the_unprivileged_user).
const std::optional<std::string>& unprivileged_refusal() {
  static const std::optional<std::string> refusal = []() -> std::optional<std::string> {
    std::error_code error;
    const fs::path temp = fs::canonical(fs::temp_directory_path(error), error);
    if (error) return "the folder for temporary files cannot be found: " + error.message();
    for (fs::path folder = temp;; folder = folder.parent_path()) {
      struct stat info {};
      if (::stat(folder.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) {
        return "user " + std::to_string(kNobody) + " cannot reach the scratch folders in " +
               temp.string() + " (others may not search " + folder.string() +
               "); point TMPDIR to a folder that every user can reach";
      }
      if (folder == folder.root_path()) return std::nullopt;
    }
  }();
  return refusal;
}

std::string master_file(std::string_view count, std::string_view first_value) {
  return std::string(first_value) + ",2026,1,12,0,0," + std::string(count) + "\r\n" +
         "0,12500.75,0,1,48210.4,1\r\n"
         "0,0,0,0,0,0,0,0,0,0\r\n"
         "\"HARBOUR LANE JOINERY\",\"MARCH 2026\"\r\n";
}

std::string entry(std::string_view day, std::string_view description) {
  std::string record = "02-" + std::string(day) + "-2025";  // entry_date
  record += "0042";                                         // field_2
  record += std::string(day) + " FEB 25";                   // entry_date_text
  record += "DR";                                           // field_4
  record += "410";                                          // field_5
  record += description;                                    // description
  record.resize(52, ' ');
  record += "  850.00";  // amount
  return record;
}

std::string stamped(std::string record, std::string_view entry_date,
                    std::string_view entry_date_text) {
  using files::AutoEntryRecord;
  record.replace(AutoEntryRecord::kOffsets[AutoEntryRecord::entry_date],
                 AutoEntryRecord::kWidths[AutoEntryRecord::entry_date], entry_date);
  record.replace(AutoEntryRecord::kOffsets[AutoEntryRecord::entry_date_text],
                 AutoEntryRecord::kWidths[AutoEntryRecord::entry_date_text], entry_date_text);
  return record;
}

std::string record_of(std::string_view file, std::size_t index) {
  const std::size_t offset = index * kRecordLength;
  std::string record(offset < file.size() ? file.substr(offset, kRecordLength) : "");
  record.resize(kRecordLength, '\0');
  return record;
}

namespace {

// Field `field` of `record`, or a piece of it.
std::string field_of(std::string_view record, files::AutoEntryRecord::Field field,
                     std::size_t width) {
  return std::string(record.substr(files::AutoEntryRecord::kOffsets[field], width));
}

}  // namespace

std::string date_of(std::string_view record) {
  using files::AutoEntryRecord;
  return field_of(record, AutoEntryRecord::entry_date,
                  AutoEntryRecord::kWidths[AutoEntryRecord::entry_date]);
}
std::string date_text_of(std::string_view record) {
  using files::AutoEntryRecord;
  return field_of(record, AutoEntryRecord::entry_date_text,
                  AutoEntryRecord::kWidths[AutoEntryRecord::entry_date_text]);
}
std::string day_of(std::string_view record) {
  using files::AutoEntryRecord;
  return std::string(AutoEntryRecord::kEntryDay.of(date_text_of(record)));
}

std::string zero_record_stamped_in_april() {
  return stamped(std::string(kRecordLength, '\0'), "04-\0\0-2026"s, "\0\0 APR 26"s);
}

std::string report(int number, int site) {
  return "\nError " + std::to_string(number) + "  at pgm-ctr: " + std::to_string(site) + " ";
}

RunSettings on(std::string today) {
  RunSettings settings;
  settings.today = std::move(today);
  return settings;
}

std::optional<std::string> slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

EntryState state_of(const fs::path& path) {
  EntryState e;
  const fs::file_status status = fs::symlink_status(path);
  e.type = status.type();
  e.permissions = status.permissions();
  e.modified = fs::last_write_time(path);
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    e.changed_ns = std::int64_t{info.st_ctim.tv_sec} * 1'000'000'000 + info.st_ctim.tv_nsec;
  }
  if (e.type == fs::file_type::regular) {
    e.size = fs::file_size(path);
    e.bytes = slurp(path).value_or("(unreadable)");
  }
  return e;
}

// A time long past, so that any write during a test would show as a new time.
const fs::file_time_type kLongAgo =
    std::chrono::file_clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{981158400}});

}  // namespace

void PrintTo(const EntryState& e, std::ostream* os) {
  *os << "{type " << static_cast<int>(e.type) << ", mode 0" << std::oct
      << static_cast<unsigned>(e.permissions) << std::dec << ", " << e.size << " bytes "
      << ::testing::PrintToString(e.bytes) << ", modified at "
      << e.modified.time_since_epoch().count() << ", changed at " << e.changed_ns << "}";
}

FolderImage image_of(const fs::path& folder) {
  FolderImage image;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
    image[fs::relative(e.path(), folder).string()] = state_of(e.path());
  }
  image["."] = state_of(folder);
  return image;
}

FolderImage aged_image_of(const fs::path& folder) {
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
    if (!e.is_symlink()) fs::last_write_time(e.path(), kLongAgo);
  }
  fs::last_write_time(folder, kLongAgo);
  return image_of(folder);
}

void EndToEnd::SetUp() {
  ASSERT_TRUE(fs::exists(kClockLibrary))
      << "the end-to-end tests set today's date with " << kClockLibrary
      << ", which is missing: install the Debian package faketime (scripts/test does)";
  ASSERT_TRUE(fs::exists(kUtility)) << "the utility was not built: " << kUtility;
  std::string scratch = (fs::temp_directory_path() / "accredate-e2e-XXXXXX").string();
  ASSERT_NE(::mkdtemp(scratch.data()), nullptr) << std::strerror(errno);
  scratch_ = scratch;
  fs::create_directory(work());
}

void EndToEnd::TearDown() {
  std::error_code ignored;
  if (!scratch_.empty()) fs::remove_all(scratch_, ignored);
}

void EndToEnd::write(const std::string& name, std::string_view bytes) {
  std::ofstream out(work() / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "writing " << name;
}

std::optional<std::string> EndToEnd::read(const std::string& name) const {
  if (!fs::is_regular_file(work() / name)) return std::nullopt;
  return slurp(work() / name);
}

std::string EndToEnd::copy_for_the_unprivileged_user() {
  if (const std::optional<std::string>& why = unprivileged_refusal()) {
    ADD_FAILURE() << *why;
    return {};
  }
  if (!unprivileged_copy_.empty()) return unprivileged_copy_;
  const fs::perms readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec;
  const fs::path copy = scratch_ / "bin" / "accredate";
  std::error_code error;
  fs::permissions(scratch_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec,
                  error);
  if (!error) fs::create_directories(copy.parent_path(), error);
  if (!error) fs::permissions(copy.parent_path(), readable, error);
  if (!error) fs::copy_file(kUtility, copy, fs::copy_options::overwrite_existing, error);
  if (!error) fs::permissions(copy, readable, error);
  if (!error && fs::status(work()).permissions() != fs::perms::all) {
    fs::permissions(work(), fs::perms::all, error);
  }
  if (error) {
    ADD_FAILURE() << "copying the utility where user " << kNobody
                  << " can run it: " << error.message();
    return {};
  }
  unprivileged_copy_ = copy.string();
  return unprivileged_copy_;
}

Outcome EndToEnd::run(const RunSettings& settings) {
  Outcome outcome = finish(start(settings));
  if (outcome.status == 126 || outcome.status == 127) {
    ADD_FAILURE() << "the utility could not be started: " << command_ << "\n" << outcome.report;
  }
  if (outcome.signal != 0) ADD_FAILURE() << "the utility was ended by signal " << outcome.signal;
  return outcome;
}

namespace {

// The environment of the utility: the test's own, without its clock, time zone and
// sanitizer options, then those of the run; without the clock library, which goes in
// with the command.
std::vector<std::string> environment_for(const RunSettings& settings) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (!starts_with_any(
            *e, {"LD_PRELOAD=", "FAKETIME", "TZ=", "ASAN_OPTIONS=", "87=", "CGASNOWCHK="})) {
      env.emplace_back(*e);
    }
  }
  // What a sanitizer build needs with the clock library preloaded (a build without the
  // sanitizers ignores it). g++ links its AddressSanitizer runtime dynamically, and the
  // clock library comes ahead of it. The clock library's start-up allocates (dlsym does),
  // and the allocator's first use of a size class may read the clock to time the return
  // of memory to the system: that call goes back into the clock library, which is not
  // ready yet, and the allocator then waits forever for a lock it holds itself. What the
  // start-up allocates grows with the name the utility was started by (for a build, the
  // path of its folder), so the allocator is told never to return memory, and then never
  // reads the clock. The leak checker cannot work in a process that strace traces.
  // Given last, these win over the same options from outside.
  const char* asan = std::getenv("ASAN_OPTIONS");
  env.push_back("ASAN_OPTIONS="s + (asan != nullptr ? asan + ":"s : ""s) +
                "verify_asan_link_order=0:allocator_release_to_os_interval_ms=-1" +
                (settings.injection ? ":detect_leaks=0" : ""));
  env.push_back("FAKETIME=@" + settings.today + " 12:00:00");
  env.emplace_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
  env.emplace_back("TZ=UTC");
  env.insert(env.end(), settings.environment.begin(), settings.environment.end());
  return env;
}

// What the child executes.
struct Command {
  std::string program;            // the file executed
  std::vector<std::string> args;  // its arguments, the first the name it is started as
  std::vector<std::string> env;
};

// The command that runs `utility` as `settings` ask, in folder `work`: the utility
// itself, or strace with the utility under it; none when strace is missing.
//
// The clock library goes into the utility alone: under strace it is handed on with -E,
// so that strace itself keeps the real clock.
std::optional<Command> command_for(const RunSettings& settings, const std::string& utility,
                                   const fs::path& work) {
  Command command{utility, {}, environment_for(settings)};
  const std::string preload = "LD_PRELOAD="s + kClockLibrary;
  if (settings.injection) {
    command.program = find_program("strace");
    if (command.program.empty()) {
      ADD_FAILURE() << "strace is not installed (scripts/test installs it)";
      return std::nullopt;
    }
    const Injection& injection = *settings.injection;
    command.args = {command.program, "-f", "-o", settings.trace};
    if (injection.file == ".") {
      command.args.insert(command.args.end(), {"-P", "."});
    } else if (!injection.file.empty()) {
      command.args.insert(command.args.end(),
                          {"-P", fs::weakly_canonical(work / injection.file).string()});
    }
    if (!settings.traced_calls.empty()) {
      command.args.insert(command.args.end(), {"-e", "trace=" + settings.traced_calls});
    }
    for (const std::string& rule : {injection.rule, settings.second_rule}) {
      if (!rule.empty()) command.args.insert(command.args.end(), {"-e", "inject=" + rule});
    }
    if (!settings.real_clock) command.args.insert(command.args.end(), {"-E", preload});
    command.args.insert(command.args.end(), {"--", utility});
  } else if (!settings.started_by.empty()) {
    command.program = find_program(settings.started_by.front());
    if (command.program.empty()) {
      ADD_FAILURE() << settings.started_by.front() << " is not installed";
      return std::nullopt;
    }
    command.args = settings.started_by;
    command.args.front() = command.program;
    if (!settings.real_clock) command.args.insert(command.args.end(), {"env", preload});
    command.args.push_back(utility);
  } else {
    if (!settings.real_clock) command.env.push_back(preload);
    command.args = {settings.invoked_as.value_or(command.program)};
  }
  command.args.insert(command.args.end(), settings.arguments.begin(), settings.arguments.end());
  return command;
}

// The command line as the report of a hang names it.
std::string described(const Command& command, bool drop) {
  std::string text = command.program;
  if (command.args.front() != command.program) text += " (started as " + command.args.front() + ")";
  for (std::size_t i = 1; i < command.args.size(); ++i) text += " " + command.args[i];
  if (drop) text += " (as user " + std::to_string(kNobody) + ")";
  return text;
}

// What the child needs, made before the fork.
struct ChildSetup {
  std::string program;
  std::vector<char*> argv;
  std::vector<char*> envp;
  std::string dir;       // the working folder
  std::string out_path;  // where the standard output goes
  std::string err_path;  // where the standard error goes
  bool drop;             // privileges are dropped to kNobody's
  bool traced;           // the program is strace
};

// The child: only calls that are safe after fork, then the utility. It keeps no
// descriptor of the test's beyond its three streams, so that a limit on open files
// counts only the utility's own. Its process group is its own, so that a hung run can be
// killed with everything it started. Privileges and limits are set here, before the
// utility starts, with no program in between that would load the clock library as root
// and leave its shared state unreachable for the user.
[[noreturn]] void become_utility(const RunSettings& settings, const ChildSetup& child) {
  ::setpgid(0, 0);
  const int in = ::open("/dev/null", O_RDONLY);
  const int out = ::open(child.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = ::open(child.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || err < 0 || ::chdir(child.dir.c_str()) != 0) ::_exit(126);
  if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
  if (settings.output_device) {
    const int device = ::open(settings.output_device->c_str(), O_WRONLY);
    if (device < 0 || ::dup2(device, 1) < 0) ::_exit(126);
  }
  if (settings.output_descriptor >= 0 && ::dup2(settings.output_descriptor, 1) < 0) {
    ::_exit(126);
  }
  if (settings.report_descriptor >= 0 && ::dup2(settings.report_descriptor, 2) < 0) {
    ::_exit(126);
  }
  if (settings.output_on_report_stream && ::dup2(2, 1) < 0) ::_exit(126);
  if (settings.console_unread) {
    int ends[2];
    if (::pipe(ends) != 0 || ::close(ends[0]) != 0 || ::dup2(ends[1], 2) < 0) ::_exit(126);
  }
  if (::close_range(3, ~0U, 0) != 0) ::_exit(126);
  for (const int stream : settings.closed_streams) ::close(stream);
  if (settings.umask) ::umask(*settings.umask);
  if (settings.remove_working_folder && ::rmdir(child.dir.c_str()) != 0) ::_exit(126);
  if (settings.file_size_limit) {
    const rlimit limit{*settings.file_size_limit, *settings.file_size_limit};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
  }
  if (settings.open_file_limit) {
    const rlimit limit{*settings.open_file_limit, *settings.open_file_limit};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(126);
  }
  if (settings.address_space_limit) {
    const rlimit limit{*settings.address_space_limit, *settings.address_space_limit};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
  }
  if (child.drop && settings.effective_user_only &&
      (::setegid(kNobody) != 0 || ::seteuid(kNobody) != 0)) {
    ::_exit(126);
  }
  if (child.drop && !settings.effective_user_only &&
      (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
    ::_exit(126);
  }
  if (!child.traced) remove_clock_state(::getpid());
  ::execve(child.program.c_str(), child.argv.data(), child.envp.data());
  ::_exit(127);
}

// Opens a pseudo-terminal whose other side passes the bytes written to it as they are; its
// master side, with the name of the other side in `name`, or -1.
int open_terminal(std::string& name) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
    if (master >= 0) ::close(master);
    return -1;
  }
  name = ::ptsname(master);
  const int other = ::open(name.c_str(), O_RDWR | O_NOCTTY);
  termios modes{};
  if (other < 0 || ::tcgetattr(other, &modes) != 0) {
    ADD_FAILURE() << "the pseudo-terminal " << name << ": " << std::strerror(errno);
    if (other >= 0) ::close(other);
    ::close(master);
    return -1;
  }
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  ::tcsetattr(other, TCSANOW, &modes);
  ::close(other);
  return master;
}

// What the pseudo-terminal `master` holds once its other side is closed, read without
// waiting.
std::string drain_terminal(int master) {
  std::string bytes;
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  char buffer[4096];
  for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR);) {
    if (n > 0) bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace

pid_t EndToEnd::start(const RunSettings& settings) {
  const bool drop = settings.without_privileges && ::geteuid() == 0;
  std::string utility = kUtility;
  if (drop) {
    utility = copy_for_the_unprivileged_user();
    if (utility.empty()) return -1;
  }
  std::optional<Command> command = command_for(settings, utility, work());
  if (!command) return -1;
  traced_ = settings.injection.has_value();
  command_ = described(*command, drop);
  allowed_ = settings.deadline;
  std::string err_path = (scratch_ / "stderr").string();
  if (settings.console_terminal) {
    terminal_ = open_terminal(err_path);
    if (terminal_ < 0) return -1;
  }
  const ChildSetup child{command->program,
                         pointers_to(command->args),
                         pointers_to(command->env),
                         work().string(),
                         (scratch_ / "stdout").string(),
                         err_path,
                         drop,
                         traced_};

  const pid_t pid = ::fork();
  if (pid == 0) become_utility(settings, child);
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
  } else {
    ::setpgid(pid, pid);  // also here, so that the group exists before start returns
    deadline_ = std::chrono::steady_clock::now() + allowed_;
  }
  return pid;
}

Outcome EndToEnd::finish(pid_t pid) {
  Outcome outcome;
  if (pid < 0) return outcome;
  const std::optional<int> ended = wait_until(pid, deadline_);
  if (!ended) {
    ::kill(-pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    ADD_FAILURE() << "the utility was still running after " << allowed_.count()
                  << " s, and was killed with its process group: " << command_;
  }
  outcome.output = slurp(scratch_ / "stdout").value_or("");
  if (terminal_ >= 0) {
    outcome.report = drain_terminal(terminal_);
    ::close(std::exchange(terminal_, -1));
  } else {
    outcome.report = slurp(scratch_ / "stderr").value_or("");
  }
  if (ended && WIFEXITED(*ended)) {
    outcome.status = WEXITSTATUS(*ended);
  } else if (ended && WIFSIGNALED(*ended)) {
    outcome.signal = WTERMSIG(*ended);
  }
  if (!traced_) remove_clock_state(pid);
  return outcome;
}

std::vector<Outcome> EndToEnd::run_together(const RunSettings& settings, int runs) {
  std::optional<Command> command = command_for(settings, kUtility, work());
  if (!command) return {};
  const bool traced = settings.injection.has_value();
  const auto out_of = [&](int run) {
    return scratch_ / ("together-" + std::to_string(run) + ".out");
  };
  const auto err_of = [&](int run) {
    return scratch_ / ("together-" + std::to_string(run) + ".err");
  };
  std::vector<pid_t> pids;
  for (int run = 0; run < runs; ++run) {
    const ChildSetup child{command->program,
                           pointers_to(command->args),
                           pointers_to(command->env),
                           work().string(),
                           out_of(run).string(),
                           err_of(run).string(),
                           false,
                           traced};
    const pid_t pid = ::fork();
    if (pid == 0) become_utility(settings, child);
    if (pid < 0) ADD_FAILURE() << "fork: " << std::strerror(errno);
    if (pid > 0) ::setpgid(pid, pid);
    pids.push_back(pid);
  }
  const auto deadline = std::chrono::steady_clock::now() + settings.deadline;
  std::vector<Outcome> outcomes;
  for (int run = 0; run < runs; ++run) {
    Outcome outcome;
    const pid_t pid = pids[static_cast<std::size_t>(run)];
    const std::optional<int> ended = pid > 0 ? wait_until(pid, deadline) : std::nullopt;
    if (pid > 0 && !ended) {
      ::kill(-pid, SIGKILL);
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      ADD_FAILURE() << "run " << run << " was still running after " << settings.deadline.count()
                    << " s, and was killed with its process group: " << described(*command, false);
    }
    if (ended && WIFEXITED(*ended)) outcome.status = WEXITSTATUS(*ended);
    if (ended && WIFSIGNALED(*ended)) outcome.signal = WTERMSIG(*ended);
    outcome.output = slurp(out_of(run)).value_or("");
    outcome.report = slurp(err_of(run)).value_or("");
    if (pid > 0 && !traced) remove_clock_state(pid);
    outcomes.push_back(std::move(outcome));
  }
  return outcomes;
}

int run_program(const std::vector<std::string>& argv, std::chrono::seconds deadline) {
  std::vector<std::string> args = argv;
  const std::string program = find_program(args.at(0));
  if (program.empty()) return -1;
  const std::vector<char*> pointers = pointers_to(args);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0) ::_exit(126);
    ::execv(program.c_str(), pointers.data());
    ::_exit(127);
  }
  if (pid < 0) return -1;
  ::setpgid(pid, pid);
  const std::optional<int> ended = wait_until(pid, std::chrono::steady_clock::now() + deadline);
  if (!ended) {
    ::kill(-pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    std::string command;
    for (const std::string& arg : argv) command += (command.empty() ? "" : " ") + arg;
    ADD_FAILURE() << "still running after " << deadline.count()
                  << " s, and killed with its process group: " << command;
    return -1;
  }
  return WIFEXITED(*ended) ? WEXITSTATUS(*ended) : -1;
}

bool is_quiet_or_told_unasked(std::string_view report) {
  if (report.empty()) return true;
  const bool one_line = report.starts_with("accredate: ") && report.ends_with("\n") &&
                        std::ranges::count(report, '\n') == 1;
  return one_line && (report.find(", not as a plain number, and was read as ") != report.npos ||
                      report.ends_with(" added at its end\n"));
}

void expect_normal_end(const Outcome& outcome) {
  EXPECT_EQ(outcome.status, 0);
  EXPECT_TRUE(is_quiet_or_told_unasked(outcome.report)) << outcome.report;
  EXPECT_EQ(outcome.output, "");
}

void expect_run_error(const Outcome& outcome, int number, std::string_view report) {
  EXPECT_EQ(outcome.status, number);
  EXPECT_EQ(outcome.report, report);
  EXPECT_EQ(outcome.output, "");
}

}  // namespace accredate::e2e
