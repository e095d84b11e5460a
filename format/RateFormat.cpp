/*
 * Appends "%" for display, and builds the 11-digit server form from the parsed decimal text:
 * integer digits padded left, decimals fitted to seven.
 */
#include "format/RateFormat.h"

#include "format/DecimalText.h"

namespace {

constexpr size_t kRateIntegerDigits = 4;
constexpr size_t kRateDecimalDigits = 7;

}  // namespace

QLString FormatINRT(const QLString& rate, bool withPercent) {
  if (!withPercent || rate.empty()) return rate;
  return QLString(rate + "%");
}

QLString INRTToAs400(const QLString& rate) {
  auto d = ParseDecimalText(rate, false);
  if (!d || d->integerDigits.size() > kRateIntegerDigits) return QLString();
  std::string out(kRateIntegerDigits - d->integerDigits.size(), '0');
  out += d->integerDigits;
  out += FitDecimals(d->decimalDigits, kRateDecimalDigits);
  if (d->negative) {
    char& last = out.back();
    // "0" becomes "}", and "1".."9" become "J".."R"; "-0.0000005" gives "0000000000N".
    last = last == '0' ? '}' : static_cast<char>(last - '1' + 'J');
  }
  return QLString(std::move(out));
}
