/*
 * Converts amounts between the As400, currency and display text forms. Each input is parsed into a
 * DecimalText or As400Text, and the target text is rebuilt from its digit strings. CurrencyText,
 * As400Of and StrFOf each build one form from a DecimalText. The public functions pick the parser,
 * with or without ',' allowed, and the builder to use. As400ToStrF chains two conversions through
 * the currency form.
 */
#include "format/AmountFormat.h"

#include <charconv>

#include "format/DecimalText.h"

namespace {

QLString CurrencyText(const DecimalText& d, size_t decimals) {
  std::string out = d.negative ? "-" : "";
  out += IntegerOrZero(d.integerDigits);
  out += '.';
  out += FitDecimals(d.decimalDigits, decimals);
  return QLString(std::move(out));
}

QLString As400Of(const DecimalText& d) {
  // Thirteen integer digits is the most the field holds; with this check the digits never exceed
  // 15, so the zero fill below cannot go negative.
  if (d.integerDigits.size() > kAs400IntegerDigits) return QLString();
  std::string digits = d.integerDigits + FitDecimals(d.decimalDigits, 2);
  std::string out(kAs400Length - digits.size(), '0');
  out += digits;
  if (d.negative) {
    char& last = out.back();
    // The sign folds into the last digit: 0 becomes '}', and 1..9 become 'J'..'R' by their offset
    // from '1' (4 becomes 'M').
    last = last == '0' ? '}' : static_cast<char>(last - '1' + 'J');
  }
  return QLString(std::move(out));
}

QLString StrFOf(const DecimalText& d, int decimals) {
  std::string integer = IntegerOrZero(d.integerDigits);
  std::string out = d.negative ? "-" : "";
  // The first group takes 1 to 3 digits, every further one exactly 3.
  size_t first = integer.size() % 3 == 0 ? 3 : integer.size() % 3;
  out.append(integer, 0, first);
  for (size_t i = first; i < integer.size(); i += 3) {
    out += ',';
    out.append(integer, i, 3);
  }
  if (decimals > 0) {
    out += '.';
    out += FitDecimals(d.decimalDigits, static_cast<size_t>(decimals));
  }
  return QLString(std::move(out));
}

}  // namespace

QLString As400ToCurrency(const QLString& as400) {
  auto parsed = ParseAs400Text(as400);
  if (!parsed) return QLString();
  DecimalText d;
  d.negative = parsed->negative;
  size_t firstDigit = parsed->digits.find_first_not_of('0');
  // When the first non-zero digit lies past the 13 integer digits, or there is none (npos), the
  // integer digits stay empty and read as 0; otherwise the leading zeros are skipped.
  if (firstDigit < kAs400IntegerDigits) d.integerDigits = parsed->digits.substr(firstDigit, kAs400IntegerDigits - firstDigit);
  d.decimalDigits = parsed->digits.substr(kAs400IntegerDigits);
  return CurrencyText(d, 2);
}

QLString CurrencyToAs400(const QLString& amount) {
  auto d = ParseDecimalText(amount, false);
  return d ? As400Of(*d) : QLString();
}

QLString As400ToStrF(const QLString& as400) {
  QLString currency = As400ToCurrency(as400);
  return currency.empty() ? currency : CurrencyToStrF(currency, 2);
}

QLString CurrencyToStrF(const QLString& amount, int decimals) {
  auto d = ParseDecimalText(amount, true);
  return d ? StrFOf(*d, decimals) : QLString();
}

QLString StrFToCurrency(const QLString& text) {
  auto d = ParseDecimalText(text, true);
  if (!d) return QLString();
  std::string out = d->negative ? "-" : "";
  out += IntegerOrZero(d->integerDigits);
  if (d->hasPoint) {
    out += '.';
    out += d->decimalDigits;
  }
  return QLString(std::move(out));
}

QLString StrFToAs400(const QLString& text) {
  auto d = ParseDecimalText(text, true);
  return d ? As400Of(*d) : QLString();
}

QLString StrToCurrency(const QLString& text) {
  if (text.empty()) return QLString();
  auto d = ParseDecimalText(text, true);
  return d ? CurrencyText(*d, 2) : QLString();
}

double CurrencyToDouble(const QLString& amount) {
  const char* p = amount.data();
  const char* end = p + amount.size();
  while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
  // from_chars takes no leading '+', so it is dropped, except before '-' where keeping it makes
  // the parse fail and give 0.
  if (p < end && *p == '+' && (p + 1 == end || p[1] != '-')) ++p;
  double value = 0;
  if (std::from_chars(p, end, value).ec != std::errc()) return 0;
  return value;
}

double StrFToDouble(const QLString& text) { return CurrencyToDouble(StrFToCurrency(text)); }
