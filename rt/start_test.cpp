#include "rt/start.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "rt/error_number.h"
#include "testing/fake_platform.h"

namespace accredate::rt {
namespace {

using platform::FakePlatform;

// A program whose logic is a lambda, recording what the end of the run closed.
class ScriptedProgram final : public Program {
 public:
  explicit ScriptedProgram(std::function<void(Runtime&)> logic) : logic_(std::move(logic)) {}
  void run(Runtime& runtime) override { logic_(runtime); }
  void close_everything(Runtime& runtime) noexcept override {
    ++closings;
    console_at_closing = static_cast<FakePlatform&>(runtime.platform()).console;
  }
  int closings = 0;
  std::string console_at_closing;

 private:
  std::function<void(Runtime&)> logic_;
};

TEST(RunErrorReport, IsOneLineAfterALineBreakWithNumbersInPrintForm) {
  EXPECT_EQ(run_error_report(53, Site::open_master_file), "\nError 53  at pgm-ctr: 30 ");
  EXPECT_EQ(run_error_report(6, Site::read_master_values_end), "\nError 6  at pgm-ctr: 41 ");
  EXPECT_EQ(run_error_report(255, Site::none), "\nError 255  at pgm-ctr: 0 ");
}

TEST(StartRun, NormalEndWritesNothingAndExitsZero) {
  FakePlatform fake;
  ScriptedProgram program([](Runtime&) {});
  EXPECT_EQ(start_run(fake, program), 0);
  EXPECT_EQ(fake.console, "");
  EXPECT_EQ(fake.output, "");
  EXPECT_EQ(program.closings, 1);
}

TEST(StartRun, RunTimeErrorIsReportedOnceThenTheRunEnds) {
  FakePlatform fake;
  bool after_error = false;
  ScriptedProgram program([&](Runtime& runtime) {
    runtime.mark_site(Site::open_master_file);
    raise_run_error(runtime, error::file_not_found);
    after_error = true;
  });
  EXPECT_EQ(start_run(fake, program), 53);
  EXPECT_FALSE(after_error);
  EXPECT_EQ(fake.console, "\nError 53  at pgm-ctr: 30 ");
  EXPECT_EQ(fake.output, "");
  // The report is written before the end of the run closes what was left open.
  EXPECT_EQ(program.console_at_closing, fake.console);
  EXPECT_EQ(program.closings, 1);
}

TEST(StartRun, PendingFaultIsReportedInPlaceOfALaterError) {
  FakePlatform fake;
  ScriptedProgram program([](Runtime& runtime) {
    runtime.mark_site(Site::read_master_values);
    runtime.note_fault(error::does_not_fit);
    runtime.note_fault(error::division_by_zero);  // only the first fault counts
    runtime.mark_site(Site::read_entry);
    raise_run_error(runtime, error::bad_record_number);
  });
  EXPECT_EQ(start_run(fake, program), 6);
  EXPECT_EQ(fake.console, "\nError 6  at pgm-ctr: 90 ");
}

TEST(StartRun, FaultIsReportedAtTheEndOfItsStep) {
  FakePlatform fake;
  std::vector<Site> reached;
  ScriptedProgram program([&](Runtime& runtime) {
    runtime.mark_site(Site::read_master_values);
    runtime.note_fault(error::does_not_fit);
    reached.push_back(runtime.site());  // the step goes on after the fault
    end_step_checking_faults(runtime, Site::read_master_values_end);
    reached.push_back(Site::none);
  });
  EXPECT_EQ(start_run(fake, program), 6);
  EXPECT_EQ(reached, std::vector<Site>{Site::read_master_values});
  EXPECT_EQ(fake.console, "\nError 6  at pgm-ctr: 41 ");
}

TEST(CheckMemory, TooLittleMemoryIsTheStartUpMessage) {
  FakePlatform fake;
  EXPECT_TRUE(check_memory(fake, [](std::size_t) { return true; }));
  EXPECT_EQ(fake.console, "");
  EXPECT_FALSE(check_memory(fake, [](std::size_t) { return false; }));
  EXPECT_EQ(fake.console, "Program too big to fit in memory");
  EXPECT_EQ(fake.file_calls(), 0u);
}

// Memory refused inside the logic is a run-time error like any other: reported once at
// its site, and the end of the run still closes what is open.
TEST(StartRun, MemoryRefusedInTheLogicIsError7) {
  FakePlatform fake;
  ScriptedProgram program([](Runtime& runtime) {
    runtime.mark_site(Site::print_output);
    throw std::bad_alloc();
  });
  EXPECT_EQ(start_run(fake, program), 7);
  EXPECT_EQ(fake.console, "\nError 7  at pgm-ctr: 190 ");
  EXPECT_EQ(program.closings, 1);
}

}  // namespace
}  // namespace accredate::rt
