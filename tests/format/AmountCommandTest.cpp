// kvtool amount runs as a separate process here, as support staff use it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "core/CodePage.h"
#include "tests/support/KvToolRun.h"

namespace {

using Result = kvtest::KvToolResult;

// Every call is prefixed with the "amount" subcommand, so each test names only the function and
// its operands; the result's status, out and err fields are what the tests compare.
Result Kvtool(std::initializer_list<std::string> args) {
  std::vector<std::string> words{"amount"};
  words.insert(words.end(), args.begin(), args.end());
  return kvtest::RunKvtool(words);
}

// A u8 literal is a char8_t array in C++20 and does not convert to std::string on its own; the
// cast lets the expected words sit in the std::string fields of the rows.
const char* Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Each row is one run and its exact stdout, trailing newline included.
TEST(KvToolAmount, RunsConversionsByName) {
  struct Row {
    std::initializer_list<std::string> args;
    std::string out;
  } rows[] = {
      {{"CurrencyToAs400", "-123.40"}, "00000000001234}\n"},
      {{"As400ToStrF", "00000001234567}"}, "-123,456.70\n"},
      {{"AmountToUpcase", "12.05"}, Utf8(u8"壹拾贰元零伍分\n")},
      {{"AmountToUpcase", "-30000.20", "--big5"}, Utf8(u8"負參萬元貳角\n")},
      {{"As400ToUpcase", "000000000000000", "32"}, Utf8(u8"零美元整\n")},
      {{"DateToUpcase", "20091215"}, Utf8(u8"贰零零玖年拾贰月拾伍日\n")},
      {{"CheckSum", "A"}, "0 0 0 A0\n"},
      {{"CheckSum", Utf8(u8"中")}, "0 0 0!\\xA60\n"},  // GBK bytes, non-ASCII shown escaped
      {{"FormatINRT", "3.25"}, "3.25%\n"},
  };
  for (const Row& row : rows) {
    // All rows share one loop, so the function name in the first argument labels a failure.
    SCOPED_TRACE(*row.args.begin());
    Result r = Kvtool(row.args);
    // The run's stderr is streamed with a failing status, so the reason shows in the test log.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, row.out);
  }
}

// Usage errors are expected to exit with 2: an unknown name, a wrong argument count, no function
// at all, or a flag that is not understood. An operand the function rejects exits with 1 instead.
TEST(KvToolAmount, WrongUsageAndBadInput) {
  Result unknown = Kvtool({"AmountToWords", "1"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("unknown function 'AmountToWords'"), std::string::npos) << unknown.err;

  Result count = Kvtool({"CurrencyToAs400", "1", "2"});
  EXPECT_EQ(count.status, 2);
  EXPECT_NE(count.err.find("CurrencyToAs400 takes AMOUNT"), std::string::npos) << count.err;

  Result none = Kvtool({});
  EXPECT_EQ(none.status, 2);

  Result flag = Kvtool({"DisplayDate", "20090305", "maybe"});
  EXPECT_EQ(flag.status, 2);

  // Fourteen integer digits do not fit the field, so stdout must stay empty and only stderr
  // explains.
  Result bad = Kvtool({"CurrencyToAs400", "12345678901234"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "");
  EXPECT_NE(bad.err.find("is not a valid AMOUNT"), std::string::npos) << bad.err;
}

}  // namespace
