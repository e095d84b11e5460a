// Amounts and dates as requests carry them.
#include <gtest/gtest.h>

#include "server/Amount.h"

namespace {

// Each case is one text and the cents it must read as, or nullopt where it must be refused. Dotted
// text allows a sign and at most two decimals. A 15-character text holds the cents with no dot; a
// closing '}', 'J' or 'R' makes it negative and supplies its last digit, so "00000000000050J"
// reads as -501.
TEST(Amount, ReadsBothFormsAndRefusesAnythingElse) {
  struct Case {
    const char* text;
    std::optional<int64_t> cents;
  } cases[] = {
      {"1234.50", 123450},         {"1234.5", 123450},          {"1234", 123400},
      {".5", 50},                  {"-0.01", -1},               {"+3", 300},
      {"000000000012340", 12340},  {"00000000001234}", -12340}, {"00000000000050J", -501},
      {"00000000000050R", -509},   {"1.234", std::nullopt},     {"1,234.00", std::nullopt},
      {"", std::nullopt},          {"-", std::nullopt},         {"1e3", std::nullopt},
      {"99999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(kvt::ParseAmount(c.text), c.cents);
  }
  // Formatting always writes two decimals and puts the sign before a zero whole part, as -5 gives
  // "-0.05".
  EXPECT_EQ(kvt::FormatAmount(123450), "1234.50");
  EXPECT_EQ(kvt::FormatAmount(-5), "-0.05");
  EXPECT_EQ(kvt::FormatAmount(0), "0.00");
}

// Each case is one text and whether it must parse. Both the compact and the dashed form need
// two-digit months and days, and the day must exist in that year, so 20240229 passes and 20260229
// fails.
TEST(Date, ReadsCalendarDatesInBothForms) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"20261231", true}, {"2026-12-31", true}, {"20240229", true},  {"20260229", false},
      {"20261301", false}, {"2026-1-31", false}, {"2026/12/31", false}, {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(kvt::ParseDate(c.text).has_value(), c.valid);
  }
  int64_t day = *kvt::ParseDate("2026-12-31");
  // A date is a day count, so adding one crosses the year end. The flag picks the dashed form.
  EXPECT_EQ(kvt::FormatDate(day + 1, false), "20270101");
  EXPECT_EQ(kvt::FormatDate(day, true), "2026-12-31");
  EXPECT_EQ(kvt::Weekday(day), 4);  // a Thursday
}

}  // namespace
