// The three programs answer --help and --version on stdout with exit
// status 0, and refuse a wrong command line with status 2 (help2man makes
// their man pages from these answers).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KVInstallInfo.h"
#include "tests/support/KvToolRun.h"
#include "tests/support/TempDir.h"

namespace {

struct TRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// The program of the build with `args` (single-quoted), no display.
TRun RunProgram(const kvtest::TTempDir& dir, const std::string& program, const std::vector<std::string>& args) {
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" + kvtest::BuildProgram(program) + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  command += " </dev/null >'" + (dir / "out") + "' 2>'" + (dir / "err") + "'";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, kvtest::ReadWholeFile(dir / "out"),
          kvtest::ReadWholeFile(dir / "err")};
}

TEST(CommandLineTest, HelpVersionAndWrongUsage) {
  const kvtest::TTempDir dir("kv-command-line");
  struct TCase {
    std::string Program;
    std::vector<std::string> Args;
    int Status;
    std::string Out;  // what stdout holds ("" for nothing in particular)
    std::string Err;  // what stderr holds
  };
  const std::string version = KV_VERSION;
  const TCase cases[] = {
      // --help: the options of every way of running, on stdout.
      {"kvcounter", {"--help"}, 0, "--headless", ""},
      {"kvcounter", {"-h"}, 0, "--screenshot", ""},
      {"kvtreasury", {"--help"}, 0, "--port", ""},
      {"kvtreasury", {"-h"}, 0, "--seed", ""},
      {"kvtool", {"--help"}, 0, "sysprop", ""},
      // --version: the project's version.
      {"kvcounter", {"--version"}, 0, "kvcounter " + version + "\n", ""},
      {"kvtreasury", {"--version"}, 0, "kvtreasury " + version + "\n", ""},
      {"kvtool", {"--version"}, 0, "kvtool " + version + "\n", ""},
      // A subcommand's own help stays its own.
      {"kvtool", {"amount", "--help"}, 0, "usage: kvtool amount", ""},
      // Wrong usage: 2, the reason on stderr.
      {"kvcounter", {"--colour"}, 2, "", "unknown option --colour"},
      {"kvcounter", {"--headless", "--colour"}, 2, "", "unknown option --colour"},
      {"kvcounter", {"--headless"}, 2, "", "--script FILE is required"},
      {"kvcounter", {"--page-size"}, 2, "", "--page-size needs a value"},
      {"kvcounter", {"--script", "a.kvs"}, 2, "", "--script runs with --headless"},
      {"kvcounter", {"--headless", "--script", "a.kvs", "--screenshot", "1", "a.png"}, 2, "", "not to --headless"},
      {"kvcounter", {"--screen-size", "1024x700"}, 2, "", "--screen-size applies to --screenshot only"},
      {"kvcounter", {"--screenshot", "1", "a.png", "--screen-size", "big"}, 2, "", "takes WIDTHxHEIGHT"},
      {"kvcounter", {"--server", "https://t.example", "--page-size", "5"}, 2, "", "embedded demo server only"},
      {"kvtreasury", {"--colour"}, 2, "", "unknown option --colour"},
      {"kvtreasury", {"--port", "many"}, 2, "", "--port needs a number from 0 to 65535"},
      {"kvtreasury", {"--port"}, 2, "", "--port needs a value"},
      {"kvtool", {"--colour"}, 2, "", "unknown option --colour"},
      {"kvtool", {"colour"}, 2, "", "unknown command 'colour'"},
      {"kvtool", {}, 2, "", "usage"},
  };
  for (const TCase& c : cases) {
    std::string line = c.Program;
    for (const std::string& a : c.Args) line += " " + a;
    SCOPED_TRACE(line);
    const TRun run = RunProgram(dir, c.Program, c.Args);
    EXPECT_EQ(run.Status, c.Status) << run.Out << run.Err;
    if (c.Status == 0) {
      EXPECT_NE(run.Out.find(c.Out), std::string::npos) << run.Out;
      EXPECT_EQ(run.Err, "");
    } else {
      EXPECT_EQ(run.Out, "");
      EXPECT_NE(run.Err.find(c.Err), std::string::npos) << run.Err;
    }
  }
}

}  // namespace
