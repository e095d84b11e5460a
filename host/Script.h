#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The script language of kvcounter's scripted driver (README, "Scripted
// driver"): one command per line, a verb and its arguments separated by
// blanks; the last argument of `set`, `expect` and `file` is the rest of the
// line, blanks included. Blank lines and lines starting with "#" are
// skipped. Scripts are UTF-8; arguments stay UTF-8 here.
enum class TScriptVerb {
  Open,     // open N: the module's command N (CallFunc)
  Window,   // window CLASS: the open window of that class, else a new one
  Set,      // set CONTROL TEXT
  Select,   // select CONTROL KEY, or select LIST COLUMN=VALUE
  Exit,     // exit CONTROL: the control takes and leaves the focus
  Click,    // click CONTROL
  Check,    // check LIST ROW|all
  Uncheck,  // uncheck LIST ROW|all
  Answer,   // answer yes|no|ok|cancel: queued for the next question
  File,     // file PATH: queued for the next file dialog
  Password, // password TEXT: queued for the next file password dialog
  Key,      // key CONTROL KEY: F5, Enter, Escape, Ctrl+LETTER, Alt+LETTER
  Expect,   // expect TEXT: the last message contains TEXT
  Dump,     // dump CONTROL, or dump LIST ROW: one row, a line per column
  Login,    // login USER [PASSWORD]
  Logout,   // logout
};

struct TScriptCommand {
  int Line = 0;
  TScriptVerb Verb = TScriptVerb::Open;
  std::vector<std::string> Args;
};

// A script that cannot run as written; what() names the line.
class TScriptError : public std::runtime_error {
 public:
  TScriptError(int line, const std::string& what)
      : std::runtime_error(line > 0 ? "line " + std::to_string(line) + ": " + what : what), line_(line) {}
  int Line() const { return line_; }

 private:
  int line_;
};

// A key of the `key` command: F5 and Enter as Windows key numbers, Escape,
// or an upper-case letter (or digit) held with Ctrl or Alt.
struct TScriptKey {
  enum class Kind { Key, Escape, Ctrl, Alt };
  Kind What = Kind::Key;
  int Code = 0;
};
// The key a script names (case does not matter); nothing for another word.
std::optional<TScriptKey> ParseScriptKey(const std::string& word);

// The commands of a script text. Raises TScriptError at the first line that
// is not a command of the language (unknown verb, missing or surplus
// argument, an argument out of its range), so that nothing of a faulty
// script runs.
std::vector<TScriptCommand> ParseScript(const std::string& text);

const char* ScriptVerbName(TScriptVerb verb);

// Whether the script logs in itself; the driver logs in with the default
// demo operator otherwise.
bool ScriptLogsIn(const std::vector<TScriptCommand>& commands);
