/*
 * Tests the text-type rules: ApplyTextTypeDefaults, which rewrites a format, an alignment and a
 * password character for each type; AcceptsKey, which judges one key press from the type, the
 * format, the current text and the selection; and CheckTypedValue with HasValueCheck, which judge
 * a finished value. Stored returns an unusual format so the defaults test can tell which fields a
 * type overwrites and which it keeps. FormatOf returns the plain defaults that the key tests start
 * from. Each key case gives the text as it stands before the key, with the caret and selection, so
 * the number rule is tested against replacement as well as insertion.
 */
#include "controls/TextTypeRules.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestHelpers.h"

namespace {

// A format a window might have set before the type changes, so that values a
// type leaves alone are visible.
TTextFormat Stored() {
  // Each field gets a value chosen to stand out, such as 77 and the "#" extra set, so any value
  // that survives ApplyTextTypeDefaults can be recognised.
  TTextFormat f;
  f.MaxLength = 77;
  f.MinLength = 3;
  f.IntLength = 9;
  f.DecLength = 5;
  f.CanBeNegative = true;
  f.ContainsLetter = true;
  // ContainsNumber is false here, the opposite of most types, so a type that sets it to true is
  // seen to do so.
  f.ContainsNumber = false;
  f.ContainsChinese = true;
  f.ContainsExtraChar = true;
  f.ExtraChar = "#";
  return f;
}

}  // namespace

TEST(TextTypeRules, TypeDefaults) {
  // Each row gives the format expected after applying the type to Stored(). Where a row shows 77,
  // 3, 9 or 5, the type has left that field as stored, as ttString does with every field.
  // ttCurrency instead forces 13 integer digits, 2 decimals and right alignment, and ttCltnbr is
  // the only type that changes MinLength, to 4.
  struct Case {
    TTextType type;
    bool letters, digits, chinese, extra;
    const char* extraChars;
    int maxLength, minLength, intLength, decLength;
    TAlignment alignment;
  } cases[] = {
      // unchanged classes and lengths
      {ttString, true, false, true, true, "#", 77, 3, 9, 5, taLeftJustify},
      {ttDigit, false, true, false, false, "", 0, 3, 9, 5, taLeftJustify},
      {ttInteger, false, true, false, false, "", 0, 3, 9, 5, taLeftJustify},
      {ttNumber, false, true, false, false, "", 0, 3, 9, 5, taLeftJustify},
      {ttCurrency, false, true, false, false, "", 0, 3, 13, 2, taRightJustify},
      {ttAccountNo, true, true, false, true, "*-", 77, 3, 0, 0, taLeftJustify},
      {ttInterestRate, false, true, false, false, "", 0, 3, 4, 7, taLeftJustify},
      {ttDateTime, false, true, false, false, "", 14, 3, 9, 5, taLeftJustify},
      {ttDate, false, true, false, false, "", 8, 3, 9, 5, taLeftJustify},
      {ttTime, false, true, false, false, "", 6, 3, 9, 5, taLeftJustify},
      {ttPassword, false, true, false, false, "", 77, 3, 9, 5, taLeftJustify},
      {ttTelephone, false, true, false, false, "", 20, 3, 9, 5, taLeftJustify},
      {ttMobilePhone, false, true, false, false, "", 15, 3, 9, 5, taLeftJustify},
      {ttEmail, true, true, true, true, "-_.@", 35, 3, 9, 5, taLeftJustify},
      {ttBankName, false, false, false, false, "", 0, 3, 0, 0, taLeftJustify},
      {ttSwift, true, true, false, true, " /-?:().,'+", 0, 3, 0, 0, taLeftJustify},
      {ttCltnbr, true, true, false, false, "", 4, 4, 9, 5, taLeftJustify},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kvtest::TextTypeName(c.type));
    TTextFormat f = Stored();
    // Alignment starts right-justified so that types setting left alignment can be told apart; the
    // password character starts at zero, and only ttPassword must set it to '*'.
    TAlignment alignment = taRightJustify;
    char password = 0;
    ApplyTextTypeDefaults(c.type, f, alignment, password);
    EXPECT_EQ(f.ContainsLetter, c.letters);
    EXPECT_EQ(f.ContainsNumber, c.digits);
    EXPECT_EQ(f.ContainsChinese, c.chinese);
    EXPECT_EQ(f.ContainsExtraChar, c.extra);
    EXPECT_EQ(f.ExtraChar, c.extraChars);
    EXPECT_EQ(f.MaxLength, c.maxLength);
    EXPECT_EQ(f.MinLength, c.minLength);
    EXPECT_EQ(f.IntLength, c.intLength);
    EXPECT_EQ(f.DecLength, c.decLength);
    // Every listed type clears CanBeNegative, even though Stored sets it.
    EXPECT_FALSE(f.CanBeNegative);
    EXPECT_EQ(alignment, c.alignment);
    EXPECT_EQ(password, c.type == ttPassword ? '*' : 0);
  }
  // ttAny leaves everything but the alignment alone.
  TTextFormat f = Stored();
  TAlignment alignment = taRightJustify;
  char password = 0;
  ApplyTextTypeDefaults(ttAny, f, alignment, password);
  EXPECT_EQ(f, Stored());
  EXPECT_EQ(alignment, taLeftJustify);
}

namespace {

// Returns the format a type imposes on a default-constructed format; the alignment and password
// outputs are thrown away.
TTextFormat FormatOf(TTextType type) {
  TTextFormat f;
  TAlignment a;
  char p = 0;
  ApplyTextTypeDefaults(type, f, a, p);
  return f;
}

// One key press: the type, the text before the key, the caret offset, how many characters from the
// caret are selected and will be replaced, the key, and whether AcceptsKey must take it.
struct KeyCase {
  TTextType type;
  const char* text;
  int selStart, selLength;
  char key;
  bool accepted;
};

// Runs each case on its type's default format, with CanBeNegative overridden by the flag, so one
// call can test a whole group of cases with or without negatives.
void ExpectKeys(std::initializer_list<KeyCase> cases, bool negative = false) {
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string(kvtest::TextTypeName(c.type)) + " \"" + c.text + "\" caret " + std::to_string(c.selStart) + " sel " +
                 std::to_string(c.selLength) + " key '" + c.key + "'");
    TTextFormat f = FormatOf(c.type);
    f.CanBeNegative = negative;
    // The key is passed as unsigned char so high bytes such as 0xD6 do not become negative values.
    EXPECT_EQ(AcceptsKey(c.type, f, {c.text, c.selStart, c.selLength}, static_cast<unsigned char>(c.key)), c.accepted);
  }
}

}  // namespace

TEST(TextTypeRules, NumberRuleAgainstCaretAndSelection) {
  // Currency allows 13 integer digits. With "1234567890123" and no selection, a new digit is
  // refused wherever the caret is. Selecting one digit at offset 5 lets the key replace it, so the
  // count stays at 13. With "12.34", caret 5 is after two decimals, so a third decimal is refused,
  // while caret 1 puts the digit into the integer part.
  ExpectKeys({
      {ttCurrency, "1234567890123", 13, 0, '4', false},  // no fourteenth integer digit
      {ttCurrency, "1234567890123", 5, 0, '4', false},
      {ttCurrency, "1234567890123", 5, 1, '4', true},  // a selection is replaced
      {ttCurrency, "1234567890123", 13, 0, '.', true},
      {ttCurrency, "123456789012.", 0, 0, '9', true},
      {ttCurrency, "1234567890123.4", 3, 0, '9', false},
      {ttCurrency, "12.34", 5, 0, '5', false},  // no third decimal
      {ttCurrency, "12.34", 5, 0, '0', false},
      {ttCurrency, "12.34", 4, 1, '5', true},
      {ttCurrency, "12.34", 0, 1, '5', true},
      {ttCurrency, "12.34", 1, 0, '5', true},  // before the point the integer part still has room
      {ttCurrency, "12.3", 4, 0, '5', true},
      {ttCurrency, "12.34", 2, 0, '.', false},  // a second point
      {ttCurrency, "12.34", 2, 1, '.', true},   // the point itself is replaced
      {ttCurrency, "1234", 2, 0, '.', true},
      {ttCurrency, "", 0, 0, '.', true},
      {ttCurrency, "12", 0, 0, '-', false},  // never a minus without CanBeNegative
      {ttCurrency, "", 0, 0, '-', false},
      {ttCurrency, "12", 2, 0, 'a', false},
      {ttCurrency, "12", 2, 0, ',', false},
      {ttCurrency, "12", 2, 0, '\xD6', false},  // first byte of 中
      {ttCurrency, "12", 2, 0, '\b', true},
      {ttInterestRate, "1234", 4, 0, '5', false},
      {ttInterestRate, "1234.123456", 11, 0, '7', true},
      {ttInterestRate, "1234.1234567", 12, 0, '8', false},
      {ttNumber, "123456789012345678", 18, 0, '9', true},  // no limits set: none apply
      {ttNumber, "1.123456789", 11, 0, '1', true},
      {ttInteger, "12", 2, 0, '.', false},  // an integer takes no point
      {ttInteger, "12", 2, 0, '3', true},
  });
  // With negatives allowed, a minus is accepted at either end of "12". Once the text holds a
  // minus, a second one is refused, and no key may go in front of it unless the selection covers
  // it.
  ExpectKeys(
      {
          {ttCurrency, "12", 0, 0, '-', true},
          {ttCurrency, "12", 2, 0, '-', true},
          {ttCurrency, "-12", 0, 0, '-', false},  // a second minus
          {ttCurrency, "-12", 0, 1, '-', true},   // the minus is replaced
          {ttCurrency, "-12", 0, 0, '5', false},  // nothing in front of the minus
          {ttCurrency, "-12", 0, 1, '5', true},
          {ttCurrency, "-12", 1, 0, '5', true},
          {ttCurrency, "-12", 0, 0, '.', false},
          {ttCurrency, "-12", 0, 1, '.', true},
          {ttCurrency, "-12", 3, 0, '.', true},
          {ttCurrency, "-1234567890123", 14, 0, '1', false},  // the minus is no digit
      },
      true);
}

TEST(TextTypeRules, CharacterRulesByType) {
  // Character classes for each type, tested on an empty text so no length rule can interfere; the
  // extra sets from the defaults decide which punctuation passes, such as '*' and '-' for
  // ttAccountNo but not a space.
  ExpectKeys({
      {ttDigit, "", 0, 0, '5', true},
      {ttDigit, "", 0, 0, 'a', false},
      {ttDigit, "", 0, 0, '\xD6', false},
      {ttAccountNo, "", 0, 0, '*', true},
      {ttAccountNo, "", 0, 0, '-', true},
      {ttAccountNo, "", 0, 0, 'Z', true},
      {ttAccountNo, "", 0, 0, '9', true},
      {ttAccountNo, "", 0, 0, ' ', false},
      {ttAccountNo, "", 0, 0, '\xD6', false},
      {ttEmail, "", 0, 0, '@', true},
      {ttEmail, "", 0, 0, '_', true},
      {ttEmail, "", 0, 0, '\xD6', true},
      {ttEmail, "", 0, 0, ' ', false},
      {ttEmail, "", 0, 0, '#', false},
      {ttSwift, "", 0, 0, ' ', true},
      {ttSwift, "", 0, 0, '\'', true},
      {ttSwift, "", 0, 0, '+', true},
      {ttSwift, "", 0, 0, '_', false},
      {ttSwift, "", 0, 0, '\xD6', false},
      {ttCltnbr, "", 0, 0, 'a', true},
      {ttCltnbr, "", 0, 0, '-', false},
      {ttDate, "", 0, 0, '-', false},
      {ttTime, "", 0, 0, ':', false},
      {ttTelephone, "", 0, 0, '-', false},
      {ttPassword, "", 0, 0, 'a', false},
      {ttMobilePhone, "", 0, 0, '1', true},
      {ttAny, "", 0, 0, '~', true},
      {ttAny, "", 0, 0, '\xD6', true},
      {ttBankName, "", 0, 0, '\xD6', true},
      {ttBankName, "", 0, 0, '#', true},
      {ttDate, "", 0, 0, '\x01', true},  // control characters always pass
      {ttDate, "", 0, 0, '\x1F', true},
  });
}

TEST(TextTypeRules, StringRuleFollowsTheFormat) {
  struct Case {
    bool letters, digits, chinese, extra;
    const char* extraChars;
    char key;
    bool accepted;
  } cases[] = {
      {true, true, true, false, "", 'a', true},      {false, true, true, false, "", 'a', false},
      {true, false, true, false, "", '1', false},    {true, true, false, false, "", '\xD6', false},
      {true, true, true, false, "", '\xD6', true},   {true, true, true, false, " ", ' ', false},
      {true, true, true, true, " ", ' ', true},      {true, true, true, true, "", ' ', false},
      {false, false, false, true, "()", ')', true},  {false, false, false, true, "()", '(', true},
  };
  // For ttString only the format flags decide: the extra set counts only when ContainsExtraChar is
  // on, and the empty edit state means no length limit takes part.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("key '") + c.key + "' extra \"" + c.extraChars + "\"");
    TTextFormat f;
    f.ContainsLetter = c.letters;
    f.ContainsNumber = c.digits;
    f.ContainsChinese = c.chinese;
    f.ContainsExtraChar = c.extra;
    f.ExtraChar = c.extraChars;
    EXPECT_EQ(AcceptsKey(ttString, f, {}, static_cast<unsigned char>(c.key)), c.accepted);
  }
}

// Each type with a value check has one passing and one failing value with its error code. The
// types without a check accept anything, even values their key rules would refuse, such as "12a"
// for ttDigit.
TEST(TextTypeRules, ValueChecksByType) {
  struct Case {
    TTextType type;
    const char* value;
    const char* code;
  } cases[] = {
      {ttCurrency, "1234.5", ""},          {ttCurrency, "1.234", "BLPUB03"},
      {ttAccountNo, "6225-**-88", ""},      {ttAccountNo, "6225 88", "BLPUB14"},
      {ttInterestRate, "5.31", ""},        {ttInterestRate, "12345", "BLPUB17"},
      {ttDateTime, "20090228120000", ""},  {ttDateTime, "2009022812", "BLPUB16"},
      {ttDate, "20090228", ""},            {ttDate, "20090229", "BLPUB04"},
      {ttTime, "120000", ""},              {ttTime, "126000", "BLPUB05"},
      {ttPassword, "20481937", ""},        {ttPassword, "1234", "BLPUB18"},
      {ttMobilePhone, "13912345678", ""},  {ttMobilePhone, "1391234", "BLPUB09"},
      {ttEmail, "a@b.cn", ""},             {ttEmail, "ab.cn", "BLPUB11"},
      {ttBankName, "招商银行", ""},        {ttBankName, "招商", "BLPUB12"},
      {ttString, "anything <>", ""},       {ttDigit, "12a", ""},
      {ttInteger, "1.5", ""},              {ttTelephone, "x", ""},
      {ttSwift, "_", ""},                  {ttCltnbr, "1", ""},
      {ttAny, "", ""},                     {ttNumber, "1.2.3", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(kvtest::TextTypeName(c.type)) + " \"" + c.value + "\"");
    QLString code;
    // The result and the code must agree: true comes with an empty code, false with the type's
    // code.
    EXPECT_EQ(CheckTypedValue(c.type, c.value, code), *c.code == '\0');
    EXPECT_EQ(code, c.code);
    // HasValueCheck must be false for exactly the eight types whose rows pass any value.
    EXPECT_EQ(HasValueCheck(c.type), c.type != ttString && c.type != ttDigit && c.type != ttInteger &&
                                         c.type != ttTelephone && c.type != ttSwift && c.type != ttCltnbr &&
                                         c.type != ttAny && c.type != ttNumber);
  }
}
