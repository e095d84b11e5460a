/*
 * Sums amounts exactly as decimal digit strings. The total is a sign, a digit string without
 * leading zeros and a count of decimals. Each added amount is first brought to the larger of the
 * two scales. It is then added to or subtracted from the total by digit-by-digit arithmetic, so no
 * floating-point rounding enters.
 */
#include "controls/DecimalSum.h"

#include <algorithm>

#include "format/AmountFormat.h"

namespace {

std::string StripZeros(std::string digits) {
  size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? std::string("0") : digits.substr(first);
}

// -1, 0, 1 as a < b, a == b, a > b (both without leading zeros).
int Compare(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a < b ? -1 : (a == b ? 0 : 1);
}

std::string AddDigits(const std::string& a, const std::string& b) {
  std::string out;
  int carry = 0;
  // The carry keeps the loop going past both inputs: 95 plus 7 gives 2 carry 1, then 0 carry 1,
  // then 1, which reverses to 102.
  for (size_t i = 0; i < std::max(a.size(), b.size()) || carry != 0; ++i) {
    int d = carry;
    if (i < a.size()) d += a[a.size() - 1 - i] - '0';
    if (i < b.size()) d += b[b.size() - 1 - i] - '0';
    out.push_back(static_cast<char>('0' + d % 10));
    carry = d / 10;
  }
  std::reverse(out.begin(), out.end());
  return StripZeros(out);
}

// a - b for a >= b.
std::string SubtractDigits(const std::string& a, const std::string& b) {
  std::string out;
  int borrow = 0;
  // Borrows run right to left and end at zero because a is not smaller: 100 minus 99 builds 1, 0,
  // 0, which reverses to 001 and strips to 1.
  for (size_t i = 0; i < a.size(); ++i) {
    int d = (a[a.size() - 1 - i] - '0') - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
    borrow = d < 0 ? 1 : 0;
    out.push_back(static_cast<char>('0' + (d + 10) % 10));
  }
  std::reverse(out.begin(), out.end());
  return StripZeros(out);
}

}  // namespace

void TDecimalSum::Rescale(size_t scale) {
  if (scale <= scale_) return;
  // Widening appends zeros so the value is unchanged: 15 at scale 1 becomes 150 at scale 2. Zero
  // stays 0, so it never gains leading zeros.
  if (digits_ != "0") digits_.append(scale - scale_, '0');
  scale_ = scale;
}

bool TDecimalSum::Add(const QLString& amount) {
  QLString text = amount.Trim();
  if (text.empty()) return true;
  // The format library reads the display and the currency forms alike and
  // answers "" for anything else.
  QLString plain = StrFToCurrency(text);
  if (plain.empty()) return false;

  bool negative = plain[0] == '-';
  std::string body = negative ? plain.substr(1) : std::string(plain);
  size_t point = body.find('.');
  std::string integer = point == std::string::npos ? body : body.substr(0, point);
  std::string decimals = point == std::string::npos ? std::string() : body.substr(point + 1);

  Rescale(decimals.size());
  decimals.append(scale_ - decimals.size(), '0');
  std::string magnitude = StripZeros(integer + decimals);
  if (magnitude == "0") return true;

  if (digits_ == "0") {
    digits_ = magnitude;
    negative_ = negative;
  } else if (negative == negative_) {
    digits_ = AddDigits(digits_, magnitude);
  } else if (Compare(digits_, magnitude) >= 0) {
    digits_ = SubtractDigits(digits_, magnitude);
  } else {
    digits_ = SubtractDigits(magnitude, digits_);
    negative_ = negative;
  }
  if (digits_ == "0") negative_ = false;
  return true;
}

QLString TDecimalSum::Currency() const {
  std::string digits = digits_;
  // Padding leaves at least one integer digit: 75 at scale 2 becomes 075 and reads 0.75.
  if (digits.size() <= scale_) digits.insert(0, scale_ + 1 - digits.size(), '0');
  std::string out = negative_ ? "-" : "";
  out += digits.substr(0, digits.size() - scale_);
  if (scale_ > 0) out += "." + digits.substr(digits.size() - scale_);
  return QLString(out);
}

QLString TDecimalSum::StrF(int decimals) const { return CurrencyToStrF(Currency(), decimals); }
