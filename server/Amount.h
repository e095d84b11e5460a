#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvt {

// Amounts are kept in cents. Requests may carry the currency form
// ("-1234.5", at most two decimals, no separators) or the fifteen-digit
// server form with the sign folded into the last digit ("00000000012340").
std::optional<int64_t> ParseAmount(std::string_view text);
// The currency form with two decimals: "-1234.50".
std::string FormatAmount(int64_t cents);

// A calendar date "yyyymmdd" or "yyyy-mm-dd" as a day number (days since
// 1970-01-01); nullopt for an impossible date.
std::optional<int64_t> ParseDate(std::string_view text);
std::string FormatDate(int64_t days, bool dashed);
// 0 = Sunday ... 6 = Saturday.
int Weekday(int64_t days);

}  // namespace kvt
