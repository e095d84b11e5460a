#pragma once

// Runs build/bin/kvcounter --headless --script as a user runs it, against its
// embedded demo server, and keeps its exit status and output lines for the
// end-to-end tests to read.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/KvToolRun.h"

namespace kvtest {

// A UTF-8 literal (u8"...") as bytes, for comparing with the driver's
// output, which is UTF-8 whatever the execution character set of the test.
inline std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

struct TScriptRun {
  int Status = -1;
  std::vector<std::string> Lines;  // standard output
  std::string Errors;              // standard error

  // The index of the first line equal to `line` at or after `from`; -1 when none.
  int Find(const std::string& line, int from = 0) const {
    for (size_t i = static_cast<size_t>(from); i < Lines.size(); ++i)
      if (Lines[i] == line) return static_cast<int>(i);
    return -1;
  }
  int FindPrefix(const std::string& prefix, int from = 0) const {
    for (size_t i = static_cast<size_t>(from); i < Lines.size(); ++i)
      if (Lines[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
    return -1;
  }
  // Lines in [from, to) equal to `line`, or beginning with `prefix`.
  int Count(const std::string& line, int from, int to) const {
    int n = 0;
    for (int i = from; i < to && i < static_cast<int>(Lines.size()); ++i) n += Lines[static_cast<size_t>(i)] == line;
    return n;
  }
  int CountPrefix(const std::string& prefix, int from, int to) const {
    int n = 0;
    for (int i = from; i < to && i < static_cast<int>(Lines.size()); ++i)
      n += Lines[static_cast<size_t>(i)].compare(0, prefix.size(), prefix) == 0;
    return n;
  }
  std::string Output() const {
    std::string all;
    for (const std::string& line : Lines) all += line + "\n";
    return all;
  }
  // The last `count` lines, for a failure message of a long run.
  std::string Tail(size_t count = 30) const {
    std::string all;
    for (size_t i = Lines.size() > count ? Lines.size() - count : 0; i < Lines.size(); ++i) all += Lines[i] + "\n";
    return all;
  }
};

// A file of the source tree (KV_SOURCE_DIR) or the build (KV_BUILD_DIR).
inline std::string SourcePath(const std::string& relative) {
  return std::string(std::getenv("KV_SOURCE_DIR")) + "/" + relative;
}
inline std::string BuildPath(const std::string& relative) {
  return std::string(std::getenv("KV_BUILD_DIR")) + "/" + relative;
}

// Runs `script` with the demo installation `install` (laid out by the first
// run, reused after) and the further arguments `extra` (already quoted);
// the output files go to `workDir`.
inline TScriptRun RunScriptedCounter(const std::filesystem::path& workDir, const std::string& script,
                                     const std::string& install, const std::string& extra = std::string()) {
  const std::string out = (workDir / "out.txt").string();
  const std::string err = (workDir / "err.txt").string();
  const std::string command = "'" + BuildPath("bin/kvcounter") + "' --headless --script '" + script +
                              "' --install '" + install + "' " + extra + " >'" + out + "' 2>'" + err + "'";
  TScriptRun run;
  const int status = std::system(command.c_str());
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::stringstream lines(ReadWholeFile(out));
  for (std::string line; std::getline(lines, line);) run.Lines.push_back(line);
  run.Errors = ReadWholeFile(err);
  return run;
}

}  // namespace kvtest
