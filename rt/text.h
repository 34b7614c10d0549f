// Text: a string of 0 to 32767 bytes, not interpreted through any character set and
// compared as unsigned bytes. Every text holds room in the run's byte budget from its
// making until it is destroyed; texts are values and never change once made.
#ifndef ACCREDATE_RT_TEXT_H_
#define ACCREDATE_RT_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "rt/runtime.h"

namespace accredate::rt {

class Text {
 public:
  static constexpr std::size_t kMaxLength = 32767;

  Text() = default;  // the empty text, which needs no room
  // A text moved from is the empty text, and its room goes with its bytes.
  Text(Text&& other) noexcept
      : bytes_(std::exchange(other.bytes_, {})), room_(std::move(other.room_)) {}
  Text& operator=(Text&& other) noexcept {
    bytes_ = std::exchange(other.bytes_, {});
    room_ = std::move(other.room_);
    return *this;
  }
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  ~Text() = default;  // the room is given back with the bytes

  std::string_view bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }

 private:
  friend Text make_text(Runtime& runtime, std::string_view bytes);

  std::string bytes_;
  Room room_;  // as many bytes as `bytes_` holds
};

// A new text holding `bytes` (at most 32767 of them), with its room reserved in the byte
// budget; error 14 when there is no room.
Text make_text(Runtime& runtime, std::string_view bytes);

}  // namespace accredate::rt

#endif  // ACCREDATE_RT_TEXT_H_
