/*
 * Runs kvtreasury as a child process and takes its address from the first line the server writes
 * to standard output, which is read through a pipe. The server's standard error goes to a log, and
 * that log is quoted in the exception when the first line is wrong. Stop terminates and reaps the
 * child and closes the pipe. The destructor and the constructor's failure path both call it, and
 * the fields it resets make a second call do nothing. DemoSeedPassword scans the operators CSV for
 * the PASSWORD of the first row with the given USRNBR.
 */
#include "host/DemoServer.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/CsvText.h"

namespace {

constexpr const char* kListening = "kvtreasury listening on ";

std::string ReadLog(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TDemoServer::TDemoServer(const TOptions& options) {
  const std::filesystem::path log = options.WorkDir / "kvtreasury.log";
  std::vector<std::string> args = {options.Program.string(), "--seed", "demo", "--port", "0",
                                   "--db", (options.WorkDir / "treasury.db").string(),
                                   "--data", options.DataDir.string()};
  if (options.PageSize > 0) {
    args.push_back("--page-size");
    args.push_back(std::to_string(options.PageSize));
  }
  if (options.Samples) args.push_back("--samples");
  if (options.BankDelay >= 0) {
    args.push_back("--bank-delay");
    args.push_back(std::to_string(options.BankDelay));
  }
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error(std::string("cannot start kvtreasury: ") + std::strerror(errno));
  if (pid_ == 0) {
    // The child: only async-signal-safe calls until exec.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died between fork and prctl, no death signal would ever come, so the child
    // quits instead.
    if (getppid() != parent) _exit(127);
    dup2(pipeFds[1], STDOUT_FILENO);
    int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (logFd >= 0) dup2(logFd, STDERR_FILENO);
    int nullFd = open("/dev/null", O_RDONLY);
    if (nullFd >= 0) dup2(nullFd, STDIN_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // With the write end closed here, the read below returns end of file once the child exits,
  // instead of blocking.
  close(pipeFds[1]);

  // The first line names the address; nothing else is read from the pipe,
  // which stays open so that the server never writes into a closed one.
  std::string line;
  char c;
  ssize_t n;
  outFd_ = pipeFds[0];
  while ((n = read(outFd_, &c, 1)) == 1 && c != '\n') line += c;
  // An empty line, as after a failed execv, fails this test too.
  if (line.compare(0, std::strlen(kListening), kListening) != 0) {
    Stop();
    throw std::runtime_error("the demo server " + options.Program.string() + " did not start:\n" + ReadLog(log));
  }
  url_ = line.substr(std::strlen(kListening));
}

TDemoServer::~TDemoServer() { Stop(); }

void TDemoServer::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  // The wait is retried only when a signal interrupts it, so an interrupted wait still reaps the
  // child.
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (outFd_ >= 0) close(outFd_);
  outFd_ = -1;
}

std::string DemoSeedPassword(const std::filesystem::path& operatorsCsv, const std::string& user) {
  std::ifstream in(operatorsCsv, std::ios::binary);
  // A missing file gives an empty password, just as an unknown user does.
  if (!in) return std::string();
  std::stringstream text;
  text << in.rdbuf();
  // Read as the server reads its seed, so that quoted fields agree.
  TCsvReadOptions options;
  options.CommentLines = true;
  int userColumn = -1, passwordColumn = -1;
  bool headerRead = false;
  std::string password;
  QLString error;
  ReadCsv(
      text.str(),
      [&](TCsvRecord& fields) {
        if (!headerRead) {
          headerRead = true;
          for (size_t i = 0; i < fields.size(); ++i) {
            if (fields[i] == "USRNBR") userColumn = static_cast<int>(i);
            if (fields[i] == "PASSWORD") passwordColumn = static_cast<int>(i);
          }
          // Returning false ends the scan, so a header lacking either column yields an empty
          // password.
          return userColumn >= 0 && passwordColumn >= 0;
        }
        // Short rows and rows of other users are skipped; the first match ends the scan, so later
        // duplicates are never read.
        if (static_cast<int>(fields.size()) <= std::max(userColumn, passwordColumn) ||
            fields[static_cast<size_t>(userColumn)] != user)
          return true;
        password = fields[static_cast<size_t>(passwordColumn)];
        return false;
      },
      error, options);
  return password;
}
