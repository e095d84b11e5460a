#pragma once

// Runs build/bin/kvtool as a separate process, as support staff and scripts
// use it. Each word is passed single-quoted; `input` goes to standard input.
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace kvtest {

struct KvToolResult {
  int status;
  std::string out;
  std::string err;
};

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `env` holds NAME=VALUE settings for this run only.
inline KvToolResult RunKvtool(const std::vector<std::string>& words, const std::string& input = "",
                              const std::vector<std::string>& env = {}) {
  static std::atomic<int> run{0};
  // Test programs run side by side, so the files carry the process and run.
  std::string base = "/tmp/kvtool_run_" + std::to_string(::getpid()) + "_" + std::to_string(run++);
  std::string in = base + ".in", out = base + ".out", err = base + ".err";
  std::ofstream(in, std::ios::binary) << input;
  std::string cmd;
  for (const std::string& e : env) {
    size_t eq = e.find('=');
    cmd += e.substr(0, eq) + "='" + e.substr(eq + 1) + "' ";
  }
  cmd += BuildProgram("kvtool");
  for (const std::string& w : words) cmd += " '" + w + "'";
  int raw = std::system((cmd + " <" + in + " >" + out + " 2>" + err).c_str());
  KvToolResult result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadWholeFile(out), ReadWholeFile(err)};
  std::remove(in.c_str());
  std::remove(out.c_str());
  std::remove(err.c_str());
  return result;
}

}  // namespace kvtest
