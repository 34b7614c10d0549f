#include "rt/runtime.h"

#include <utility>

namespace accredate::rt {

void raise_run_error(Runtime& runtime, int n) {
  const int fault = runtime.take_pending_fault();
  throw RunError{fault != 0 ? fault : n, runtime.site()};
}

void check_faults(Runtime& runtime, Site site) {
  runtime.at(site);
  if (runtime.pending_fault() != 0) raise_run_error(runtime, 0);  // reports the pending fault
}

void take_room(Runtime& runtime, std::size_t bytes) {
  if (!runtime.texts().take(bytes)) raise_run_error(runtime, 14);
}

Room Room::take(Runtime& runtime, std::size_t bytes) {
  take_room(runtime, bytes);
  Room room;
  room.store_ = &runtime.texts();
  room.bytes_ = bytes;
  return room;
}

Room::Room(Room&& other) noexcept
    : store_(std::exchange(other.store_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

Room& Room::operator=(Room&& other) noexcept {
  if (this != &other) {
    release();
    store_ = std::exchange(other.store_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

void Room::release() noexcept {
  if (store_ != nullptr) store_->give_back(bytes_);
  store_ = nullptr;
  bytes_ = 0;
}

}  // namespace accredate::rt
