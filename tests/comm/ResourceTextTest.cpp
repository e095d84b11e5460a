/*
 * Tests the resource-text helpers against the fake resource library, scripting the fake's maps and
 * flags before each call. GetMessageText asks the library only for text shaped like a message
 * code. GetMappedString's result depends on the current character set. The code-page conversions
 * give an empty string when the library fails or is missing.
 */
#include <gtest/gtest.h>

#include "comm/ResourceText.h"
#include "core/CodePage.h"
#include "core/TException.h"
#include "tests/comm/CommTestSupport.h"

// A code is seven bytes, optionally followed by a blank and parameters. "BLAPI0" (six bytes) and
// "BLAPI06x" (no blank) are not looked up. An unknown code is looked up but comes back unchanged.
TEST_F(CommTest, MessageLookupOnlyForCodes) {
  fake_->messages["BLAPI06"] = "账户信息查询失败";
  fake_->messages["APCHK01  ;金额"] = "金额不能为空";
  struct Row {
    const char* label;
    QLString text;
    QLString shown;
    bool asked;
  } rows[] = {
      {"code", "BLAPI06", "账户信息查询失败", true},
      {"code with parameters", "APCHK01  ;金额", "金额不能为空", true},
      {"shorter than a code", "BLAPI0", "BLAPI0", false},
      {"no blank after seven bytes", "BLAPI06x", "BLAPI06x", false},
      {"unknown code", "BLXXX01", "BLXXX01", true},
      {"Chinese text of more bytes", "账户不存在", "账户不存在", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    fake_->messageLookups.clear();
    EXPECT_EQ(GetMessageText(row.text), row.shown);
    EXPECT_EQ(!fake_->messageLookups.empty(), row.asked);
  }
  // The second argument reaches the library as a flag, which the fake records in messageFlags.
  GetMessageText("BLAPI06", 1);
  EXPECT_EQ(fake_->messageFlags.back(), 1);
}

// Under 936 the text stays as it is, even though a mapping exists. Under 437 the mapping is used
// when present. Under 950 unmapped text is converted to Big5.
TEST_F(CommTest, MappedStringsFollowTheCharacterSet) {
  fake_->mapped["付款"] = "Payment";
  struct Row {
    const char* label;
    int charset;
    QLString text;
    QLString shown;
  } rows[] = {
      {"simplified Chinese unchanged", 936, "付款", "付款"},
      {"English mapping", 437, "付款", "Payment"},
      {"English without mapping", 437, "成功", "成功"},
      {"Big5 without mapping is converted", 950, "成功", GbkToBig5("成功")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    fake_->charset = row.charset;
    EXPECT_EQ(GetMappedString(row.text), row.shown);
  }
}

TEST_F(CommTest, ConversionsAndWindowTexts) {
  EXPECT_EQ(GB2Big5("中文"), GbkToBig5("中文"));
  EXPECT_EQ(Big52GB(GbkToBig5("中文")), "中文");
  fake_->conversionFails = true;
  EXPECT_EQ(GB2Big5("中文"), "");
  // With no resource library, conversions give an empty string and GetCurrentCharset raises; the
  // pointer is restored before the next check.
  Globals().Ldb = nullptr;
  EXPECT_EQ(Big52GB("x"), "");
  EXPECT_THROW(GetCurrentCharset(), TException);
  Globals().Ldb = ldb_.get();

  // GetVCLString hands back the library's records for a form name, each with content, control and
  // property keys.
  QLPropertyVector texts = GetVCLString("TPaymentFrm");
  EXPECT_EQ(texts, (QLPropertyVector{
                       {{"content", "words"}, {"control", "lblTPaymentFrm"}, {"property", "Caption"}}}));
}
