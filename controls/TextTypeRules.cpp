/*
 * Turns a field type into format defaults, decides key by key what a field accepts, and sends a
 * finished value to the type's check. ApplyTextTypeDefaults writes the TTextFormat that AcceptsKey
 * later reads. String-like types test a key against the format's character classes, while numeric
 * types judge it against the text and selection around the caret through NumberRule. HasValueCheck
 * names exactly the types for which CheckTypedValue calls a check, so the two lists go together.
 */
#include "controls/TextTypeRules.h"

#include <algorithm>

#include "format/FieldCheckCodes.h"

namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// When ContainsExtraChar is off or ExtraChar is empty, no extra character is allowed.
bool InExtraChar(const TTextFormat& f, unsigned char key) {
  return f.ContainsExtraChar && !f.ExtraChar.empty() && f.ExtraChar.find(static_cast<char>(key)) != std::string::npos;
}

void SetClasses(TTextFormat& f, bool letters, bool digits, bool chinese, const char* extra) {
  f.ContainsLetter = letters;
  f.ContainsNumber = digits;
  f.ContainsChinese = chinese;
  // A null `extra` switches extra characters off and empties the list, so a type's defaults
  // replace any extra characters set before.
  f.ContainsExtraChar = extra != nullptr;
  f.ExtraChar = extra != nullptr ? extra : "";
}

bool StringRule(const TTextFormat& f, unsigned char key) {
  if (IsDigit(key) && f.ContainsNumber) return true;
  if (IsLetter(key) && f.ContainsLetter) return true;
  // Any byte from 128 counts as Chinese; bytes below that pass only through the digit, letter or
  // extra rules.
  if (key >= 128 && f.ContainsChinese) return true;
  return InExtraChar(f, key);
}

int CountDigits(const QLString& s, size_t from, size_t to) {
  return static_cast<int>(std::count_if(s.begin() + from, s.begin() + to, [](char c) { return IsDigit(c); }));
}

// Digits, one point (unless `allowPoint` is off) and a minus, judged against
// the text around the caret. A limit of 0 means no limit.
bool NumberRule(const TTextFormat& f, const TEditState& st, unsigned char key, bool allowPoint) {
  const QLString& t = st.text;
  // The caret and selection are clamped into the text: text "12" with selStart 5 and selLength 3
  // gives caret 2 and selection 0.
  size_t caret = static_cast<size_t>(std::clamp(st.selStart, 0, t.Length()));
  size_t selection = static_cast<size_t>(std::clamp(st.selLength, 0, t.Length() - static_cast<int>(caret)));
  bool replacing = selection > 0;
  bool leadingMinus = !t.empty() && t[0] == '-';
  size_t point = t.find('.');

  if (IsDigit(key)) {
    // A digit may not go in front of a leading minus unless a selection replaces text there.
    if (leadingMinus && caret == 0 && !replacing) return false;
    // Digits at or before the point count against IntLength, and those after it count against
    // DecLength; replacing a selection is let through. For example, with DecLength 2, text "5.25"
    // and the caret at 4, the two decimals already there refuse a third.
    if (point == std::string::npos || caret <= point) {
      size_t end = point == std::string::npos ? t.size() : point;
      return replacing || f.IntLength <= 0 || CountDigits(t, 0, end) < f.IntLength;
    }
    return replacing || f.DecLength <= 0 || CountDigits(t, point + 1, t.size()) < f.DecLength;
  }
  if (key == '.') {
    if (!allowPoint) return false;
    // A point already there only makes way when the selection replaces it.
    if (point != std::string::npos && !(point >= caret && point < caret + selection)) return false;
    // A point is refused in front of a leading minus, just as a digit is.
    return !(leadingMinus && caret == 0 && !replacing);
  }
  if (key == '-') {
    if (!f.CanBeNegative) return false;
    if (t.find('-') == std::string::npos) return true;
    // With a minus already present, only a selection starting at the leading minus may retype it.
    return leadingMinus && caret == 0 && replacing;
  }
  return false;
}

}  // namespace

void ApplyTextTypeDefaults(TTextType type, TTextFormat& f, TAlignment& alignment, char& passwordChar) {
  // The alignment is reset before the ttAny return, so even ttAny ends up left-aligned. Every
  // other type also loses CanBeNegative, so negative values must be allowed after setting the
  // type.
  alignment = taLeftJustify;
  if (type == ttAny) return;
  f.CanBeNegative = false;
  switch (type) {
    case ttAny:
    case ttString:
      break;
    case ttDigit:
    case ttInteger:
    case ttNumber:
      SetClasses(f, false, true, false, nullptr);
      // MaxLength 0 lifts the byte limit; IntLength and DecLength keep whatever they held.
      f.MaxLength = 0;
      break;
    case ttCurrency:
      SetClasses(f, false, true, false, nullptr);
      // A currency amount takes up to 13 whole digits and 2 decimals and is right-aligned.
      f.IntLength = 13;
      f.DecLength = 2;
      f.MaxLength = 0;
      alignment = taRightJustify;
      break;
    case ttAccountNo:
      SetClasses(f, true, true, false, "*-");
      f.IntLength = 0;
      f.DecLength = 0;
      break;
    case ttInterestRate:
      SetClasses(f, false, true, false, nullptr);
      f.IntLength = 4;
      f.DecLength = 7;
      f.MaxLength = 0;
      break;
    case ttDateTime:
      SetClasses(f, false, true, false, nullptr);
      f.MaxLength = 14;
      break;
    case ttDate:
      SetClasses(f, false, true, false, nullptr);
      f.MaxLength = 8;
      break;
    case ttTime:
      SetClasses(f, false, true, false, nullptr);
      f.MaxLength = 6;
      break;
    case ttPassword:
      SetClasses(f, false, true, false, nullptr);
      passwordChar = '*';
      break;
    case ttTelephone:
      SetClasses(f, false, true, false, nullptr);
      f.MaxLength = 20;
      break;
    case ttMobilePhone:
      SetClasses(f, false, true, false, nullptr);
      f.MaxLength = 15;
      break;
    case ttEmail:
      SetClasses(f, true, true, true, "-_.@");
      f.MaxLength = 35;
      break;
    case ttBankName:
      // Every class is switched off here, but AcceptsKey does not read them for ttBankName and
      // takes any nonzero byte.
      SetClasses(f, false, false, false, nullptr);
      f.IntLength = 0;
      f.DecLength = 0;
      f.MaxLength = 0;
      break;
    case ttSwift:
      SetClasses(f, true, true, false, " /-?:().,'+");
      f.IntLength = 0;
      f.DecLength = 0;
      f.MaxLength = 0;
      break;
    case ttCltnbr:
      SetClasses(f, true, true, false, nullptr);
      // Equal bounds mean exactly four bytes; the minimum is checked by the window's panel check.
      f.MaxLength = 4;
      f.MinLength = 4;
      break;
  }
}

bool AcceptsKey(TTextType type, const TTextFormat& f, const TEditState& state, unsigned char key) {
  // Control characters pass before any type's rules are applied.
  if (key >= 1 && key <= 31) return true;
  switch (type) {
    case ttAny:
    case ttBankName:
      // The zero byte is the only key these types refuse.
      return key != 0;
    case ttString:
    case ttDigit:
    case ttSwift:
    case ttCltnbr:
    case ttEmail:
      return StringRule(f, key);
    case ttAccountNo:
      // Digits and letters pass whatever the format's classes say; only the extra characters come
      // from the format.
      return IsDigit(key) || IsLetter(key) || InExtraChar(f, key);
    case ttInteger:
      // An integer field never takes a point, typed or pasted: a value such
      // as "12." would reach the server unchecked.
      return NumberRule(f, state, key, false);
    case ttNumber:
    case ttCurrency:
    case ttInterestRate:
      return NumberRule(f, state, key, true);
    case ttDateTime:
    case ttDate:
    case ttTime:
    case ttPassword:
    case ttTelephone:
    case ttMobilePhone:
      // These types take digits alone and ignore the format's classes.
      return IsDigit(key);
  }
  // Reached only for a value outside the enumeration.
  return false;
}

bool HasValueCheck(TTextType type) {
  switch (type) {
    case ttCurrency:
    case ttAccountNo:
    case ttInterestRate:
    case ttDateTime:
    case ttDate:
    case ttTime:
    case ttPassword:
    case ttMobilePhone:
    case ttEmail:
    case ttBankName:
      return true;
    default:
      return false;
  }
}

bool CheckTypedValue(TTextType type, const QLString& v, QLString& code) {
  switch (type) {
    case ttCurrency:
      return CheckAmount(v, code);
    case ttAccountNo:
      return CheckAccountNo(v, code);
    case ttInterestRate:
      return CheckInterestRate(v, code);
    case ttDateTime:
      return CheckDateTime(v, code);
    case ttDate:
      return CheckDate(v, code);
    case ttTime:
      return CheckTime(v, code);
    case ttPassword:
      return CheckIdentifier(v, code);
    case ttMobilePhone:
      return CheckMobileNo(v, code);
    case ttEmail:
      return CheckEmail(v, code);
    case ttBankName:
      return CheckBankName(v, code);
    // Types without a check pass any value and leave `code` untouched.
    default:
      return true;
  }
}
