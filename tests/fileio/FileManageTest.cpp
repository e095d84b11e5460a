// The module's file manager object over the real reference libraries
// (file manager, spreadsheet, crypto, system command): loads and saves of
// every kind of file, the header record, the limits and every message.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/TException.h"
#include "fileio/FilePasswordDlg.h"
#include "fileio/TFileManage.h"
#include "hostlibs/excel/Spreadsheet.h"
#include "hostlibs/sysc/SysCmdClient.h"
#include "tests/support/TestHelpers.h"
#include "platform/HeadlessWindowSystem.h"
#include "platform/Library.h"
#include "session/CryptWrapper.h"
#include "session/ModuleGlobals.h"
#include "session/SysCmdWrapper.h"
#include "tests/fileio/FileTestSupport.h"

namespace {

using kvfile::TTempDir;

// Opens the shared library at path and returns it by value; a failed open throws
// std::runtime_error with the library's own error text. A fixture member initialised through it
// therefore fails the fixture's construction instead of holding an unopened library.
QLLibrary Load(const std::string& path) {
  QLLibrary library;
  if (!library.Open(path)) throw std::runtime_error(library.Error());
  return library;
}

using kvtest::Raised;

// Payment records whose values test the file forms: leading zeros, long
// digit runs, amounts as typed, Chinese, quotes, commas and line breaks.
QLPropertyVector Payments(int count) {
  QLPropertyVector records;
  // Builds count records numbered from 1; a count of 0 or less gives an empty vector. For i = 3
  // the record holds SQRNBR "3", REFNBR "REF3" and TRSAMT "3.50", and TRSUSE has an embedded CR
  // LF. The other fields are the same text in every record.
  for (int i = 1; i <= count; ++i) {
    QLProperty r;
    r["SQRNBR"] = QLString::FromInt(i);
    r["REFNBR"] = "REF" + QLString::FromInt(i);
    r["CLTACC"] = "0012345678901234";
    // The amount is built as text, so record 1 gets "1.50". The round trip tests compare it
    // against that exact text, trailing zero included.
    r["TRSAMT"] = QLString::FromInt(i) + ".50";
    r["REVACC"] = "6225880012345678901";
    r["REVNAM"] = "张三\"工作室\", 深圳";
    r["TRSUSE"] = "货款\r\n第" + QLString::FromInt(i) + "批";
    r["REVBNK"] = "招商银行";
    records.push_back(r);
  }
  return records;
}

// Loads the libraries, points the session's system command hook and the file manager's crypt at
// its own wrappers, and seeds the host values the saved header reads back. Those values are the
// corporation number, login name, corporation type and group number.
class FileManageTest : public ::testing::Test {
 protected:
  FileManageTest() {
    // A headless window system replaces the current one, so password dialogs are answered by
    // whatever modal handler a test installs. The previous system is kept and put back by the
    // destructor.
    previousWindows_ = SetWindowSystem(std::make_unique<THeadlessWindowSystem>());
    host_.SetValue("CorpInfo.RelNbr", "C0001");
    host_.SetValue("LoginInfo.LoginName", "经办员甲");
    // Corporation type "g" is what makes a saved header carry GROUPNAME; GroupNameOnlyForAGroup
    // switches it to "M" and gets an empty GROUPNAME.
    host_.SetValue("CorpInfo.CorpType", "g");
    host_.SetValue("CorpInfo.GrpRelNbr", "G0001");
    // The hook points at a member, so the destructor clears it first. Destructor bodies run before
    // members are destroyed, which means the hook never outlives sysCmd_.
    Globals().SysCmd = &sysCmd_;
    files_.SetCrypt(&crypt_);
  }
  ~FileManageTest() override {
    Globals().SysCmd = nullptr;
    SetWindowSystem(std::move(previousWindows_));
  }

  THeadlessWindowSystem& Windows() { return *HeadlessWindowSystem(); }

  // Answers the next password dialogs by typing `password` (twice when it
  // asks for confirmation) and clicking OK.
  void AnswerPasswords(const QLString& password) {
    // The handler stays installed for every later modal window until it is replaced. It casts each
    // window to TFilePasswordDlg, and a reference dynamic_cast on any other window type throws
    // std::bad_cast.
    Windows().SetModalHandler([password](TWindowModel& window) {
      auto& dialog = dynamic_cast<TFilePasswordDlg&>(window);
      dialog.edPassword.SetText(password);
      dialog.edConfirm.SetText(password);
      // btnOKClick runs the dialog's rule check. The handler returns the ModalResult the dialog
      // has afterwards, so a password that breaks a rule yields 0 rather than IDOK.
      dialog.btnOKClick();
      return dialog.ModalResult();
    });
  }

  // Members initialise in declaration order. libs_ must exist before the fresh copies are made
  // inside it, and each library must be loaded before a wrapper takes its Handle(). Moving a
  // library below its wrapper would hand that wrapper an unloaded handle.
  TTempDir dir_;
  TTempDir libs_;
  std::unique_ptr<TWindowSystem> previousWindows_;
  // The system command and file manager libraries are loaded from a numbered private copy, so the
  // layouts and tables one test sets do not reach the next. The crypt and spreadsheet libraries
  // are loaded from their usual paths.
  QLLibrary sysc_ = Load(kvfile::FreshCopy(KV_SYSC_LIBRARY, libs_.Path()));
  QLLibrary cryptLibrary_ = Load(KV_CRYPT_LIBRARY);
  TCryptWrapper crypt_{cryptLibrary_.Handle(), "Counter"};
  QLLibrary excel_ = Load(KV_EXCEL_LIBRARY);
  QLLibrary fileManage_ = Load(kvfile::FreshCopy(KV_FILEMANAGE_LIBRARY, libs_.Path()));
  // host_ and sysCmd_ wrap the same library copy. Values and tables set through host_ are what the
  // file manager then reads through the session hook.
  TSysCmdClient host_{sysc_.Handle()};
  TSysCmdWrapper sysCmd_{sysc_.Handle()};
  TFileManage files_{fileManage_.Handle(), excel_.Handle()};
};

TEST_F(FileManageTest, EveryKindOfFileRoundTripsItsRecordsAndHeader) {
  QLPropertyVector records = Payments(3);
  records[1]["TRSUSE"] = "单独的LF\n和CR\r";  // a CSV writes both as CR LF
  QLProperty extra;
  extra["COUNT"] = "3";
  // Each file kind is covered, and the upper-case names show that the kind is picked regardless of
  // the extension's case. Every file is saved and loaded with the same password.
  for (const char* name : {"list.xls", "list.xlsx", "list.csv", "list.txt", "list.Etxt", "LIST.XLS", "LIST.CSV"}) {
    SCOPED_TRACE(name);
    files_.SaveFile(dir_ / name, "PAYLIST", records, extra, "Secret-Pass-42");
    QLPropertyVector back;
    QLProperty header;
    ASSERT_TRUE(files_.LoadFile(dir_ / name, "PAYLIST", back, header, "Secret-Pass-42"));
    ASSERT_EQ(back.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
      QLProperty expected = records[i];
      // Text and encrypted files write record 1's lone LF and lone CR as CR LF, while spreadsheets
      // keep them as they are. The expected value therefore changes only for i == 1 outside a
      // spreadsheet.
      if (FileKindOf(name) != TFileKind::Spreadsheet && i == 1) expected["TRSUSE"] = "单独的LF\r\n和CR\r\n";
      for (const auto& [key, value] : expected) EXPECT_EQ(back[i].GetValue(key), value) << key;
    }
    EXPECT_EQ(header.GetValue("TYPE"), "PAYLIST");
    // FILE is the upper-case extension that FileTypeOf gives, so "LIST.CSV" expects "CSV".
    EXPECT_EQ(header.GetValue("FILE"), FileTypeOf(name));
    EXPECT_EQ(header.GetValue("RECORDCOUNT"), "3");
    if (FileKindOf(name) == TFileKind::Text) continue;  // a text file carries no header
    EXPECT_EQ(header.GetValue("VERSION"), "2.0");
    EXPECT_EQ(header.GetValue("CORPNAME"), "C0001");
    EXPECT_EQ(header.GetValue("OPERATOR"), "经办员甲");
    EXPECT_EQ(header.GetValue("GROUPNAME"), "G0001");
    // COUNT comes from the extra property passed to SaveFile, so extra header fields travel inside
    // the file with the generated ones.
    EXPECT_EQ(header.GetValue("COUNT"), "3");
    // Only the length, 19, is checked because the value depends on the clock.
    EXPECT_EQ(header.GetValue("MAKETIME").Length(), 19);
  }
}

TEST_F(FileManageTest, GroupNameOnlyForAGroup) {
  // With type "M" the saved header has an empty GROUPNAME although GrpRelNbr is still set, and
  // CORPNAME is unaffected.
  host_.SetValue("CorpInfo.CorpType", "M");
  files_.SaveFile(dir_ / "m.xlsx", "PAYLIST", Payments(1));
  QLPropertyVector back;
  QLProperty header;
  files_.LoadFile(dir_ / "m.xlsx", "PAYLIST", back, header);
  EXPECT_EQ(header.GetValue("GROUPNAME"), "");
  EXPECT_EQ(header.GetValue("CORPNAME"), "C0001");
}

TEST_F(FileManageTest, NineThousandNineHundredNinetyNineRowsLoadAndOneMoreIsRefusedWhole) {
  QLPropertyVector most = Payments(9999);
  QLPropertyVector tooMany = most;
  // tooMany is most plus a duplicate of its last record, so the two files differ only in count:
  // 9999 against 10000.
  tooMany.push_back(most.back());
  for (const char* ext : {".csv", ".xlsx", ".xls", ".Etxt"}) {
    SCOPED_TRACE(ext);
    files_.SaveFile(dir_ / (std::string("most") + ext), "PAYLIST", most, {}, "Secret-Pass-42");
    // SaveFile accepts 10000 records without raising; the limit is enforced only when loading. A
    // load over the limit raises BLFMG06 with 9999 after the separator and delivers no partial
    // list.
    files_.SaveFile(dir_ / (std::string("over") + ext), "PAYLIST", tooMany, {}, "Secret-Pass-42");
    QLPropertyVector list;
    QLProperty header;
    ASSERT_TRUE(files_.LoadFile(dir_ / (std::string("most") + ext), "PAYLIST", list, header, "Secret-Pass-42"));
    EXPECT_EQ(list.size(), 9999u);
    EXPECT_EQ(list.back().GetValue("REFNBR"), "REF9999");
    EXPECT_EQ(Raised([&] { files_.LoadFile(dir_ / (std::string("over") + ext), "PAYLIST", list, header, "Secret-Pass-42"); }),
              "BLFMG06  ;9999");
    EXPECT_EQ(list.size(), 9999u);  // the list the caller held is unchanged
  }
}

TEST_F(FileManageTest, ReadsTheFixturesOtherToolsWrote) {
  // openpyxl stored 99.9 as "99.900000000000006"; LibreOffice's .xlsx
  // keeps only 15 digits of the account stored as a number.
  struct Fixture {
    const char* name;
    const char* account;
  } fixtures[] = {{"payments-openpyxl.xlsx", "6225880012345678"},
                  {"payments-libreoffice.xlsx", "6225880012345680"},
                  {"payments-libreoffice.xls", "6225880012345678"}};
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    QLPropertyVector rows;
    QLProperty header;
    // kvfile::Fixture looks under KV_SOURCE_DIR and falls back to the current folder when the
    // variable is unset.
    files_.LoadFile(kvfile::Fixture(f.name), "PAYLIST", rows, header);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(header.GetValue("OPERATOR"), "张经办");
    EXPECT_EQ(rows[0].GetValue("CLTACC"), "0012345678901234");
    // 1234.50 was stored as text in the fixture, so its trailing zero survives as typed.
    EXPECT_EQ(rows[0].GetValue("TRSAMT"), "1234.50");
    EXPECT_EQ(rows[0].GetValue("REVACC"), f.account);
    EXPECT_EQ(rows[0].GetValue("REVBNK"), "招商银行深圳分行");  // heading by field name
    // Amounts stored as numbers get their two decimals back.
    EXPECT_EQ(rows[1].GetValue("TRSAMT"), "99.90");
    EXPECT_EQ(rows[1].GetValue("TRSUSE"), "工资\n补发");
    EXPECT_EQ(rows[1].GetValue("REVACC"), "0755000123");
    // The fixture stores 1000000 as a number, which the spreadsheet reader gives as "1000000".
    // LoadFile pads it to two decimals.
    EXPECT_EQ(rows[2].GetValue("TRSAMT"), "1000000.00");
    EXPECT_EQ(rows[2].GetValue("REVACC"), "44050100000000000001");
    EXPECT_EQ(rows[2].GetValue("REVBNK"), "");
    EXPECT_EQ(rows[0].count("备注(不导入)"), 0u);  // a column the layout does not know
  }
}

TEST_F(FileManageTest, CsvIsWrittenInOnePieceWithItsQuotingRules) {
  QLProperty r;
  r["REFNBR"] = "A1";
  r["TRSAMT"] = "10.00";
  r["TRSUSE"] = "说\"明\",1\n2";
  files_.SaveFile(dir_ / "small.csv", "AP_PAYLIST", {r});
  QLString text = kvfile::ReadBytes(dir_ / "small.csv");
  // Every caption is quoted, while plain values such as 10.00 and A1 are not. In TRSUSE the quote
  // is doubled and the lone LF becomes CR LF inside the quotes. AP_PAYLIST has sixteen captions,
  // so the row holds sixteen fields with the absent ones empty.
  EXPECT_EQ(text,
            "\"业务流水号\",\"付款账号\",\"账户名称\",\"币种\",\"金额\",\"对方账号\",\"对方户名\",\"对方开户行\",\"用途\","
            "\"业务参考号\",\"支付渠道\",\"经办人\",\"交易日期\",\"ERP备注一\",\"ERP备注二\",\"ERP备注三\"\r\n"
            ",,,,10.00,,,,\"说\"\"明\"\",1\r\n2\",A1,,,,,,\r\n");
}

TEST_F(FileManageTest, CsvReadingRules) {
  struct Case {
    const char* name;
    QLString text;
    std::vector<std::vector<std::pair<QLString, QLString>>> rows;  // expected fields per record
    // The expected prefix of the raised text; it is empty when the load must succeed.
    QLString raised;
  } cases[] = {
      {"captions, CR LF", "业务参考号,金额\r\nR1,1.00\r\nR2,2.00\r\n", {{{"REFNBR", "R1"}, {"TRSAMT", "1.00"}}, {{"REFNBR", "R2"}}}, ""},
      {"field names, lone LF, no last line end", "REFNBR,TRSAMT\nR1,1.00\nR2,2.00", {{{"REFNBR", "R1"}}, {{"TRSAMT", "2.00"}}}, ""},
      {"quoted separators and line ends", "REFNBR,TRSUSE\r\n\"R,1\",\"a\r\nb\"\"c\"\r\n", {{{"REFNBR", "R,1"}, {"TRSUSE", "a\r\nb\"c"}}}, ""},
      {"blank and empty lines skipped", "\r\nREFNBR,TRSAMT\r\n\r\n,\r\nR1,1\r\n\r\n", {{{"REFNBR", "R1"}}}, ""},
      {"an unknown heading is not read", "\r\nREFNBR,金额,附言\r\nR1,1.00,Y\r\n", {{{"REFNBR", "R1"}, {"附言", ""}}}, ""},
      {"an empty heading cell names nothing", "REFNBR,,TRSAMT\r\nR1,,1.00\r\n", {{{"REFNBR", "R1"}, {"TRSAMT", "1.00"}}}, ""},
      {"UTF-8 with byte order mark", "\xEF\xBB\xBFREFNBR,REVNAM\r\nR1,\xE5\xBC\xA0\xE4\xB8\x89\r\n", {{{"REVNAM", "张三"}}}, ""},
      // LibreOffice and most tools write UTF-8 without a mark.
      {"UTF-8 without a mark, Chinese headings",
       "\xE4\xB8\x9A\xE5\x8A\xA1\xE5\x8F\x82\xE8\x80\x83\xE5\x8F\xB7,\xE9\x87\x91\xE9\xA2\x9D\r\n"
       "R1,\xE5\xBC\xA0\r\n",
       {{{"REFNBR", "R1"}, {"TRSAMT", "张"}}}, ""},
      {"GBK stays GBK", "REFNBR,REVNAM\r\nR1,张三\r\n", {{{"REVNAM", "张三"}}}, ""},
      {"neither UTF-8 nor GBK", "REFNBR,REVNAM\r\nR1,\x81\x20\r\n", {}, "BLFMG04  ;文件既不是UTF-8文本也不是GBK文本"},
      {"UTF-8 with a character GBK lacks", "REFNBR,REVNAM\r\nR1,\xF0\x9F\x98\x80\r\n", {},
       "BLFMG04  ;UTF-8文本无法转换为GBK"},
      {"empty file", "", {}, ""},
      {"quote left open (cut short)", "REFNBR,TRSUSE\r\nR1,\"abc\r\n", {}, "BLFMG09  ;引号未闭合，文件不完整"},
      {"no known column", "A,B\r\n1,2\r\n", {}, "BLFMG09  ;首行没有格式PAYLIST的列名"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvfile::WriteBytes(dir_ / "in.txt", c.text);
    // The list starts with one KEEP record, so a failed load can be seen to leave the caller's
    // list untouched.
    QLPropertyVector rows{QLProperty{{"KEEP", "1"}}};
    QLProperty header;
    QLString raised = Raised([&] { files_.LoadFile(dir_ / "in.txt", "PAYLIST", rows, header); });
    // A conversion failure goes on with the converter's detail.
    EXPECT_EQ(raised.substr(0, std::min(raised.size(), c.raised.size())), c.raised);
    // With an empty expectation, the prefix compare above passes for any raised text because
    // substr(0, 0) is always empty. This check makes an unexpected raise fail.
    EXPECT_EQ(raised.empty(), c.raised.empty());
    if (!c.raised.empty()) {
      EXPECT_EQ(rows.size(), 1u);
      continue;
    }
    ASSERT_EQ(rows.size(), c.rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
      for (const auto& [key, value] : c.rows[i]) EXPECT_EQ(rows[i].GetValue(key), value) << key;
    // RECORDCOUNT counts only the records read. In the blank-lines case, four skipped lines leave
    // it at "1".
    EXPECT_EQ(header.GetValue("RECORDCOUNT"), QLString::FromInt(static_cast<long long>(c.rows.size())));
  }
}

TEST_F(FileManageTest, HeadingsTheLayoutDoesNotReadAreListedWithTheirPlaces) {
  // A text file: line and column (blank lines before the heading count).
  kvfile::WriteBytes(dir_ / "in.txt", "\r\nREFNBR,附言,金额,,备注\r\nR1,x,1.00,,y\r\n");
  QLPropertyVector rows;
  QLProperty header;
  files_.LoadFile(dir_ / "in.txt", "PAYLIST", rows, header);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].GetValue("TRSAMT"), "1.00");
  EXPECT_EQ(header.GetValue(KV_FM_IGNORED_HEADINGS), "第2行第2列“附言”，第2行第5列“备注”");

  // A spreadsheet: its cells.
  files_.LoadFile(kvfile::Fixture("payments-openpyxl.xlsx"), "PAYLIST", rows, header);
  EXPECT_NE(header.GetValue(KV_FM_IGNORED_HEADINGS).find("“备注(不导入)”"), std::string::npos)
      << header.GetValue(KV_FM_IGNORED_HEADINGS);
  // In a spreadsheet the places name cells rather than a line and column.
  EXPECT_EQ(header.GetValue(KV_FM_IGNORED_HEADINGS).substr(0, 6), "单元格");

  // Every heading read: nothing listed.
  kvfile::WriteBytes(dir_ / "in.txt", "REFNBR,金额\r\nR1,1.00\r\n");
  files_.LoadFile(dir_ / "in.txt", "PAYLIST", rows, header);
  // header still holds the spreadsheet load's entry before this load, yet the key is gone
  // afterwards, so each load does not carry over the previous ignored-headings entry.
  EXPECT_EQ(header.count(KV_FM_IGNORED_HEADINGS), 0u);
}

TEST_F(FileManageTest, FailuresRaiseTheirCodeAndLeaveTheListAlone) {
  files_.SaveFile(dir_ / "inner.xlsx", "INNER_PAYLIST", Payments(2));
  files_.SaveFile(dir_ / "good.xlsx", "PAYLIST", Payments(2));
  files_.SaveFile(dir_ / "good.xls", "PAYLIST", Payments(2));
  std::string xlsx = kvfile::ReadBytes(dir_ / "good.xlsx");
  std::string xls = kvfile::ReadBytes(dir_ / "good.xls");
  // Cutting 200 bytes off the end of the zip, and the .xls down to its first 1000 bytes, gives
  // files whose reads raise BLFMG04.
  kvfile::WriteBytes(dir_ / "cut.xlsx", xlsx.substr(0, xlsx.size() - 200));
  kvfile::WriteBytes(dir_ / "cut.xls", xls.substr(0, 1000));
  kvfile::WriteBytes(dir_ / "text.xls", "REFNBR\r\nR1\r\n");
  // A zip whose only entry is named x has no workbook part to read.
  kvfile::WriteZip(dir_ / "no-header.xlsx", {{"x", "y"}});

  struct Case {
    const char* name;
    QLString file;
    QLString format;
    QLString prefix;  // of the raised text
  } cases[] = {
      {"missing file", dir_ / "missing.csv", "PAYLIST", "BLFMG04  ;"},
      {"missing spreadsheet", dir_ / "missing.xls", "PAYLIST", "BLFMG04  ;"},
      {"text named .xls", dir_ / "text.xls", "PAYLIST", "BLFMG04  ;not a spreadsheet"},
      {"truncated .xlsx", dir_ / "cut.xlsx", "PAYLIST", "BLFMG04  ;"},
      {"truncated .xls", dir_ / "cut.xls", "PAYLIST", "BLFMG04  ;"},
      {"zip without workbook", dir_ / "no-header.xlsx", "PAYLIST", "BLFMG04  ;"},
      {"another format", dir_ / "inner.xlsx", "PAYLIST", "BLFMG09  ;文件类型INNER_PAYLIST不是PAYLIST"},
      {"unknown format", dir_ / "good.xlsx", "NO_SUCH_LIST", "BLFMG09  ;unknown file format NO_SUCH_LIST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list and the header both start with a KEEP marker, and every failing case must leave
    // both as they were.
    QLPropertyVector rows{QLProperty{{"KEEP", "1"}}};
    QLProperty header{{"KEEP", "1"}};
    QLString raised = Raised([&] { files_.LoadFile(c.file, c.format, rows, header); });
    EXPECT_EQ(raised.substr(0, c.prefix.size()), c.prefix) << raised;
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_EQ(header.GetValue("KEEP"), "1");
  }

  // Saving into a folder that does not exist raises BLFMG05 for a spreadsheet and for a CSV alike.
  // The first ten characters are the seven of the code, two blanks and the semicolon.
  EXPECT_EQ(Raised([&] { files_.SaveFile(dir_ / "no-folder/a.xls", "PAYLIST", Payments(1)); }).substr(0, 10),
            "BLFMG05  ;");
  EXPECT_EQ(Raised([&] { files_.SaveFile(dir_ / "no-folder/a.csv", "PAYLIST", Payments(1)); }).substr(0, 10),
            "BLFMG05  ;");
}

TEST_F(FileManageTest, AHeaderOfAnotherVersionIsRefused) {
  // A workbook written by hand: the right format, but version 1.0.
  kvfile::WriteBytes(dir_ / "v1.csv", "REFNBR\r\nR1\r\n");
  QLPropertyVector rows;
  QLProperty header;
  // The CSV has no header record and serves only to give rows. The extra VERSION 1.0 then
  // overrides the version the save writes, which the next load refuses.
  files_.LoadFile(dir_ / "v1.csv", "PAYLIST", rows, header);
  files_.SaveFile(dir_ / "v1.xlsx", "PAYLIST", rows, QLProperty{{"VERSION", "1.0"}});
  EXPECT_EQ(Raised([&] { files_.LoadFile(dir_ / "v1.xlsx", "PAYLIST", rows, header); }),
            "BLFMG09  ;文件版本1.0不是2.0");
}

TEST_F(FileManageTest, EncryptedFilesNeedTheirPassword) {
  files_.SaveFile(dir_ / "pay.Etxt", "PAYLIST", Payments(2), {}, "Secret-Pass-42");
  std::string sealed = kvfile::ReadBytes(dir_ / "pay.Etxt");
  EXPECT_EQ(sealed.find("REF1"), std::string::npos);  // nothing in the clear
  std::string changed = sealed;
  // Flipping the lowest bit of the fifth-from-last byte changes the sealed content without
  // changing its length.
  changed[changed.size() - 5] = static_cast<char>(changed[changed.size() - 5] ^ 1);
  kvfile::WriteBytes(dir_ / "changed.Etxt", changed);
  kvfile::WriteBytes(dir_ / "cut.Etxt", sealed.substr(0, sealed.size() / 2));
  kvfile::WriteBytes(dir_ / "tiny.Etxt", sealed.substr(0, 10));

  struct Case {
    const char* name;
    const char* file;
    QLString password;
  } cases[] = {{"wrong password", "pay.Etxt", "Wrong-Pass-42"},
               {"changed byte", "changed.Etxt", "Secret-Pass-42"},
               {"cut in half", "cut.Etxt", "Secret-Pass-42"},
               {"cut to its first bytes", "tiny.Etxt", "Secret-Pass-42"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QLPropertyVector rows{QLProperty{{"KEEP", "1"}}};
    QLProperty header;
    // A wrong password, a changed byte and both cuts raise the same text, so the message does not
    // tell the four cases apart.
    EXPECT_EQ(Raised([&] { files_.LoadFile(dir_ / c.file, "PAYLIST", rows, header, c.password); }),
              "BLFMG09  ;密码错误或文件已损坏");
    EXPECT_EQ(rows.size(), 1u);
  }

  // Without a password: the dialog asks; cancelled or not allowed to ask,
  // the load stops with BLFMG07 and the save with BLFMG08.
  QLPropertyVector rows;
  QLProperty header;
  AnswerPasswords("Secret-Pass-42");
  EXPECT_TRUE(files_.LoadFile(dir_ / "pay.Etxt", "PAYLIST", rows, header));
  EXPECT_EQ(rows.size(), 2u);
  Windows().SetModalHandler({});  // the dialog is closed without OK
  EXPECT_EQ(Raised([&] { files_.LoadFile(dir_ / "pay.Etxt", "PAYLIST", rows, header); }), "BLFMG07");
  // The save's password dialog also closes without OK, so it raises BLFMG08 and writes no
  // new.Etxt, as checked below.
  EXPECT_EQ(Raised([&] { files_.SaveFile(dir_ / "new.Etxt", "PAYLIST", rows); }), "BLFMG08");
  AnswerPasswords("Secret-Pass-42");
  // kFileNoPasswordDialog stops the load from asking even though a handler is now installed, so an
  // empty password fails like a cancelled dialog.
  EXPECT_EQ(Raised([&] { files_.LoadFile(dir_ / "pay.Etxt", "PAYLIST", rows, header, "", kFileNoPasswordDialog); }),
            "BLFMG07");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "new.Etxt"));

  // Saving asks with confirmation; the file then opens with that password.
  AnswerPasswords("Another-Pass-7");
  // The save asks with confirmation, and the handler fills both fields with Another-Pass-7.
  files_.SaveFile(dir_ / "asked.Etxt", "PAYLIST", Payments(1));
  EXPECT_TRUE(files_.LoadFile(dir_ / "asked.Etxt", "PAYLIST", rows, header, "Another-Pass-7"));
  EXPECT_EQ(rows.size(), 1u);
}

TEST_F(FileManageTest, PasswordDialogRules) {
  struct Case {
    const char* name;
    QLString password, confirmation;
    bool confirming;
    QLString code;
  } cases[] = {
      {"short", "Abc1234", "", false, "BLPWC01"},
      {"eight bytes", "Abc12345", "", false, ""},
      {"eight bytes of Chinese", "密码密码", "", false, ""},
      {"simple is fine for opening", "11111111", "", false, ""},
      {"short confirmation", "Abc12345", "Abc1234", true, "BLPWC01"},
      {"different", "Abc12345", "Abc12346", true, "BLPWC02"},
      {"all equal", "aaaaaaaa", "aaaaaaaa", true, "BLPWC03"},
      {"ascending", "12345678", "12345678", true, "BLPWC03"},
      {"descending", "hgfedcba", "hgfedcba", true, "BLPWC03"},
      {"digits rising by two", "13579bdf", "13579bdf", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Length is counted in bytes: four Chinese characters pass the eight-byte minimum, while
    // Abc1234 at seven bytes gives BLPWC01. BLPWC03 comes up only when confirming, which is why
    // 11111111 passes for opening. A run rising by two, 13579bdf, is not refused.
    EXPECT_EQ(CheckPasswordEntry(c.password, c.confirmation, c.confirming), c.code);
  }

  // A broken rule shows its message and the dialog stays open.
  Windows().ClearEvents();
  // Constructed with true, the dialog also checks the confirmation field, so the BLPWC03 rule
  // applies to 12345678.
  TFilePasswordDlg dialog(true);
  dialog.edPassword.SetText("12345678");
  dialog.edConfirm.SetText("12345678");
  EXPECT_FALSE(dialog.btnOKClick());
  EXPECT_EQ(dialog.ModalResult(), 0);
  auto events = Windows().Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Text, "BLPWC03");  // no resource library here: the code itself
  // 12345679 breaks the ascending run at its last digit, so the same dialog accepts OK and keeps
  // that password.
  dialog.edConfirm.SetText("12345679");
  dialog.edPassword.SetText("12345679");
  EXPECT_TRUE(dialog.btnOKClick());
  EXPECT_EQ(dialog.ModalResult(), IDOK);
  EXPECT_EQ(dialog.Password(), "12345679");
}

TEST_F(FileManageTest, TheInstallationsLayoutReplacesTheLibrarysOwn) {
  // A PAYLIST layout in the SysProp::FileManage table takes the place of the library's own. Only
  // the two listed fields are written, in the listed order, under the table's captions.
  host_.SetTable("SysProp::FileManage",
                 "[PAYLIST]\r\nSHEET=付款\r\nFIELD=REVACC ;CAPTION=收款账号\r\nFIELD=TRSAMT ;CAPTION=金额\r\n");
  files_.SaveFile(dir_ / "short.csv", "PAYLIST", Payments(1));
  EXPECT_EQ(QLString(kvfile::ReadBytes(dir_ / "short.csv")), "\"收款账号\",\"金额\"\r\n6225880012345678901,1.50\r\n");
  std::vector<TFileColumn> columns = files_.Columns("PAYLIST");
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0].Field, "REVACC");

  // The column-list form of FILEMANAGE.INI: a list of fields, each caption
  // on a line of its own, and the amount columns.
  host_.SetTable("SysProp::FileManage",
                 "[PAYLIST]\r\nCOLUMNS=TRSAMT,REVACC\r\nAMOUNTS= TRSAMT\r\nTRSAMT=金额\r\nREVACC=收款人账号\r\n");
  // The second table takes over at once, and Columns afterwards reports its order: TRSAMT, then
  // REVACC.
  files_.SaveFile(dir_ / "listed.xlsx", "PAYLIST", Payments(1));
  QLPropertyVector back;
  QLProperty header;
  files_.LoadFile(dir_ / "listed.xlsx", "PAYLIST", back, header);
  ASSERT_EQ(back.size(), 1u);
  // LoadFile gives the amount back with two decimals even though the cell holds the number 1.5.
  EXPECT_EQ(back[0].GetValue("TRSAMT"), "1.50");
  EXPECT_EQ(back[0].GetValue("REVACC"), "6225880012345678901");
  // The amount went in as a number (a number reads back as its shortest
  // text), the account as text.
  TWorkbook raw = ReadSpreadsheetGbk(dir_ / "listed.xlsx");
  // Row 0 is the caption row. TRSAMT, flagged by AMOUNTS, reads back raw as the shortest number
  // text, 1.5, while the account keeps all 19 digits as text.
  EXPECT_EQ(raw.Sheets[0].Rows[1], (std::vector<std::string>{"1.5", "6225880012345678901"}));
  columns = files_.Columns("PAYLIST");
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[1].Caption, "收款人账号");
}

// The templates the build makes import as they are, empty, and once an
// operator has filled in rows under the headings.
TEST_F(FileManageTest, TheBuildsTemplatesImport) {
  // KV_BUILD_DIR must be set, and the templates are read from its data/templates folder.
  const char* build = std::getenv("KV_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  for (const char* format : {"PAYLIST", "INNER_PAYLIST"}) {
    SCOPED_TRACE(format);
    QLString path = QLString(build) + "/data/templates/PayBatch_" + format + ".xls";
    QLPropertyVector rows;
    QLProperty header;
    ASSERT_TRUE(files_.LoadFile(path, format, rows, header));
    // An empty template carries a header of its format but no rows.
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(header.GetValue("TYPE"), format);

    TWorkbook book = ReadSpreadsheetGbk(path);
    // The added row has only four cells, and the value in its fourth cell comes back as CLTACC in
    // both formats.
    book.Sheets[0].Rows.push_back({"1", "REF1", "", "0012345678901234"});
    WriteSpreadsheetGbk(dir_ / "filled.xls", book);
    files_.LoadFile(dir_ / "filled.xls", format, rows, header);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].GetValue("CLTACC"), "0012345678901234");
  }
  // In INNER_PAYLIST's layout the fifth column is INNACC.
  EXPECT_EQ(files_.Columns("INNER_PAYLIST")[4].Field, "INNACC");
}

TEST_F(FileManageTest, ALibraryWithoutItsEntriesOrThatDoesNotStartIsRefused) {
  // BLFMG01 is raised when the first handle is the crypt library or null. BLFMG02 is raised when
  // the second handle is not a spreadsheet library.
  EXPECT_EQ(Raised([&] { TFileManage bad(cryptLibrary_.Handle(), excel_.Handle()); }), "BLFMG01");
  EXPECT_EQ(Raised([&] { TFileManage bad(fileManage_.Handle(), cryptLibrary_.Handle()); }), "BLFMG02");
  EXPECT_EQ(Raised([&] { TFileManage bad(nullptr, nullptr); }), "BLFMG01");
}

TEST(FileKind, ExtensionsInAnyCase) {
  struct Case {
    const char* name;
    TFileKind kind;
    const char* type;
  } cases[] = {{"a.xls", TFileKind::Spreadsheet, "XLS"}, {"a.XLS", TFileKind::Spreadsheet, "XLS"},
               {"a.Xlsx", TFileKind::Spreadsheet, "XLSX"}, {"a.csv", TFileKind::Text, "CSV"},
               {"a.txt", TFileKind::Text, "TXT"},        {"a.Etxt", TFileKind::Encrypted, "ETXT"},
               {"a.ETXT", TFileKind::Encrypted, "ETXT"}, {"dir.xls/a", TFileKind::Text, ""},
               {"noext", TFileKind::Text, ""}};
  // Only the extension of the last path part counts: dir.xls/a has none, so it is a text file with
  // an empty type, like noext.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileKindOf(c.name), c.kind);
    EXPECT_EQ(FileTypeOf(c.name), c.type);
  }
}

}  // namespace
