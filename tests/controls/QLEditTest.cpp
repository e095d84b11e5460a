/*
 * Tests the text field. Typed and pasted text is filtered by the field's text type and length
 * limit, and the caret and selection are kept on whole two-byte Chinese characters. Leaving the
 * field trims, checks and reformats its text. On failure the field keeps the text as typed, keeps
 * focus and reports a pool code with its text in the field's language. The message goes to the
 * sink given by SetMessageSink and is also kept as LastMessage, even without a sink. The last test
 * routes it through a headless window system as an error box.
 */
#include "controls/QLEdit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/MessagePool.h"
#include "controls/WindowMessageSink.h"
#include "platform/HeadlessWindowSystem.h"
#include "tests/support/TestHelpers.h"

namespace {

// Keeps every message shown, so the tests can count them and compare their text.
class RecordingSink : public TMessageSink {
 public:
  void ShowMessage(const QLString& text) override { messages.push_back(text); }
  std::vector<QLString> messages;
};

}  // namespace

TEST(QLEdit, TypingWithCaretSelectionAndChineseText) {
  // Each case sets a type and start text, places the selection, types the keys and checks the
  // display. Offsets are in bytes and each Chinese character spans two, so a start text of two
  // characters ends at 4 and offset 2 lies between the characters.
  struct Case {
    TTextType type;
    const char* text;
    int selStart, selLength;
    const char* keys;
    const char* expected;
    int maxLength;  // -1 keeps the type's default
  } cases[] = {
      {ttString, "", 0, 0, "深圳分行", "深圳分行", -1},
      {ttString, "张三", 2, 0, "李", "张李三", -1},
      {ttString, "张三", 0, 2, "李", "李三", -1},
      {ttString, "张三", 1, 0, "李", "李张三", -1},  // a caret inside 张 stands before it
      {ttString, "张三", 4, 0, "\b", "张", -1},     // backspace takes the whole character
      {ttString, "张三", 0, 4, "\b", "", -1},
      {ttString, "", 0, 0, "a b", "ab", -1},  // no blank without an extra character
      {ttString, "", 0, 0, "中文ab", "中文", 4},
      {ttString, "ab", 2, 0, "中", "ab", 3},  // a Chinese character is never cut in half
      {ttString, "ab", 2, 0, "c中", "abc", 3},
      {ttDigit, "", 0, 0, "1a2中3", "123", -1},
      {ttEmail, "", 0, 0, "张三@银行.cn", "张三@银行.cn", -1},
      {ttAccountNo, "", 0, 0, "6225-88*1 中", "6225-88*1", -1},
      {ttDate, "", 0, 0, "2009-02-28", "20090228", -1},
      {ttDate, "20090228", 8, 0, "1", "20090228", -1},  // MaxLength 8
      {ttCurrency, "", 0, 0, "12345678901234", "1234567890123", -1},
      {ttCurrency, "", 0, 0, "12.345", "12.34", -1},
      {ttCurrency, "", 0, 0, "-1.2.3", "1.23", -1},
      {ttCurrency, "12.34", 2, 0, "5", "125.34", -1},
      {ttInteger, "", 0, 0, "1.5", "15", -1},
      {ttSwift, "", 0, 0, "PAY/INV 1_2", "PAY/INV 12", -1},
      {ttCltnbr, "", 0, 0, "ab-12", "ab12", -1},
  };
  // Typing filters key by key rather than all or nothing. ttCurrency stops at 13 integer digits
  // and 2 decimals, drops '-' without CanBeNegative and drops a second point. ttDate keeps only
  // digits, up to 8.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(kvtest::TextTypeName(c.type)) + " \"" + c.text + "\" + \"" + c.keys + "\"");
    TQLEdit field;
    field.SetTextType(c.type);
    if (c.maxLength >= 0) field.TextFormat().MaxLength = c.maxLength;
    field.SetText(c.text);
    field.SetSelection(c.selStart, c.selLength);
    field.Type(c.keys);
    EXPECT_EQ(field.DisplayText(), c.expected);
  }
}

TEST(QLEdit, CaretFollowsTypingAndStaysOnCharacterStarts) {
  TQLEdit field;
  field.SetText("张三");
  // SetText puts the caret at the end, byte 4.
  EXPECT_EQ(field.SelStart(), 4);
  field.SetSelection(1, 2);  // inside 张 .. inside 三: both characters
  // The selection widens to cover both whole characters: the start moves back to 0 and the length
  // grows to 4.
  EXPECT_EQ(field.SelStart(), 0);
  EXPECT_EQ(field.SelLength(), 4);
  field.SetSelection(2, 0);
  EXPECT_TRUE(field.KeyPress("李"));
  EXPECT_EQ(field.SelStart(), 4);
  // '<' is refused for the default type, and the text keeps the character inserted just before.
  EXPECT_FALSE(field.KeyPress("<"));
  EXPECT_EQ(field.DisplayText(), "张李三");
  // A read-only field refuses every key.
  field.SetReadOnly(true);
  EXPECT_FALSE(field.KeyPress("王"));
  EXPECT_EQ(field.DisplayText(), "张李三");
}

TEST(QLEdit, Pasting) {
  // Unlike typing, a paste is all or nothing: if any character is refused or the result breaks the
  // format, nothing is inserted. Only text up to the first line break is taken, except for
  // ttSwift, which keeps its lines.
  struct Case {
    TTextType type;
    const char* text;
    int selStart, selLength;
    const char* clipboard;
    bool pasted;
    const char* expected;
  } cases[] = {
      {ttDigit, "", 0, 0, "12a", false, ""},
      {ttDigit, "9", 1, 0, "123", true, "9123"},
      {ttString, "", 0, 0, "深圳市分行", true, "深圳市分行"},
      {ttString, "分行", 0, 0, "深圳", true, "深圳分行"},
      {ttString, "", 0, 0, "深圳 分行", false, ""},
      {ttString, "", 0, 0, "a\tb", false, ""},
      {ttString, "", 0, 0, "深圳\r\n第二行", true, "深圳"},  // the first line of a copied cell
      {ttCurrency, "", 0, 0, "1234567890123", true, "1234567890123"},
      {ttCurrency, "", 0, 0, "12345678901234", false, ""},
      {ttCurrency, "", 0, 0, "12.345", false, ""},
      {ttCurrency, "", 0, 0, "1,234", false, ""},
      {ttCurrency, "12.34", 3, 2, "56", true, "12.56"},
      {ttCurrency, "12", 2, 0, ".5", true, "12.5"},
      {ttInteger, "", 0, 0, "12.5", false, ""},
      {ttInteger, "", 0, 0, "125", true, "125"},
      {ttBankName, "", 0, 0, "招商银行深圳分行", true, "招商银行深圳分行"},
      {ttBankName, "", 0, 0, "招商", false, ""},
      {ttSwift, "", 0, 0, "LINE 1\r\nLINE 2", true, "LINE 1\r\nLINE 2"},
      {ttSwift, "", 0, 0, "货款", false, ""},
      {ttAccountNo, "", 0, 0, "6225 8888", false, ""},
      {ttAccountNo, "", 0, 0, "622588\r\n", true, "622588"},
      {ttMobilePhone, "", 0, 0, "1391234567812345", false, ""},  // 16 digits, MaxLength 15
      {ttMobilePhone, "", 0, 0, "139123456781234", true, "139123456781234"},
      {ttDate, "", 0, 0, "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(kvtest::TextTypeName(c.type)) + " \"" + c.text + "\" <- \"" + c.clipboard + "\"");
    TQLEdit field;
    field.SetTextType(c.type);
    field.SetText(c.text);
    field.SetSelection(c.selStart, c.selLength);
    EXPECT_EQ(field.Paste(c.clipboard), c.pasted);
    EXPECT_EQ(field.DisplayText(), c.expected);
  }
  // A read-only field refuses the paste and stays empty.
  TQLEdit readOnly;
  readOnly.SetReadOnly(true);
  EXPECT_FALSE(readOnly.Paste("深圳"));
  EXPECT_EQ(readOnly.DisplayText(), "");
}

TEST(QLEdit, LeavingChecksTrimsAndReformats) {
  // On success, money gets grouping and two decimals, and integers lose their leading zeros but
  // keep a single 0. Blank money becomes empty and passes. A failed check leaves the text exactly
  // as given.
  struct Case {
    TTextType type;
    const char* text;
    const char* shownAfter;
    const char* poolCode;  // "" when the check passes
  } cases[] = {
      {ttCurrency, "1234.5", "1,234.50", ""},
      {ttCurrency, " 1234 ", "1,234.00", ""},
      {ttCurrency, "1,234.5", "1,234.50", ""},
      {ttCurrency, "12.", "12.00", ""},
      {ttCurrency, "0.5", "0.50", ""},
      {ttCurrency, "1234567890123.45", "1,234,567,890,123.45", ""},
      {ttCurrency, "", "", ""},
      {ttCurrency, "   ", "", ""},
      {ttCurrency, "1.234", "1.234", "FMCOM03"},
      {ttCurrency, "12345678901234", "12345678901234", "FMCOM03"},
      {ttCurrency, "12a", "12a", "FMCOM03"},
      {ttInteger, "007", "7", ""},
      {ttInteger, "0", "0", ""},
      {ttInteger, "000", "0", ""},
      {ttInteger, " 0012 ", "12", ""},
      {ttString, " 深圳 市 ", "深圳 市", ""},
      {ttString, "<任意>", "<任意>", ""},
      {ttAccountNo, " 6225-88 ", "6225-88", ""},
      {ttAccountNo, "6225 88", "6225 88", "FMCOM14"},
      {ttInterestRate, "5.31", "5.31", ""},
      {ttInterestRate, "12345", "12345", "FMCOM17"},
      {ttDateTime, "20090228235959", "20090228235959", ""},
      {ttDateTime, "20090228", "20090228", "FMCOM16"},
      {ttDate, "20090229", "20090229", "FMCOM04"},
      {ttTime, "250000", "250000", "FMCOM05"},
      {ttPassword, "1234", "1234", "FMCOM18"},
      {ttMobilePhone, "1391234", "1391234", "FMCOM09"},
      {ttEmail, "张三@银行", "张三@银行", "FMCOM11"},
      {ttEmail, "张三@bank.cn", "张三@bank.cn", ""},
      {ttBankName, "招商", "招商", "FMCOM12"},
      {ttBankName, " 招商银行深圳分行", "招商银行深圳分行", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(kvtest::TextTypeName(c.type)) + " \"" + c.text + "\"");
    RecordingSink sink;
    TQLEdit field;
    field.SetTextType(c.type);
    field.SetMessageSink(&sink);
    int exits = 0;
    field.OnExit = [&](TQLEdit&) { ++exits; };
    field.SetText(c.text);
    // Entering first gives the field focus, which a failed Exit keeps.
    field.Enter();
    bool passes = *c.poolCode == '\0';
    EXPECT_EQ(field.Exit(), passes);
    EXPECT_EQ(field.DisplayText(), c.shownAfter);
    EXPECT_EQ(field.Focused(), !passes);
    // OnExit runs only when the check passes.
    EXPECT_EQ(exits, passes ? 1 : 0);
    if (passes) {
      EXPECT_TRUE(sink.messages.empty());
    } else {
      // The message is the pool code, a blank, then the pool's text in the default GB language.
      QLString expected = QLString(c.poolCode) + " " + GetMessage(c.poolCode, ltGB);
      ASSERT_EQ(sink.messages.size(), 1u);
      EXPECT_EQ(sink.messages[0], expected);
      EXPECT_EQ(field.LastMessage(), expected);
    }
  }
}

TEST(QLEdit, FailureMessageInTheFieldsLanguage) {
  struct Case {
    TLanguageType language;
    const char* expected;
  } cases[] = {
      {ltGB, "FMCOM04 日期格式错误"},
      {ltAnsi, "FMCOM04 Date format error"},
      {ltBIG, "FMCOM04 \xA4\xE9\xB4\xC1\xAE\xE6\xA6\xA1\xBF\xF9\xBB\x7E"},  // 日期格式錯誤 in Big5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    RecordingSink sink;
    TQLEdit field;
    field.SetTextType(ttDate);
    field.SetLanguage(c.language);
    field.SetMessageSink(&sink);
    // Month 13 makes the date check fail.
    field.SetText("20091301");
    EXPECT_FALSE(field.Exit());
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], c.expected);
  }
}

TEST(QLEdit, FailedCheckLeavesTheFieldUntouched) {
  RecordingSink sink;
  TQLEdit field;
  field.SetTextType(ttAccountNo);
  field.SetMessageSink(&sink);
  field.SetText(" 6225 88 ");
  int changes = 0;
  field.OnChange = [&](TQLEdit&) { ++changes; };
  // The failed check neither trims the text nor calls OnChange.
  EXPECT_FALSE(field.Exit());
  EXPECT_EQ(field.DisplayText(), " 6225 88 ");  // not even trimmed
  EXPECT_EQ(changes, 0);
  // Without a sink the message is still kept for the window.
  TQLEdit quiet;
  quiet.SetTextType(ttDate);
  quiet.SetText("2009");
  EXPECT_FALSE(quiet.Exit());
  EXPECT_EQ(quiet.LastMessage(), QLString("FMCOM04 ") + GetMessage("FMCOM04", ltGB));
}

TEST(QLEdit, CheckSelfAndValueCheckCode) {
  RecordingSink sink;
  TQLEdit field;
  field.SetTextType(ttMobilePhone);
  field.SetMessageSink(&sink);
  field.SetText("139");
  // ValueCheckCode only reports the failing code for a short mobile number. It shows nothing and
  // does not take focus.
  EXPECT_EQ(field.ValueCheckCode(), "BLPUB09");
  EXPECT_TRUE(sink.messages.empty());  // asking for the code shows nothing
  EXPECT_FALSE(field.Focused());
  // CheckSelf runs the full check, and on failure it shows the message and takes focus.
  EXPECT_FALSE(field.CheckSelf());
  EXPECT_TRUE(field.Focused());
  EXPECT_EQ(sink.messages.size(), 1u);
  field.SetText(" 13912345678 ");
  EXPECT_EQ(field.ValueCheckCode(), "");
  EXPECT_TRUE(field.CheckSelf());
  // When the check passes, CheckSelf trims the text.
  EXPECT_EQ(field.DisplayText(), "13912345678");
  field.SetText("");
  // An empty value reports no failing code.
  EXPECT_EQ(field.ValueCheckCode(), "");
}

TEST(QLEdit, MoneyFieldEditsThePlainAmount) {
  TQLEdit field;
  field.SetTextType(ttCurrency);
  field.SetText("1234.5");
  ASSERT_TRUE(field.Exit());
  EXPECT_EQ(field.DisplayText(), "1,234.50");
  // Text() gives the amount without grouping, while DisplayText gives the grouped form.
  EXPECT_EQ(field.Text(), "1234.50");
  field.Enter();
  // Entering the field shows the plain amount with all 7 bytes selected, so the typing below
  // replaces it.
  EXPECT_EQ(field.DisplayText(), "1234.50");
  EXPECT_EQ(field.SelStart(), 0);
  EXPECT_EQ(field.SelLength(), 7);
  field.Type("99");  // replaces the selected amount
  EXPECT_EQ(field.DisplayText(), "99");
  ASSERT_TRUE(field.Exit());
  EXPECT_EQ(field.DisplayText(), "99.00");
  field.SetText("");
  EXPECT_EQ(field.Text(), "");
}

TEST(QLEdit, NegativeAmountsOnlyWhenAllowed) {
  TQLEdit field;
  field.SetTextType(ttCurrency);
  // Without CanBeNegative both the '-' key and a pasted negative amount are refused.
  EXPECT_FALSE(field.KeyPress("-"));
  EXPECT_FALSE(field.Paste("-5"));
  field.TextFormat().CanBeNegative = true;
  field.Type("-1234.5");
  EXPECT_EQ(field.DisplayText(), "-1234.5");
  ASSERT_TRUE(field.Exit());
  // The negative amount is grouped the same way as a positive one, keeping its sign.
  EXPECT_EQ(field.DisplayText(), "-1,234.50");
  EXPECT_EQ(field.Text(), "-1234.50");
  field.SetText("-0");
  EXPECT_FALSE(field.Exit());  // a negative zero is no amount
}

TEST(QLEdit, AccountFieldAcceptsStarAndMinusByDefault) {
  TQLEdit field;
  field.SetTextType(ttAccountNo);
  EXPECT_TRUE(field.KeyPress("*"));
  EXPECT_TRUE(field.KeyPress("-"));
  // A window narrows it to "-" only, with a length limit.
  field.TextFormat().ExtraChar = "-";
  field.TextFormat().MaxLength = 35;
  // After ExtraChar is narrowed to "-", '*' is refused.
  EXPECT_FALSE(field.KeyPress("*"));
  EXPECT_TRUE(field.KeyPress("-"));
}

TEST(QLEdit, WindowSystemShowsTheFailureAsAnErrorBox) {
  THeadlessWindowSystem windows;
  // The sink turns each message into a message box with this caption, and the headless system
  // records it as an event.
  TWindowMessageSink sink(windows, "支付经办");
  TQLEdit field;
  field.SetTextType(ttEmail);
  field.SetMessageSink(&sink);
  field.SetText("zhangsan");
  EXPECT_FALSE(field.Exit());
  auto events = windows.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Kind, TWindowEventKind::MessageBox);
  EXPECT_EQ(events[0].Text, QLString("FMCOM11 电子邮件格式错误"));
  EXPECT_EQ(events[0].Caption, "支付经办");
  // The box carries the OK button and error icon flags.
  EXPECT_EQ(events[0].Flags, MB_OK | MB_ICONERROR);
}
