// The start and the end of every run: the start-up check of memory, then the logic, the
// report of a run-time error that ended it, and the closing of what is still open. The exit
// status is the program's own after a normal end, the error number after a run-time error,
// kNotStartedStatus after a failed start-up check; the process is never ended here.
#ifndef ACCREDATE_RT_START_H_
#define ACCREDATE_RT_START_H_

#include <cstddef>
#include <optional>
#include <string>

#include "platform/host_policy.h"
#include "platform/platform.h"
#include "rt/runtime.h"

namespace accredate::rt {

// The utility's own logic as start-up hands over to it, with what it keeps open.
class Program {
 public:
  virtual ~Program() = default;
  // Runs the logic; a failure raises a run-time error (runtime.h).
  virtual void run(Runtime& runtime) = 0;
  // Closes whatever `run` left open, in the order of opening, ignoring failures.
  virtual void close_everything(Runtime& runtime) noexcept = 0;
  // The exit status after a normal end of `run`.
  virtual int normal_end_status() const { return 0; }
};

// The exit status when no run began: the command line was refused, or the host refused
// the memory a run needs.
inline constexpr int kNotStartedStatus = 2;
inline constexpr char kTooBigMessage[] = "Program too big to fit in memory";

// Whether the host grants the run its byte budget (asked of `grant`). Made first of all,
// since an allocation that failed before it could not even be reported: when refused,
// writes kTooBigMessage on the console, having touched no file, and returns false.
bool check_memory(platform::Platform& platform,
                  bool (*grant)(std::size_t bytes) = platform::grant_memory,
                  std::size_t budget_capacity = ByteBudget::kCapacity);

// How a run ended: its exit status, and the run-time error that ended it, if one did.
struct RunEnd {
  int status = 0;
  std::optional<RunError> error;
};

// Runs `program`. Memory that the host refuses later, inside the logic, is run-time
// error 7 at the site under way.
RunEnd run_to_end(platform::Platform& platform, Program& program,
                  std::size_t budget_capacity = ByteBudget::kCapacity);
// As run_to_end, for the exit status alone.
int start_run(platform::Platform& platform, Program& program,
              std::size_t budget_capacity = ByteBudget::kCapacity);

// The report of a run-time error, byte for byte: a line break, "Error", the number and
// " at pgm-ctr:" with the site number, each number in its print form (a space, the
// digits, a space). No line break follows it.
std::string run_error_report(int number, Site site);

}  // namespace accredate::rt

#endif  // ACCREDATE_RT_START_H_
