/*
 * Validates field texts one rule at a time: digit and character classes, dates and times,
 * currency, phone, e-mail and account shapes, place names, lengths and weak passwords. Date and
 * time texts are split into numeric parts by Split and DigitValue. A bad part gives -1, which
 * fails the range checks in IsDateA and IsTimeA. Place-name checks search both the GB and the Big5
 * forms from checkwords, at character boundaries.
 */
#include "format/FieldCheck.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/SystemCodePage.h"
#include "format/CheckWords.h"

namespace {

// The characters a name may not hold. Their order is also the order in which
// the name-check message lists them.
constexpr char kSpecialChars[] = "~`!@#$%^&*()|\\{}[]:;\"'<>,/?";

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Splits `s` at every `sep`.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(sep, start);
    // An npos length takes the rest, so "a--b" gives "a", "", "b", and a trailing separator gives
    // an empty last part.
    parts.push_back(s.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
    if (p == std::string_view::npos) return parts;
    start = p + 1;
  }
}

// Value of a non-empty run of at most 9 digits, or -1.
int DigitValue(std::string_view s) {
  // Nine digits at most keep v below 10^9, inside int.
  if (s.empty() || s.size() > 9) return -1;
  int v = 0;
  for (unsigned char c : s) {
    if (!IsDigit(c)) return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

bool IsTimeA(int h, int m, int s) { return h >= 0 && h < 24 && m >= 0 && m < 60 && s >= 0 && s < 60; }

// The first occurrence of one of `endings` (GB form, then Big5 form) stands
// at the end of `s`.
bool EndsWithFirstEnding(const QLString& s, std::span<const checkwords::Word> endings) {
  if (s.empty() || s.size() > 20) return false;
  for (const checkwords::Word& w : endings) {
    for (std::string_view form : {w.gb, w.big5}) {
      size_t p = checkwords::FindWord(s, form);
      // Only the first occurrence of each form is tried; for GB 市 in "市中市" the first match is at
      // 0, not at the end, so that form fails.
      if (p != std::string_view::npos && p == s.size() - form.size()) return true;
    }
  }
  return false;
}

}  // namespace

// 936 is the Windows code page number for simplified Chinese (GBK).
bool IsSystemGB() { return GetSystemCodePage() == 936; }

// An empty text passes, as it does with all_of in IsAlphanumeric and IsAllChar.
bool IsAllDigit(const QLString& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return IsDigit(static_cast<unsigned char>(c)); });
}

bool IsAlphanumeric(const QLString& s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    unsigned char b = static_cast<unsigned char>(c);
    return IsDigit(b) || IsLetter(b);
  });
}

bool IsAllChar(const QLString& s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    unsigned char b = static_cast<unsigned char>(c);
    // 33..126 is printable ASCII without the blank.
    return b >= 33 && b <= 126;
  });
}

const char* NameSpecialChars() { return kSpecialChars; }

bool IsName(const QLString& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (checkwords::IsLeadByte(b)) {
      ++i;  // the trail byte is part of the character, never a special one
      continue;
    }
    // strchr also finds the terminating NUL, so without this test a 0 byte would count as special.
    if (b != 0 && std::strchr(kSpecialChars, b) != nullptr) return false;
  }
  return true;
}

bool IsDateA(int y, int m, int d) {
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  int days = 31;
  if (m == 4 || m == 6 || m == 9 || m == 11) {
    days = 30;
  } else if (m == 2) {
    // Gregorian rule: 2000 is a leap year, 1900 is not.
    bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    days = leap ? 29 : 28;
  }
  return d <= days;
}

bool IsDate(const QLString& s) {
  std::string_view v(s);
  if (v.size() == 8) {
    if (!IsAllDigit(s)) return false;
    return IsDateA(DigitValue(v.substr(0, 4)), DigitValue(v.substr(4, 2)), DigitValue(v.substr(6, 2)));
  }
  if (v.size() == 10) {
    auto parts = Split(v, '-');
    if (parts.size() != 3) return false;
    // A part that is empty or not all digits gives -1, which the y, m and d range checks reject.
    return IsDateA(DigitValue(parts[0]), DigitValue(parts[1]), DigitValue(parts[2]));
  }
  return false;
}

bool IsTime(const QLString& s) {
  std::string_view v(s);
  if (v.size() == 8) {
    auto parts = Split(v, ':');
    if (parts.size() != 3) return false;
    return IsTimeA(DigitValue(parts[0]), DigitValue(parts[1]), DigitValue(parts[2]));
  }
  if (v.size() == 6) {
    if (!IsAllDigit(s)) return false;
    return IsTimeA(DigitValue(v.substr(0, 2)), DigitValue(v.substr(2, 2)), DigitValue(v.substr(4, 2)));
  }
  return false;
}

bool IsCurrency(const QLString& s) {
  std::string_view v(s);
  if (!v.empty() && (v[0] == '+' || v[0] == '-')) v.remove_prefix(1);
  size_t point = v.find('.');
  std::string_view whole = v.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? std::string_view() : v.substr(point + 1);
  // The integer part must be present and fit the 13 As400 integer digits; "12." passes with an
  // empty fraction, while ".5" does not.
  if (whole.empty() || whole.size() > 13 || fraction.size() > 2) return false;
  return IsAllDigit(QLString(whole)) && IsAllDigit(QLString(fraction));
}

bool IsMobil(const QLString& s) { return s.size() == 11 && IsAllDigit(s) && s.compare(0, 2, "13") == 0; }

bool IsTelphone(const QLString& s) {
  if (s.size() < 6 || s.size() > 22) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return IsDigit(static_cast<unsigned char>(c)) || c == '-' || c == '(' || c == ')' || c == ' ';
  });
}

bool IsEmail(const QLString& s) {
  if (s.size() >= 36) return false;
  size_t at = s.find('@');
  // Needs only an '@' with at least one character after the first one; "@x" passes.
  return at != std::string::npos && at + 1 < s.size();
}

bool IsAccount(const QLString& s) { return s.size() >= 11 && s.size() <= 35 && IsAllDigit(s); }

bool IsProvince(const QLString& s) { return EndsWithFirstEnding(s, checkwords::ProvinceEndings()); }

bool IsCity(const QLString& s) { return EndsWithFirstEnding(s, checkwords::CityEndings()); }

bool IsMunicipality(const QLString& s) {
  for (const checkwords::Word& w : checkwords::Municipalities()) {
    if (s == w.gb || s == w.big5) return true;
  }
  return false;
}

bool CheckLength(const QLString& s, int min, int max) {
  // Widening to long long keeps a negative min from being converted to a huge unsigned value in
  // the comparison.
  long long n = static_cast<long long>(s.size());
  return min <= n && n <= max;
}

bool IsSimplePasswd(const QLString& s) {
  // Texts of length 0 or 1 always count as simple.
  if (s.size() <= 1) return true;
  bool same = true, up = true, down = true;
  for (size_t i = 1; i < s.size(); ++i) {
    int prev = static_cast<unsigned char>(s[i - 1]);
    int cur = static_cast<unsigned char>(s[i]);
    // Each flag survives only if every neighbouring pair fits it: "aaaa", "1234" and "4321" are
    // simple, "1357" is not.
    same = same && cur == prev;
    up = up && cur == prev + 1;
    down = down && cur == prev - 1;
  }
  return same || up || down;
}
