// Amounts in words. The expected words come from a second statement of the
// rules written here: the integer is read as the usual Chinese sections of
// four digits (below 万, 万, 亿), with one 零 wherever a section or a run
// inside it leaves a gap. The implementation reads digit positions instead,
// so a slip in either shows up as a difference.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/SystemCodePage.h"
#include "format/AmountUpcase.h"

namespace {

const char* const kDigit[10] = {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};

// 1..9999 without leading 零; inner zero runs give one 零, trailing zeros nothing.
std::string Section(uint64_t n) {
  const char* unit[4] = {"仟", "佰", "拾", ""};
  const uint64_t div[4] = {1000, 100, 10, 1};
  std::string out;
  bool started = false, gap = false;
  for (int i = 0; i < 4; ++i) {
    int d = static_cast<int>(n / div[i] % 10);
    if (d == 0) {
      gap = started;
      continue;
    }
    if (gap) out += "零";
    gap = false;
    out += kDigit[d];
    out += unit[i];
    started = true;
  }
  return out;
}

// A higher and a lower part joined at a section unit: 零 between them when
// a zero stands on either side of the joint (万零 as on the bank's vouchers:
// 1,001,000 is 壹佰万零壹仟, not 壹佰万壹仟).
std::string Joined(uint64_t high, const std::string& highWords, const char* unit, uint64_t low,
                   uint64_t lowLeadingPlace, const std::string& lowWords) {
  std::string out = high ? highWords + unit : "";
  if (low) out += std::string(high && (high % 10 == 0 || low < lowLeadingPlace) ? "零" : "") + lowWords;
  return out;
}

// 1..99999999: a 万 section and a lower section.
std::string BelowHundredMillion(uint64_t n) {
  uint64_t high = n / 10000, low = n % 10000;
  return Joined(high, Section(high), "万", low, 1000, Section(low));
}

std::string IntegerWords(uint64_t n) {
  uint64_t high = n / 100000000, low = n % 100000000;
  return Joined(high, BelowHundredMillion(high), "亿", low, 10000000, BelowHundredMillion(low));
}

struct Currency {
  const char* code;
  const char* main;
  const char* tenth;      // nullptr: none
  const char* hundredth;  // nullptr: none
};

const Currency kCurrencies[] = {
    {"10", "元", "角", "分"},         {"", "元", "角", "分"},
    {"35", "欧元", nullptr, "分"},    {"43", "镑", nullptr, "便士"},
    {"32", "美元", nullptr, "美分"},  {"65", "元", nullptr, nullptr},
    {"85", "克郎", nullptr, "欧尔"},  {"88", "克郎", nullptr, "欧尔"},
    {"87", "法郎", nullptr, "分"},    {"99", "元", nullptr, "分"},
};

// The words of `cents` hundredths of a currency.
std::string Reference(uint64_t cents, const Currency& c) {
  uint64_t whole = cents / 100;
  int tenths = static_cast<int>(cents / 10 % 10), hundredths = static_cast<int>(cents % 10);
  // Between the main unit and a lone hundredths digit stands 零, except after
  // an amount below two main units.
  const char* gapZero = whole > 1 ? "零" : "";
  std::string fraction;
  if (c.tenth != nullptr) {
    if (tenths) fraction += std::string(kDigit[tenths]) + c.tenth;
    if (!tenths && hundredths) fraction += gapZero;
    if (hundredths) fraction += std::string(kDigit[hundredths]) + c.hundredth;
  } else if (c.hundredth != nullptr && (tenths || hundredths)) {
    fraction = tenths ? std::string(kDigit[tenths]) + "拾" : std::string(gapZero);
    if (hundredths) fraction += kDigit[hundredths];
    fraction += c.hundredth;
  }
  std::string out;
  if (whole) out = IntegerWords(whole) + c.main;
  if (!whole && fraction.empty()) out = std::string("零") + c.main;
  return out + (fraction.empty() ? "整" : fraction);
}

// Whether the words of `cents` read zero: a currency without a hundredth unit
// has no words for a fraction.
bool ReadsZero(uint64_t cents, const Currency& c) { return cents < 100 && (cents == 0 || c.hundredth == nullptr); }

// "12345.67" for 1234567 hundredths.
std::string AmountText(uint64_t cents) {
  std::string c = std::to_string(cents % 100);
  return std::to_string(cents / 100) + "." + (c.size() == 1 ? "0" + c : c);
}

// The traditional Big5 words of a GB text, by a character map of our own.
std::string ToBig5(const std::string& gb) {
  static const std::pair<const char8_t*, const char8_t*> traditional[] = {
      {u8"负", u8"負"}, {u8"贰", u8"貳"}, {u8"叁", u8"參"}, {u8"陆", u8"陸"}, {u8"万", u8"萬"}, {u8"亿", u8"億"},
      {u8"个", u8"個"}, {u8"时", u8"時"}, {u8"欧", u8"歐"}, {u8"镑", u8"鎊"}, {u8"尔", u8"爾"}};
  std::string text = GbkToUtf8(gb);
  for (const auto& [from, to] : traditional) {
    std::string f = reinterpret_cast<const char*>(from), t = reinterpret_cast<const char*>(to);
    for (size_t p = text.find(f); p != std::string::npos; p = text.find(f, p + t.size())) text.replace(p, f.size(), t);
  }
  std::string big5, error;
  EXPECT_TRUE(ConvertCodePage(text, CodePage::Utf8, CodePage::Big5, big5, error)) << error;
  return big5;
}

// Amounts a voucher printer meets, in hundredths.
const uint64_t kVoucherAmounts[] = {0,           1,           10,          100,          1000,
                                    5,           50,          105,         1205,         10000000,
                                    10000000000, 100000000100, 999999999999999, 10500,  105000,
                                    123456789};

TEST(AmountUpcase, ExamplesOfTheBank) {
  struct Row {
    const char* amount;
    const char* currency;
    const char* words;
  } rows[] = {
      {"12.05", "10", "壹拾贰元零伍分"},
      {"1.05", "10", "壹元伍分"},
      {"0.05", "10", "伍分"},
      {"105.00", "10", "壹佰零伍元整"},
      {"1050.00", "10", "壹仟零伍拾元整"},
      {"0.50", "10", "伍角"},
      {"0", "10", "零元整"},
      {"0", "32", "零美元整"},
      {"-5", "10", "负伍元整"},
      {"0.01", "10", "壹分"},
      {"0.10", "10", "壹角"},
      {"1.00", "10", "壹元整"},
      {"10.00", "10", "壹拾元整"},
      {"100000.00", "10", "壹拾万元整"},
      {"100000000.00", "10", "壹亿元整"},
      {"1000000001.00", "10", "壹拾亿零壹元整"},
      {"9999999999999.99", "10", "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
      {"-100000.00", "10", "负壹拾万元整"},
      {"-0.01", "", "负壹分"},
      {"1001000.00", "10", "壹佰万零壹仟元整"},
      {"100001000.00", "10", "壹亿零壹仟元整"},
      {"1010000000.00", "10", "壹拾亿零壹仟万元整"},
      {"1000000000000.00", "10", "壹万亿元整"},
      {"1000100000000.00", "10", "壹万零壹亿元整"},
      {"12.34", "10", "壹拾贰元叁角肆分"},
      {"12.34", "", "壹拾贰元叁角肆分"},
      {"12.34", "35", "壹拾贰欧元叁拾肆分"},
      {"12.34", "43", "壹拾贰镑叁拾肆便士"},
      {"12.34", "32", "壹拾贰美元叁拾肆美分"},
      {"12.34", "65", "壹拾贰元整"},
      {"12.34", "85", "壹拾贰克郎叁拾肆欧尔"},
      {"12.34", "88", "壹拾贰克郎叁拾肆欧尔"},
      {"12.34", "87", "壹拾贰法郎叁拾肆分"},
      {"12.34", "99", "壹拾贰元叁拾肆分"},
      {"12.05", "32", "壹拾贰美元零伍美分"},
      {"1.05", "32", "壹美元伍美分"},
      {"0.50", "32", "伍拾美分"},
      {"0.50", "65", "零元整"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.amount) + " / " + row.currency);
    EXPECT_EQ(AmountToUpcase(row.amount, row.currency), row.words);
  }
}

TEST(AmountUpcase, VoucherAmountsInEveryCurrencyMatchTheReference) {
  for (const Currency& c : kCurrencies) {
    for (uint64_t cents : kVoucherAmounts) {
      std::string amount = AmountText(cents);
      SCOPED_TRACE(amount + " / " + c.code);
      std::string words = Reference(cents, c);
      EXPECT_EQ(StrToUpcase(amount, c.code), words);
      EXPECT_EQ(AmountToUpcase(amount, c.code), words);
      EXPECT_EQ(AmountToUpcase("-" + amount, c.code), ReadsZero(cents, c) ? words : "负" + words);
      EXPECT_EQ(StrToUpcase("-" + amount, c.code), words);
    }
  }
}

// Every pair of non-zero digits at two of the 13 integer positions: each
// zero run, across 万 and 亿 and up to the 万亿 digit, is met once.
TEST(AmountUpcase, EveryGapBetweenTwoDigitsMatchesTheReference) {
  const Currency& rmb = kCurrencies[0];
  uint64_t power[15] = {1};
  for (int i = 1; i < 15; ++i) power[i] = power[i - 1] * 10;
  for (int high = 0; high < 15; ++high) {
    for (int low = 0; low <= high; ++low) {
      uint64_t cents = 3 * power[high] + (low < high ? 7 * power[low] : 0);
      std::string amount = AmountText(cents);
      SCOPED_TRACE(amount);
      EXPECT_EQ(AmountToUpcase(amount, "10"), Reference(cents, rmb));
    }
  }
}

TEST(AmountUpcase, RandomSparseAmountsMatchTheReference) {
  std::mt19937_64 rng(19991231);
  std::uniform_int_distribution<int> digit(1, 9), kind(0, 9), currency(0, std::size(kCurrencies) - 1);
  for (int i = 0; i < 5000; ++i) {
    uint64_t cents = 0;
    for (int p = 0; p < 15; ++p) cents = cents * 10 + (kind(rng) < 6 ? 0 : digit(rng));
    const Currency& c = kCurrencies[currency(rng)];
    std::string amount = AmountText(cents);
    SCOPED_TRACE(amount + " / " + c.code);
    ASSERT_EQ(StrToUpcase(amount, c.code), Reference(cents, c));
  }
}

TEST(AmountUpcase, As400FormIgnoresTheSign) {
  EXPECT_EQ(As400ToUpcase("000000000000000", "10"), "零元整");
  EXPECT_EQ(As400ToUpcase("000000000000000", "32"), "零美元整");
  EXPECT_EQ(As400ToUpcase("00000000000050J", "10"), "伍元零壹分");
  EXPECT_EQ(As400ToUpcase("00000000000000}", "10"), "零元整");
  EXPECT_EQ(As400ToUpcase("1205", "10"), "壹拾贰元零伍分");  // right-aligned short text
}

TEST(AmountUpcase, ZeroIsNeverNegative) {
  // "-0.00" is a zero amount; 负零元整 would be a wrong voucher text.
  EXPECT_EQ(AmountToUpcase("-0.00", "10"), "零元整");
  EXPECT_EQ(AmountToUpcase("-0.001", "10"), "零元整");
  EXPECT_EQ(AmountToUpcase("-0.50", "65"), "零元整");
}

TEST(AmountUpcase, DecimalsBeyondTheSecondAreCut) {
  EXPECT_EQ(AmountToUpcase("1.999", "10"), "壹元玖角玖分");
  EXPECT_EQ(AmountToUpcase("0.009", "10"), "零元整");
}

TEST(AmountUpcase, TextsThatAreNoAmountGiveNoWords) {
  const char* rows[] = {"abc", "12345678901234", "1,000", "1.2.3", "--5"};
  for (const char* row : rows) {
    SCOPED_TRACE(row);
    EXPECT_EQ(AmountToUpcase(row, "10"), "");
    EXPECT_EQ(StrToUpcase(row, "10"), "");
  }
  EXPECT_EQ(As400ToUpcase("", "10"), "");
  EXPECT_EQ(As400ToUpcase("00000000001234A", "10"), "");
}

class Big5System : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetSystemCodePage();
    SetSystemCodePage(950);
  }
  void TearDown() override { SetSystemCodePage(saved_); }

 private:
  int saved_ = 936;
};

TEST_F(Big5System, AmountWordsAreTraditionalBig5) {
  for (const Currency& c : kCurrencies) {
    for (uint64_t cents : kVoucherAmounts) {
      std::string amount = AmountText(cents);
      SCOPED_TRACE(amount + " / " + c.code);
      std::string words = Reference(cents, c);
      EXPECT_EQ(AmountToUpcase(amount, c.code), ToBig5(words));
      if (!ReadsZero(cents, c)) {
        EXPECT_EQ(AmountToUpcase("-" + amount, c.code), ToBig5("负" + words));
      }
    }
  }
  // Spelled out once, so the map above is not the only witness.
  EXPECT_EQ(GbkToUtf8(Big5ToGbk(AmountToUpcase("-30000.20", "10"))),
            reinterpret_cast<const char*>(u8"負參萬元貳角"));
}

TEST_F(Big5System, SingleNumeralsAndIntegers) {
  EXPECT_EQ(Change_to_Ucase('3', true), ToBig5("叁"));
  EXPECT_EQ(Change_to_Ucase('6', false), ToBig5("六"));
  EXPECT_EQ(IntToUpcase(20000, false), ToBig5("二万"));
}

TEST(AmountUpcase, SingleNumerals) {
  const char* capital[10] = {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
  const char* plain[10] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  for (int d = 0; d < 10; ++d) {
    SCOPED_TRACE(d);
    EXPECT_EQ(Change_to_Ucase(static_cast<char>('0' + d), true), capital[d]);
    EXPECT_EQ(Change_to_Ucase(static_cast<char>('0' + d), false), plain[d]);
  }
  EXPECT_EQ(Change_to_Ucase('a', true), "");
  EXPECT_EQ(Change_to_Ucase(' ', false), "");
}

TEST(AmountUpcase, IntegersInNumerals) {
  struct Row {
    long long value;
    bool capital;
    const char* words;
  } rows[] = {
      {0, false, "零"},
      {7, false, "七"},
      {10, false, "十"},
      {12, false, "十二"},
      {20, false, "二十"},
      {105, false, "一百零五"},
      {110, false, "一百一十"},
      {100010, false, "十万零一十"},
      {1000000000, false, "十亿"},
      {-3, false, "负三"},
      {12, true, "壹拾贰"},
      {10, true, "壹拾"},
      {100010, true, "壹拾万零壹拾"},
      {9999999999999LL, true, "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖"},
      {10000000000000LL, true, ""},
      {-10000000000000LL, true, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.value) + (row.capital ? " capital" : " plain"));
    EXPECT_EQ(IntToUpcase(row.value, row.capital), row.words);
  }
  // Capital integers read as the integer part of an amount.
  for (uint64_t v : {1ULL, 101ULL, 1001000ULL, 100000001ULL, 1000100000000ULL}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(IntToUpcase(static_cast<long long>(v), true), IntegerWords(v));
  }
}

TEST(AmountUpcase, EnglishAmounts) {
  struct Row {
    const char* amount;
    const char* words;
  } rows[] = {
      {"1234.56", "ONE THOUSAND TWO HUNDRED THIRTY FOUR AND 56/100 ONLY"},
      {"10", "TEN ONLY"},
      {"0.56", "56/100 ONLY"},
      {"0.05", "05/100 ONLY"},
      {"0", "ZERO ONLY"},
      {"-15.10", "FIFTEEN AND 10/100 ONLY"},
      {"100000", "ONE HUNDRED THOUSAND ONLY"},
      {"1000001", "ONE MILLION ONE ONLY"},
      {"1000000001.999", "ONE BILLION ONE AND 99/100 ONLY"},
      {"9999999999999.99",
       "NINE TRILLION NINE HUNDRED NINETY NINE BILLION NINE HUNDRED NINETY NINE MILLION NINE HUNDRED NINETY NINE "
       "THOUSAND NINE HUNDRED NINETY NINE AND 99/100 ONLY"},
      {"19.00", "NINETEEN ONLY"},
      {"12345678901234", ""},
      {"abc", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.amount);
    EXPECT_EQ(StrToEngUpcase(row.amount), row.words);
  }
}

}  // namespace
