// The installation as a user gets it: `cmake --install` into a scratch
// prefix, the installed kvtreasury on a free loopback port with a state
// folder of its own, and the installed counter's scripted driver against
// it, run from outside the build and source trees. Nothing installed may
// name a path of either tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "KVInstallInfo.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/KvToolRun.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string Quote(const std::string& word) { return "'" + word + "'"; }

struct TRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// `command` through the shell in `dir`, with none of the variables that
// point a program at the build or source tree.
TRun RunIn(const std::string& dir, const std::string& command, const std::string& outFile) {
  const std::string line = "cd " + Quote(dir) +
                           " && env -u KV_SOURCE_DIR -u KV_BUILD_DIR -u KV_DATA_DIR -u DISPLAY -u WAYLAND_DISPLAY " +
                           command + " </dev/null >" + Quote(outFile + ".out") + " 2>" + Quote(outFile + ".err");
  const int status = std::system(line.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, kvtest::ReadWholeFile(outFile + ".out"),
          kvtest::ReadWholeFile(outFile + ".err")};
}

class InstallTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    work_ = new kvtest::TTempDir("kv-install");
    prefix_ = *work_ / "prefix";
    // Stripped, as the packages are: debug information names the build.
    install_ = new TRun(RunIn(work_->Path(),
                              Quote(KV_CMAKE_COMMAND) + " --install " + Quote(std::getenv("KV_BUILD_DIR")) +
                                  " --prefix " + Quote(prefix_) + " --strip",
                              *work_ / "cmake-install"));
  }
  static void TearDownTestSuite() {
    delete install_;
    delete work_;
  }

  static kvtest::TTempDir* work_;
  static std::string prefix_;
  static TRun* install_;
};

kvtest::TTempDir* InstallTest::work_ = nullptr;
std::string InstallTest::prefix_;
TRun* InstallTest::install_ = nullptr;

TEST_F(InstallTest, TheLayoutHoldsNoPathOfTheBuildOrSourceTree) {
  ASSERT_EQ(install_->Status, 0) << install_->Out << install_->Err;
  for (const char* file : {"bin/kvcounter", "bin/kvtreasury", "bin/kvtool", "lib/kvpayment/libKVPayment.so",
                           "lib/kvpayment/libQLSysCmd.so", "lib/kvpayment/libQLCom.so", "lib/kvpayment/libldb.so",
                           "share/kvpayment/scripts/install-demo", "share/kvpayment/data/demo/operators.csv",
                           "share/kvpayment/templates/PayBatch_PAYLIST.xls", "share/applications/kvcounter.desktop",
                           "lib/systemd/system/kvtreasury.service",
                           "share/doc/kvpayment-server/examples/kvtreasury.conf"})
    EXPECT_TRUE(fs::exists(fs::path(prefix_) / file)) << file;
#ifdef KV_MAN_PAGES
  // help2man's pages: the program's name and version, its options (roff
  // escapes the dashes).
  for (const char* program : {"kvcounter", "kvtreasury", "kvtool"}) {
    const std::string page = kvtest::ReadWholeFile(prefix_ + "/share/man/man1/" + program + ".1");
    EXPECT_NE(page.find("\"" + std::string(program) + " " KV_VERSION "\""), std::string::npos) << page;
    EXPECT_NE(page.find("\\fB\\-\\-version\\fR"), std::string::npos) << page;
  }
#endif

  // Every installed file, byte for byte (what `strings` would show): no
  // path of the build or the source tree, no link into them.
  const std::vector<std::string> trees{std::getenv("KV_BUILD_DIR"), std::getenv("KV_SOURCE_DIR")};
  int files = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(prefix_)) {
    if (entry.is_symlink()) {
      const std::string target = fs::read_symlink(entry.path()).string();
      for (const std::string& tree : trees) EXPECT_EQ(target.find(tree), std::string::npos) << entry.path();
      continue;
    }
    if (!entry.is_regular_file()) continue;
    ++files;
    const std::string bytes = kvtest::ReadWholeFile(entry.path().string());
    for (const std::string& tree : trees) EXPECT_EQ(bytes.find(tree), std::string::npos) << entry.path() << " names " << tree;
  }
  EXPECT_GT(files, 20);

  // The programs find the libraries relative to themselves.
  const TRun dynamic = RunIn(work_->Path(), "readelf -d " + Quote(prefix_ + "/bin/kvcounter"), *work_ / "readelf");
  ASSERT_EQ(dynamic.Status, 0) << dynamic.Err;
  EXPECT_NE(dynamic.Out.find("[$ORIGIN/../lib/kvpayment]"), std::string::npos) << dynamic.Out;

  // The unit starts the installed program.
  const std::string unit = kvtest::ReadWholeFile(prefix_ + "/lib/systemd/system/kvtreasury.service");
  EXPECT_NE(unit.find("ExecStart=" + prefix_ + "/bin/kvtreasury --db /var/lib/kvtreasury/treasury.db"),
            std::string::npos)
      << unit;
}

TEST_F(InstallTest, TheInstalledCounterSearchesAccountsOnTheInstalledServer) {
  ASSERT_EQ(install_->Status, 0) << install_->Out << install_->Err;
  const std::string state = *work_ / "state";
  fs::create_directories(state);
  kvtest::ChildProcess server(
      "/bin/sh",
      {"-c", "cd " + Quote(state) + " && exec env -u KV_SOURCE_DIR -u KV_BUILD_DIR -u KV_DATA_DIR " +
                 Quote(prefix_ + "/bin/kvtreasury") + " --port 0 --db " + Quote(state + "/treasury.db") +
                 " --seed demo --bank-delay 0 --quiet"},
      *work_ / "server.err");
  const std::string listening = server.FirstLine();
  const std::string prefix = "kvtreasury listening on ";
  ASSERT_EQ(listening.rfind(prefix, 0), 0u) << listening << kvtest::ReadWholeFile(*work_ / "server.err");
  const std::string url = listening.substr(prefix.size());

  const std::string script = *work_ / "search.kvs";
  std::ofstream(script) << "# The account search of the installed counter.\n"
                           "window TSearchOutAccFrm\n"
                           "click btnQuery\n"
                           "dump lvResult\n";
  const TRun run = RunIn(work_->Path(),
                         Quote(prefix_ + "/bin/kvcounter") + " --headless --script " + Quote(script) + " --server " +
                             Quote(url) + " --install " + Quote(*work_ / "counter"),
                         *work_ / "counter-run");
  ASSERT_EQ(run.Status, 0) << run.Err << run.Out;
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(run.Out.rfind("SEND SYUSRLGN\nREPLY SYUSRLGN 0000000\n", 0), 0u) << run.Out;
  EXPECT_NE(run.Out.find("OPEN TSearchOutAccFrm\n"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("REPLY ACQRYACT 0000000\n"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("LIST lvResult 18 rows: "), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find(" 755912345610101 | K100 | "), std::string::npos) << run.Out;
  // The demo installation was laid out from the installed files.
  EXPECT_TRUE(fs::exists(*work_ / "counter/Bin/libldb.so"));
  EXPECT_TRUE(fs::exists(*work_ / "counter/SysProp/PayBatch_PAYLIST.xls"));
  const int status = server.Stop(SIGTERM);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
