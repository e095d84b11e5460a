// kvtool check runs as a separate process here, as support staff and scripts
// use it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/KvToolRun.h"

namespace {

using Result = kvtest::KvToolResult;

// Prepends the check subcommand, so each row names only the function and its arguments; the whole
// list goes to kvtest::RunKvtool, which returns the status and both output streams.
Result Kvtool(const std::vector<std::string>& args) {
  std::vector<std::string> words{"check"};
  words.insert(words.end(), args.begin(), args.end());
  return kvtest::RunKvtool(words);
}

// Gives the bytes of a u8 literal as std::string, so Chinese arguments reach the tool as UTF-8.
std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Builds the trace label with a space after each argument, e.g. {"IsDate","20000229"} gives
// "IsDate 20000229 ".
std::string Joined(const std::vector<std::string>& args) {
  std::string s;
  for (const std::string& a : args) s += a + " ";
  return s;
}

}  // namespace

// Each row pairs a command line with the exact stdout and exit status: a true or ok answer exits
// 0, while false or a BLPUB code exits 1.
TEST(KvToolCheck, AnswersAndExitStatus) {
  struct Row {
    std::vector<std::string> args;
    std::string out;
    int status;
  } rows[] = {
      {{"IsDate", "20000229"}, "true\n", 0},
      {{"IsDate", "20090229"}, "false\n", 1},
      {{"CheckLength", Utf8(u8"中文"), "4", "4"}, "true\n", 0},  // GBK bytes are counted
      {{"IsProvince", Utf8(u8"广西壮族自治区")}, "true\n", 0},
      {{"IsProvince", Utf8(u8"廣西壯族自治區"), "--big5"}, "true\n", 0},
      {{"IsCity", Utf8(u8"市中区")}, "false\n", 1},
      {{"IsAllDigit", ""}, "true\n", 0},
      {{"IsDateA", "2000", "2", "29"}, "true\n", 0},
      {{"CheckAmount", "1.234"}, "BLPUB03\n", 1},
      {{"CheckAmount", "-1234567890123.45"}, "ok\n", 0},
      {{"CheckDateTime", "20090228250000"}, "BLPUB05\n", 1},
      {{"CheckBankName", Utf8(u8"招商银行")}, "ok\n", 0},
      {{"CheckBankName", Utf8(u8"臺灣銀行"), "--big5"}, "ok\n", 0},
      {{"CheckPlace", Utf8(u8"北京市"), Utf8(u8"上海市")}, "BLPUB20\n", 1},
      {{"CheckSimplePasswd", "123456"}, "true\n", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Joined(row.args));
    Result r = Kvtool(row.args);
    // On a status mismatch the tool's stderr is printed, so its own reason shows in the failure.
    EXPECT_EQ(r.status, row.status) << r.err;
    EXPECT_EQ(r.out, row.out);
  }
}

// Usage errors must exit with 2 and print nothing on stdout, whatever the cause: unknown name,
// wrong argument count, a bad number, text with no Big5 form or no arguments at all.
TEST(KvToolCheck, WrongUsageSaysWhyAndExitsWithTwo) {
  struct Row {
    std::vector<std::string> args;
    std::string error;
  } rows[] = {
      {{"IsDat", "20000229"}, "unknown function 'IsDat'"},
      {{"IsDate"}, "IsDate takes VALUE (0 arguments given)"},
      {{"IsDate", "1", "2"}, "IsDate takes VALUE (2 arguments given)"},
      {{"CheckLength", "abc", "x", "3"}, "'x' is not a non-negative number"},
      {{"CheckPlace", Utf8(u8"北京市")}, "CheckPlace takes PROVINCE CITY (1 argument given)"},
      {{"IsProvince", Utf8(u8"广西壮族自治区"), "--big5"}, "argument 1"},  // 区 has no Big5 form
      {{}, "usage: kvtool check"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Joined(row.args));
    Result r = Kvtool(row.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // Only a part of stderr must appear, so wording around it may change without breaking the row.
    EXPECT_NE(r.err.find(row.error), std::string::npos) << r.err;
  }
}
