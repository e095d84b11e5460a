#include "controls/MessagePool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "controls/LanguageType.h"
#include "core/CodePage.h"

namespace {

// The codes the pool answers, found by asking for every number of its
// two families, so the test follows the table instead of copying it.
std::vector<std::string> CodesInPool() {
  std::vector<std::string> codes;
  for (const char* family : {"FMCOM", "QLCOM"}) {
    for (int n = 1; n <= 99; ++n) {
      char code[8];
      std::snprintf(code, sizeof code, "%s%02d", family, n);
      if (!GetMessage(code, ltGB).empty()) codes.push_back(code);
    }
  }
  return codes;
}

}  // namespace

TEST(MessagePool, EveryCodeInEveryLanguage) {
  const std::vector<std::string> codes = CodesInPool();
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(static_cast<int>(codes.size()), MessagePoolSize()) << "a code outside FMCOM01..99 and QLCOM01..99 or one without its GB text";
  for (const std::string& code : codes) {
    SCOPED_TRACE(code);
    const QLString gb = GetMessage(code, ltGB);
    const QLString english = GetMessage(code, ltAnsi);
    const QLString big5 = GetMessage(code, ltBIG);
    EXPECT_FALSE(english.empty());
    EXPECT_FALSE(big5.empty());
    // English texts are plain ASCII: an operator's English screen shows no
    // Chinese and no code-page bytes.
    for (unsigned char c : english) EXPECT_LT(c, 0x80) << std::string(english);
    // The Big5 text is valid Big5 that survives the round trip through
    // iconv, character for character as long as the GB text.
    const QLString asGbk = Big5ToGbk(big5);
    EXPECT_FALSE(asGbk.empty());
    EXPECT_EQ(GbkToBig5(asGbk), big5);
    EXPECT_EQ(big5.size(), gb.size());
    // A text with a count keeps it in every language.
    const bool counts = gb.find("%d") != QLString::npos;
    EXPECT_EQ(english.find("%d") != QLString::npos, counts);
    EXPECT_EQ(big5.find("%d") != QLString::npos, counts);
  }
}

TEST(MessagePool, CountsTheStatusLineShowsInEachLanguage) {
  struct Row {
    const char* code;
    const char* simplified;
    const char* traditional;  // compiled to GBK here; the pool holds it in Big5
    const char* english;
  };
  const Row rows[] = {
      {"FMCOM31", "选中 %d 笔（笔数/金额）", "選中 %d 筆（筆數/金額）", "Checked %d records(records/amount)"},
      {"FMCOM32", "共 %d 笔", "共 %d 筆", "Total %d records"},
      {"FMCOM03", "金额格式错误！只允许数字，整数部分最多13位，小数部分两位",
       "金額格式錯誤！只允許數字，整數部分最多13位，小數部分兩位",
       "Amount format error! Only digits are allowed, 13 digits for the integer part, and 2 digits for the fraction part"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(GetMessage(row.code, ltGB), row.simplified);
    EXPECT_EQ(Big5ToGbk(GetMessage(row.code, ltBIG)), row.traditional);
    EXPECT_EQ(GetMessage(row.code, ltAnsi), row.english);
  }
}

TEST(MessagePool, TextsAsTheSystemWordsThem) {
  EXPECT_EQ(GetMessage("FMCOM01", ltAnsi), " shall not be empty");
  EXPECT_EQ(GetMessage("FMCOM33", ltAnsi).back(), ' ');
  EXPECT_EQ(GetMessage("FMCOM01", ltBIG), "\xA4\xA3\xAF\xE0\xAC\xB0\xAA\xC5");  // 不能為空 in Big5
  EXPECT_EQ(GetMessage("FMCOM23", ltGB), GetMessage("FMCOM30", ltGB));
  EXPECT_EQ(GetMessage("FMCOM02", ltGB), QLString("姓名有非法字符！不允许出现") + "~`!@#$%^&*()|{}[]:;\"'<>,/?" + "等字符");
  EXPECT_EQ(GetMessage("FMCOM56", ltGB), QLString("复制选中记录(&C)") + std::string(7, ' ') + "Ctrl-X");
}

TEST(MessagePool, UnknownCodesAndLanguages) {
  for (const char* code : {"FMCOM06", "FMCOM10", "FMCOM19", "FMCOM22", "FMCOM70", "BLPUB03", ""}) {
    for (int language : {ltAnsi, ltGB, ltBIG}) {
      SCOPED_TRACE(std::string(code) + " language " + std::to_string(language));
      EXPECT_EQ(GetMessage(code, language), "");
    }
  }
  EXPECT_EQ(GetMessage("FMCOM04", 3), "unknown message code:FMCOM04");
  EXPECT_EQ(GetMessage("FMCOM04", -1), "unknown message code:FMCOM04");
  // An unknown code leaves the known ones alone.
  EXPECT_EQ(GetMessage("FMCOM04", ltGB), "日期格式错误");
}
