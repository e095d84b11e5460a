// The batch payment window in kvcounter --headless --script against its
// embedded demo server: a spreadsheet of the most rows a batch may hold is
// imported and submitted, and every row comes back with its business
// number; one row more is refused whole.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "contracts/FileManageContract.h"
#include "host/TempFolder.h"
#include "tests/support/ScriptedCounterRun.h"

namespace {

using kvtest::ReadWholeFile;
using kvtest::Utf8;
using TRun = kvtest::TScriptRun;

// Resolves a path under the build tree through kvtest::BuildPath; only the writer's two shared
// libraries are located this way.
std::string Build(const std::string& relative) { return kvtest::BuildPath(relative); }

// Our own file manager and spreadsheet libraries write the batch workbook,
// as a user's earlier export would have.
class TWorkbookWriter {
 public:
  TWorkbookWriter() {
    // RTLD_NOW binds every symbol at load, so a missing dependency fails here and not at the first
    // call; RTLD_LOCAL keeps each library's symbols out of the global scope. Both loads are tried
    // before either is checked, so the destructor closes whichever handle succeeded.
    excel_ = dlopen(Build("lib/libQLExcel.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    files_ = dlopen(Build("lib/libFileManage.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    // With either library missing, ready_ stays false and save_ null; each test asserts Ready()
    // before Write, which calls through save_.
    if (excel_ == nullptr || files_ == nullptr) return;
    auto init = reinterpret_cast<QLFmInitDll>(dlsym(files_, "InitDll"));
    save_ = reinterpret_cast<QLFmSaveExcelFile>(dlsym(files_, "SaveExcelFile"));
    char err[256] = {0};
    // InitDll receives the spreadsheet library's handle. ready_ holds only when both symbols were
    // found and InitDll returned true; its error text in err is dropped.
    ready_ = init != nullptr && save_ != nullptr && init(excel_, err);
  }
  // Closes in the reverse of the opening order, so the file manager goes before the spreadsheet
  // library it was initialised with.
  ~TWorkbookWriter() {
    if (files_) dlclose(files_);
    if (excel_) dlclose(excel_);
  }
  bool Ready() const { return ready_; }

  // `rows` payments of format INNER_PAYLIST (the demo pays from inner
  // accounts too); every row a different payee and amount, so none is a
  // duplicate of another.
  std::string Write(const std::string& path, int rows) {
    // RECORDCOUNT in the header is set to rows, so the declared count always matches the number of
    // data entries written below.
    std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><elXmlIniPlus>";
    xml += "<Section SectionName=\"FILEHEAD\"><elXmlProperty>" + Attr("VERSION", "2.0") +
           Attr("TYPE", "INNER_PAYLIST") + Attr("FILE", "XLSX") + Attr("RECORDCOUNT", std::to_string(rows)) +
           "</elXmlProperty></Section><Section SectionName=\"FILEDATA\">";
    // Rows alternate payers by i % 2: rows 1, 3, 5 use the first account and rows 2, 4, 6 the
    // second. The export test relies on row 2 carrying the second account.
    const char* payers[] = {"755912345610101", "4000021209200123456"};
    for (int i = 0; i < rows; ++i) {
      const std::string n = std::to_string(i + 1);
      // Amounts start at 1.00 and rise one cent per row. For i = 2, cents = 102 gives "1" + "." +
      // "02" = "1.02". For i = 5 the zero padding gives "1.05", and i = 9998 gives "100.98".
      const int cents = 100 + i;
      const std::string amount = std::to_string(cents / 100) + "." + (cents % 100 < 10 ? "0" : "") +
                                 std::to_string(cents % 100);
      // The reference "E" + n and the payee account 62220200 followed by 10000000 + i keep rows
      // distinct. For i = 2 the payee is 6222020010000002, the row the sealed-export test selects.
      xml += "<elXmlProperty>" + Attr("SQRNBR", n) + Attr("REFNBR", "E" + n) + Attr("CLTACC", payers[i % 2]) +
             Attr("CCYNBR", "10") + Attr("TRSAMT", amount) + Attr("PAYTYP", "1") + Attr("TRSUSE", "货款") +
             Attr("REVACC", "62220200" + std::to_string(10000000 + i)) + Attr("REVNAM", "批量收款单位" + n) +
             Attr("REVBNK", "中国工商银行深圳分行") + Attr("BNKTYP", "ICB") + "</elXmlProperty>";
    }
    xml += "</Section></elXmlIniPlus>";
    char err[256] = {0};
    // Returns the library's error text on failure and "" on success, so callers compare the result
    // with "".
    if (!save_(path.c_str(), "INNER_PAYLIST", xml.data(), static_cast<int>(xml.size()), err)) return err;
    return std::string();
  }

 private:
  // Keys and values are inserted without XML escaping, so they must not contain quotes, ampersands
  // or angle brackets.
  static std::string Attr(const std::string& key, const std::string& value) {
    return "<Attribute key=\"" + key + "\" value=\"" + value + "\"/>";
  }
  void* excel_ = nullptr;
  void* files_ = nullptr;
  QLFmSaveExcelFile save_ = nullptr;
  bool ready_ = false;
};

class PayBatchE2ETest : public ::testing::Test {
 protected:
  // All tests in the suite share one temporary folder. It is created before the first test and
  // removed after the last, so the install folder under it persists from test to test.
  static void SetUpTestSuite() { work_ = new TTempFolder("kv-e2e-batch"); }
  static void TearDownTestSuite() {
    delete work_;
    work_ = nullptr;
  }

  // Valid only between SetUpTestSuite and TearDownTestSuite; outside that span work_ is null.
  static std::string Path(const std::string& name) { return (work_->Path() / name).string(); }

  static TRun Run(const std::string& scriptText) {
    const std::string script = Path("batch.kvs");
    // Every call rewrites the same batch.kvs, so a second Run in one test replaces the first
    // script. The temporary stream is flushed and closed at the end of the statement, before the
    // counter starts.
    std::ofstream(script, std::ios::binary) << scriptText;
    return kvtest::RunScriptedCounter(work_->Path(), script, Path("install"));
  }

  static TTempFolder* work_;
};

TTempFolder* PayBatchE2ETest::work_ = nullptr;

TEST_F(PayBatchE2ETest, TheLargestBatchIsImportedAndEveryRowComesBackWithItsBusinessNumber) {
  TWorkbookWriter writer;
  ASSERT_TRUE(writer.Ready());
  const std::string file = Path("batch-9999.xlsx");
  // 9999 rows is the largest batch the installation accepts.
  ASSERT_EQ(writer.Write(file, 9999), "");

  // The script opens window 2, selects the file, imports it, submits and confirms, then dumps the
  // result list.
  TRun run = Run("# The largest batch: imported, submitted, every row recorded.\n"
                 "open 2\n"
                 "file " + file + "\n"
                 "click btnFileInput\n"
                 "click btnApply\n"
                 "click btnOK\n"
                 "dump lvResult\n");
  ASSERT_EQ(run.Status, 0) << run.Errors << run.Tail();

  // Each search starts from the previous hit, so the steps must appear in this order. The check
  // request comes first, with its reply on the very next line. Then come the confirmation window,
  // and the save request, also answered on its next line.
  const int check = run.FindPrefix("SEND APCKRPAY");
  ASSERT_GE(check, 0) << run.Tail();
  EXPECT_EQ(run.Lines[static_cast<size_t>(check) + 1], "REPLY APCKRPAY 0000000");
  const int confirm = run.FindPrefix("OPEN TConfirmFrm", check);
  ASSERT_GT(confirm, check) << run.Tail();
  const int save = run.FindPrefix("SEND APPAYSAV", confirm);
  ASSERT_GT(save, confirm) << run.Tail();
  EXPECT_EQ(run.Lines[static_cast<size_t>(save) + 1], "REPLY APPAYSAV 0000000");
  // No MESSAGE line after the save means no row was reported as failed.
  EXPECT_EQ(run.FindPrefix("MESSAGE", save), -1) << "no row failed: " << run.Tail();

  const int list = run.FindPrefix("LIST lvResult ", save);
  ASSERT_GT(list, save) << run.Tail();
  // Twenty-five characters is exactly "LIST lvResult 9999 rows: ", which pins the row count.
  EXPECT_EQ(run.Lines[static_cast<size_t>(list)].substr(0, 25), "LIST lvResult 9999 rows: ");
  std::set<std::string> numbers;
  int unchecked = 0;
  for (int row = 1; row <= 9999; ++row) {
    // Rows follow the header one per line, numbered from 1. at() throws if the output ends early
    // instead of reading past the vector.
    const std::string& line = run.Lines.at(static_cast<size_t>(list + row));
    const std::string prefix = "ROW " + std::to_string(row) + " ";
    ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
    // Counts rows without "[x]" right after the prefix; all 9999 must lack it once recorded.
    unchecked += line.compare(prefix.size(), 3, "[x]") != 0;
    const size_t start = prefix.size();
    // The business column is the text between "ROW n " and the first " | ".
    const std::string business = line.substr(start, line.find(" | ", start) - start);
    // The first column shows the business number in place of the reference.
    EXPECT_FALSE(business.empty() || business[0] == 'E') << line;
    numbers.insert(business);
  }
  EXPECT_EQ(unchecked, 9999);
  // The set drops repeats, so a size of 9999 means every row got a distinct number.
  EXPECT_EQ(numbers.size(), 9999u) << "one business per row";
}

TEST_F(PayBatchE2ETest, OneRowMoreThanTheLimitIsRefusedWhole) {
  TWorkbookWriter writer;
  ASSERT_TRUE(writer.Ready());
  const std::string file = Path("batch-10000.xlsx");
  // 10000 rows, one over the limit.
  ASSERT_EQ(writer.Write(file, 10000), "");

  TRun run = Run("open 2\n"
                 "file " + file + "\n"
                 "click btnFileInput\n"
                 // BLFMG06 with the limit, in the operator's words.
                 "expect " + Utf8(u8"文件记录数超过上限9999笔") + "\n"
                 "dump lvResult\n");
  ASSERT_EQ(run.Status, 0) << run.Errors << run.Tail();
  const int list = run.FindPrefix("LIST lvResult ");
  ASSERT_GE(list, 0) << run.Tail();
  // Twenty-two characters is "LIST lvResult 0 rows: ", so nothing was imported.
  EXPECT_EQ(run.Lines[static_cast<size_t>(list)].substr(0, 22), "LIST lvResult 0 rows: ");
  // The refusal happens before any check request is sent.
  EXPECT_EQ(run.FindPrefix("SEND APCKRPAY"), -1);

  // A ".pam" file is not limited by the file manager: the batch limit of
  // the installation ("APINPSUM", 9999 in the demo) refuses it.
  const std::string pam = Path("batch-10000.pam");
  {
    // CRLF text: a comment line, then 10,000 records of semicolon-separated key=value fields whose
    // payee account varies with i. The enclosing block closes the file before the run reads it.
    std::ofstream out(pam, std::ios::binary);
    out << "# 10,000 payments\r\n";
    for (int i = 0; i < 10000; ++i)
      out << "DBTACC=755912345610101 ;CRTACC=6222" << i << " ;CRTNAM=PAYEE ;TRSAMT=1.00 ;NUSAGE=GOODS\r\n";
  }
  // The second script overwrites batch.kvs and replaces the earlier result in run.
  run = Run("open 2\n"
            "file " + pam + "\n"
            "click btnFileInput\n"
            "expect " + Utf8(u8"文件记录数超过上限9999笔，未导入任何记录") + "\n"
            "dump lvResult\n");
  ASSERT_EQ(run.Status, 0) << run.Errors << run.Tail();
  EXPECT_EQ(run.Lines[static_cast<size_t>(run.FindPrefix("LIST lvResult "))].substr(0, 22), "LIST lvResult 0 rows: ");
}

TEST_F(PayBatchE2ETest, TheTemplateAndTheListAreExported) {
  TWorkbookWriter writer;
  ASSERT_TRUE(writer.Ready());
  const std::string file = Path("batch-3.xlsx");
  ASSERT_EQ(writer.Write(file, 3), "");
  const std::string templateCopy = Path("template.xls");
  const std::string exported = Path("exported.csv");
  const std::string exported2 = Path("exported.xlsx");

  // The script exports the template and imports the 3-row workbook, then saves it as CSV and XLSX.
  // It clears, re-imports the XLSX and dumps, so the final list comes from the round trip.
  TRun run = Run("open 2\n"
                 "file " + templateCopy + "\n"
                 "click btnExport\n"
                 "expect " + Utf8(u8"文件导出成功") + "\n"
                 "file " + file + "\n"
                 "click btnFileInput\n"
                 "file " + exported + "\n"
                 "click btnSave\n"
                 "expect " + Utf8(u8"文件导出成功") + "\n"
                 "file " + exported2 + "\n"
                 "click btnSave\n"
                 "expect " + Utf8(u8"文件导出成功") + "\n"
                 "click btnClear\n"
                 "file " + exported2 + "\n"
                 "click btnFileInput\n"
                 "dump lvResult\n");
  ASSERT_EQ(run.Status, 0) << run.Errors << run.Tail();
  // A size over 1000 bytes only shows a non-trivial file was written.
  EXPECT_GT(ReadWholeFile(templateCopy).size(), 1000u) << "the installation's template, copied";
  // The installation's layout: a heading line and one line per row.
  const std::string csv = ReadWholeFile(exported);
  size_t lines = 0;
  // Counts CRLF pairs, each search resuming two bytes past the last. A heading plus three rows
  // gives 4; a last line without CRLF would not count.
  for (size_t at = csv.find("\r\n"); at != std::string::npos; at = csv.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 4u) << csv;
  EXPECT_NE(csv.find("755912345610101"), std::string::npos);
  // "1.02" is row 3's amount.
  EXPECT_NE(csv.find("1.02"), std::string::npos);
  const int list = run.FindPrefix("LIST lvResult ");
  ASSERT_GE(list, 0) << run.Tail();
  EXPECT_EQ(run.Lines[static_cast<size_t>(list)].substr(0, 22), "LIST lvResult 3 rows: ");
  // list + 2 is row 2, whose payer is the second account (i = 1). Finding it after the re-import
  // shows per-row payers survived the XLSX round trip.
  EXPECT_NE(run.Lines[static_cast<size_t>(list) + 2].find("4000021209200123456"), std::string::npos)
      << run.Tail();
}

TEST_F(PayBatchE2ETest, AnEncryptedExportReadsBackWithItsPasswordAndF5ShowsARowsDetails) {
  TWorkbookWriter writer;
  ASSERT_TRUE(writer.Ready());
  const std::string file = Path("batch-sealed-source.xlsx");
  ASSERT_EQ(writer.Write(file, 3), "");
  const std::string sealed = Path("sealed.Etxt");

  // The sealed file is saved and read back with the same password. A row is chosen by payee
  // account, F5 dumps its details, and a last import runs without a password.
  TRun run = Run("open 2\n"
                 "file " + file + "\n"
                 "click btnFileInput\n"
                 // Saving asks for the password twice; the driver types both.
                 "file " + sealed + "\n"
                 "password Kv-Sealed-2026\n"
                 "click btnSave\n"
                 "expect " + Utf8(u8"文件导出成功") + "\n"
                 "click btnClear\n"
                 "file " + sealed + "\n"
                 "password Kv-Sealed-2026\n"
                 "click btnFileInput\n"
                 "dump lvResult\n"
                 "select lvResult REVACC=6222020010000002\n"
                 "key lvResult F5\n"
                 "dump lvDetail\n"
                 // Without a password the dialog is cancelled: nothing read.
                 "click btnClear\n"
                 "file " + sealed + "\n"
                 "click btnFileInput\n"
                 "dump lvResult\n");
  ASSERT_EQ(run.Status, 0) << run.Errors << run.Tail();
  const std::string bytes = ReadWholeFile(sealed);
  ASSERT_FALSE(bytes.empty());
  // Row 3's payee account must not appear in the file's raw bytes.
  EXPECT_EQ(bytes.find("6222020010000002"), std::string::npos) << "the export is not sealed";

  const int list = run.FindPrefix("LIST lvResult 3 rows: ");
  ASSERT_GE(list, 0) << run.Tail();
  // The details are those of the row chosen by its payee account, the third.
  const int detail = run.FindPrefix("LIST lvDetail ", list);
  ASSERT_GE(detail, 0) << run.Tail();
  EXPECT_EQ(run.Lines[static_cast<size_t>(detail)].find("LIST lvDetail 0 rows"), std::string::npos) << run.Tail();
  bool payee = false, amount = false;
  // Scans the ROW lines after the detail header and stops at the first other line; rfind(x, 0) ==
  // 0 tests a prefix.
  for (size_t i = static_cast<size_t>(detail) + 1; i < run.Lines.size() && run.Lines[i].rfind("ROW ", 0) == 0; ++i) {
    payee = payee || run.Lines[i].find("6222020010000002") != std::string::npos;
    // 1.02 is the selected row's amount, pairing it with its payee.
    amount = amount || run.Lines[i].find("1.02") != std::string::npos;
  }
  EXPECT_TRUE(payee && amount) << run.Tail();
  // The next list after the details comes from the password-less import and must be empty.
  const int cancelled = run.FindPrefix("LIST lvResult ", detail);
  ASSERT_GE(cancelled, 0) << run.Tail();
  EXPECT_EQ(run.Lines[static_cast<size_t>(cancelled)].rfind("LIST lvResult 0 rows", 0), 0u) << run.Tail();
}

TEST_F(PayBatchE2ETest, ARowEnteredAndChangedThroughTheSinglePaymentWindowIsSubmitted) {
  // Requires KV_SOURCE_DIR in the environment.
  const std::string script = std::string(std::getenv("KV_SOURCE_DIR")) + "/tests/e2e/scripts/batch-entry.kvs";
  TRun run = Run(ReadWholeFile(script));
  ASSERT_EQ(run.Status, 0) << run.Errors << run.Tail();

  // The single payment window sends no payment: the only ones are the
  // batch window's, after the window closed for the last time.
  const int lastClose = [&] {
    int at = -1;
    // Steps through every match, resuming one line past each, and keeps the last index, or -1 if
    // there is none.
    for (int i = run.FindPrefix("CLOSE TPaymentFrm"); i >= 0; i = run.FindPrefix("CLOSE TPaymentFrm", i + 1)) at = i;
    return at;
  }();
  ASSERT_GT(lastClose, 0) << run.Tail();
  // Equal indexes mean no check request preceded the window's last close.
  EXPECT_EQ(run.FindPrefix("SEND APCKRPAY"), run.FindPrefix("SEND APCKRPAY", lastClose));
  const int save = run.FindPrefix("SEND APPAYSAV");
  ASSERT_GT(save, lastClose) << run.Tail();
  EXPECT_EQ(run.FindPrefix("SEND APPAYSAV", save + 1), -1) << "one request";
  EXPECT_EQ(run.FindPrefix("MESSAGE"), -1) << run.Tail();

  // Handed over: the payer stays, the amount is cleared for the next row.
  EXPECT_GE(run.FindPrefix("FIELD edPTOBNKIAC = 755912345610101"), 0) << run.Tail();
  // Only the field's presence is checked; its value after "= " is not asserted.
  EXPECT_GE(run.FindPrefix("FIELD medPTOTRSAMT = "), 0) << run.Tail();

  // The row as entered, as changed, and as recorded.
  const int entered = run.FindPrefix("LIST lvResult 1 rows: ");
  ASSERT_GE(entered, 0) << run.Tail();
  const std::string row = "ROW 1 [x] BE0001 | K100 |  | 755912345610101 |  | ";
  // The 7 extra characters cover exactly the amount, e.g. "2345.60".
  EXPECT_EQ(run.Lines[static_cast<size_t>(entered) + 1].substr(0, row.size() + 7), row + "2345.60");
  // Searching from entered + 1 finds the next one-row list, the state after the change.
  const int changed = run.FindPrefix("LIST lvResult 1 rows: ", entered + 1);
  ASSERT_GT(changed, entered) << run.Tail();
  EXPECT_EQ(run.Lines[static_cast<size_t>(changed) + 1].substr(0, row.size() + 7), row + "2345.70");
  const int recorded = run.FindPrefix("LIST lvResult ", save);
  ASSERT_GT(recorded, save) << run.Tail();
  const std::string& line = run.Lines.at(static_cast<size_t>(recorded) + 1);
  const std::string prefix = "ROW 1 ";
  ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
  const std::string business = line.substr(prefix.size(), line.find(" | ") - prefix.size());
  // A recorded number differs from the reference BE0001 and does not start with the "[" of a check
  // mark.
  EXPECT_TRUE(!business.empty() && business != "BE0001" && business[0] != '[') << line;
  EXPECT_NE(line.find("2345.70"), std::string::npos) << line;
  EXPECT_NE(line.find("APPB001:"), std::string::npos) << line;
  // The same business number must appear again after "APPB001:" on that line.
  EXPECT_NE(line.find(business, line.find("APPB001:")), std::string::npos) << line;
}

}  // namespace
