// The state that every operation of a run shares: the platform, the byte budget, the
// pending floating-point fault and the site of the step under way; one per run (start.h).
// A failed operation calls raise_run_error, which unwinds to run_to_end as a RunError. A
// fault does not stop its step: it is noted (the first wins) and reported by the
// end_step_checking_faults that ends the step, or in place of the next error raised.
#ifndef ACCREDATE_RT_RUNTIME_H_
#define ACCREDATE_RT_RUNTIME_H_

#include <cstddef>
#include <optional>
#include <utility>

#include "platform/platform.h"
#include "rt/byte_budget.h"
#include "rt/site.h"

namespace accredate::rt {

// A run-time error on its way to the report: its number (1 to 255), the site, and the
// failed call of the host behind it, when a failure of the host gave the number.
struct RunError {
  int number;
  Site site;
  std::optional<platform::Failure> cause{};
};

class Runtime {
 public:
  explicit Runtime(platform::Platform& platform,
                   std::size_t budget_capacity = ByteBudget::kCapacity)
      : platform_(platform), budget_(budget_capacity) {}
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  platform::Platform& platform() { return platform_; }
  ByteBudget& budget() { return budget_; }

  // Marks the site of the step under way; errors raised from now name it.
  void mark_site(Site site) { site_ = site; }
  Site site() const { return site_; }

  int pending_fault() const { return pending_fault_; }
  // The pending fault's number (0 when none), which is then no longer pending.
  int pop_pending_fault() { return std::exchange(pending_fault_, 0); }
  // Notes fault n unless one is already pending.
  void note_fault(int n) {
    if (pending_fault_ == 0) pending_fault_ = n;
  }

 private:
  platform::Platform& platform_;
  ByteBudget budget_;
  Site site_ = Site::none;
  int pending_fault_ = 0;
};

// Ends the run with error n (1 to 255) at the current site, or with the pending fault's
// number when a fault is pending (which is then no longer pending); `cause` is the host's
// failure that gave n, if one did. Never returns.
[[noreturn]] void raise_run_error(Runtime& runtime, int n,
                                  std::optional<platform::Failure> cause = std::nullopt);

// Ends a step that did floating-point work: `site` becomes the current site, and a
// pending fault ends the run there.
void end_step_checking_faults(Runtime& runtime, Site site);

// Reserves room in the run's byte budget, or raises error 14.
void reserve_room(Runtime& runtime, std::size_t bytes);

// Room held in the run's byte budget (a channel's buffer, a text's bytes), given back when the
// holder lets it go or is destroyed.
class Room {
 public:
  Room() = default;
  // Reserves `bytes` of room, or raises error 14.
  static Room reserve(Runtime& runtime, std::size_t bytes);
  Room(Room&& other) noexcept;
  Room& operator=(Room&& other) noexcept;
  Room(const Room&) = delete;
  Room& operator=(const Room&) = delete;
  ~Room() { release(); }

  void release() noexcept;

 private:
  ByteBudget* budget_ = nullptr;
  std::size_t bytes_ = 0;
};

}  // namespace accredate::rt

#endif  // ACCREDATE_RT_RUNTIME_H_
