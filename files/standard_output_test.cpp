/*
 * Prints through StandardOutput to a fake platform that records what was written and counts the
 * calls. The tests compare that record with the bytes printed, and provoke failures by arming the
 * next write or limiting what the output takes. Bytes reach the platform only at a full piece or a
 * flush, so a short line has to be flushed before a failure can show.
 */
#include "files/standard_output.h"

#include <string>

#include <gtest/gtest.h>

#include "files/failure_table.h"
#include "rt/error_number.h"
#include "testing/fake_platform.h"
#include "testing/run_error_of.h"

namespace accredate::files {
namespace {

namespace error = rt::error;

using platform::DeviceFailure;
using platform::Failure;
using platform::FakePlatform;
using platform::SystemFailure;
using Call = FakePlatform::Call;

TEST(StandardOutputTest, BytesAreWrittenInWholePiecesAndTheRestWhenFlushed) {
  FakePlatform fake;
  rt::Runtime runtime(fake);
  StandardOutput output;
  const std::string line(100, 'x');
  std::string printed;
  // Stops at 1,314 lines, 131,400 bytes. A piece goes out at 656 lines, the first multiple of 100
  // to reach 65,536, so two pieces hold 131,200 bytes and 200 wait for the flush.
  while (printed.size() < 2 * StandardOutput::kPieceSize + 250) {
    output.print(runtime, line);
    printed += line;
  }
  EXPECT_EQ(fake.count(Call::write_output), 2u);
  EXPECT_LT(fake.output.size(), printed.size());
  EXPECT_EQ(fake.output, printed.substr(0, fake.output.size()));
  output.flush(runtime);
  EXPECT_EQ(fake.count(Call::write_output), 3u);
  EXPECT_EQ(fake.output, printed);
  output.flush(runtime);
  EXPECT_EQ(fake.count(Call::write_output), 3u) << "nothing left, nothing written";
}

TEST(StandardOutputTest, AFailedWriteIsTheErrorOfItsFailureAndIsNotRepeated) {
  for (const Failure failure :
       {Failure::device(DeviceFailure::general_failure),
        Failure::device(DeviceFailure::write_fault), Failure::system(SystemFailure::access_denied),
        Failure::unnamed()}) {
    FakePlatform fake;
    rt::Runtime runtime(fake);
    StandardOutput output;
    output.print(runtime, "line 1\n");
    // Armed after the print, whose 7 bytes stay pending without a write; the flush is what meets
    // the failure.
    fake.fail_next(Call::write_output, failure);
    EXPECT_EQ(rt::error_of([&] { output.flush(runtime); }), error_number_for(failure));
    output.flush(runtime);
    output.flush_ignoring_failures(runtime);
    // The failed write is the one counted. Both later flushes find nothing pending and return
    // before calling the platform.
    EXPECT_EQ(fake.count(Call::write_output), 1u);
    EXPECT_EQ(fake.output, "");
  }
}

TEST(StandardOutputTest, AFullMediumIsError61WithWhatItTookWritten) {
  FakePlatform fake;
  // The fake takes 4 of the 7 bytes and reports no failure, so only the count shows that the
  // medium is full.
  fake.output_limit = 4;
  rt::Runtime runtime(fake);
  StandardOutput output;
  output.print(runtime, "line 1\n");
  EXPECT_EQ(rt::error_of([&] { output.flush(runtime); }), error::medium_full);
  EXPECT_EQ(fake.output, "line");
}

TEST(StandardOutputTest, TheEndOfARunWritesWhatIsLeftAndIgnoresAFailure) {
  FakePlatform fake;
  rt::Runtime runtime(fake);
  StandardOutput output;
  output.print(runtime, "line 1\n");
  output.flush_ignoring_failures(runtime);
  EXPECT_EQ(fake.output, "line 1\n");
  output.print(runtime, "line 2\n");
  fake.fail_next(Call::write_output, Failure::device(DeviceFailure::general_failure));
  output.flush_ignoring_failures(runtime);
  // The second line is lost without an error, and what was written earlier stays.
  EXPECT_EQ(fake.output, "line 1\n");
}

}  // namespace
}  // namespace accredate::files
