/*
 * Checks how a run-time error picks its number and site, and how room is taken from and given back
 * to the byte budget. A fault is only noted at first and surfaces later, through raise_run_error,
 * end_step_checking_faults or a reservation that finds no room. run_error_of hands back the raised
 * error as an optional, so an empty one means that nothing was raised. The Room tests follow a
 * reservation through release, move and destruction by reading the budget's in_use after each
 * step.
 */
#include "rt/runtime.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "rt/error_number.h"
#include "testing/fake_platform.h"
#include "testing/run_error_of.h"

namespace accredate::rt {
namespace {

using platform::FakePlatform;

TEST(RaiseRunError, ReportsTheNumberAtTheCurrentSite) {
  FakePlatform fake;
  Runtime runtime(fake);
  runtime.mark_site(Site::open_master_file);
  const auto error = run_error_of([&] { raise_run_error(runtime, error::file_not_found); });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->number, error::file_not_found);
  EXPECT_EQ(error->site, Site::open_master_file);
}

TEST(RaiseRunError, APendingFaultTakesThePlaceOfTheNumberAndIsCleared) {
  FakePlatform fake;
  Runtime runtime(fake);
  runtime.mark_site(Site::read_entry);
  runtime.note_fault(error::does_not_fit);
  const auto error = run_error_of([&] { raise_run_error(runtime, error::bad_record_number); });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->number, error::does_not_fit);
  EXPECT_EQ(error->site, Site::read_entry);  // the site of the operation, not of a check
  // Reporting must empty the pending fault: one left behind would take the place of the next,
  // unrelated error's number.
  EXPECT_EQ(runtime.pending_fault(), 0);
}

TEST(NoteFault, TheFirstFaultWins) {
  FakePlatform fake;
  Runtime runtime(fake);
  EXPECT_EQ(runtime.pending_fault(), 0);
  runtime.note_fault(error::does_not_fit);
  runtime.note_fault(error::division_by_zero);
  runtime.note_fault(error::bad_argument);
  EXPECT_EQ(runtime.pending_fault(), error::does_not_fit);
  // Once reported, the next fault counts again.
  EXPECT_EQ(run_error_of([&] { raise_run_error(runtime, error::device_failure); }).value().number,
            error::does_not_fit);
  runtime.note_fault(error::division_by_zero);
  EXPECT_EQ(runtime.pending_fault(), error::division_by_zero);
}

TEST(EndStepCheckingFaults, ReturnsWhenNothingIsPending) {
  FakePlatform fake;
  Runtime runtime(fake);
  EXPECT_FALSE(
      run_error_of([&] { end_step_checking_faults(runtime, Site::pass_test_before); }).has_value());
}

TEST(EndStepCheckingFaults, APendingFaultEndsTheRunAtTheCheck) {
  FakePlatform fake;
  Runtime runtime(fake);
  runtime.mark_site(Site::read_master_values);
  runtime.note_fault(error::does_not_fit);
  // The site given to the check wins over the marked one, so the report tells a fault found at the
  // end of the step (41) from a failure inside it (40).
  const auto error =
      run_error_of([&] { end_step_checking_faults(runtime, Site::read_master_values_end); });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->number, error::does_not_fit);
  EXPECT_EQ(error->site, Site::read_master_values_end);
  EXPECT_EQ(runtime.pending_fault(), 0);
}

TEST(ReserveRoom, ReservesFromTheByteBudgetOrRaisesError14ReservingNothing) {
  FakePlatform fake;
  Runtime runtime(fake, 100);
  reserve_room(runtime, 60);
  EXPECT_EQ(runtime.budget().in_use(), 60u);
  // 60 + 41 = 101 is one byte over the budget of 100, so the request is refused whole; the 40
  // asked for afterwards fits exactly.
  const auto error = run_error_of([&] { reserve_room(runtime, 41); });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->number, error::budget_exhausted);
  EXPECT_EQ(runtime.budget().in_use(), 60u);
  reserve_room(runtime, 40);
  EXPECT_EQ(runtime.budget().in_use(), 100u);
}

TEST(ReserveRoom, NoRoomWhileAFaultIsPendingReportsTheFault) {
  FakePlatform fake;
  Runtime runtime(fake, 10);
  runtime.note_fault(error::does_not_fit);
  // 11 bytes do not fit in 10, but the fault noted earlier takes the place of budget_exhausted.
  EXPECT_EQ(run_error_of([&] { reserve_room(runtime, 11); }).value().number, error::does_not_fit);
}

TEST(Room, GivesBackItsRoomOnceWhenReleasedOrDestroyed) {
  FakePlatform fake;
  Runtime runtime(fake, 200);
  {
    Room buffer = Room::reserve(runtime, 128);
    EXPECT_EQ(runtime.budget().in_use(), 128u);
    buffer.release();
    EXPECT_EQ(runtime.budget().in_use(), 0u);
    buffer.release();  // nothing more to give back
    EXPECT_EQ(runtime.budget().in_use(), 0u);
    // A released room can be assigned a new reservation; the end of the block then gives back
    // these 60 bytes through the destructor.
    buffer = Room::reserve(runtime, 60);
  }
  EXPECT_EQ(runtime.budget().in_use(), 0u);
}

TEST(Room, MovingHandsOverTheRoom) {
  FakePlatform fake;
  Runtime runtime(fake, 200);
  Room first = Room::reserve(runtime, 128);
  Room second = std::move(first);
  // Had the move left `first` with its claim, this release would bring in_use to 0 while `second`
  // still relies on its 128 bytes.
  first.release();  // NOLINT(bugprone-use-after-move): a moved-from room holds nothing
  EXPECT_EQ(runtime.budget().in_use(), 128u);
  Room third = Room::reserve(runtime, 60);
  // In use before the assignment: 128 + 60 = 188; after it: 128.
  third = std::move(second);  // third's own 60 go back
  EXPECT_EQ(runtime.budget().in_use(), 128u);
  third.release();
  EXPECT_EQ(runtime.budget().in_use(), 0u);
}

TEST(Room, NoRoomRaisesError14) {
  FakePlatform fake;
  Runtime runtime(fake, 100);
  const Room held = Room::reserve(runtime, 60);
  const auto error = run_error_of([&] { Room::reserve(runtime, 41); });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->number, error::budget_exhausted);
  EXPECT_EQ(runtime.budget().in_use(), 60u);
}

}  // namespace
}  // namespace accredate::rt
