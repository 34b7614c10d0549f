// The utility run on the fake platform, for tests: a run or a preview started as the
// program's entry starts one, on a FakePlatform as the test set it up (its files, date,
// limits and planned failures), and what it left.
#ifndef ACCREDATE_TESTING_FAKE_RUN_H_
#define ACCREDATE_TESTING_FAKE_RUN_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "rt/runtime.h"
#include "run/command_line/request.h"
#include "run/preview/preview.h"
#include "testing/fake_platform.h"

namespace accredate::fixtures {

// A fake platform on `today` holding ACCMST.DAT with `master` and ACCAUTO.DAT with
// `entries` (none: there is no ACCAUTO.DAT).
platform::FakePlatform fake_with(platform::Date today, std::string master,
                                 std::optional<std::string> entries);

struct FakeRunRequest {
  std::optional<run::PreviewRequest> preview = std::nullopt;  // none: the utility's run
  // Called with the run's runtime after start-up, just before the logic begins.
  std::function<void(rt::Runtime&)> before_logic = nullptr;
};

struct FakeRunOutcome {
  int status;
  std::string console;                 // the report, if any
  std::string output;                  // the standard output
  std::optional<std::string> entries;  // ACCAUTO.DAT afterwards; none: no such file
  std::size_t open_handles;            // files still open afterwards
};

// Runs the utility, or the preview `request` asks for, on `fake`; `fake` keeps every
// call and file as the run left them.
FakeRunOutcome run_on_fake(platform::FakePlatform& fake, const FakeRunRequest& request = {});

// Carries out `request` on `fake` as the program's entry does once the command line is
// read: its log, its folder, the run or the preview, and the exit status.
FakeRunOutcome run_request_on_fake(platform::FakePlatform& fake, const run::RunRequest& request);

}  // namespace accredate::fixtures

#endif  // ACCREDATE_TESTING_FAKE_RUN_H_
