/*
 * Turns the predicates of FieldCheck and the word tables of CheckWords into checks that report a
 * message code. Each check returns true on success; otherwise it goes through Fail, which writes
 * the code and yields false. With the form `ok || Fail(...)`, the caller's code stays untouched
 * when the value passes. CheckDate, CheckTime and CheckDateTime share DateValid and TimeValid, so
 * they judge date and time parts alike. CheckPlace chains the province, municipality and city
 * checks and stops at the first failure.
 */
#include "format/FieldCheckCodes.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "format/CheckWords.h"
#include "format/FieldCheck.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool Fail(QLString& code, const char* failure) {
  code = failure;
  return false;
}

// The 8-digit guard keeps stoi from throwing. Four digits bound the year at 9999, so only the 1900
// floor is tested here, and IsDateA judges month and day.
bool DateValid(std::string_view v) {
  if (v.size() != 8 || !IsAllDigit(QLString(v))) return false;
  int y = std::stoi(std::string(v.substr(0, 4)));
  int m = std::stoi(std::string(v.substr(4, 2)));
  int d = std::stoi(std::string(v.substr(6, 2)));
  return y >= 1900 && IsDateA(y, m, d);
}

// Six digits bound each part at 99, so only upper limits are tested; "235960" fails on its
// seconds.
bool TimeValid(std::string_view v) {
  if (v.size() != 6 || !IsAllDigit(QLString(v))) return false;
  int h = (v[0] - '0') * 10 + (v[1] - '0');
  int m = (v[2] - '0') * 10 + (v[3] - '0');
  int s = (v[4] - '0') * 10 + (v[5] - '0');
  return h < 24 && m < 60 && s < 60;
}

// Index of the municipality `s` names, whatever its encoding, or -1.
int MunicipalityIndex(const QLString& s) {
  auto words = checkwords::Municipalities();
  for (size_t i = 0; i < words.size(); ++i) {
    if (s == words[i].gb || s == words[i].big5) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

// Both the GB and the Big5 form of every word are searched, so a name in either encoding passes;
// the first match ends the loop.
bool CheckBankName(const QLString& s, QLString& code) {
  for (const checkwords::Word& w : checkwords::InstitutionWords()) {
    if (checkwords::FindWord(s, w.gb) != std::string_view::npos) return true;
    if (checkwords::FindWord(s, w.big5) != std::string_view::npos) return true;
  }
  return Fail(code, "BLPUB12");
}

bool CheckAccountNo(const QLString& s, QLString& code) {
  // all_of holds over no bytes, so "" passes; a double-byte character fails because its lead byte
  // is no ASCII letter.
  bool ok = std::all_of(s.begin(), s.end(), [](char c) { return IsDigit(c) || IsLetter(c) || c == '*' || c == '-'; });
  return ok || Fail(code, "BLPUB14");
}

bool CheckMobileNo(const QLString& s, QLString& code) {
  return (s.size() >= 8 && s.size() <= 15 && IsAllDigit(s)) || Fail(code, "BLPUB09");
}

bool CheckEmail(const QLString& s, QLString& code) {
  size_t at = s.find('@');
  if (s.size() >= 36 || at == std::string::npos || at == 0 || at + 1 == s.size()) return Fail(code, "BLPUB11");
  // The domain needs a "." with a label on either side, as in "bank.com";
  // "x@com", "x@.com", "x@com." and "x@a..com" cannot be delivered.
  std::string_view domain = std::string_view(s).substr(at + 1);
  size_t dot = domain.find('.');
  if (dot == std::string_view::npos || domain.front() == '.' || domain.back() == '.' ||
      domain.find("..") != std::string_view::npos) {
    return Fail(code, "BLPUB11");
  }
  return true;
}

bool CheckIdentifier(const QLString& s, QLString& code) {
  // The length test stops "", which IsAllDigit would accept.
  if (s.size() < 8 || !IsAllDigit(s)) return Fail(code, "BLPUB18");
  // A run of zeros is what an unfilled identifier looks like, never a real one.
  if (s.find_first_not_of('0') == std::string::npos) return Fail(code, "BLPUB18");
  return true;
}

bool CheckDateTime(const QLString& s, QLString& code) {
  // The whole-value test comes first, so a 13-digit value gets BLPUB16 and not a date code. A
  // 14-digit value with month 13 gets BLPUB04; one with hour 24 gets BLPUB05.
  if (s.size() != 14 || !IsAllDigit(s)) return Fail(code, "BLPUB16");
  std::string_view v(s);
  if (!DateValid(v.substr(0, 8))) return Fail(code, "BLPUB04");
  if (!TimeValid(v.substr(8, 6))) return Fail(code, "BLPUB05");
  return true;
}

bool CheckDate(const QLString& s, QLString& code) { return DateValid(s) || Fail(code, "BLPUB04"); }

bool CheckTime(const QLString& s, QLString& code) { return TimeValid(s) || Fail(code, "BLPUB05"); }

bool CheckAmount(const QLString& s, QLString& code) {
  // IsCurrency demands at least one integer digit, so s[0] below exists.
  if (!IsCurrency(s)) return Fail(code, "BLPUB03");
  // A minus on a zero amount means nothing, yet would travel as the negative
  // zero "00000000000000}": whoever typed "-0.00" meant another amount.
  if (s[0] == '-' && IsZeroAmount(s)) return Fail(code, "BLPUB03");
  return true;
}

// A text with no byte besides "-", "0" and "." is zero, as "-0.00" is; "" also counts as zero.
bool IsZeroAmount(const QLString& amount) { return amount.find_first_not_of("-0.") == std::string::npos; }

// The sign goes before the split. With no point, substr(0, npos) keeps the whole text and the
// fraction stays empty: "-12.5" gives "12" and "5", while "." gives two empty parts and fails the
// one-digit rule.
bool CheckInterestRate(const QLString& s, QLString& code) {
  std::string_view v(s);
  if (!v.empty() && v[0] == '-') v.remove_prefix(1);
  size_t point = v.find('.');
  std::string_view whole = v.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? std::string_view() : v.substr(point + 1);
  bool ok = whole.size() <= 4 && fraction.size() <= 7 && whole.size() + fraction.size() > 0 &&
            IsAllDigit(QLString(whole)) && IsAllDigit(QLString(fraction));
  return ok || Fail(code, "BLPUB17");
}

bool CheckSwift(const QLString& s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    // strchr finds the string's terminating NUL, so without c != 0 a NUL byte would pass.
    return IsDigit(c) || IsLetter(c) || (c != 0 && std::strchr("\r\n /-?:().,'+", c) != nullptr);
  });
}

bool CheckSimplePasswd(const QLString& s) { return IsSimplePasswd(s); }

bool CheckProvince(const QLString& s, QLString& code) { return IsProvince(s) || Fail(code, "BLPUB19"); }

bool CheckCity(const QLString& s, QLString& code) { return IsCity(s) || Fail(code, "BLPUB20"); }

bool CheckName(const QLString& s, QLString& code) { return IsName(s) || Fail(code, "BLPUB02"); }

bool CheckPasswd(const QLString& s, QLString& code) { return !IsSimplePasswd(s) || Fail(code, "BLPUB07"); }

bool CheckTelephone(const QLString& s, QLString& code) { return IsTelphone(s) || Fail(code, "BLPUB08"); }

bool CheckNumber(const QLString& s, QLString& code) { return (!s.empty() && IsAllDigit(s)) || Fail(code, "BLPUB15"); }

bool CheckPlace(const QLString& province, const QLString& city, QLString& code) {
  if (!CheckProvince(province, code)) return false;
  // Comparing indices rather than texts lets a GB province pair with the same municipality written
  // in Big5.
  int municipality = MunicipalityIndex(province);
  if (municipality >= 0) {
    // A municipality has no cities of its own: the city repeats it or stays empty.
    return city.empty() || MunicipalityIndex(city) == municipality || Fail(code, "BLPUB20");
  }
  if (MunicipalityIndex(city) >= 0) return Fail(code, "BLPUB20");
  return CheckCity(city, code);
}
