#pragma once

#include <string>
#include <utility>
#include <vector>

// kvcounter's command line, both of its ways to run: the counter with its
// window (or pictures of its windows, --screenshot) and the scripted driver
// (--headless --script FILE). One table of options gives the parse, --help
// (and the man page made from it) and --version.
struct TCounterCommandLine {
  bool Help = false;
  bool Version = false;
  bool Headless = false;
  std::string ScriptPath;
  std::string ServerUrl;   // empty: an embedded demo server
  bool DemoServer = false; // "--server demo": the embedded demo server, chosen
  std::string InstallDir;  // empty: a temporary demo installation
  int PageSize = 0;        // the embedded demo server's records per page; 0: its default
  std::string Language;    // zh_CN, zh_TW, en; empty: as the installation says
  std::string PasswordFile;
  // The window's own: --screenshot TARGET FILE and --set CONTROL TEXT
  // (repeatable), --user USER (empty: not given).
  std::vector<std::pair<std::string, std::string>> Shots;
  std::vector<std::pair<std::string, std::string>> Sets;
  std::string User;
  // --screen-size WxH: pictures taken on a screen of that size (0: none).
  int ScreenWidth = 0;
  int ScreenHeight = 0;
};

// The arguments after the program's name. std::invalid_argument with the
// reason for a command line that is not one of kvcounter's (the program
// then exits with status 2).
TCounterCommandLine ParseCounterCommandLine(const std::vector<std::string>& args);

// The text of --help, and of --version ("kvcounter 1.2.3").
std::string CounterHelp();
std::string CounterVersion();
