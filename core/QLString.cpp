/*
 * Implements the GBK-aware helpers of QLString: trimming, ASCII case mapping, 1-based substring
 * and search, replacement and integer conversion. Case mapping goes through MapAsciiLetters, which
 * steps over the trail byte after each GBK lead byte.
 */
#include "core/QLString.h"

#include <charconv>

namespace {

bool IsTrimmed(unsigned char c) { return c <= 0x20; }

// A GBK lead byte; the byte after it belongs to the same character.
bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

template <typename Fn>
QLString MapAsciiLetters(const QLString& s, Fn fn) {
  QLString out(s);
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (IsLeadByte(c)) {
      // The trail byte is skipped even when it lies in A to Z or a to z. A lead byte in the last
      // position simply ends the loop.
      ++i;
      continue;
    }
    out[i] = static_cast<char>(fn(c));
  }
  return out;
}

}  // namespace

QLString QLString::TrimLeft() const {
  size_t b = 0;
  while (b < size() && IsTrimmed(static_cast<unsigned char>((*this)[b]))) ++b;
  return QLString(substr(b));
}

QLString QLString::TrimRight() const {
  size_t e = size();
  while (e > 0 && IsTrimmed(static_cast<unsigned char>((*this)[e - 1]))) --e;
  return QLString(substr(0, e));
}

QLString QLString::Trim() const { return TrimLeft().TrimRight(); }

QLString QLString::UpperCase() const {
  return MapAsciiLetters(*this, [](unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; });
}

QLString QLString::LowerCase() const {
  return MapAsciiLetters(*this, [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; });
}

QLString QLString::SubString(int start, int count) const {
  if (count <= 0) return QLString();
  // A start before 1 shortens count by the bytes before position 1: SubString(0, 3) gives the
  // first two bytes, and SubString(-1, 2) gives the empty text.
  if (start < 1) {
    count += start - 1;
    start = 1;
    if (count <= 0) return QLString();
  }
  size_t from = static_cast<size_t>(start - 1);
  if (from >= size()) return QLString();
  return QLString(substr(from, static_cast<size_t>(count)));
}

int QLString::Pos(std::string_view sub) const {
  size_t p = find(sub);
  return p == npos ? 0 : static_cast<int>(p + 1);
}

QLString QLString::Replace(std::string_view from, std::string_view to) const {
  if (from.empty()) return *this;
  size_t p = find(from);
  if (p == npos) return *this;
  QLString out;
  out.reserve(size());
  size_t last = 0;
  while (p != npos) {
    out.append(*this, last, p - last);
    out.append(to);
    last = p + from.size();
    // The search resumes after the inserted match, so matches never overlap: replacing "aa" with
    // "b" in "aaa" gives "ba".
    p = find(from, last);
  }
  out.append(*this, last, npos);
  return out;
}

long long QLString::ToIntDef(long long def) const {
  QLString t = Trim();
  const char* b = t.data();
  const char* e = t.data() + t.size();
  // from_chars rejects a leading '+', so it is stepped over here, while a '-' is left for
  // from_chars to read.
  if (b != e && *b == '+') ++b;
  long long v = 0;
  auto [ptr, ec] = std::from_chars(b, e, v);
  // An empty text, a lone "+", trailing bytes after the number or a value outside long long all
  // give def.
  if (ec != std::errc() || ptr != e || b == e) return def;
  return v;
}

QLString QLString::FromInt(long long value) { return QLString(std::to_string(value)); }
