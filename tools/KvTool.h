#pragma once

#include <string>
#include <vector>

// One kvtool subcommand. Each command file registers itself with a static
// KvToolRegistration, so kvtool.cpp needs no list of them.
// `args` are the words after the subcommand's name; the result is the exit
// status (0 success, 1 failed input, 2 wrong usage).
struct KvToolCommand {
  const char* name;
  const char* usage;
  int (*run)(const std::vector<std::string>& args);
};

struct KvToolRegistration {
  explicit KvToolRegistration(KvToolCommand command);
};

// Reads all of standard input or of the named file; throws std::runtime_error.
std::string KvToolReadInput(const std::string& path);
