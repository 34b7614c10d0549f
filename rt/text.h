// Text: a string of 0 to 32767 bytes, not interpreted through any character set and
// compared as unsigned bytes. Every text holds room in the run's byte budget from its
// making until it is destroyed; texts are values and never change once made.
#ifndef ACCREDATE_RT_TEXT_H_
#define ACCREDATE_RT_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "rt/runtime.h"

namespace accredate::rt {

class Text {
 public:
  static constexpr std::size_t kMaxLength = 32767;

  Text() = default;  // the empty text, which needs no room
  Text(Text&& other) noexcept;
  Text& operator=(Text&& other) noexcept;
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  ~Text();

  std::string_view bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }

 private:
  friend Text make_text(Runtime& runtime, std::string_view bytes);
  void release() noexcept;

  std::string bytes_;
  ByteBudget* budget_ = nullptr;
};

// A new text holding `bytes` (at most 32767 of them), with its room reserved in the byte
// budget; error 14 when there is no room.
Text make_text(Runtime& runtime, std::string_view bytes);

}  // namespace accredate::rt

#endif  // ACCREDATE_RT_TEXT_H_
