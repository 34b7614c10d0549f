// The run's byte budget: a count of the bytes that every text of a run and the buffers of
// the open channels reserve. It holds no bytes itself. Its capacity is fixed when the run
// starts; when a request finds no room left, the caller raises run-time error 14.
#ifndef ACCREDATE_RT_BYTE_BUDGET_H_
#define ACCREDATE_RT_BYTE_BUDGET_H_

#include <cstddef>
#include <optional>

namespace accredate::rt {

class ByteBudget {
 public:
  // The room the utility's budget holds: a text of the longest length and every buffer
  // fit at once, far more than the few hundred bytes a run needs.
  static constexpr std::size_t kCapacity = 65536;

  explicit ByteBudget(std::size_t capacity = kCapacity) : capacity_(capacity) {}
  ByteBudget(const ByteBudget&) = delete;
  ByteBudget& operator=(const ByteBudget&) = delete;

  // Reserves `bytes` of room. False, reserving nothing, when that much is not left. A
  // request for no room always succeeds and is not counted.
  bool reserve(std::size_t bytes);
  // Gives back room reserved earlier.
  void give_back(std::size_t bytes);

  std::size_t in_use() const { return in_use_; }
  // For tests: the counted requests so far, and making the n-th (from 1) find no room.
  std::size_t TEST_requests() const { return requests_; }
  void TEST_refuse_request(std::size_t n) { refused_request_ = n; }

 private:
  std::size_t capacity_;
  std::size_t in_use_ = 0;
  std::size_t requests_ = 0;
  std::optional<std::size_t> refused_request_;
};

}  // namespace accredate::rt

#endif  // ACCREDATE_RT_BYTE_BUDGET_H_
