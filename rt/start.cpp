#include "rt/start.h"

#include <new>
#include <optional>

#include "rt/error_number.h"

namespace accredate::rt {
namespace {

// A non-negative integer as the report prints it: the sign position (a space), the
// digits, and a trailing space.
std::string print_form(int value) { return " " + std::to_string(value) + " "; }

// Closes what is still open, ignoring failures; the exit status for `error`.
int end_run(Runtime& runtime, Program& program, std::optional<RunError> error) {
  program.close_everything(runtime);
  return error ? error->number : program.normal_end_status();
}

}  // namespace

std::string run_error_report(int number, Site site) {
  return "\nError" + print_form(number) + " at pgm-ctr:" + print_form(site_number(site));
}

bool check_memory(platform::Platform& platform, bool (*grant)(std::size_t bytes),
                  std::size_t budget_capacity) {
  if (grant(budget_capacity)) return true;
  platform.write_console(kTooBigMessage);
  return false;
}

RunEnd run_to_end(platform::Platform& platform, Program& program, std::size_t budget_capacity) {
  Runtime runtime(platform, budget_capacity);
  std::optional<RunError> error;
  try {
    program.run(runtime);
  } catch (const RunError& raised) {
    error = raised;
  } catch (const std::bad_alloc&) {
    error = RunError{error::system_out_of_memory, runtime.site()};
  }
  if (error) platform.write_console(run_error_report(error->number, error->site));
  return {end_run(runtime, program, error), error};
}

int start_run(platform::Platform& platform, Program& program, std::size_t budget_capacity) {
  return run_to_end(platform, program, budget_capacity).status;
}

}  // namespace accredate::rt
