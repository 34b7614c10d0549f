#include "rt/text.h"

#include <cassert>
#include <utility>

namespace accredate::rt {

Text::Text(Text&& other) noexcept
    : bytes_(std::move(other.bytes_)), budget_(std::exchange(other.budget_, nullptr)) {
  other.bytes_.clear();
}

Text& Text::operator=(Text&& other) noexcept {
  if (this != &other) {
    release();
    bytes_ = std::move(other.bytes_);
    other.bytes_.clear();
    budget_ = std::exchange(other.budget_, nullptr);
  }
  return *this;
}

Text::~Text() { release(); }

void Text::release() noexcept {
  if (budget_ != nullptr) budget_->give_back(bytes_.size());
  budget_ = nullptr;
  bytes_.clear();
}

Text make_text(Runtime& runtime, std::string_view bytes) {
  assert(bytes.size() <= Text::kMaxLength);
  Text text;
  if (bytes.empty()) return text;
  reserve_room(runtime, bytes.size());
  text.bytes_.assign(bytes);
  text.budget_ = &runtime.budget();
  return text;
}

}  // namespace accredate::rt
