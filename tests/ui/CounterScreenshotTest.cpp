// kvcounter --screenshot as a program: it starts its demo server, logs in,
// renders the account search offscreen, and says when a target opens nothing.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QImage>
#include <cstdio>
#include <filesystem>
#include <set>
#include <utility>

#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"
#include "tests/ui/QtTestSupport.h"

namespace {

struct TRun {
  int status = -1;
  std::string out;
};

TRun Counter(const std::string& arguments) {
  std::string command = std::string(KV_COUNTER) + " " + arguments + " 2>&1";
  TRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) run.out += buffer;
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The counter's own temporary folders under `tmp`.
int CounterFolders(const std::filesystem::path& tmp) {
  int n = 0;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(tmp, ignored))
    if (entry.path().filename().string().starts_with("kvcounter-")) ++n;
  return n;
}

}  // namespace

TEST(CounterScreenshot, TheAccountSearchIsRenderedWithRowsFromTheDemoServer) {
  const kvtest::TTempDir dir("kv-counter-shot");
  const std::string file = dir / "search.png";
  TRun run = Counter("--screenshot TSearchOutAccFrm " + file + " --screenshot TNoSuchFrm " + (dir / "x.png"));
  // The unknown class fails the run; the known one is rendered all the same.
  EXPECT_EQ(run.status, 1) << run.out;
  const std::string rendered = "TSearchOutAccFrm rendered into " + file + " (";
  const size_t at = run.out.find(rendered);
  ASSERT_NE(at, std::string::npos) << run.out;
  // The list shows the demo server's accounts: an empty list draws a
  // colourful picture all the same.
  int width = 0, height = 0, rows = -1;
  ASSERT_EQ(std::sscanf(run.out.c_str() + at + rendered.size(), "%dx%d, %d rows", &width, &height, &rows), 3)
      << run.out;
  EXPECT_GT(rows, 0) << run.out;
  EXPECT_NE(run.out.find("TNoSuchFrm opened no window"), std::string::npos) << run.out;
  EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));

  QImage picture(QString::fromStdString(file));
  ASSERT_FALSE(picture.isNull());
  EXPECT_GT(picture.width(), 600);
  EXPECT_GT(picture.height(), 400);
  EXPECT_EQ(picture.width(), width);
  EXPECT_EQ(picture.height(), height);
  // Drawn, not blank: criteria, buttons, a list with a selected row.
  std::set<QRgb> colours;
  for (int y = 0; y < picture.height(); y += 4)
    for (int x = 0; x < picture.width(); x += 4) colours.insert(picture.pixel(x, y));
  EXPECT_GT(colours.size(), 20u);
}

// Windows that list what earlier operators did: the counter makes that
// business on its own demo server first (and pictures the re-send approval
// window as an approver), so that each shows its rows: a failed payment, a
// re-send waiting for approval, a member's two centralised applications.
TEST(CounterScreenshot, WindowsOfEarlierBusinessShowTheirRows) {
  const kvtest::TTempDir dir("kv-counter-shot-business");
  const std::pair<const char*, int> expected[] = {{"9", 1}, {"10", 1}, {"11", 2}};
  std::string args = "--language en";
  for (const auto& [command, rows] : expected)
    args += std::string(" --screenshot ") + command + " " + (dir / (std::string(command) + ".png"));
  TRun run = Counter(args);
  ASSERT_EQ(run.status, 0) << run.out;
  for (const auto& [command, expectedRows] : expected) {
    SCOPED_TRACE(command);
    const std::string rendered = std::string(command) + " rendered into " + (dir / (std::string(command) + ".png")) + " (";
    const size_t at = run.out.find(rendered);
    ASSERT_NE(at, std::string::npos) << run.out;
    int width = 0, height = 0, rows = -1;
    ASSERT_EQ(std::sscanf(run.out.c_str() + at + rendered.size(), "%dx%d, %d rows", &width, &height, &rows), 3)
        << run.out;
    EXPECT_EQ(rows, expectedRows) << run.out;
  }
}

// On a 1024x700 screen the picture is the whole counter, fitted to it; the
// list of the demo's two payments awaiting their voucher is sorted by
// amount and filtered to one.
TEST(CounterScreenshot, OnASmallScreenTheCounterFitsAndItsListSortsAndFilters) {
  const kvtest::TTempDir dir("kv-counter-shot-small");
  const std::string file = dir / "print.png";
  TRun run = Counter("--screen-size 1024x700 --screenshot 4 " + file +
                     " --set lvResult.sort -TRSAMT --set lvResult.filter 华南");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("4 rendered into " + file + " (1024x700, 1 rows)"), std::string::npos) << run.out;
  QImage picture(QString::fromStdString(file));
  EXPECT_EQ(picture.size(), QSize(1024, 700));

  run = Counter("--screen-size 1024 --screenshot 4 " + file);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.out.find("--screen-size takes WIDTHxHEIGHT"), std::string::npos) << run.out;
}

TEST(CounterScreenshot, AWrongCommandLineIsRefused) {
  TRun run = Counter("--screenshot TSearchOutAccFrm");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.out.find("--screenshot needs a value"), std::string::npos) << run.out;
  run = Counter("--language fr");
  EXPECT_EQ(run.status, 2);
}

// SIGTERM and SIGINT end the counter as a normal exit does: its temporary
// folder (demo server, installation) is removed, and the status says why.
TEST(CounterScreenshot, ASignalEndsTheCounterAndRemovesItsTemporaryFolder) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    const kvtest::TTempDir dir("kv-counter-signal");
    const std::filesystem::path tmp = dir / "tmp";
    std::filesystem::create_directories(tmp);
    const std::string picture = dir / "pay.png";
    std::vector<std::string> env = {"TMPDIR=" + tmp.string()};
    for (char** e = environ; *e != nullptr; ++e)
      if (!std::string(*e).starts_with("TMPDIR=")) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {KV_COUNTER, "--screenshot", "1", picture, "--screenshot", "2", picture};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, KV_COUNTER, &quiet, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&quiet);

    // Under way: its folder holds the demo installation.
    const bool started = kvtest::WaitFor([&] {
      std::error_code ignored;
      for (const auto& entry : std::filesystem::directory_iterator(tmp, ignored))
        if (entry.path().filename().string().starts_with("kvcounter-") && std::filesystem::exists(entry.path() / "install"))
          return true;
      return false;
    });
    EXPECT_TRUE(started);
    kill(pid, signal);
    int status = 0;
    const bool ended = kvtest::WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(30));
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    EXPECT_EQ(CounterFolders(tmp), 0);
  }
}
