#include "rt/text.h"

#include <cassert>
#include <utility>

namespace accredate::rt {

Text::Text(Text&& other) noexcept
    : bytes_(std::move(other.bytes_)), store_(std::exchange(other.store_, nullptr)) {
  other.bytes_.clear();
}

Text& Text::operator=(Text&& other) noexcept {
  if (this != &other) {
    release();
    bytes_ = std::move(other.bytes_);
    other.bytes_.clear();
    store_ = std::exchange(other.store_, nullptr);
  }
  return *this;
}

Text::~Text() { release(); }

void Text::release() noexcept {
  if (store_ != nullptr) store_->give_back(bytes_.size());
  store_ = nullptr;
  bytes_.clear();
}

Text make_text(Runtime& runtime, std::string_view bytes) {
  assert(bytes.size() <= Text::kMaxLength);
  Text text;
  if (bytes.empty()) return text;
  take_room(runtime, bytes.size());
  text.bytes_.assign(bytes);
  text.store_ = &runtime.texts();
  return text;
}

}  // namespace accredate::rt
