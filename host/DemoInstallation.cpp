#include "host/DemoInstallation.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs `args` with its output into `log`; the exit status, -1 when it could
// not run.
int Run(std::vector<std::string> args, const std::filesystem::path& log) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (logFd >= 0) {
      dup2(logFd, STDOUT_FILENO);
      dup2(logFd, STDERR_FILENO);
    }
    int nullFd = open("/dev/null", O_RDONLY);
    if (nullFd >= 0) dup2(nullFd, STDIN_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TDemoInstallation PrepareDemoInstallation(const TDemoInstallationOptions& options) {
  TDemoInstallation installation;
  installation.Root = std::filesystem::absolute(options.Root);
  installation.InstallConfig = installation.Root / "install.ini";
  installation.Registry = installation.Root / "registry.ini";
  // Everything below reads the registry through this variable: the
  // install script, the crypto library and the module.
  setenv("KV_REGISTRY", installation.Registry.c_str(), 1);
  // The installation's files are sealed with its own password (made by the
  // install script); a password the caller's environment names is not it.
  unsetenv("KV_CRYPT_PASSWORD");
  setenv("KV_CRYPT_PASSWORD_FILE", (installation.Root / "SysData" / "crypt.password").c_str(), 1);

  std::error_code error;
  if (std::filesystem::exists(installation.InstallConfig, error) &&
      std::filesystem::exists(installation.Registry, error))
    return installation;

  std::filesystem::create_directories(installation.Root, error);
  const std::filesystem::path script = options.SourceDir / "scripts" / "install-demo";
  const std::filesystem::path log = installation.Root / "install-demo.log";
  std::vector<std::string> args{"/usr/bin/env", "bash", script.string(), "--root", installation.Root.string(),
                                "--app", options.AppName, "--server", options.ServerUrl};
  if (!options.BuildDir.empty()) {
    args.insert(args.end(), {"--build", options.BuildDir.string()});
  } else {
    args.insert(args.end(), {"--kvtool", (options.BinDir / "kvtool").string(), "--lib", options.LibDir.string(),
                             "--templates", options.TemplateDir.string()});
  }
  int status = Run(args, log);
  if (status != 0)
    throw std::runtime_error("the demo installation in " + installation.Root.string() + " failed (" +
                             script.string() + "):\n" + ReadFile(log));
  return installation;
}
