// kvtool send against a real kvtreasury on a free loopback port, through the
// reference communication library, as support staff use it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "tests/support/ChildProcess.h"
#include "tests/support/KvToolRun.h"

namespace {

// Each test gets its own kvtreasury on an OS-chosen port, with an in-memory database seeded with
// demo data. Tests therefore share no server state.
class KvToolSend : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("kvtool-send-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    server_ = std::make_unique<kvtest::ChildProcess>(
        kvtest::BuildProgram("kvtreasury"),
        std::vector<std::string>{"--port", "0", "--db", ":memory:", "--seed", "demo", "--quiet"},
        Path("server.err"));
    // The server's first output line announces where it listens. Everything after the prefix
    // becomes the --server URL for kvtool.
    const std::string line = server_->FirstLine();
    const std::string prefix = "kvtreasury listening on ";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    url_ = line.substr(prefix.size());
  }
  void TearDown() override {
    // Resetting server_ first ends the server before its folder is removed.
    server_.reset();
    std::filesystem::remove_all(dir_);
  }

  std::string Path(const char* name) const { return (dir_ / name).string(); }

  // Runs kvtool send with `packet` (UTF-8 line form) on standard input.
  int Send(const std::string& options, const std::string& packet, const std::string& password = "") {
    // The server URL always comes first. The blank-split options follow, so the transaction name
    // ends up after any --user.
    std::vector<std::string> words{"send", "--server", url_};
    std::istringstream split(options);
    for (std::string w; split >> w;) words.push_back(w);
    std::vector<std::string> env;
    // KV_PASSWORD is added only for a non-empty password. The "user without password" case uses
    // this to test the missing variable.
    if (!password.empty()) env.push_back("KV_PASSWORD=" + password);
    kvtest::KvToolResult r = kvtest::RunKvtool(words, packet, env);
    // Output is kept in members so a test can inspect it after the status is compared.
    out_ = r.out;
    err_ = r.err;
    return r.status;
  }

  std::filesystem::path dir_;
  std::unique_ptr<kvtest::ChildProcess> server_;
  std::string url_, out_, err_;
};

// A parameter query for the APBNKTYP group in the GBK line form, sent unchanged by every test
// here.
const char* kParameterQuery = "[SYPAMNBRY]\r\nPAMROT=APBNKTYP\r\n";

TEST_F(KvToolSend, LoggedInQueryGetsAWellFormedReply) {
  ASSERT_EQ(Send("--user K100001 SYPAMPRJ", kParameterQuery, "demo123"), 0) << err_;
  EXPECT_NE(out_.find("[SYCOMRETZ]"), std::string::npos) << out_;
  EXPECT_NE(out_.find("ERRCOD=0000000"), std::string::npos) << out_;
  // The bank types come back as readable UTF-8 text.
  EXPECT_NE(out_.find("QOR"), std::string::npos) << out_;
}

TEST_F(KvToolSend, RefusalsCarryTheServersCode) {
  struct Case {
    const char* name;
    std::string options, password;
    int status;
    const char* text;
  } cases[] = {
      {"no login", "SYPAMPRJ", "", 1, "ERRCOD=SV"},
      {"wrong password", "--user K100001 SYPAMPRJ", "wrong", 1, "login refused"},
      {"user without password", "--user K100001 SYPAMPRJ", "", 2, "KV_PASSWORD"},
      {"no transaction", "", "", 2, "usage"},
  };
  // Status 1 marks a refusal reached through the server, and status 2 marks options kvtool rejects
  // itself. The expected text is searched in both streams together.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Send(c.options, kParameterQuery, c.password), c.status);
    EXPECT_NE((out_ + err_).find(c.text), std::string::npos) << out_ << err_;
  }
}

TEST_F(KvToolSend, ServerDownIsAClearErrorNotAHang) {
  // Ending the server first leaves url_ pointing at a port nothing listens on. The send must then
  // fail with status 1 and a prefixed message rather than wait.
  server_.reset();
  EXPECT_EQ(Send("SYPAMPRJ", kParameterQuery), 1);
  EXPECT_NE(err_.find("kvtool send:"), std::string::npos) << err_;
}

}  // namespace
