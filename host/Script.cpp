/*
 * Turns script text into validated TScriptCommand records before anything runs. ParseScript reads
 * the text line by line and looks the first word up in kVerbs. It splits the arguments with
 * NextWord, or with Trim for a rest-of-line argument, then enforces the table's counts and
 * CheckArguments' per-verb value rules. Any breach throws TScriptError with the line number. The
 * same table supplies ScriptVerbName and the usage and known-verb texts of the errors.
 */
#include "host/Script.h"

#include <algorithm>

namespace {

struct TVerbRule {
  // Matched exactly against the line's first word, so "Open" is an unknown command.
  const char* Name;
  TScriptVerb Verb;
  // Checked after splitting: fewer than MinArgs words, or words left over after MaxArgs, fails
  // with Usage.
  int MinArgs;
  int MaxArgs;
  // The last argument takes the rest of the line.
  bool RestOfLine;
  const char* Usage;
};

const TVerbRule kVerbs[] = {
    {"open", TScriptVerb::Open, 1, 1, false, "open N"},
    {"window", TScriptVerb::Window, 1, 1, false, "window CLASS"},
    {"set", TScriptVerb::Set, 1, 2, true, "set CONTROL TEXT"},
    {"select", TScriptVerb::Select, 2, 2, false, "select CONTROL KEY | select LIST COLUMN=VALUE"},
    {"exit", TScriptVerb::Exit, 1, 1, false, "exit CONTROL"},
    {"click", TScriptVerb::Click, 1, 1, false, "click CONTROL"},
    {"check", TScriptVerb::Check, 2, 2, false, "check LIST ROW|all"},
    {"uncheck", TScriptVerb::Uncheck, 2, 2, false, "uncheck LIST ROW|all"},
    {"answer", TScriptVerb::Answer, 1, 1, false, "answer yes|no|ok|cancel"},
    {"file", TScriptVerb::File, 1, 1, true, "file PATH"},
    {"password", TScriptVerb::Password, 1, 1, true, "password TEXT"},
    {"key", TScriptVerb::Key, 2, 2, false, "key CONTROL F5|Enter|Escape|Ctrl+LETTER|Alt+LETTER"},
    {"expect", TScriptVerb::Expect, 1, 1, true, "expect TEXT"},
    {"dump", TScriptVerb::Dump, 1, 2, false, "dump CONTROL | dump LIST ROW"},
    {"login", TScriptVerb::Login, 1, 2, false, "login USER [PASSWORD]"},
    {"logout", TScriptVerb::Logout, 0, 0, false, "logout"},
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Carriage returns count as blanks at either end, so a script with CRLF line endings parses like
// one with LF.
std::string Trim(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && (IsBlank(text[begin]) || text[begin] == '\r')) ++begin;
  while (end > begin && (IsBlank(text[end - 1]) || text[end - 1] == '\r')) --end;
  return text.substr(begin, end - begin);
}

// Splits off the next word of `rest` (leading blanks skipped); empty at the end.
std::string NextWord(std::string& rest) {
  size_t begin = 0;
  while (begin < rest.size() && IsBlank(rest[begin])) ++begin;
  size_t end = begin;
  while (end < rest.size() && !IsBlank(rest[end])) ++end;
  std::string word = rest.substr(begin, end - begin);
  // Erases only through the word's end, so for rest " a b" the result is "a" and rest becomes "
  // b", whose blank the next call skips.
  rest.erase(0, end);
  return word;
}

bool IsPositiveNumber(const std::string& text) {
  // The nine-digit cap keeps the value well inside the range of std::stol, so the call cannot
  // throw. Signs and blanks fail the digit test, and "0" or "000" fail the final > 0.
  if (text.empty() || text.size() > 9) return false;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  return std::stol(text) > 0;
}

std::string KnownVerbs() {
  std::string list;
  for (const TVerbRule& rule : kVerbs) list += (list.empty() ? "" : ", ") + std::string(rule.Name);
  return list;
}

// Indexes Args directly, relying on ParseScript having already enforced each verb's MinArgs; for
// example, a check line has two arguments before a[1] is read.
void CheckArguments(const TScriptCommand& command, const TVerbRule& rule) {
  const auto& a = command.Args;
  switch (command.Verb) {
    case TScriptVerb::Open:
      if (!IsPositiveNumber(a[0])) throw TScriptError(command.Line, "open takes a command number, not \"" + a[0] + "\"");
      break;
    case TScriptVerb::Check:
    case TScriptVerb::Uncheck:
      if (a[1] != "all" && !IsPositiveNumber(a[1]))
        throw TScriptError(command.Line,
                           std::string(rule.Name) + " takes a row number from 1 or \"all\", not \"" + a[1] + "\"");
      break;
    case TScriptVerb::Answer:
      if (a[0] != "yes" && a[0] != "no" && a[0] != "ok" && a[0] != "cancel")
        throw TScriptError(command.Line, "answer takes yes, no, ok or cancel, not \"" + a[0] + "\"");
      break;
    case TScriptVerb::File:
    case TScriptVerb::Password:
    case TScriptVerb::Expect:
      if (a[0].empty()) throw TScriptError(command.Line, std::string("usage: ") + rule.Usage);
      break;
    case TScriptVerb::Key:
      if (!ParseScriptKey(a[1]))
        throw TScriptError(command.Line, "key takes F5, Enter, Escape, Ctrl+LETTER or Alt+LETTER, not \"" + a[1] + "\"");
      break;
    case TScriptVerb::Dump:
      if (a.size() > 1 && !IsPositiveNumber(a[1]))
        throw TScriptError(command.Line, "dump takes a row number from 1, not \"" + a[1] + "\"");
      break;
    default:
      break;
  }
}

}  // namespace

std::optional<TScriptKey> ParseScriptKey(const std::string& word) {
  // Lower-cases ASCII letters only, so "CTRL+S", "ctrl+s" and "Ctrl+s" all give Ctrl with code
  // 'S'.
  auto lower = [](std::string text) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
  };
  const std::string w = lower(word);
  if (w == "f5") return TScriptKey{TScriptKey::Kind::Key, 0x74};
  if (w == "enter") return TScriptKey{TScriptKey::Kind::Key, 0x0D};
  if (w == "escape" || w == "esc") return TScriptKey{TScriptKey::Kind::Escape, 0x1B};
  for (const auto& [prefix, kind] : {std::pair<std::string, TScriptKey::Kind>{"ctrl+", TScriptKey::Kind::Ctrl},
                                     std::pair<std::string, TScriptKey::Kind>{"alt+", TScriptKey::Kind::Alt}}) {
    // The word must be exactly the prefix plus one character: "ctrl+s" (6 = 5 + 1) matches,
    // "ctrl+ss" does not. Letters return upper-case and digits unchanged, so "alt+3" gives Alt
    // with '3'.
    if (w.size() == prefix.size() + 1 && w.compare(0, prefix.size(), prefix) == 0) {
      const char letter = w.back();
      if ((letter >= 'a' && letter <= 'z') || (letter >= '0' && letter <= '9'))
        return TScriptKey{kind, letter >= 'a' ? letter - 'a' + 'A' : letter};
    }
  }
  return std::nullopt;
}

const char* ScriptVerbName(TScriptVerb verb) {
  for (const TVerbRule& rule : kVerbs)
    if (rule.Verb == verb) return rule.Name;
  return "?";
}

std::vector<TScriptCommand> ParseScript(const std::string& text) {
  std::vector<TScriptCommand> commands;
  size_t start = 0;
  int lineNumber = 0;
  // Uses <= so a last line without a newline is still read; text ending in a newline yields one
  // extra empty line, which is skipped.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = Trim(text.substr(start, end - start));
    start = end + 1;
    ++lineNumber;
    // On the first line only, a fixed three-byte prefix is removed before trimming again.
    if (lineNumber == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line = Trim(line.substr(3));
    if (line.empty() || line[0] == '#') continue;

    std::string rest = line;
    std::string verb = NextWord(rest);
    const TVerbRule* rule = nullptr;
    for (const TVerbRule& candidate : kVerbs)
      if (verb == candidate.Name) rule = &candidate;
    if (rule == nullptr)
      throw TScriptError(lineNumber, "unknown command \"" + verb + "\" (known: " + KnownVerbs() + ")");

    TScriptCommand command;
    command.Line = lineNumber;
    command.Verb = rule->Verb;
    // Traced with "set name John Smith": i = 0 takes "name" through NextWord, and i = 1, the last
    // argument of a rest-of-line verb, takes "John Smith" with its blank and empties rest.
    for (int i = 0; i < rule->MaxArgs; ++i) {
      std::string word;
      if (rule->RestOfLine && i == rule->MaxArgs - 1) {
        word = Trim(rest);
        rest.clear();
        // "set CONTROL" alone empties the control; elsewhere the text is required.
        if (word.empty() && i < rule->MinArgs) break;
        command.Args.push_back(word);
        continue;
      }
      word = NextWord(rest);
      if (word.empty()) break;
      command.Args.push_back(word);
    }
    if (rule->Verb == TScriptVerb::Set && command.Args.size() == 1) command.Args.push_back(std::string());
    // Text still in rest means surplus words: "click ok now" keeps "now" and fails with "usage:
    // click CONTROL".
    if (static_cast<int>(command.Args.size()) < rule->MinArgs || !Trim(rest).empty())
      throw TScriptError(lineNumber, std::string("usage: ") + rule->Usage);
    CheckArguments(command, *rule);
    commands.push_back(std::move(command));
  }
  return commands;
}

bool ScriptLogsIn(const std::vector<TScriptCommand>& commands) {
  return std::any_of(commands.begin(), commands.end(),
                     [](const TScriptCommand& c) { return c.Verb == TScriptVerb::Login; });
}
