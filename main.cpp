// accredate: brings the dates of the automatic entries in ACCAUTO.DAT up to date.
#include <new>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/host_platform.h"
#include "platform/host_policy.h"
#include "rt/start.h"
#include "run/command_line/command_line.h"
#include "run/request/info_text.h"
#include "run/request/info_text_program.h"
#include "run/request/refusals.h"
#include "run/request/run_request.h"

#ifdef _WIN32
// Windows gives the arguments in UTF-16 (the program is linked for wmain): each is turned
// into UTF-8 here, once, so that the command line reads as typed in any script.
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
  namespace run = accredate::run;
  namespace rt = accredate::rt;
  // The platform first, so that every standard stream is open, then the memory check,
  // before anything takes memory.
  accredate::platform::HostPlatform platform;
  if (!rt::check_memory(platform)) return rt::kNotStartedStatus;
  try {
#ifdef _WIN32
    std::vector<std::string> utf8;
    for (int i = 1; i < argc; ++i) utf8.push_back(accredate::platform::utf8_of(argv[i]));
    const std::vector<std::string_view> args(utf8.begin(), utf8.end());
#else
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
#endif
    const run::Command command = run::read_command_line(args, [&platform](std::string_view name) {
      return accredate::platform::is_folder(platform, name);
    });

    if (const auto* info = std::get_if<run::InfoRequest>(&command)) {
      run::InfoTextProgram program(run::info_text(*info));
      return rt::start_run(platform, program);
    }
    if (const auto* refusal = std::get_if<run::Refusal>(&command)) {
      platform.write_console(run::refusal_message(*refusal));
      return rt::kNotStartedStatus;
    }
    // All that is left: a run or a preview.
    return run::run_request(platform, *std::get_if<run::RunRequest>(&command));
  } catch (const std::bad_alloc&) {
    // Memory refused before the run began (no data file has been touched), or for the
    // log's line after it.
    platform.write_console(rt::kTooBigMessage);
    return rt::kNotStartedStatus;
  }
}
