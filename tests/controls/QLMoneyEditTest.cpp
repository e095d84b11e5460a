/*
 * Checks the money edit field: the caption it builds from its text, currency name, show type and
 * language, the zero rule in its value check and on exit, and the currency-sign lookup it relies
 * on. Each caption test first sets the system code page through CodePageScope, because the
 * expected captions are GBK literals and the field's language and font follow that page. The scope
 * puts the previous page back when it is destroyed, so no test leaves its page set for later ones.
 */
#include "controls/QLMoneyEdit.h"

#include <gtest/gtest.h>

#include <string>

#include "controls/CurrencySign.h"
#include "core/CodePage.h"
#include "core/SystemCodePage.h"

namespace {

// Runs a test body under a given system code page and restores the old one.
class CodePageScope {
 public:
  // The current page is saved before switching so the destructor can restore it, even when a
  // failed ASSERT returns from the test early.
  explicit CodePageScope(int codePage) : saved_(GetSystemCodePage()) { SetSystemCodePage(codePage); }
  ~CodePageScope() { SetSystemCodePage(saved_); }

 private:
  int saved_;
};

}  // namespace

TEST(QLMoneyEdit, LabelShowsSignAndWordsOfAValidAmount) {
  CodePageScope gb(936);
  struct Case {
    const char* moneyName;
    const char* text;
    const char* caption;
  } cases[] = {
      {"RMB", "100", "￥壹佰元整"},
      {"RMB", "1,234.50", "￥壹仟贰佰叁拾肆元伍角"},
      {"RMB", "0.05", "￥伍分"},
      {"rmb", "12.05", "￥壹拾贰元零伍分"},
      {"10", "100", "￥壹佰元整"},
      {"USD", "100", "US$壹佰美元整"},
      {"32", "0.5", "US$伍拾美分"},
      {"GBP", "3", "￡叁镑整"},
      {"EUR", "1", "EUR壹欧元整"},
      {"CAD", "100", "CAD壹佰元整"},  // unknown: its own sign, the units of any other currency
      {"RMB", "", ""},
      {"RMB", "1.234", ""},  // not an amount: no words at all
      {"RMB", "abc", ""},
  };
  // Each case builds a fresh field so no caption carries over from an earlier case; the name is
  // set before the text, and the names cover codes, numbers and a lowercase code.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.moneyName) + " " + c.text);
    TQLMoneyEdit field;
    field.SetMoneyName(c.moneyName);
    field.SetText(c.text);
    EXPECT_EQ(field.MoneyCaption(), c.caption);
  }
}

TEST(QLMoneyEdit, LabelFollowsEveryChange) {
  CodePageScope gb(936);
  TQLMoneyEdit field;
  EXPECT_EQ(field.TextType(), ttCurrency);
  EXPECT_EQ(field.Alignment(), taRightJustify);
  int changes = 0;
  // Counts OnChange calls; two typed keys and one backspace must give exactly three, while the
  // caption follows each of them.
  field.OnChange = [&](TQLEdit&) { ++changes; };
  field.Type("5");
  EXPECT_EQ(field.MoneyCaption(), "￥伍元整");
  field.Type("0");
  EXPECT_EQ(field.MoneyCaption(), "￥伍拾元整");
  field.KeyPress("\b");
  EXPECT_EQ(field.MoneyCaption(), "￥伍元整");
  EXPECT_EQ(changes, 3);
  // Leaving the field reformats the text to two decimals but the caption stays the same, because
  // the amount has not changed.
  ASSERT_TRUE(field.Exit());
  EXPECT_EQ(field.DisplayText(), "5.00");
  EXPECT_EQ(field.MoneyCaption(), "￥伍元整");
  // Changing the currency or the show type after the text is set must rebuild the caption without
  // retyping.
  field.SetMoneyName("USD");
  EXPECT_EQ(field.MoneyCaption(), "US$伍美元整");
  field.SetShowType(stWordsOnly);
  EXPECT_EQ(field.MoneyCaption(), "伍美元整");
  field.SetText("");
  EXPECT_EQ(field.MoneyCaption(), "");
}

TEST(QLMoneyEdit, NegativeAmountCarriesTheMinusWord) {
  CodePageScope gb(936);
  TQLMoneyEdit field;
  // Without this flag the minus key is refused; the number rule tests cover that case.
  field.TextFormat().CanBeNegative = true;
  field.Type("-5");
  EXPECT_EQ(field.MoneyCaption(), "￥负伍元整");
}

TEST(QLMoneyEdit, LanguageChoosesSignAndFont) {
  TQLMoneyEdit field;
  // The text is set only once, so each block below checks that switching the language alone
  // recomputes the sign, the words and the font.
  field.SetText("100");
  {
    CodePageScope gb(936);
    field.SetLanguage(ltAnsi);
    EXPECT_EQ(field.MoneyCaption(), "RMB壹佰元整");
    EXPECT_EQ(field.MoneyFont.Charset, fcGB2312);
  }
  {
    // A traditional-Chinese installation: the words come in Big5 and the
    // sign with them; the label's font switches to the Big5 character set.
    CodePageScope big5(950);
    field.SetLanguage(ltBIG);
    EXPECT_EQ(field.MoneyFont.Charset, fcBig5);
    // The caption is compared after conversion to GBK, because the literals in this file are GBK.
    EXPECT_EQ(Big5ToGbk(field.MoneyCaption()), "￥壹佰元整");
  }
  CodePageScope gb(936);
  field.SetLanguage(ltGB);
  EXPECT_EQ(field.MoneyFont.Charset, fcGB2312);
  EXPECT_EQ(field.MoneyCaption(), "￥壹佰元整");
}

TEST(QLMoneyEdit, AFieldOfAPaidAmountRefusesZero) {
  struct Case {
    const char* text;
    bool zeroAllowed;
    const char* code;  // the value check's code; "" when it passes
  } cases[] = {
      {"0", true, ""},         {"0.00", true, ""},           {"0", false, "BLPUB03"},
      {"0.00", false, "BLPUB03"}, {"000.0", false, "BLPUB03"}, {"0.01", false, ""},
      {"1,000.00", false, ""}, {"1.234", false, "BLPUB03"},  {"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.zeroAllowed ? " zero allowed" : " zero refused"));
    TQLMoneyEdit field;
    field.SetZeroAllowed(c.zeroAllowed);
    field.SetText(c.text);
    EXPECT_EQ(field.ValueCheckCode(), c.code);
    field.Enter();
    // Leaving the field runs the same check: a refused value keeps the focus.
    EXPECT_EQ(field.Exit(), *c.code == '\0');
    // Only the seven-character code at the start of the message is compared.
    if (*c.code != '\0') EXPECT_EQ(std::string(field.LastMessage()).substr(0, 7), "FMCOM03");
  }
}

TEST(CurrencySign, LookupByCodeOrNumber) {
  // An empty name falls back to the entry numbered 10, which the caption tests also reach through
  // "RMB" and "10".
  ASSERT_NE(FindCurrencySign(""), nullptr);
  EXPECT_STREQ(FindCurrencySign("")->number, "10");
  EXPECT_STREQ(FindCurrencySign("CNY")->number, "10");
  EXPECT_STREQ(FindCurrencySign("usd")->number, "32");
  EXPECT_STREQ(FindCurrencySign("32")->code, "USD");
  // An unknown code gives null here, while the caption for an unknown name still shows that name
  // as its sign.
  EXPECT_EQ(FindCurrencySign("XYZ"), nullptr);
  // The Big5 sign is compared as raw bytes here; for the pound it is converted back to GBK first.
  EXPECT_EQ(CurrencySignText(*FindCurrencySign("RMB"), ltBIG), "\xA2\x44");
  EXPECT_EQ(Big5ToGbk(CurrencySignText(*FindCurrencySign("GBP"), ltBIG)), "￡");
}
