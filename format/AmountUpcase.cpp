#include "format/AmountUpcase.h"

#include <string>

#include "format/AmountFormat.h"
#include "format/DecimalText.h"
#include "format/NumeralWords.h"

namespace {

constexpr int kIntegerDigits = static_cast<int>(kAs400IntegerDigits);

// The place unit of a digit 10^power, power 1..12; power 12 is written 万
// inside the 亿 group (壹万亿 = 10^12).
const char* PlaceUnit(const char* const units[5], int power) {
  switch (power % 4) {
    case 1: return units[kUnitTen];
    case 2: return units[kUnitHundred];
    case 3: return units[kUnitThousand];
  }
  if (power == 4 || power == 12) return units[kUnitTenThousand];
  if (power == 8) return units[kUnitHundredMillion];
  return "";
}

bool AnyNonZero(const std::string& digits, int from, int to) {
  for (int i = from; i < to; ++i) {
    if (digits[i] != '0') return true;
  }
  return false;
}

// The words of 13 integer digits (d1..d13 as digits[0..12]), without the
// currency unit; "" for 0. Read from the left: a run of zeros between two
// non-zero digits is one 零, written before the next non-zero digit, and a
// group unit (万, 亿) is written at the end of its group whenever the group
// has a non-zero digit, even when its last digit is 0. In plain numerals a
// leading 一十 is said 十.
std::string IntegerWords(const std::string& digits, const NumeralWords& w, bool capital) {
  const char* const* numerals = capital ? w.capitalDigits : w.plainDigits;
  const char* const* units = capital ? w.capitalUnits : w.plainUnits;
  std::string out;
  bool seenNonZero = false;
  bool zeroPending = false;
  for (int p = 0; p < kIntegerDigits; ++p) {
    int power = kIntegerDigits - 1 - p;
    int digit = digits[p] - '0';
    if (digit != 0) {
      if (zeroPending) out += numerals[0];
      zeroPending = false;
      bool leadingTen = !capital && !seenNonZero && digit == 1 && power % 4 == 1;
      if (!leadingTen) out += numerals[digit];
      out += PlaceUnit(units, power);
      seenNonZero = true;
      continue;
    }
    if (seenNonZero) zeroPending = true;
    // Group units when the group's last digit is 0: 万 for d6..d8 (powers
    // 7..5), 亿 for d1..d4 (powers 12..9).
    if (power == 4 && AnyNonZero(digits, p - 3, p)) out += units[kUnitTenThousand];
    if (power == 8 && AnyNonZero(digits, 0, p)) out += units[kUnitHundredMillion];
  }
  return out;
}

// The fraction of a currency with tenth and hundredth units (角, 分).
std::string TenthsAndHundredths(int tenths, int hundredths, bool moreThanOne, const NumeralWords& w,
                                const CurrencyUnitWords& units) {
  std::string out;
  if (tenths != 0) {
    out += w.capitalDigits[tenths];
    out += units.tenth;
  } else if (hundredths != 0 && moreThanOne) {
    out += w.capitalDigits[0];
  }
  if (hundredths != 0) {
    out += w.capitalDigits[hundredths];
    out += units.hundredth;
  }
  return out;
}

// The fraction of a currency with only a hundredth unit: the two decimals are
// a number of hundredths (0.34 USD is 叁拾肆美分).
std::string HundredthsOnly(int tenths, int hundredths, bool moreThanOne, const NumeralWords& w,
                           const CurrencyUnitWords& units) {
  if (tenths == 0 && hundredths == 0) return std::string();
  std::string out;
  if (tenths != 0) {
    out += w.capitalDigits[tenths];
    out += w.capitalUnits[kUnitTen];
  } else if (moreThanOne) {
    out += w.capitalDigits[0];
  }
  if (hundredths != 0) out += w.capitalDigits[hundredths];
  out += units.hundredth;
  return out;
}

// The words of 15 As400 digits; `saysZero` tells whether they read 零元整
// (a fraction the currency has no unit for is cut, so 0.50 yen reads zero).
QLString UpcaseOfDigits(const std::string& digits, const QLString& currencyCode, bool* saysZero = nullptr) {
  const NumeralWords& w = CurrentNumeralWords();
  const CurrencyUnitWords& units = CurrencyUnitsOf(currencyCode);
  std::string integer = digits.substr(0, kAs400IntegerDigits);
  bool nonZero = integer.find_first_not_of('0') != std::string::npos;
  bool moreThanOne = nonZero && integer != std::string(kAs400IntegerDigits - 1, '0') + "1";
  int tenths = digits[13] - '0';
  int hundredths = digits[14] - '0';

  // A currency without a hundredth unit has no words for a fraction; its
  // decimals are cut like any decimals beyond the second.
  std::string fraction;
  if (units.tenth != nullptr && units.hundredth != nullptr) {
    fraction = TenthsAndHundredths(tenths, hundredths, moreThanOne, w, units);
  } else if (units.hundredth != nullptr) {
    fraction = HundredthsOnly(tenths, hundredths, moreThanOne, w, units);
  }

  if (saysZero != nullptr) *saysZero = !nonZero && fraction.empty();
  std::string out;
  if (nonZero) {
    out = IntegerWords(integer, w, true);
    out += units.main;
  } else if (fraction.empty()) {
    out = w.capitalDigits[0];
    out += units.main;
  }
  out += fraction.empty() ? std::string(w.whole) : fraction;
  return QLString(std::move(out));
}

const char* const kEnglishOnes[20] = {"",        "ONE",     "TWO",       "THREE",    "FOUR",
                                      "FIVE",    "SIX",     "SEVEN",     "EIGHT",    "NINE",
                                      "TEN",     "ELEVEN",  "TWELVE",    "THIRTEEN", "FOURTEEN",
                                      "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
const char* const kEnglishTens[10] = {"", "", "TWENTY", "THIRTY", "FORTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};
const char* const kEnglishScales[5] = {"", "THOUSAND", "MILLION", "BILLION", "TRILLION"};

void AppendWord(std::string& out, const char* word) {
  if (!out.empty()) out += ' ';
  out += word;
}

void AppendEnglishHundreds(std::string& out, int value) {
  if (value >= 100) {
    AppendWord(out, kEnglishOnes[value / 100]);
    AppendWord(out, "HUNDRED");
    value %= 100;
  }
  if (value >= 20) {
    AppendWord(out, kEnglishTens[value / 10]);
    value %= 10;
  }
  if (value > 0) AppendWord(out, kEnglishOnes[value]);
}

}  // namespace

QLString As400ToUpcase(const QLString& as400, const QLString& currencyCode) {
  auto parsed = ParseAs400Text(as400);
  return parsed ? UpcaseOfDigits(parsed->digits, currencyCode) : QLString();
}

QLString StrToUpcase(const QLString& amount, const QLString& currencyCode) {
  return As400ToUpcase(CurrencyToAs400(amount), currencyCode);
}

QLString AmountToUpcase(const QLString& amount, const QLString& currencyCode) {
  auto parsed = ParseAs400Text(CurrencyToAs400(amount));
  if (!parsed) return QLString();
  bool zero = false;
  QLString words = UpcaseOfDigits(parsed->digits, currencyCode, &zero);
  // "-0.00" is zero, not a negative amount: no 负 in front of 零元整.
  if (parsed->negative && !zero) return QLString(CurrentNumeralWords().minus + words);
  return words;
}

QLString Change_to_Ucase(char digit, bool capital) {
  if (!IsDigit(digit)) return QLString();
  const NumeralWords& w = CurrentNumeralWords();
  return QLString((capital ? w.capitalDigits : w.plainDigits)[digit - '0']);
}

QLString IntToUpcase(long long value, bool capital) {
  constexpr long long kLimit = 10000000000000LL;  // 10^13: 万亿 is the largest unit
  if (value <= -kLimit || value >= kLimit) return QLString();
  const NumeralWords& w = CurrentNumeralWords();
  if (value == 0) return QLString(w.capitalDigits[0]);
  std::string digits = std::to_string(value < 0 ? -value : value);
  digits.insert(0, kAs400IntegerDigits - digits.size(), '0');
  std::string out = value < 0 ? w.minus : "";
  out += IntegerWords(digits, w, capital);
  return QLString(std::move(out));
}

QLString StrToEngUpcase(const QLString& amount) {
  auto d = ParseDecimalText(amount, false);
  if (!d || d->integerDigits.size() > kAs400IntegerDigits) return QLString();
  std::string integer = d->integerDigits;
  std::string cents = FitDecimals(d->decimalDigits, 2);

  std::string out;
  // Groups of three digits from the left; the first takes the rest.
  size_t groups = (integer.size() + 2) / 3;
  size_t pos = 0;
  for (size_t g = groups; g > 0; --g) {
    size_t width = integer.size() - pos - 3 * (g - 1);
    int value = std::stoi(integer.substr(pos, width));
    pos += width;
    if (value == 0) continue;
    AppendEnglishHundreds(out, value);
    if (g > 1) AppendWord(out, kEnglishScales[g - 1]);
  }
  if (cents != "00") {
    if (!out.empty()) out += " AND ";
    out += cents + "/100 ONLY";
  } else {
    out += out.empty() ? "ZERO ONLY" : " ONLY";
  }
  return QLString(std::move(out));
}
