#include "harness.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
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
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

std::string master_file(std::string_view count, std::string_view first_value) {
  return std::string(first_value) + ",2026,1,12,0,0," + std::string(count) + "\r\n" +
         "0,12500.75,0,1,48210.4,1\r\n"
         "0,0,0,0,0,0,0,0,0,0\r\n"
         "\"HARBOUR LANE JOINERY\",\"MARCH 2026\"\r\n";
}

std::string entry(std::string_view day, std::string_view description) {
  std::string record = "02-" + std::string(day) + "-2025";  // entry_date
  record += "0042";                                          // field_2
  record += std::string(day) + " FEB 25";                    // entry_date_text
  record += "DR";                                            // field_4
  record += "410";                                           // field_5
  record += description;                                     // field_6
  record.resize(52, ' ');
  record += "  850.00";  // field_7
  return record;
}

std::string stamped(std::string record, std::string_view entry_date,
                    std::string_view entry_date_text) {
  record.replace(0, 10, entry_date);
  record.replace(14, 9, entry_date_text);
  return record;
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

Outcome EndToEnd::run(const RunSettings& settings) {
  const Outcome outcome = finish(start(settings));
  if (outcome.status == 126 || outcome.status == 127) {
    ADD_FAILURE() << "the utility could not be started: " << kUtility << "\n" << outcome.report;
  }
  if (outcome.signal != 0) ADD_FAILURE() << "the utility was ended by signal " << outcome.signal;
  return outcome;
}

pid_t EndToEnd::start(const RunSettings& settings) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (!starts_with_any(*e, {"LD_PRELOAD=", "FAKETIME", "TZ=", "ASAN_OPTIONS=", "87=",
                              "CGASNOWCHK="})) {
      env.emplace_back(*e);
    }
  }
  // g++ links its AddressSanitizer runtime dynamically, and the clock library is
  // preloaded ahead of it. The leak checker cannot work in a process that strace traces.
  const char* asan = std::getenv("ASAN_OPTIONS");
  env.push_back("ASAN_OPTIONS="s + (asan != nullptr ? asan + ":"s : ""s) +
                "verify_asan_link_order=0" + (settings.injection ? ":detect_leaks=0" : ""));
  const std::string preload = "LD_PRELOAD="s + kClockLibrary;
  env.push_back("FAKETIME=@" + settings.today + " 12:00:00");
  env.push_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
  env.push_back("TZ=UTC");
  env.insert(env.end(), settings.environment.begin(), settings.environment.end());

  // The clock library goes into the utility alone: under strace it is handed on with -E,
  // so that strace itself keeps the real clock. Privileges and limits are set in the
  // child before the utility starts, with no program in between that would load the
  // clock library as root and leave its shared state unreachable for the user.
  std::string program = kUtility;
  std::vector<std::string> args;
  traced_ = settings.injection.has_value();
  if (traced_) {
    program = find_program("strace");
    if (program.empty()) {
      ADD_FAILURE() << "strace is not installed (scripts/test installs it)";
      return -1;
    }
    const fs::path traced = fs::weakly_canonical(work() / settings.injection->file);
    args = {program, "-f", "-o", "/dev/null", "-P", traced.string(),
            "-e", "inject=" + settings.injection->rule, "-E", preload, "--", kUtility};
  } else {
    if (!settings.real_clock) env.push_back(preload);
    args = {program};
  }
  args.insert(args.end(), settings.arguments.begin(), settings.arguments.end());
  std::vector<char*> argv = pointers_to(args);
  std::vector<char*> envp = pointers_to(env);

  const bool drop = settings.without_privileges && ::geteuid() == 0;
  if (drop) {
    fs::permissions(scratch_, fs::perms::owner_all | fs::perms::group_exec |
                                  fs::perms::others_exec);
    fs::permissions(work(), fs::perms::all);
  }
  const std::string dir = work().string();
  const std::string out_path = (scratch_ / "stdout").string();
  const std::string err_path = (scratch_ / "stderr").string();

  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child: only calls that are safe after fork, then the utility. It keeps no
    // descriptor of the test's beyond its three streams, so that a limit on open files
    // counts only the utility's own.
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
    if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
    if (settings.output_device) {
      const int device = ::open(settings.output_device->c_str(), O_WRONLY);
      if (device < 0 || ::dup2(device, 1) < 0) ::_exit(126);
    }
    if (settings.output_descriptor >= 0 && ::dup2(settings.output_descriptor, 1) < 0) {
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
    if (settings.remove_working_folder && ::rmdir(dir.c_str()) != 0) ::_exit(126);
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
    if (drop && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 ||
                 ::setuid(65534) != 0)) {
      ::_exit(126);
    }
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  if (pid < 0) ADD_FAILURE() << "fork: " << std::strerror(errno);
  return pid;
}

Outcome EndToEnd::finish(pid_t pid) {
  Outcome outcome;
  if (pid < 0) return outcome;
  int wait_status = 0;
  while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  outcome.output = slurp(scratch_ / "stdout").value_or("");
  outcome.report = slurp(scratch_ / "stderr").value_or("");
  if (WIFEXITED(wait_status)) {
    outcome.status = WEXITSTATUS(wait_status);
  } else if (WIFSIGNALED(wait_status)) {
    outcome.signal = WTERMSIG(wait_status);
  }
  if (!traced_) {
    // The clock library keeps a little shared memory per process, which it cannot
    // remove when the process is killed or has no descriptor left to do it with.
    const std::string id = std::to_string(pid);
    std::error_code ignored;
    fs::remove("/dev/shm/faketime_shm_" + id, ignored);
    fs::remove("/dev/shm/sem.faketime_sem_" + id, ignored);
  }
  return outcome;
}

void expect_normal_end(const Outcome& outcome) {
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.report, "");
  EXPECT_EQ(outcome.output, "");
}

void expect_run_error(const Outcome& outcome, int number, std::string_view report) {
  EXPECT_EQ(outcome.status, number);
  EXPECT_EQ(outcome.report, report);
  EXPECT_EQ(outcome.output, "");
}

}  // namespace accredate::e2e
