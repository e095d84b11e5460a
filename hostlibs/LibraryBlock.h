#pragma once

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

// The blocks a reference service library hands its caller: the bytes in
// memory of the library's own (malloc), followed by a zero byte so that a
// text can be read as a C string, and given back through the library's
// free entry (free). Header only: each library links it into itself.

enum class THandOutResult { Done, TooLarge, OutOfMemory };

// Copies `bytes` into a new block. When the result is Done, *block and
// *length describe it; otherwise they are null and 0. Lengths cross the
// boundary as int, so more than INT_MAX bytes are TooLarge.
inline THandOutResult HandOutBlock(std::string_view bytes, char** block, int* length) {
  *block = nullptr;
  *length = 0;
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return THandOutResult::TooLarge;
  char* copy = static_cast<char*>(std::malloc(bytes.size() + 1));
  if (copy == nullptr) return THandOutResult::OutOfMemory;
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  copy[bytes.size()] = '\0';
  *block = copy;
  *length = static_cast<int>(bytes.size());
  return THandOutResult::Done;
}

// The reason of a failed HandOutBlock, for the caller's error text.
inline const char* HandOutFailure(THandOutResult result) {
  return result == THandOutResult::TooLarge ? "result too large" : "out of memory";
}
