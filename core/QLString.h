#pragma once

#include <string>
#include <string_view>


// A byte string holding GBK text. Lengths count bytes (a Chinese character is
// two), comparison is byte by byte as unsigned values and case-sensitive, so
// "B" sorts before "a". Any byte, including CR, LF and NUL, may be held.
//
// std::string already compares through char_traits<char>, which orders bytes
// as unsigned char; the helpers below add the operations the module uses and
// keep GBK double-byte characters intact.
class QLString : public std::string {
 public:
  using std::string::string;
  QLString() = default;
  QLString(const std::string& s) : std::string(s) {}
  QLString(std::string&& s) noexcept : std::string(std::move(s)) {}
  QLString(std::string_view s) : std::string(s) {}

  int Length() const { return static_cast<int>(size()); }
  bool IsEmpty() const { return empty(); }

  // Blanks and control bytes (<= 0x20) are trimmed; GBK bytes are never
  // below 0x40, so no double-byte character is cut.
  QLString Trim() const;
  QLString TrimLeft() const;
  QLString TrimRight() const;

  // ASCII letters only; the second byte of a GBK character is skipped even
  // when it falls into the letter range.
  QLString UpperCase() const;
  QLString LowerCase() const;

  // 1-based, as the module's callers count: SubString(1, 3) is the first
  // three bytes. Out-of-range parts give the empty text.
  QLString SubString(int start, int count) const;
  // 1-based position of `sub`, 0 when absent.
  int Pos(std::string_view sub) const;
  // Every occurrence of `from` replaced by `to`, scanning left to right.
  QLString Replace(std::string_view from, std::string_view to) const;

  // Decimal value of the whole (trimmed) text, or `def` when it is not one.
  long long ToIntDef(long long def) const;
  static QLString FromInt(long long value);
};

// Heterogeneous lookup in ordered containers keyed by QLString.
// Keys are mostly short, so the bytes are compared here rather than in a
// library call; the order is that of std::string (unsigned bytes, then the
// shorter first).
struct QLStringLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    if (n > 32) return a < b;
    for (size_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    return a.size() < b.size();
  }
};
