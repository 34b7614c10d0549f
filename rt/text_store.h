// The bounded store that every text of a run and the buffers of the open channels take
// their room from. Its capacity is fixed when the run starts; when a request finds no
// room left, the caller raises run-time error 14.
#ifndef ACCREDATE_RT_TEXT_STORE_H_
#define ACCREDATE_RT_TEXT_STORE_H_

#include <cstddef>
#include <optional>

namespace accredate::rt {

class TextStore {
 public:
  // The room the utility's store holds: a text of the longest length and every buffer
  // fit at once, far more than the few hundred bytes a run needs.
  static constexpr std::size_t kCapacity = 65536;

  explicit TextStore(std::size_t capacity = kCapacity) : capacity_(capacity) {}
  TextStore(const TextStore&) = delete;
  TextStore& operator=(const TextStore&) = delete;

  // Takes `bytes` of room. False, taking nothing, when that much is not left. A request
  // for no room always succeeds and is not counted.
  bool take(std::size_t bytes);
  // Gives back room taken earlier.
  void give_back(std::size_t bytes);

  std::size_t capacity() const { return capacity_; }
  std::size_t in_use() const { return in_use_; }
  // How many requests for room have been made (and counted) so far.
  std::size_t requests() const { return requests_; }
  // Makes the n-th counted request from the start (1-based) find no room, for tests.
  void refuse_request(std::size_t n) { refused_request_ = n; }

 private:
  std::size_t capacity_;
  std::size_t in_use_ = 0;
  std::size_t requests_ = 0;
  std::optional<std::size_t> refused_request_;
};

}  // namespace accredate::rt

#endif  // ACCREDATE_RT_TEXT_STORE_H_
