/*
 * Runs kvcounter headless as a child process against a demo server. The child's output goes to a
 * log under `work`, and its environment forces code page 936. The parent polls for the child's end
 * every 100 ms until the timeout, then terminates and reaps it. A timeout or a failed exit throws
 * std::runtime_error carrying the log.
 */
#include "host/DemoBusiness.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string ReadLog(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

void RunDemoScript(const std::filesystem::path& kvcounter, const std::filesystem::path& script, const std::string& url,
                   const std::filesystem::path& work, int timeoutSeconds) {
  const std::filesystem::path log = work / (script.stem().string() + ".log");
  std::vector<std::string> args = {kvcounter.string(), "--headless", "--script", script.string(), "--server", url,
                                   "--install", (work / "demo-business-install").string()};
  std::vector<char*> argv;
  // The pointers stay valid while `args` is unchanged; argv and envp are built before fork, so the
  // child only calls async-signal-safe functions.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // The script's texts are simplified Chinese, whatever language the
  // pictures are taken in.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // Existing KV_CODEPAGE and KV_CHARSET entries are dropped, so the forced values below are the
    // only ones the child sees.
    if (entry.rfind("KV_CODEPAGE=", 0) != 0 && entry.rfind("KV_CHARSET=", 0) != 0) env.push_back(entry);
  }
  env.push_back("KV_CODEPAGE=936");
  env.push_back("KV_CHARSET=936");
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);

  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(std::string("cannot start the demo script: ") + std::strerror(errno));
  if (pid == 0) {
    // The child: only async-signal-safe calls until exec.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no signal will come, so the child quits.
    if (getppid() != parent) _exit(127);
    int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (logFd >= 0) {
      dup2(logFd, STDOUT_FILENO);
      dup2(logFd, STDERR_FILENO);
    }
    int nullFd = open("/dev/null", O_RDONLY);
    if (nullFd >= 0) dup2(nullFd, STDIN_FILENO);
    // execve does not search PATH, so `kvcounter` must be a path; 127 marks a failed exec.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  // `waited` counts milliseconds: the default 120 seconds allows about 1200 polls of 100 ms.
  for (int waited = 0;; waited += 100) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) throw std::runtime_error(std::string("demo script: ") + std::strerror(errno));
    if (waited >= timeoutSeconds * 1000) {
      kill(pid, SIGTERM);
      // Waits for the terminated child so it is reaped before the throw, retrying on EINTR.
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      throw std::runtime_error("the demo script " + script.string() + " did not end in time:\n" + ReadLog(log));
    }
    usleep(100 * 1000);
  }
  // A death by signal fails as much as a non-zero exit status.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("the demo script " + script.string() + " failed:\n" + ReadLog(log));
}
