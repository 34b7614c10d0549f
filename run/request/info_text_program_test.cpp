#include "run/request/info_text_program.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "rt/error_number.h"
#include "rt/start.h"
#include "testing/fake_platform.h"

namespace accredate::run {
namespace {

namespace error = rt::error;

using platform::Failure;
using platform::FakePlatform;

// The text is printed whole, or the run ends with the error of the failed printing; no
// file is touched either way.
TEST(InfoTextProgram, PrintsItsTextOrFailsAsPrintingFails) {
  struct Case {
    const char* name;
    std::optional<std::size_t> output_limit;
    std::optional<Failure> failure;
    int status;
    std::string output;
    std::string console;
  };
  const Failure closed = Failure::unnamed(9);  // EBADF: no row names it
  const Case cases[] = {
      {"Printed", std::nullopt, std::nullopt, 0, "accredate 1\n", ""},
      {"FullMedium", 4, std::nullopt, error::medium_full, "accr", "\nError 61  at pgm-ctr: 190 "},
      {"ClosedStream", std::nullopt, closed, error::system_failure, "",
       "\nError 51  at pgm-ctr: 190 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    fake.output_limit = c.output_limit;
    if (c.failure) fake.fail_next(FakePlatform::Call::write_output, *c.failure);
    InfoTextProgram program("accredate 1\n");
    EXPECT_EQ(rt::start_run(fake, program), c.status);
    EXPECT_EQ(fake.output, c.output);
    EXPECT_EQ(fake.console, c.console);
    EXPECT_EQ(fake.file_calls(), 1u) << "one write on the standard output, nothing else";
  }
}

}  // namespace
}  // namespace accredate::run
