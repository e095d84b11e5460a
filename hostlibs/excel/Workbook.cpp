/*
 * Accepts an amount text only after checking its form by hand, since from_chars alone would also
 * take exponents, "inf" and any number of decimals. It then parses the text with from_chars and
 * requires the whole text to be used. For example "-0012.50" counts 4 significant digits and gives
 * -12.5, while "12." and "1.234" are refused.
 */
#include "hostlibs/excel/Workbook.h"

#include <charconv>

bool AmountCellValue(const std::string& text, double& value) {
  size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  const size_t digitsFrom = i;
  int significant = 0;
  // Shared by both parts, so zeros right after the point also do not count: "0.05" has 1
  // significant digit.
  bool leading = true;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    if (text[i] != '0') leading = false;
    if (!leading) ++significant;
    ++i;
  }
  if (i == digitsFrom) return false;
  if (i < text.size() && text[i] == '.') {
    const size_t decimalsFrom = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      if (text[i] != '0') leading = false;
      if (!leading) ++significant;
      ++i;
    }
    if (i == decimalsFrom || i - decimalsFrom > 2) return false;
  }
  if (i != text.size() || significant > 15) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}
