// kvcounter --headless --script against its embedded demo server: the
// program as a user runs it, its output lines and exit status.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "host/TempFolder.h"
#include "tests/support/ScriptedCounterRun.h"

namespace {

using kvtest::Utf8;
using TRun = kvtest::TScriptRun;

class ScriptedDriverTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    work_ = new TTempFolder("kv-e2e-driver");
    // One installation for all runs: laid out by the first, reused after.
    install_ = (work_->Path() / "install").string();
  }
  static void TearDownTestSuite() {
    delete work_;
    work_ = nullptr;
  }

  static std::string Source(const std::string& relative) { return kvtest::SourcePath(relative); }

  static std::string WriteScript(const std::string& name, const std::string& text) {
    std::string path = (work_->Path() / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  static TRun Run(const std::string& script, const std::string& extra = std::string()) {
    return kvtest::RunScriptedCounter(work_->Path(), script, install_, extra);
  }

  static TTempFolder* work_;
  static std::string install_;
};

TTempFolder* ScriptedDriverTest::work_ = nullptr;
std::string ScriptedDriverTest::install_;

TEST_F(ScriptedDriverTest, TheAccountSearchPagesThroughTheDemoServerAndChoosesARow) {
  TRun run = Run(Source("tests/e2e/scripts/search-accounts.kvs"), "--page-size 5");
  ASSERT_EQ(run.Status, 0) << run.Errors << run.Output();
  EXPECT_EQ(run.Errors, "");

  // The driver logs in as the default demo operator (head office K100).
  ASSERT_GE(run.Lines.size(), 2u) << run.Output();
  EXPECT_EQ(run.Lines[0], "SEND SYUSRLGN");
  EXPECT_EQ(run.Lines[1], "REPLY SYUSRLGN 0000000");

  int open = run.Find("OPEN TSearchOutAccFrm");
  ASSERT_GE(open, 0) << run.Output();
  // Initialisation: the account types for the combo box.
  int types = run.Find("SEND ACQRYATT", open);
  ASSERT_GT(types, open) << run.Output();
  EXPECT_EQ(run.Lines[static_cast<size_t>(types) + 1], "REPLY ACQRYATT 0000000");

  // The first query: the group's 18 accounts in pages of 5, each page a
  // request and its reply.
  int list = run.FindPrefix("LIST lvResult ", types);
  ASSERT_GT(list, types) << run.Output();
  EXPECT_EQ(run.Count("SEND ACQRYACT", types, list), 4) << run.Output();
  EXPECT_EQ(run.Count("REPLY ACQRYACT 0000000", types, list), 4) << run.Output();
  EXPECT_EQ(run.Lines[static_cast<size_t>(list)],
            Utf8(u8"LIST lvResult 18 rows: 账号 | 客户号 | 账号名称 | 银行类型 | 币种 | 账户性质 | 账户状态"));
  // Rows with their codes shown by name; the member's frozen account too,
  // the other group's account not.
  std::string rows = run.Output();
  EXPECT_NE(rows.find(Utf8(u8" 755912345610101 | K100 | 科维集团有限公司 | 启明银行 | 人民币 | 基本存款账户 | 正常\n")),
            std::string::npos)
      << rows;
  EXPECT_NE(rows.find(Utf8(u8" 6008010000123 | K101 | 科维华南贸易有限公司 | ")), std::string::npos) << rows;
  EXPECT_NE(rows.find(Utf8(u8" | 冻结\n")), std::string::npos) << rows;
  EXPECT_EQ(rows.find("010912345910101"), std::string::npos) << rows;
  // The status bar counts the rows.
  int status = run.FindPrefix("FIELD StatusBar = ", list);
  ASSERT_GT(status, list) << rows;
  EXPECT_NE(run.Lines[static_cast<size_t>(status)].find("18"), std::string::npos) << run.Lines[static_cast<size_t>(status)];

  // Narrowed to one bank type: a single page.
  int second = run.FindPrefix("LIST lvResult ", list + 1);
  ASSERT_GT(second, list) << rows;
  EXPECT_EQ(run.Count("SEND ACQRYACT", status, second), 1) << rows;
  EXPECT_EQ(run.FindPrefix("LIST lvResult 2 rows: ", list + 1), second) << rows;
  EXPECT_NE(rows.find(" 4000021209200123456 | K100 | "), std::string::npos) << rows;
  EXPECT_NE(rows.find(" 3602012309200654321 | K101 | "), std::string::npos) << rows;

  // A selected row enables the choice, which closes the window.
  int select = run.Find(Utf8(u8"FIELD btnSelect = 选择[&S]"), second);
  ASSERT_GT(select, second) << rows;
  EXPECT_EQ(run.Find("CLOSE TSearchOutAccFrm", select), select + 1) << rows;
}

TEST_F(ScriptedDriverTest, AServerRefusalIsShownAsAMessageWithTheServersCode) {
  TRun run = Run(Source("tests/e2e/scripts/search-server-error.kvs"));
  ASSERT_EQ(run.Status, 0) << run.Errors << run.Output();
  int logoff = run.Find("SEND SYUSRLGF");
  ASSERT_GE(logoff, 0) << run.Output();
  EXPECT_EQ(run.Lines[static_cast<size_t>(logoff) + 1], "REPLY SYUSRLGF 0000000");
  int refused = run.Find("REPLY ACQRYACT SVSSN01", logoff);
  ASSERT_GT(refused, logoff) << run.Output();
  const std::string& message = run.Lines[static_cast<size_t>(refused) + 1];
  EXPECT_EQ(message, Utf8(u8"MESSAGE [%SERVER%\\nSVSSN01\\n请先登录\\n] SVSSN01 请先登录")) << run.Output();
  EXPECT_EQ(run.Find("LIST lvResult 0 rows: " + Utf8(u8"账号 | 客户号 | 账号名称 | 银行类型 | 币种 | 账户性质 | 账户状态")),
            refused + 2)
      << run.Output();
}

TEST_F(ScriptedDriverTest, CriteriaAreTypedThroughTheFieldsAndCheckedBeforeTheQuery) {
  TRun run = Run(Source("tests/e2e/scripts/search-criteria.kvs"));
  ASSERT_EQ(run.Status, 0) << run.Errors << run.Output();
  // The client number field dropped the key it does not take.
  int typed = run.Find("FIELD edCLTNBR = K10");
  ASSERT_GE(typed, 0) << run.Output();
  // Three characters are too few: the query is refused before anything is sent.
  int refused = run.FindPrefix("MESSAGE [", typed);
  ASSERT_EQ(refused, typed + 1) << run.Output();
  EXPECT_NE(run.Lines[static_cast<size_t>(refused)].find("4"), std::string::npos) << run.Output();
  int list = run.FindPrefix("LIST lvResult 4 rows: ", refused);
  ASSERT_GT(list, refused) << run.Output();
  EXPECT_EQ(run.Count("SEND ACQRYACT", refused, list), 1) << run.Output();
  for (int row = list + 1; row <= list + 4; ++row)
    EXPECT_NE(run.Lines[static_cast<size_t>(row)].find(Utf8(u8" | K101 | 科维华南贸易有限公司 | ")), std::string::npos)
        << run.Lines[static_cast<size_t>(row)];
}

TEST_F(ScriptedDriverTest, AFailedExpectationStopsTheScriptWithAnErrorStatus) {
  TRun run = Run(WriteScript("failing.kvs", "window TSearchOutAccFrm\n"
                                            "click btnQuery\n"
                                            "# nothing was refused\n"
                                            "expect SVSSN01\n"
                                            "dump lvResult\n"));
  EXPECT_EQ(run.Status, 1) << run.Output();
  EXPECT_NE(run.Errors.find("failing.kvs: line 4: expected a message holding \"SVSSN01\", but none was shown"),
            std::string::npos)
      << run.Errors;
  EXPECT_EQ(run.FindPrefix("LIST "), -1) << "the commands after the failure ran:\n" << run.Output();
}

TEST_F(ScriptedDriverTest, CommandsThatDoNotFitTheWindowsFail) {
  struct Case {
    const char* Script;
    const char* Says;
  };
  const Case cases[] = {
      {"window TSearchOutAccFrm\nclick btnPrint\n", "line 2: the window TSearchOutAccFrm has no control btnPrint"},
      {"window TSearchOutAccFrm\nclick btnSelect\n", "line 2: btnSelect is disabled"},
      {"window TSearchOutAccFrm\nselect cbxBNKTYP XYZ\n", "line 2: cbxBNKTYP has no item of code XYZ"},
      {"window TNoSuchFrm\n", "line 1: the module has no window class TNoSuchFrm"},
      {"click btnQuery\n", "line 1: no window is open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Script);
    TRun run = Run(WriteScript("mismatch.kvs", c.Script));
    EXPECT_EQ(run.Status, 1) << run.Output();
    EXPECT_NE(run.Errors.find(c.Says), std::string::npos) << run.Errors;
  }
}

TEST_F(ScriptedDriverTest, KeysAndRowsByAnyColumnReachTheWindowAsTheOperatorUsesThem) {
  TRun run = Run(WriteScript("keys.kvs", "window TSearchOutAccFrm\n"
                                         "key btnQuery Alt+Q\n"
                                         "dump lvResult 2\n" +
                                         Utf8(u8"select lvResult 账号=4000021209200123456\n") +
                                         "dump lvResult\n"
                                         "key btnSelect Enter\n"));
  ASSERT_EQ(run.Status, 0) << run.Errors << run.Output();
  // Alt+Q pressed 查询[&Q]: the query went out.
  EXPECT_GE(run.Find("SEND ACQRYACT"), 0) << run.Output();
  // One row, every column a line with its key, title and value.
  const int row = run.Find("ROW 2 of lvResult:");
  ASSERT_GE(row, 0) << run.Output();
  EXPECT_EQ(run.Lines[static_cast<size_t>(row) + 1].rfind(Utf8(u8"CELL BACNBR 账号 = "), 0), 0u) << run.Output();
  EXPECT_GE(run.Find(Utf8(u8"CELL CLTNBR 客户号 = K102")), row) << run.Output();
  // Enter on 选择 pressed it: the window chose the row selected by its
  // account column and closed.
  EXPECT_GE(run.Find("CLOSE TSearchOutAccFrm"), row) << run.Output();
}

TEST_F(ScriptedDriverTest, KeysAndColumnsTheWindowDoesNotHaveFail) {
  struct Case {
    std::string Script;
    const char* Says;
  };
  const Case cases[] = {
      {"window TSearchOutAccFrm\nkey btnQuery Alt+Z\n", "line 2: no showing, enabled button answers Alt+Z"},
      {"window TSearchOutAccFrm\nclick btnQuery\nselect lvResult NOSUCH=1\n", "line 3: lvResult has no column NOSUCH"},
      {"window TSearchOutAccFrm\nclick btnQuery\nselect lvResult BACNBR=1\n", "line 3: lvResult has no row BACNBR=1"},
      {"window TSearchOutAccFrm\nclick btnQuery\ndump lvResult 999\n", "line 3: lvResult has "},
      {"window TSearchOutAccFrm\ndump cbxBNKTYP 1\n", "line 2: cbxBNKTYP is no list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Script);
    TRun run = Run(WriteScript("key-mismatch.kvs", c.Script));
    EXPECT_EQ(run.Status, 1) << run.Output();
    EXPECT_NE(run.Errors.find(c.Says), std::string::npos) << run.Errors;
  }
}

TEST_F(ScriptedDriverTest, AnAnswerOrFileNothingAskedForFailsTheScript) {
  // The answer was meant for a question that never came: the script is
  // wrong even though every command ran.
  TRun run = Run(WriteScript("left-over.kvs", "window TSearchOutAccFrm\n"
                                              "answer yes\n"
                                              "file /tmp/never-asked.xls\n"
                                              "password never-asked-1\n"
                                              "click btnQuery\n"));
  EXPECT_EQ(run.Status, 1) << run.Output();
  EXPECT_NE(run.Errors.find("the script ended with 1 answer, 1 file, 1 password queued that nothing asked for"),
            std::string::npos)
      << run.Errors;
}

TEST_F(ScriptedDriverTest, AScriptOutsideTheLanguageRunsNothing) {
  TRun run = Run(WriteScript("unknown.kvs", "window TSearchOutAccFrm\npress btnQuery\n"));
  EXPECT_EQ(run.Status, 2);
  EXPECT_TRUE(run.Lines.empty()) << run.Output();
  EXPECT_NE(run.Errors.find("unknown.kvs: line 2: unknown command \"press\""), std::string::npos) << run.Errors;
}

}  // namespace
