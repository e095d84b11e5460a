// The three amount forms. These texts go into requests and onto vouchers, so
// every row states the exact bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "format/AmountFormat.h"

namespace {

// The back form is written with exactly two decimals even where the input was not.
struct As400Row {
  const char* currency;  // input of CurrencyToAs400
  const char* as400;     // its As400 form
  const char* back;      // As400ToCurrency of that form
};

// For example, "-123.40" is 12340 hundredths, and the trailing 0 of a negative amount becomes "}",
// giving "00000000001234}". Converting that back yields "-123.40".
TEST(AmountFormat, CurrencyAndAs400FormsConvertBothWays) {
  const As400Row rows[] = {
      {"123.40", "000000000012340", "123.40"},
      {"-123.40", "00000000001234}", "-123.40"},
      {"-5.01", "00000000000050J", "-5.01"},
      {"-0.00", "00000000000000}", "-0.00"},
      {"1.999", "000000000000199", "1.99"},  // cut, not rounded
      {"-1.999", "00000000000019R", "-1.99"},
      {"0.01", "000000000000001", "0.01"},
      {"0.10", "000000000000010", "0.10"},
      {"1.00", "000000000000100", "1.00"},
      {"10.00", "000000000001000", "10.00"},
      {"100000.00", "000000010000000", "100000.00"},
      {"100000000.00", "000010000000000", "100000000.00"},
      {"1000000001.00", "000100000000100", "1000000001.00"},
      {"9999999999999.99", "999999999999999", "9999999999999.99"},
      {"-9999999999999.99", "99999999999999R", "-9999999999999.99"},
      {"5", "000000000000500", "5.00"},
      {"+5", "000000000000500", "5.00"},
      {"12.", "000000000001200", "12.00"},
      {".5", "000000000000050", "0.50"},
      {"-.5", "00000000000005}", "-0.50"},
      {"0001.5", "000000000000150", "1.50"},
      {"0000000000000012.34", "000000000001234", "12.34"},  // leading zeros are no extra digits
      {"", "000000000000000", "0.00"},
  };
  for (const As400Row& row : rows) {
    SCOPED_TRACE(row.currency);
    EXPECT_EQ(CurrencyToAs400(row.currency), row.as400);
    EXPECT_EQ(As400ToCurrency(row.as400), row.back);
  }
}

// letters[d] is the character that ends a negative amount whose last digit is d. For example, d =
// 5 turns "-12.35" into "00000000000123" followed by "N", and the reverse conversion must restore
// "-12.35".
TEST(AmountFormat, EveryNegativeLastDigitHasItsOwnLetter) {
  const char letters[] = "}JKLMNOPQR";
  for (int digit = 0; digit <= 9; ++digit) {
    std::string amount = "-12.3" + std::to_string(digit);
    SCOPED_TRACE(amount);
    std::string as400 = std::string("00000000000123") + letters[digit];
    EXPECT_EQ(CurrencyToAs400(amount), as400);
    EXPECT_EQ(As400ToCurrency(as400), amount);
  }
}

// Group commas, inner or outer spaces, a doubled sign, an exponent and full-width digits all give
// the empty text, as do fourteen integer digits.
TEST(AmountFormat, TextsThatAreNoAmountGiveNoAs400Form) {
  // An amount the server field cannot hold must not be sent cut or shifted.
  const char* rows[] = {"12345678901234", "-12345678901234.00", "1,234.00", "abc", "1.2.3", "1-2",
                        " 1",             "1 ",                 "--1",      "1e5", "１２"};
  for (const char* row : rows) {
    SCOPED_TRACE(row);
    EXPECT_EQ(CurrencyToAs400(row), "");
  }
}

// A short text counts from the right with implied leading zeros: "5" is 5 hundredths, and a lone
// "J" is a negative 1. A sign letter is accepted only in the last place.
TEST(AmountFormat, As400TextsOfAnotherLengthOrWithStrayBytes) {
  struct Row {
    const char* as400;
    const char* currency;
  } rows[] = {
      {"12340", "123.40"},                // leading zeros dropped by a sender
      {"5", "0.05"},                      //
      {"J", "-0.01"},                     //
      {"0000000000000012340", "123.40"},  // extra leading zeros
      {"1000000000000000", ""},           // 14 integer digits do not fit
      {"", ""},                           // no amount is not zero
      {"00000000001234A", ""},            // only "}" and "J".."R" carry a sign
      {"00000000001234S", ""},            //
      {"0000000000X2340", ""},            //
      {"00000000001234-", ""},            //
      {"-00000000012340", ""},            //
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.as400);
    EXPECT_EQ(As400ToCurrency(row.as400), row.currency);
  }
}

// decimals sets how many digits follow the point: extra digits are cut, never rounded ("0.999"
// gives "0.99"), and missing ones are padded with zeros. Commas already in the input are read
// over, not rejected.
TEST(AmountFormat, DisplayFormGroupsThousandsAndCutsDecimals) {
  struct Row {
    const char* amount;
    int decimals;
    const char* strf;
  } rows[] = {
      {"1234", 2, "1,234.00"},
      {"123", 2, "123.00"},
      {"999", 2, "999.00"},
      {"1000", 2, "1,000.00"},
      {"100000", 2, "100,000.00"},
      {"-1234567.5", 2, "-1,234,567.50"},
      {"9999999999999.99", 2, "9,999,999,999,999.99"},
      {"12345678901234567", 2, "12,345,678,901,234,567.00"},  // display has no field width
      {"1234.5678", 2, "1,234.56"},
      {"0.999", 2, "0.99"},
      {"-0.5", 2, "-0.50"},
      {"", 2, "0.00"},
      {".5", 2, "0.50"},
      {"007", 2, "7.00"},
      {"1,234.5", 2, "1,234.50"},  // reformatting a display text
      {"1234.5", 0, "1,234"},
      {"1234.5", 4, "1,234.5000"},
      {"abc", 2, ""},
      {"1.2.3", 2, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.amount) + " / " + std::to_string(row.decimals));
    EXPECT_EQ(CurrencyToStrF(row.amount, row.decimals), row.strf);
  }
}

// StrFToCurrency drops commas and leading zeros but keeps the decimals as written ("1,234,567.5"
// gives "1234567.5"). StrToCurrency also forces two decimals. The two differ on empty input: ""
// gives "0" from the first but "" from the second.
TEST(AmountFormat, DisplayFormBackToCurrencyForm) {
  struct Row {
    const char* text;
    const char* currency;  // StrFToCurrency: decimals as given
    const char* two;       // StrToCurrency: exactly two decimals
  } rows[] = {
      {"0,000.50", "0.50", "0.50"},
      {"", "0", ""},
      {"1,234,567.5", "1234567.5", "1234567.50"},
      {"-1,234,567.50", "-1234567.50", "-1234567.50"},
      {"-0,012.30", "-12.30", "-12.30"},
      {".5", "0.5", "0.50"},
      {"12.", "12.", "12.00"},
      {"007", "7", "7.00"},
      {"1.999", "1.999", "1.99"},
      {"-", "-0", "-0.00"},
      {"abc", "", ""},
      {"1,2a", "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(StrFToCurrency(row.text), row.currency);
    EXPECT_EQ(StrToCurrency(row.text), row.two);
  }
}

// The 15-character field holds at most 13 integer digits, so 9,999,999,999,999.99 fits and the
// next whole amount gives "". A negative amount ending in 6 ends in "O".
TEST(AmountFormat, DisplayAndAs400FormsDirectly) {
  EXPECT_EQ(StrFToAs400("-1,234.56"), "00000000012345O");
  EXPECT_EQ(StrFToAs400("9,999,999,999,999.99"), "999999999999999");
  EXPECT_EQ(StrFToAs400("10,000,000,000,000.00"), "");
  EXPECT_EQ(As400ToStrF("00000001234567}"), "-123,456.70");
  EXPECT_EQ(As400ToStrF("000000000000000"), "0.00");
  EXPECT_EQ(As400ToStrF("garbage"), "");
}

// Unlike the text conversions, CurrencyToDouble accepts a leading space and reads "12abc" as 12.
// Text with no number gives 0.
TEST(AmountFormat, DoublesAreForScreensOnly) {
  EXPECT_DOUBLE_EQ(CurrencyToDouble("1234.56"), 1234.56);
  EXPECT_DOUBLE_EQ(CurrencyToDouble("-5"), -5);
  EXPECT_DOUBLE_EQ(CurrencyToDouble("+5"), 5);
  EXPECT_DOUBLE_EQ(CurrencyToDouble(" 7.5"), 7.5);
  EXPECT_DOUBLE_EQ(CurrencyToDouble("12abc"), 12);
  EXPECT_DOUBLE_EQ(CurrencyToDouble(""), 0);
  EXPECT_DOUBLE_EQ(CurrencyToDouble("abc"), 0);
  EXPECT_DOUBLE_EQ(StrFToDouble("1,234.50"), 1234.5);
  EXPECT_DOUBLE_EQ(StrFToDouble("-1,000"), -1000);
}

// A random amount text together with its value in hundredths, worked out with
// integer arithmetic, independently of the conversions.
struct RandomAmount {
  // The generated input, which may carry a sign, two padding zeros, a bare point or up to four
  // decimals.
  std::string text;
  std::string expected;  // [-]integer.two decimals
};

// Builds 0 to 13 integer digits, sometimes with zero padding, and 0 to 4 decimals. For example,
// digits "07" padded to "0007" with decimals "509" and a minus sign give "-0007.509", which is
// expected as "-7.50".
RandomAmount MakeAmount(std::mt19937_64& rng) {
  std::uniform_int_distribution<int> digitCount(0, 13), decimalCount(0, 4), zeroPad(0, 3), coin(0, 1), digit(0, 9);
  uint64_t integer = 0;
  std::string intText;
  for (int n = digitCount(rng), i = 0; i < n; ++i) {
    int d = digit(rng);
    intText += static_cast<char>('0' + d);
    integer = integer * 10 + d;
  }
  // With a one-in-four chance, "00" is put in front; the expected text never shows it because it
  // prints the integer's value.
  intText.insert(0, zeroPad(rng) == 0 ? 2 : 0, '0');
  std::string decText;
  int cents = 0;
  for (int n = decimalCount(rng), i = 0; i < n; ++i) {
    int d = digit(rng);
    decText += static_cast<char>('0' + d);
    // Only the first two decimals reach cents; any later ones are cut, just as the conversions cut
    // them.
    if (i == 0) cents += 10 * d;
    if (i == 1) cents += d;
  }
  // Without this step the text could come out as "", "." or "-.", which are not the amounts meant
  // here.
  if (intText.empty() && decText.empty()) intText = "0";
  bool negative = coin(rng) == 1;
  RandomAmount a;
  // When there are no decimals, a coin toss decides whether the point is written, so both "12" and
  // "12." are exercised.
  a.text = (negative ? "-" : "") + intText + (decText.empty() && coin(rng) ? "" : "." + decText);
  char centText[3] = {static_cast<char>('0' + cents / 10), static_cast<char>('0' + cents % 10), 0};
  // A negative zero keeps its sign, "-0.00", in line with the "-0.00" row of the As400 table.
  a.expected = (negative ? "-" : "") + std::to_string(integer) + "." + centText;
  return a;
}

TEST(AmountFormat, RandomAmountsSurviveEveryRoundTrip) {
  // The fixed seed makes every run draw the same 20000 amounts, so a failure repeats.
  std::mt19937_64 rng(20091215);
  for (int i = 0; i < 20000; ++i) {
    RandomAmount a = MakeAmount(rng);
    SCOPED_TRACE(a.text);
    // The normalized text is checked against the integer-derived value first, because the later
    // round trips compare against it. ASSERT stops at the first mismatch, so the trace names one
    // amount.
    QLString normal = StrToCurrency(a.text);
    ASSERT_EQ(normal, a.expected);
    ASSERT_EQ(As400ToCurrency(CurrencyToAs400(a.text)), normal);
    ASSERT_EQ(StrFToCurrency(CurrencyToStrF(a.text, 2)), normal);
    // Going from display form to As400 must match the direct conversion, not merely round-trip.
    ASSERT_EQ(StrFToAs400(CurrencyToStrF(a.text, 2)), CurrencyToAs400(a.text));
  }
}

}  // namespace
