/*
 * Tests conversion between GBK, Big5 and UTF-8: ConvertCodePage with its bool result and optional
 * error text, the throwing wrappers that raise TException with the same text, IsValidText, and
 * GbkToTraditionalBig5. Every successful conversion is also checked in reverse. On failure the
 * output string must keep its old contents. Error texts give the byte offset where the input went
 * wrong, pinned here for lead bytes at the end, bad trail bytes and malformed UTF-8. Other tests
 * cover empty input, input of about a megabyte, several threads converting at once, and random
 * byte mixes on which the validity check must agree with the conversion.
 */
#include "core/CodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <random>
#include <thread>
#include <vector>

#include "core/TException.h"

namespace {

// Literals in this file are GBK (the test is compiled like the module); the
// UTF-8 and Big5 forms are spelled out as bytes.
const std::string kGbkZhongWen = "中文";                      // D6D0 CEC4
const std::string kUtf8ZhongWen = "\xE4\xB8\xAD\xE6\x96\x87";  // 中文
const std::string kBig5ZhongWen = "\xA4\xA4\xA4\xE5";          // 中文

// Calls a throwing converter and returns the exception's message, or a marker text when it returns
// normally, so the comparison fails visibly.
std::string ThrownText(QLString (*convert)(std::string_view), std::string_view text) {
  try {
    convert(text);
  } catch (const TException& e) {
    return e.Message;
  }
  return "(no exception)";
}

}  // namespace

TEST(CodePage, GbkLiteralsAreWhatTheTestsAssume) {
  // Guards the tests below: if this file's literals were not read as GBK they would hold other
  // bytes, and every comparison that uses them would be meaningless.
  EXPECT_EQ(kGbkZhongWen, "\xD6\xD0\xCE\xC4");
}

TEST(CodePage, ConvertsChineseBetweenAllThree) {
  struct Row {
    const char* label;
    std::string text;
    CodePage from;
    CodePage to;
    std::string expected;
  };
  const std::vector<Row> rows = {
      {"GBK to UTF-8", "付款 ABC 123", CodePage::Gbk, CodePage::Utf8,
       "\xE4\xBB\x98\xE6\xAC\xBE ABC 123"},
      {"UTF-8 to GBK", kUtf8ZhongWen, CodePage::Utf8, CodePage::Gbk, kGbkZhongWen},
      {"GBK to Big5", kGbkZhongWen, CodePage::Gbk, CodePage::Big5, kBig5ZhongWen},
      {"Big5 to GBK", kBig5ZhongWen, CodePage::Big5, CodePage::Gbk, kGbkZhongWen},
      {"Big5 to UTF-8", kBig5ZhongWen, CodePage::Big5, CodePage::Utf8, kUtf8ZhongWen},
      {"UTF-8 to Big5", kUtf8ZhongWen, CodePage::Utf8, CodePage::Big5, kBig5ZhongWen},
      // The traditional form of a character converts to its GBK code, which
      // GBK has besides the simplified one.
      {"traditional GBK to Big5", "銀行", CodePage::Gbk, CodePage::Big5, "\xBB\xC8\xA6\xE6"},
      // 0x80 is the euro sign in code page 936.
      {"euro sign", "\x80", CodePage::Gbk, CodePage::Utf8, "\xE2\x82\xAC"},
      {"control bytes pass", std::string("a\r\n\0b", 5), CodePage::Gbk, CodePage::Utf8,
       std::string("a\r\n\0b", 5)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // The output starts non-empty to show that a conversion replaces it rather than appending to
    // it.
    std::string out = "old";
    ASSERT_TRUE(ConvertCodePage(row.text, row.from, row.to, out));
    EXPECT_EQ(out, row.expected);
    std::string back;
    // Converting back must give the input byte for byte, including the embedded zero byte in the
    // last row.
    ASSERT_TRUE(ConvertCodePage(out, row.to, row.from, back));
    EXPECT_EQ(back, row.text);
  }
}

TEST(CodePage, ThrowingFormsConvert) {
  EXPECT_EQ(GbkToUtf8(kGbkZhongWen), kUtf8ZhongWen);
  EXPECT_EQ(Utf8ToGbk(kUtf8ZhongWen), kGbkZhongWen);
  EXPECT_EQ(GbkToBig5(kGbkZhongWen), kBig5ZhongWen);
  EXPECT_EQ(Big5ToGbk(kBig5ZhongWen), kGbkZhongWen);
}

TEST(CodePage, RefusesBadTextAndLeavesOutputAlone) {
  struct Row {
    const char* label;
    std::string text;
    CodePage from;
    CodePage to;
    std::string error;
  };
  const std::vector<Row> rows = {
      {"GBK lone lead byte at the end", "ab中\xD6", CodePage::Gbk, CodePage::Utf8, "invalid GBK text at byte 4"},
      {"GBK bad trail byte", "ab\x81\x20xy", CodePage::Gbk, CodePage::Utf8, "invalid GBK text at byte 2"},
      {"GBK byte FF", "\xFF", CodePage::Gbk, CodePage::Big5, "invalid GBK text at byte 0"},
      {"Big5 lone lead byte at the end", kBig5ZhongWen + "\xA4", CodePage::Big5, CodePage::Gbk,
       "invalid Big5 text at byte 4"},
      {"Big5 bad trail byte", "\xA4\x20", CodePage::Big5, CodePage::Gbk, "invalid Big5 text at byte 0"},
      {"UTF-8 stray continuation byte", "abc\x80", CodePage::Utf8, CodePage::Gbk, "invalid UTF-8 text at byte 3"},
      {"UTF-8 overlong form", "0123456789ab\xC0\xAF", CodePage::Utf8, CodePage::Gbk,
       "invalid UTF-8 text at byte 12"},
      {"UTF-8 surrogate", "\xED\xA0\x80", CodePage::Utf8, CodePage::Big5, "invalid UTF-8 text at byte 0"},
      {"UTF-8 cut at the end", kUtf8ZhongWen + "\xE4\xB8", CodePage::Utf8, CodePage::Gbk,
       "invalid UTF-8 text at byte 6"},
      // Simplified characters that Big5 lacks: "这" and "们".
      {"simplified without Big5", "中这", CodePage::Gbk, CodePage::Big5, "GBK text at byte 2 has no Big5 equivalent"},
      {"simplified from UTF-8", "x\xE4\xBB\xAC", CodePage::Utf8, CodePage::Big5,
       "UTF-8 text at byte 1 has no Big5 equivalent"},
      {"emoji has no GBK", "ok\xF0\x9F\x98\x80", CodePage::Utf8, CodePage::Gbk,
       "UTF-8 text at byte 2 has no GBK equivalent"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Both overloads run on the same buffer, first the one without an error string, then the one
    // that fills it.
    std::string out = "untouched";
    std::string error;
    EXPECT_FALSE(ConvertCodePage(row.text, row.from, row.to, out));
    EXPECT_FALSE(ConvertCodePage(row.text, row.from, row.to, out, error));
    // Neither failed call may change the output.
    EXPECT_EQ(out, "untouched");
    EXPECT_EQ(error, row.error);
  }
}

TEST(CodePage, ThrowingFormsNameTheOffset) {
  EXPECT_EQ(ThrownText(&GbkToUtf8, "ab\xD6"), "invalid GBK text at byte 2");
  EXPECT_EQ(ThrownText(&Utf8ToGbk, "0123456789ab\xFF"), "invalid UTF-8 text at byte 12");
  EXPECT_EQ(ThrownText(&GbkToBig5, "这"), "GBK text at byte 0 has no Big5 equivalent");
  EXPECT_EQ(ThrownText(&Big5ToGbk, "\xA4"), "invalid Big5 text at byte 0");
}

TEST(CodePage, EmptyTextConvertsToEmpty) {
  for (CodePage from : {CodePage::Gbk, CodePage::Big5, CodePage::Utf8}) {
    for (CodePage to : {CodePage::Gbk, CodePage::Big5, CodePage::Utf8}) {
      SCOPED_TRACE(std::string(CodePageName(from)) + " to " + CodePageName(to));
      std::string out = "old";
      EXPECT_TRUE(ConvertCodePage("", from, to, out));
      EXPECT_EQ(out, "");
    }
  }
  EXPECT_EQ(GbkToUtf8(""), "");
}

TEST(CodePage, LargeTextConvertsWhole) {
  // 1 MB of mixed text; the UTF-8 form is longer than the first output
  // buffer guess, so the buffer has to grow without losing anything.
  std::string gbk;
  while (gbk.size() < (1u << 20)) gbk += "付款金额 123.45;";
  std::string utf8;
  ASSERT_TRUE(ConvertCodePage(gbk, CodePage::Gbk, CodePage::Utf8, utf8));
  EXPECT_GT(utf8.size(), gbk.size());
  std::string back;
  ASSERT_TRUE(ConvertCodePage(utf8, CodePage::Utf8, CodePage::Gbk, back));
  EXPECT_EQ(back, gbk);

  // A bad byte at the very end of a large text is still found.
  std::string bad = gbk + "\xD6";
  std::string error;
  EXPECT_FALSE(ConvertCodePage(bad, CodePage::Gbk, CodePage::Utf8, utf8, error));
  // The offset equals gbk.size() because the lone lead byte sits directly after the valid text.
  EXPECT_EQ(error, "invalid GBK text at byte " + std::to_string(gbk.size()));
}

TEST(CodePage, ConvertsFromManyThreadsAtOnce) {
  // Each thread has its own converter; a shared one would mix shift state
  // and buffers.
  std::vector<std::thread> threads;
  // One counter per thread, each written only by its own thread. Odd threads convert to UTF-8 and
  // even ones to Big5, so both targets run at the same time.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 2000; ++i) {
        std::string out;
        if (!ConvertCodePage(kGbkZhongWen, CodePage::Gbk, t % 2 ? CodePage::Utf8 : CodePage::Big5, out) ||
            out != (t % 2 ? kUtf8ZhongWen : kBig5ZhongWen)) {
          ++failures[t];
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(CodePage, TraditionalBig5ForAnOperatorInTaiwan) {
  struct Row {
    const char* label;
    std::string gbk;
    std::string big5;
  };
  // The expected Big5 is built by converting traditional GBK literals with GbkToBig5, so these
  // rows also depend on that conversion.
  const Row rows[] = {
      {"simplified characters take their traditional forms", "经办账户查询", GbkToBig5("經辦賬戶查詢")},
      {"traditional characters stay", "經辦 資金", GbkToBig5("經辦 資金")},
      {"ASCII and markup pass", "<ERRMSG>付款 100.00 元</ERRMSG>", GbkToBig5("<ERRMSG>付款 100.00 元</ERRMSG>")},
      {"Taiwan forms", "为台湾", GbkToBig5("為臺灣")},
      {"a character without a Big5 form becomes a question mark", "あ号", "?" + GbkToBig5("號")},
      {"empty", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    std::string out = "untouched";
    std::string error;
    EXPECT_TRUE(GbkToTraditionalBig5(row.gbk, out, error)) << error;
    EXPECT_EQ(out, row.big5);
  }

  std::string out = "untouched";
  std::string error;
  // Invalid GBK still fails and leaves the output alone; a character that only lacks a Big5 form
  // becomes '?' instead.
  EXPECT_FALSE(GbkToTraditionalBig5("ab\xD6", out, error));
  EXPECT_EQ(out, "untouched");
  EXPECT_EQ(error, "invalid GBK text at byte 2");
}

// The quick check of a file's code page must answer as the conversion does,
// on texts full of lead bytes, cut pairs, the euro byte 0x80, 0xFF and ASCII
// between them.
TEST(CodePage, ValidityCheckAgreesWithTheConversion) {
  // A fixed seed makes any failing text reproducible, and the failure message prints it.
  std::mt19937 rng(5);
  const unsigned char bytes[] = {0x00, 0x0A, 0x30, 0x3F, 0x40, 0x41, 0x5B, 0x7E, 0x7F, 0x80, 0x81, 0xA1,
                                 0xA3, 0xA4, 0xB7, 0xC6, 0xD6, 0xF9, 0xFE, 0xFF, 0xD0, 0xCE, 0xC4, 0x61};
  // Texts of up to 39 bytes are drawn from a small byte set, so lead and trail bytes meet often;
  // conversion to UTF-8 gives the answer IsValidText must match.
  for (CodePage page : {CodePage::Gbk, CodePage::Big5}) {
    for (int i = 0; i < 20000; ++i) {
      std::string text;
      size_t n = rng() % 40;
      for (size_t k = 0; k < n; ++k) text.push_back(static_cast<char>(bytes[rng() % sizeof bytes]));
      std::string out;
      ASSERT_EQ(IsValidText(text, page), ConvertCodePage(text, page, CodePage::Utf8, out))
          << CodePageName(page) << " " << ::testing::PrintToString(text);
    }
  }
}
