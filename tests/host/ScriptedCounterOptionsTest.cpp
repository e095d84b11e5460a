// The command line of kvcounter --headless and where the driver takes a
// demo operator's password from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "host/DemoServer.h"
#include "host/ScriptedCounter.h"
#include "tests/support/TempDir.h"

namespace {

TEST(ScriptedCounterOptionsTest, CommandLines) {
  // Each option takes the next argument as its value. Options may come in any order, as the page
  // size given before --script shows.
  TScriptedCounterOptions o = ParseScriptedCounterArguments(
      {"--script", "a.kvs", "--server", "https://treasury.example:8443", "--install", "/tmp/inst", "--password-file",
       "/run/pw"});
  EXPECT_EQ(o.ScriptPath, "a.kvs");
  EXPECT_EQ(o.ServerUrl, "https://treasury.example:8443");
  EXPECT_EQ(o.InstallDir, "/tmp/inst");
  EXPECT_EQ(o.PasswordFile, "/run/pw");
  EXPECT_EQ(ParseScriptedCounterArguments({"--page-size", "5", "--script", "b.kvs"}).PageSize, 5);
  EXPECT_EQ(ParseScriptedCounterArguments({"--script", "b.kvs", "--language", "zh_TW"}).Language, "zh_TW");

  struct Case {
    std::vector<std::string> Args;
    const char* Says;
  };
  // Each refusal raises std::invalid_argument naming the problem. The cases are a missing
  // --script, an option left without a value, an unknown option, a page size of zero or below, and
  // a language outside the three listed.
  const Case refused[] = {
      {{}, "--script FILE is required"},
      {{"--script"}, "--script needs a value"},
      {{"--script", "a.kvs", "--verbose"}, "unknown option --verbose"},
      {{"--script", "a.kvs", "--page-size", "0"}, "--page-size takes"},
      {{"--script", "a.kvs", "--language", "fr"}, "--language is zh_CN, zh_TW or en"},
      {{"--script", "a.kvs", "--page-size", "-3"}, "--page-size takes"},
      // The page size is the embedded server's; another server keeps its own.
      {{"--script", "a.kvs", "--server", "http://127.0.0.1:8380", "--page-size", "5"}, "embedded demo server only"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.Says);
    try {
      ParseScriptedCounterArguments(c.Args);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
    }
  }
}

TEST(ScriptedCounterOptionsTest, DemoPasswordsComeFromTheSeedFile) {
  const kvtest::TTempDir dir("kv-operators");
  const std::string path = dir / "operators.csv";
  {
    std::ofstream out(path);
    // The seed has a comment line, a header row and CRLF endings. The third row quotes a name
    // holding a comma, and a password holding a comma and doubled quotes that read back as one
    // quote each.
    out << "# demo operators\r\nUSRNBR,USRNAM,CLTNBR,PASSWORD,USRTYP\r\n"
           "K100001,Zhang,K100,first-pw,1\r\nK101001,Wang,K101,second-pw,1\r\n"
           "K102001,\"Li, Si\",K102,\"pw,\"\"3\"\"\",1\r\n";
  }
  EXPECT_EQ(DemoSeedPassword(path, "K101001"), "second-pw");
  EXPECT_EQ(DemoSeedPassword(path, "K100001"), "first-pw");
  // Quoted fields as the server reads them.
  EXPECT_EQ(DemoSeedPassword(path, "K102001"), "pw,\"3\"");
  // An unknown operator and a missing file both give an empty string rather than an error.
  EXPECT_EQ(DemoSeedPassword(path, "K999999"), "");
  EXPECT_EQ(DemoSeedPassword(dir / "missing.csv", "K100001"), "");
  // The project's own seed knows the default operator.
  const char* source = std::getenv("KV_SOURCE_DIR");
  // The test needs KV_SOURCE_DIR in its environment and fails here when it is not set.
  ASSERT_NE(source, nullptr);
  EXPECT_FALSE(DemoSeedPassword(std::string(source) + "/data/demo/operators.csv", kDefaultDemoUser).empty());
}

}  // namespace
