/*
 * Splits amount texts into sign and digit strings without any numeric conversion. ParseDecimalText
 * reads the currency and display forms, ParseAs400Text reads the fixed 15-digit server form, and
 * FitDecimals sizes a decimal run.
 */
#include "format/DecimalText.h"

std::optional<DecimalText> ParseDecimalText(std::string_view text, bool allowSeparators) {
  DecimalText out;
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    out.negative = text[i] == '-';
    ++i;
  }
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (IsDigit(c)) {
      if (out.hasPoint) {
        out.decimalDigits += c;
      } else if (c != '0' || !out.integerDigits.empty()) {
        out.integerDigits += c;
      }
    } else if (c == '.' && !out.hasPoint) {
      out.hasPoint = true;
    } else if (c == ',' && allowSeparators) {
      continue;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

std::string FitDecimals(const std::string& digits, size_t count) {
  // Cuts rather than rounds: ("567", 2) gives "56".
  if (digits.size() >= count) return digits.substr(0, count);
  return digits + std::string(count - digits.size(), '0');
}

std::optional<As400Text> ParseAs400Text(std::string_view text) {
  if (text.empty()) return std::nullopt;
  while (text.size() > kAs400Length && text.front() == '0') text.remove_prefix(1);
  if (text.size() > kAs400Length) return std::nullopt;
  As400Text out;
  out.digits.assign(kAs400Length - text.size(), '0');
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (!IsDigit(text[i])) return std::nullopt;
    out.digits += text[i];
  }
  // Only the last character may carry the sign: "1234}" reads as ten zeros, then "1234", then "0",
  // and is negative.
  char last = text.back();
  if (IsDigit(last)) {
    out.digits += last;
  } else if (last == '}') {
    out.negative = true;
    out.digits += '0';
  } else if (last >= 'J' && last <= 'R') {
    out.negative = true;
    out.digits += static_cast<char>(last - 'J' + '1');
  } else {
    return std::nullopt;
  }
  return out;
}
