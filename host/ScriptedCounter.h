#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

// kvcounter --headless --script FILE: the scripted driver (README,
// "Scripted driver"; docs/kvcounter.md).
struct TScriptedCounterOptions {
  std::string ScriptPath;
  // The treasury server; empty: an embedded demo server on a free
  // loopback port, stopped at the end.
  std::string ServerUrl;
  // A demo installation to lay out once and reuse; empty: a temporary one.
  std::string InstallDir;
  // Records per page of the embedded demo server's paged lists (0: its own
  // default), so that a script sees paging with the small demo data.
  int PageSize = 0;
  // The password of logins whose script line gives none; empty: the demo
  // seed's password of the user.
  std::string PasswordFile;
  // The operator's language: "zh_CN" (empty), "zh_TW" or "en".
  std::string Language;
};

// Reads the arguments after "--headless"; std::invalid_argument with the
// reason for a command line that is not one of the driver's.
TScriptedCounterOptions ParseScriptedCounterArguments(const std::vector<std::string>& args);
std::string ScriptedCounterUsage();

// Runs the script: 0 when every command ran and every expectation held, 1
// when the script failed or the counter could not be set up, 2 when the
// script is no script of the language. Events go to `out`, the reason of a
// failure to `err`.
int RunScriptedCounter(const TScriptedCounterOptions& options, std::ostream& out, std::ostream& err);

