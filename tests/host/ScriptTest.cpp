// The script language of the scripted driver: what each line becomes, and
// the lines that stop a script before anything runs.
#include <gtest/gtest.h>

#include "host/Script.h"

namespace {

TEST(ScriptTest, LinesBecomeCommands) {
  struct Case {
    const char* Line;
    TScriptVerb Verb;
    std::vector<std::string> Args;
  };
  // set, expect, file and password take the rest of the line as one argument: inner blanks stay,
  // and both ends are trimmed. So "set edACTNAM  X Y  " gives the text "X Y", and "/tmp/pay
  // batch.xls" stays one path. A bare set gives an empty text, while logout takes no arguments at
  // all.
  const Case cases[] = {
      {"open 5", TScriptVerb::Open, {"5"}},
      {"window TSearchOutAccFrm", TScriptVerb::Window, {"TSearchOutAccFrm"}},
      // The text of set is the rest of the line, inner blanks kept.
      {"set edACTNAM  科维 集团 有限公司  ", TScriptVerb::Set, {"edACTNAM", "科维 集团 有限公司"}},
      {"set edACTNAM", TScriptVerb::Set, {"edACTNAM", ""}},
      {"select cbxBNKTYP ICB", TScriptVerb::Select, {"cbxBNKTYP", "ICB"}},
      {"exit edCLTNBR", TScriptVerb::Exit, {"edCLTNBR"}},
      {"click btnQuery", TScriptVerb::Click, {"btnQuery"}},
      {"check lvResult 3", TScriptVerb::Check, {"lvResult", "3"}},
      {"uncheck lvResult all", TScriptVerb::Uncheck, {"lvResult", "all"}},
      {"answer no", TScriptVerb::Answer, {"no"}},
      {"file /tmp/pay batch.xls", TScriptVerb::File, {"/tmp/pay batch.xls"}},
      {"expect 请先登录 SVSSN01", TScriptVerb::Expect, {"请先登录 SVSSN01"}},
      {"dump lvResult", TScriptVerb::Dump, {"lvResult"}},
      {"dump lvResult 12", TScriptVerb::Dump, {"lvResult", "12"}},
      {"select lvResult 账号=4000021209200123456", TScriptVerb::Select, {"lvResult", "账号=4000021209200123456"}},
      {"key lvResult ctrl+f", TScriptVerb::Key, {"lvResult", "ctrl+f"}},
      {"password  Kv secret 1 ", TScriptVerb::Password, {"Kv secret 1"}},
      {"login K101001", TScriptVerb::Login, {"K101001"}},
      {"login K101001 secret", TScriptVerb::Login, {"K101001", "secret"}},
      {"logout", TScriptVerb::Logout, {}},
      {"\tclick\tbtnExit\r", TScriptVerb::Click, {"btnExit"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    // ParseScript takes the whole script text and returns one command per line that is neither
    // blank nor a comment, so a one-line script must yield exactly one command.
    std::vector<TScriptCommand> commands = ParseScript(c.Line);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].Verb, c.Verb);
    EXPECT_EQ(commands[0].Args, c.Args);
    EXPECT_EQ(commands[0].Line, 1);
  }
}

// Key words ignore case: "Ctrl+F" and "ctrl+f" both give the code 'F', and Alt folds "q" to 'Q'
// while a digit passes unchanged. Escape and Esc have their own kind rather than Key.
TEST(ScriptTest, KeysAreNamedAsOnTheKeyboard) {
  struct Case {
    const char* Word;
    TScriptKey::Kind Kind;
    int Code;
  };
  const Case cases[] = {
      {"F5", TScriptKey::Kind::Key, 0x74},         {"enter", TScriptKey::Kind::Key, 0x0D},
      {"Escape", TScriptKey::Kind::Escape, 0x1B},  {"Esc", TScriptKey::Kind::Escape, 0x1B},
      {"Ctrl+F", TScriptKey::Kind::Ctrl, 'F'},     {"ctrl+f", TScriptKey::Kind::Ctrl, 'F'},
      {"Alt+q", TScriptKey::Kind::Alt, 'Q'},       {"Alt+3", TScriptKey::Kind::Alt, '3'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Word);
    std::optional<TScriptKey> key = ParseScriptKey(c.Word);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->What, c.Kind);
    EXPECT_EQ(key->Code, c.Code);
  }
  // Each refused word gives an empty optional: a function key other than F5, a modifier with
  // nothing after it, more than one character after Alt+, a Shift modifier, a punctuation mark
  // after Ctrl+, and the empty word.
  for (const char* word : {"F6", "Ctrl+", "Alt+FF", "Shift+A", "Ctrl+!", ""}) EXPECT_FALSE(ParseScriptKey(word)) << word;
}

TEST(ScriptTest, CommentsBlankLinesAndByteOrderMarkAreSkippedAndLinesCounted) {
  // The script opens with a byte order mark before a comment, and mixes CRLF and LF endings. Lines
  // run: 1 mark and comment, 2 blank, 3 open 1, 4 blanks only, 5 indented comment, 6 click btnAdd.
  // Skipped lines still advance the count, so the commands carry 3 and 6.
  std::vector<TScriptCommand> commands =
      ParseScript("\xEF\xBB\xBF# a comment\r\n\r\nopen 1\n   \n  # indented comment\nclick btnAdd");
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].Line, 3);
  EXPECT_EQ(commands[1].Line, 6);
  EXPECT_EQ(commands[1].Args[0], "btnAdd");
}

TEST(ScriptTest, FaultyLinesStopTheWholeScriptNamingTheirLine) {
  struct Case {
    const char* Script;
    int Line;
    const char* Says;
  };
  const Case cases[] = {
      {"open 1\npress btnAdd", 2, "unknown command \"press\""},
      {"open", 1, "usage: open N"},
      {"open five", 1, "command number"},
      {"open 0", 1, "command number"},
      {"click", 1, "usage: click CONTROL"},
      {"click btnA btnB", 1, "usage: click CONTROL"},
      {"select cbxBNKTYP", 1, "usage: select CONTROL KEY"},
      {"check lvResult", 1, "usage: check LIST ROW|all"},
      {"check lvResult 0", 1, "row number"},
      {"uncheck lvResult some", 1, "row number"},
      {"answer maybe", 1, "yes, no, ok or cancel"},
      {"expect", 1, "usage: expect TEXT"},
      {"file   ", 1, "usage: file PATH"},
      {"logout now", 1, "usage: logout"},
      {"login", 1, "usage: login USER [PASSWORD]"},
      {"login a b c", 1, "usage: login USER [PASSWORD]"},
      {"OPEN 1", 1, "unknown command \"OPEN\""},
      {"key lvResult F6", 1, "key takes F5, Enter, Escape, Ctrl+LETTER or Alt+LETTER, not \"F6\""},
      {"key lvResult Ctrl+", 1, "not \"Ctrl+\""},
      {"key lvResult", 1, "usage: key CONTROL"},
      {"dump lvResult 0", 1, "row number"},
      {"dump lvResult 1 2", 1, "usage: dump CONTROL"},
      {"password", 1, "usage: password TEXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Script);
    try {
      ParseScript(c.Script);
      ADD_FAILURE() << "no error";
    } catch (const TScriptError& e) {
      EXPECT_EQ(e.Line(), c.Line);
      // The error text carries the line as "line N: " as well as through Line(), so a message
      // alone still names its line.
      EXPECT_NE(std::string(e.what()).find("line " + std::to_string(c.Line) + ": "), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
    }
  }
}

TEST(ScriptTest, TheDriverLogsInOnlyWhenTheScriptDoesNot) {
  // ScriptLogsIn is true only when the script holds a login command; a logout does not count.
  EXPECT_FALSE(ScriptLogsIn(ParseScript("window TSearchOutAccFrm\nlogout")));
  EXPECT_TRUE(ScriptLogsIn(ParseScript("window TSearchOutAccFrm\nlogin K102001")));
}

}  // namespace
