/*
 * Starts kvtool and hands control to one subcommand. Every command file registers a KvToolCommand
 * through a static KvToolRegistration before main runs; Describe then turns each one into a CLI11
 * subcommand. main parses only the words up to the subcommand's name and passes the rest,
 * unparsed, to that command's run function. Errors thrown by a command, such as KvToolReadInput's
 * failure to open a file, end the program with status 1.
 */
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>

#include "KVInstallInfo.h"
#include "tools/KvTool.h"

namespace {

// The map is a function-local static, so registrations made by other files' static objects find it
// built, whatever order those files are initialised in.
std::map<std::string, KvToolCommand>& Commands() {
  static std::map<std::string, KvToolCommand> commands;
  return commands;
}

// The command line above the subcommands: --help, --version and the
// subcommand's name. Each subcommand reads its own words (`remaining`).
void Describe(CLI::App& app, bool& version) {
  // The command table must be filled before this runs; Describe relies on all static registrations
  // having finished before main.
  app.description("kvtool: the command line of KVPayment for support staff and scripts.");
  app.footer(
      "Input comes from FILE or standard input. Terminal text is UTF-8; --gbk reads and writes raw GBK bytes.\n"
      "kvtool COMMAND --help shows a command's own usage.\n"
      "\n"
      "Exit status: 0 done, 1 failed input (or a server's refusal), 2 wrong usage.");
  app.set_help_flag("-h,--help", "print this help and exit");
  app.add_flag("--version", version, "print the version and exit");
  app.require_subcommand(0, 1);
  // std::map keeps names sorted, so help lists the subcommands alphabetically.
  for (const auto& [name, command] : Commands()) {
    CLI::App* sub = app.add_subcommand(name, command.usage);
    // Removing the subcommand's help flag and making it a prefix command leaves "--help" and every
    // other word in remaining(), so each command's own Run parses them.
    sub->set_help_flag();
    sub->prefix_command();
  }
}

// Builds a separate App each time, so help can be printed without reusing a parser that has
// already thrown.
std::string Help() {
  bool version = false;
  CLI::App app("", "kvtool");
  Describe(app, version);
  return app.help();
}

int Usage(const std::string& error) {
  std::cerr << "kvtool: " << error << "\n" << Help();
  return 2;
}

}  // namespace

// A second registration under the same name replaces the first.
KvToolRegistration::KvToolRegistration(KvToolCommand command) { Commands()[command.name] = command; }

std::string KvToolReadInput(const std::string& path) {
  // An empty path or "-" reads the whole of standard input; a file is read in binary mode, so GBK
  // or encrypted bytes pass through unchanged.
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
  if (argc < 2) return Usage("no command");
  bool version = false;
  CLI::App app("", "kvtool");
  Describe(app, version);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << Help();
    return 0;
  } catch (const CLI::ExtrasError&) {
    // argv[1] is the word that was not understood. "-x" gives "unknown option -x" and "foo" gives
    // "unknown command 'foo'".
    return Usage(std::string(argv[1]).rfind('-', 0) == 0 ? "unknown option " + std::string(argv[1])
                                                          : "unknown command '" + std::string(argv[1]) + "'");
  } catch (const CLI::ParseError& e) {
    return Usage(e.what());
  }
  // --version is handled before any subcommand, so "kvtool --version" needs no command.
  if (version) {
    std::cout << "kvtool " << KV_VERSION << "\n";
    return 0;
  }
  const std::vector<CLI::App*> chosen = app.get_subcommands();
  if (chosen.empty()) return Usage("no command");
  const std::string name = chosen.front()->get_name();
  try {
    // Any std::exception from the command, and not only a failed read, is reported with the
    // command's name and gives status 1.
    return Commands().at(name).run(chosen.front()->remaining());
  } catch (const std::exception& e) {
    std::cerr << "kvtool " << name << ": " << e.what() << "\n";
    return 1;
  }
}
