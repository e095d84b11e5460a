#pragma once

#include <algorithm>
#include <string_view>

#include "core/QLString.h"

// Append-only text builder behind every serialiser. It starts with room for
// 20480 bytes and grows by at least 10240 bytes, but never by less than its
// current size: growing by a fixed step would copy a multi-megabyte packet
// hundreds of times.
class QLStringBuffer {
 public:
  static constexpr size_t kInitialSize = 20480;
  static constexpr size_t kGrowStep = 10240;

  QLStringBuffer() { text_.reserve(kInitialSize); }

  QLStringBuffer& Append(std::string_view s) {
    Reserve(s.size());
    text_.append(s);
    return *this;
  }
  QLStringBuffer& Append(char c) {
    Reserve(1);
    text_.push_back(c);
    return *this;
  }
  size_t Size() const { return text_.size(); }
  size_t Capacity() const { return text_.capacity(); }

  // Hands the text over; the buffer is empty afterwards.
  QLString Take() { return QLString(std::move(text_)); }

 private:
  void Reserve(size_t extra) {
    size_t need = text_.size() + extra;
    if (need <= text_.capacity()) return;
    size_t grown = text_.capacity() + std::max(kGrowStep, text_.capacity());
    text_.reserve(std::max(need, grown));
  }

  std::string text_;
};
