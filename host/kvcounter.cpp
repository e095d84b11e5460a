// kvcounter: the reference host of libKVPayment.so. With --headless
// --script FILE it runs the scripted driver (README, "Scripted driver");
// any other command line starts the counter with its window. --help and
// --version answer before either starts.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/CounterCommandLine.h"
#include "host/QtCounter.h"
#include "host/ScriptedCounter.h"

namespace {

int Run(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    const TCounterCommandLine line = ParseCounterCommandLine(args);
    if (line.Help) {
      std::cout << CounterHelp();
      return 0;
    }
    if (line.Version) {
      std::cout << CounterVersion() << "\n";
      return 0;
    }
  } catch (const std::invalid_argument&) {
    // Reported below with the usage of the way of running it asks for.
  }
  bool headless = false;
  std::vector<std::string> rest;
  for (const std::string& arg : args) {
    if (arg == "--headless")
      headless = true;
    else
      rest.push_back(arg);
  }
  if (!headless) return RunQtCounter(argc, argv);

  TScriptedCounterOptions options;
  try {
    options = ParseScriptedCounterArguments(rest);
  } catch (const std::invalid_argument& e) {
    std::cerr << "kvcounter: " << e.what() << "\n" << ScriptedCounterUsage();
    return 2;
  }
  return RunScriptedCounter(options, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  const int status = Run(argc, argv);
  // Everything of the counter itself is closed and removed by now. The
  // module was loaded at start-up (kvcounter uses the classes it exports),
  // so the system's exit handlers would run its unload after the libraries
  // it loaded itself are finalised; the process ends here instead and the
  // system takes the rest, as at any process exit.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}
