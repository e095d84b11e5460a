#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>

#include "tools/KvTool.h"

namespace {

std::map<std::string, KvToolCommand>& Commands() {
  static std::map<std::string, KvToolCommand> commands;
  return commands;
}

int Usage() {
  std::cerr << "usage: kvtool COMMAND ...\ncommands:\n";
  for (const auto& [name, command] : Commands()) std::cerr << "  " << command.usage << "\n";
  return 2;
}

}  // namespace

KvToolRegistration::KvToolRegistration(KvToolCommand command) { Commands()[command.name] = command; }

std::string KvToolReadInput(const std::string& path) {
  if (path.empty() || path == "-") {
    std::ostringstream all;
    all << std::cin.rdbuf();
    return all.str();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") return Usage();
  auto it = Commands().find(argv[1]);
  if (it == Commands().end()) {
    std::cerr << "kvtool: unknown command '" << argv[1] << "'\n";
    return Usage();
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  try {
    return it->second.run(args);
  } catch (const std::exception& e) {
    std::cerr << "kvtool " << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
}
