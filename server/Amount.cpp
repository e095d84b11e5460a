/*
 * Converts money and calendar values between text and integers: amounts as signed cents, dates as
 * day counts. ParseAmount accepts a fixed fifteen-character form, whose last character carries the
 * sign, and a free currency form; FormatAmount writes the currency form back. ParseDate validates
 * a date before DaysFromCivil counts it, and FormatDate and Weekday work on that same count.
 */
#include "server/Amount.h"

#include <cstdio>
#include <limits>

namespace kvt {
namespace {

constexpr int64_t kMaxCents = 999999999999999;  // thirteen integer and two decimal digits

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Howard Hinnant's civil-date conversions.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // January and February count as months of the previous year, so the leap day falls at the end of
  // the shifted year.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp + (mp < 10 ? 3 : -9);
  y += m <= 2;
}

}  // namespace

std::optional<int64_t> ParseAmount(std::string_view text) {
  if (text.size() == 15) {
    int64_t v = 0;
    for (size_t i = 0; i < 14; ++i) {
      // A non-digit among the first fourteen characters means the text is not the fixed form, so
      // it is parsed as the currency form instead.
      if (!IsDigit(text[i])) goto currencyForm;
      v = v * 10 + (text[i] - '0');
    }
    char last = text[14];
    if (IsDigit(last)) return v * 10 + (last - '0');
    // The last character carries the last digit and the sign: '}' is a negative 0 and 'J' to 'R'
    // are negative 1 to 9. Example: "00000000001234J" gives -(12340 + 1) = -12341 cents.
    if (last == '}') return -(v * 10);
    if (last >= 'J' && last <= 'R') return -(v * 10 + (last - 'J' + 1));
  }
// Also reached when the fifteenth character is none of a digit, '}' or 'J' to 'R'.
currencyForm:
  {
    bool negative = false;
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t whole = 0;
    size_t digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) {
      whole = whole * 10 + (text[i] - '0');
      if (whole > kMaxCents / 100) return std::nullopt;
    }
    int64_t fraction = 0;
    size_t decimals = 0;
    if (i < text.size() && text[i] == '.') {
      for (++i; i < text.size() && IsDigit(text[i]); ++i, ++decimals) {
        if (decimals >= 2) return std::nullopt;
        fraction = fraction * 10 + (text[i] - '0');
      }
      // One decimal means tenths: "12.5" gives fraction 50 and 1250 cents.
      if (decimals == 1) fraction *= 10;
    }
    // Trailing characters, an empty text, a lone sign and a lone "." are rejected; "12." is
    // accepted as 1200.
    if (i != text.size() || (digits == 0 && decimals == 0)) return std::nullopt;
    int64_t cents = whole * 100 + fraction;
    return negative ? -cents : cents;
  }
}

std::string FormatAmount(int64_t cents) {
  bool negative = cents < 0;
  // Negated through cents + 1 so the most negative value does not overflow. Example: -5 gives
  // "-0.05" and 1234550 gives "12345.50".
  uint64_t v = negative ? static_cast<uint64_t>(-(cents + 1)) + 1 : static_cast<uint64_t>(cents);
  std::string frac = std::to_string(v % 100);
  if (frac.size() < 2) frac.insert(0, "0");
  return (negative ? "-" : "") + std::to_string(v / 100) + "." + frac;
}

std::optional<int64_t> ParseDate(std::string_view text) {
  std::string digits;
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    digits = std::string(text.substr(0, 4)) + std::string(text.substr(5, 2)) + std::string(text.substr(8, 2));
  } else if (text.size() == 8) {
    digits = std::string(text);
  } else {
    return std::nullopt;
  }
  for (char c : digits)
    if (!IsDigit(c)) return std::nullopt;
  int y = std::stoi(digits.substr(0, 4));
  unsigned m = static_cast<unsigned>(std::stoi(digits.substr(4, 2)));
  unsigned d = static_cast<unsigned>(std::stoi(digits.substr(6, 2)));
  // Years before 1900 are rejected; the day is checked against the month's length under the
  // Gregorian leap rule.
  if (y < 1900 || m < 1 || m > 12 || d < 1) return std::nullopt;
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  unsigned maxDay = kDays[m - 1] + (m == 2 && leap ? 1 : 0);
  if (d > maxDay) return std::nullopt;
  return DaysFromCivil(y, m, d);
}

std::string FormatDate(int64_t days, bool dashed) {
  int64_t y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, dashed ? "%04lld-%02u-%02u" : "%04lld%02u%02u", static_cast<long long>(y), m, d);
  return buf;
}

int Weekday(int64_t days) {
  int64_t w = (days + 4) % 7;  // 1970-01-01 was a Thursday
  // Shifted into 0 to 6 for negative day counts; since day 0, a Thursday, gives 4, 0 is Sunday.
  return static_cast<int>(w < 0 ? w + 7 : w);
}

}  // namespace kvt
