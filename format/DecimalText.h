#pragma once

#include <optional>
#include <string>
#include <string_view>

// Internal to format/: the parts of a decimal amount or rate text, read
// without ever going through floating point.
struct DecimalText {
  bool negative = false;
  bool hasPoint = false;
  std::string integerDigits;  // no leading zeros; empty means 0
  std::string decimalDigits;  // as written, possibly empty
};

// Reads [+|-] digits [. digits]. Either digit run may be empty ("", "-",
// ".5" and "12." all read). With `allowSeparators`, every "," is ignored, as
// in the display form. Anything else gives nullopt.
std::optional<DecimalText> ParseDecimalText(std::string_view text, bool allowSeparators);

// `digits` cut or padded with "0" on the right to exactly `count` digits.
std::string FitDecimals(const std::string& digits, size_t count);

// "0" for an empty run of integer digits.
inline std::string IntegerOrZero(const std::string& digits) { return digits.empty() ? std::string("0") : digits; }

// The As400 form: 13 integer and 2 decimal digits, the sign folded into the
// last one.
constexpr size_t kAs400Length = 15;
constexpr size_t kAs400IntegerDigits = 13;

struct As400Text {
  bool negative = false;
  std::string digits;  // exactly 15 plain digits
};

// Reads an As400 text. A shorter text is taken as right-aligned (leading
// zeros dropped by a sender); a longer one only when the extra leading
// characters are "0". Anything else, and the empty text, gives nullopt.
std::optional<As400Text> ParseAs400Text(std::string_view text);

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
