/*
 * Turns digit-only date, time and period texts into display forms, taking the Chinese words from
 * the current NumeralWords and spelling numbers through IntToUpcase. Each function first checks
 * the exact shape it reads, with AllDigits or fixed positions, and otherwise returns its input.
 * RecordDate chains PlainDate into DisplayDate, and DisplayDateTime reuses DisplayDate for its
 * first eight digits.
 */
#include "format/DateFormat.h"

#include <string>

#include "format/AmountUpcase.h"
#include "format/DecimalText.h"
#include "format/NumeralWords.h"

namespace {

bool AllDigits(const QLString& s, size_t length) {
  if (s.size() != length) return false;
  for (char c : s) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// Upper bound of a period we still spell out; beyond it the text is odd input.
constexpr long long kMaxMonths = 120000;

}  // namespace

QLString DisplayDate(const QLString& yyyymmdd, bool dashed) {
  if (!AllDigits(yyyymmdd, 8)) return yyyymmdd;
  const NumeralWords& w = CurrentNumeralWords();
  std::string y = yyyymmdd.substr(0, 4), m = yyyymmdd.substr(4, 2), d = yyyymmdd.substr(6, 2);
  if (dashed) return QLString(y + "-" + m + "-" + d);
  return QLString(y + w.year + m + w.month + d + w.day);
}

QLString DisplayDateTime(const QLString& yyyymmddhhmmss, bool dashed) {
  if (!AllDigits(yyyymmddhhmmss, 14)) return yyyymmddhhmmss;
  const NumeralWords& w = CurrentNumeralWords();
  // The 14 digits were checked above, so DisplayDate always formats this part rather than echoing
  // it back.
  std::string date = DisplayDate(QLString(yyyymmddhhmmss.substr(0, 8)), dashed);
  std::string h = yyyymmddhhmmss.substr(8, 2), mi = yyyymmddhhmmss.substr(10, 2), s = yyyymmddhhmmss.substr(12, 2);
  if (dashed) return QLString(date + " " + h + ":" + mi + ":" + s);
  return QLString(date + " " + h + w.hour + mi + w.minute + s + w.second);
}

QLString ChangDateFormat(const QLString& dashedDate) {
  if (dashedDate.size() != 10 || dashedDate[4] != '-' || dashedDate[7] != '-') return dashedDate;
  QLString compact(dashedDate.substr(0, 4) + dashedDate.substr(5, 2) + dashedDate.substr(8, 2));
  // The digits are checked after joining, so "2009-0a-05", with its dashes in place, still comes
  // back unchanged.
  return AllDigits(compact, 8) ? compact : dashedDate;
}

QLString PlainDate(const QLString& date) {
  const QLString text = date.Trim();
  // Every '-' is removed, wherever it stands, before the eight-digit check.
  const QLString plain = text.Replace("-", "");
  return AllDigits(plain, 8) ? plain : text;
}

QLString RecordDate(const QLString& date) { return DisplayDate(PlainDate(date), true); }

QLString Months2MHNO(const QLString& months) {
  // The length limit keeps the digits small enough for the kMaxMonths check below.
  if (months.empty() || months.size() > 6 || !AllDigits(months, months.size())) return months;
  long long n = months.ToIntDef(-1);
  if (n < 0 || n > kMaxMonths) return months;
  const NumeralWords& w = CurrentNumeralWords();
  std::string out;
  if (n >= 12) {
    out += IntToUpcase(n / 12, false);
    out += w.year;
  }
  // Months are written when there is a remainder, or for 0 alone so the text is not empty: 24
  // gives only the year part, and 0 gives the zero numeral and the month word.
  if (n % 12 != 0 || n == 0) {
    out += IntToUpcase(n % 12, false);
    out += w.months;
  }
  return QLString(std::move(out));
}

QLString DateToUpcase(const QLString& yyyymmdd) {
  if (!AllDigits(yyyymmdd, 8)) return yyyymmdd;
  // Words for a month 13 or a day 45 would print a date that does not exist.
  int month = std::stoi(yyyymmdd.substr(4, 2)), day = std::stoi(yyyymmdd.substr(6, 2));
  if (month < 1 || month > 12 || day < 1 || day > 31) return yyyymmdd;
  const NumeralWords& w = CurrentNumeralWords();
  auto digit = [&](int i) { return w.capitalDigits[yyyymmdd[i] - '0']; };
  const char* ten = w.capitalUnits[kUnitTen];
  std::string out;
  for (int i = 0; i < 4; ++i) out += digit(i);
  out += w.year;
  // Month: 拾 for a first digit 1, then the second digit whatever it is.
  if (yyyymmdd[4] == '1') out += ten;
  out += digit(5);
  out += w.month;
  // Day: 贰/叁 before 拾 for the twenties and thirties, no 零 for 10, 20, 30.
  char dayTens = yyyymmdd[6];
  if (dayTens == '2' || dayTens == '3') out += digit(6);
  if (dayTens != '0') out += ten;
  if (yyyymmdd[7] != '0') out += digit(7);
  out += w.day;
  return QLString(std::move(out));
}
