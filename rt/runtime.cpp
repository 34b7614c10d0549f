/*
 * Raises run-time errors as exceptions and ties reserved budget bytes to a Room. A failed
 * reservation goes through raise_run_error, so a fault already pending is reported in its place.
 */
#include "rt/runtime.h"

#include <utility>

#include "rt/error_number.h"

namespace accredate::rt {

void raise_run_error(Runtime& runtime, int n, std::optional<platform::Failure> cause) {
  // The fault was noted before n was raised, so it is reported instead, without cause, which
  // belongs to n.
  const int fault = runtime.pop_pending_fault();
  if (fault != 0) throw RunError{fault, runtime.site()};
  throw RunError{n, runtime.site(), cause};
}

void end_step_checking_faults(Runtime& runtime, Site site) {
  runtime.mark_site(site);
  if (runtime.pending_fault() != 0) raise_run_error(runtime, 0);  // reports the pending fault
}

void reserve_room(Runtime& runtime, std::size_t bytes) {
  if (!runtime.budget().reserve(bytes)) raise_run_error(runtime, error::budget_exhausted);
}

Room Room::reserve(Runtime& runtime, std::size_t bytes) {
  // This throws before the Room holds anything, so a failed reservation gives nothing back.
  reserve_room(runtime, bytes);
  Room room;
  room.budget_ = &runtime.budget();
  room.bytes_ = bytes;
  return room;
}

Room::Room(Room&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

Room& Room::operator=(Room&& other) noexcept {
  if (this != &other) {
    release();
    budget_ = std::exchange(other.budget_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

void Room::release() noexcept {
  if (budget_ != nullptr) budget_->give_back(bytes_);
  // Clearing both makes a second release, such as the destructor's, do nothing.
  budget_ = nullptr;
  bytes_ = 0;
}

}  // namespace accredate::rt
