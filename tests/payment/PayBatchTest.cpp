// The batch payment window driven as an operator drives it, against the
// recording communication library and the reference file manager and
// spreadsheet libraries: what it imports, what it sends, and what every row
// holds afterwards.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/TException.h"
#include "fileio/FilePasswordDlg.h"
#include "fileio/TFileManage.h"
#include "payment/PayBatchPlanFrm.h"
#include "payment/TConfirmFrm.h"
#include "payment/TPayBatchFrm.h"
#include "payment/TPaymentFrm.h"
#include "session/CryptWrapper.h"
#include "tests/business/TemplateTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Converts a QLString for gtest comparison and printing against std::string.
std::string S(const QLString& text) { return std::string(text); }

// Builds one system-parameter section in the CR LF packet form that SetSysParams takes: a [name]
// header, then one PamPamSub code and PamPamNam text per line. Sections are joined with +, so each
// one must end with CR LF.
std::string Group(const char* name, std::initializer_list<std::pair<const char*, const char*>> params) {
  std::string out = std::string("[") + name + "]\r\n";
  for (const auto& [code, text] : params) out += std::string("PamPamSub=") + code + " ;PamPamNam=" + text + "\r\n";
  return out;
}

// A complete payment row, as an import file would hold it. CCYNBR defaults to 10, one of the two
// codes the currency table set up in SetUp names.
QLProperty Payment(const char* refnbr, const char* amount, const char* ccy = "10") {
  QLProperty r;
  r["REFNBR"] = refnbr;
  r["CLTNBR"] = "C001";
  r["CLTACC"] = "755900000001";
  r["INNACC"] = "IN0001";
  r["CCYNBR"] = ccy;
  r["TRSAMT"] = amount;
  r["PAYTYP"] = "1";
  r["TRSUSE"] = "货款";
  r["REVACC"] = "6222000011112222";
  r["REVNAM"] = "启明科技";
  r["REVBNK"] = "中国工商银行深圳分行";
  r["BNKTYP"] = "中国工商银行";  // a name, as operators type it into a file
  r["TRASTY"] = "1";
  return r;
}

// One row of a server reply. RECNUM is the 1-based position of the row in the request, ERRCOD
// 0000000 is what these tests treat as success, and BUSNBR is the business number returned.
QLProperty ReplyRow(const char* recnum, const char* errcod, const char* busnbr, const char* errmsg = "") {
  QLProperty r;
  r["RECNUM"] = recnum;
  r["ERRCOD"] = errcod;
  r["BUSNBR"] = busnbr;
  r["ERRMSG"] = errmsg;
  return r;
}

// Wraps records as the only section of a reply packet. An empty vector is used where the reply
// carries no rows.
QLIniPlus Rows(const char* section, const std::vector<QLProperty>& rows) {
  QLIniPlus packet;
  packet.SetSection(section, QLPropertyVector(rows.begin(), rows.end()));
  return packet;
}

}  // namespace

// Fixture around one batch payment window, shown for the whole test. Modal windows are answered
// from modalHandlers_ by class name. File import and export go through the real file manager and
// spreadsheet libraries, with a crypto wrapper for encrypted files. The files live in a
// per-process temporary directory.
class PayBatchTest : public TemplateTest {
 protected:
  void SetUp() override {
    TemplateTest::SetUp();
    // These parameters drive the window. APINPSUM SUM 3 is the import row limit, ISINNPAY Y
    // selects the inner-account layout and PLANTYPE 0 lets capital plans be chosen without a
    // query. The code and name groups are what import uses to turn names into codes and what fills
    // the display columns.
    SetSysParams(Group("APPAYTY2", {{"1", "转账"}, {"2", "电汇"}}) +
                 Group("APOPRTY3", {{"202", "对外支付"}, {"204", "集团内部调拨"}}) +
                 Group("APBNKTYP", {{"QOR", "启明银行"}, {"ICB", "中国工商银行"}}) +
                 Group("APOPRMOD", {{"1", "手工"}, {"3", "银企直连"}}) +
                 Group("APTRASTY", {{"0", "普通"}, {"1", "实时"}}) + Group("APVALFLG", {{"Y", "是"}, {"N", "否"}}) +
                 Group("APEXPBUS", {{"0", "普通"}, {"1", "理赔"}}) + Group("APREVTYP", {{"1", "被保险人"}}) +
                 Group("APBILFLG", {{"Y", "需回票"}}) + Group("APINNPAY", {{"ISINNPAY", "Y"}}) +
                 Group("APINPSUM", {{"SUM", "3"}}) + Group("APCAPPLN", {{"HASOPR", "N"}, {"PLANTYPE", "0"}}) +
                 Group("APOTHPLN", {{"1", "月度计划"}, {"2", "季度计划"}}));
    client_->SetTable("SysProp::PubParam",
                      "[SYCYNO]\r\nCcyCcyNbr=10 ;CcyCcyNam=人民币\r\nCcyCcyNbr=32 ;CcyCcyNam=美元\r\n");
    std::string error;
    // These are real libraries from the build. An ASSERT here ends SetUp, and gtest then skips the
    // test body.
    excel_ = LoadLibraryFile(KV_EXCEL_LIBRARY, error);
    ASSERT_NE(excel_, nullptr) << error;
    fileManageLib_ = LoadLibraryFile(KV_FILEMANAGE_LIBRARY, error);
    ASSERT_NE(fileManageLib_, nullptr) << error;
    files_ = std::make_unique<TFileManage>(fileManageLib_, excel_);
    // Encrypted .Etxt files go through this wrapper, so the file manager needs it before any such
    // import or export.
    cryptWrapper_ = std::make_unique<TCryptWrapper>(crypt_, "KVPayment");
    files_->SetCrypt(cryptWrapper_.get());
    // The window reaches the file manager through the module globals. TearDown clears this before
    // files_ is destroyed, so the global never points at a destroyed object.
    Globals().FileManage = files_.get();
    // The process id goes into the directory name so that separate test processes do not share
    // files.
    dir_ = fs::temp_directory_path() / ("kv-paybatch-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // Every modal window is logged by class name. A class with no handler is answered IDCANCEL,
    // which is how the password dialog gets refused when a test did not script it.
    headless_->SetModalHandler([this](TWindowModel& window) -> int {
      modalClasses_.push_back(S(window.ClassName()));
      auto handler = modalHandlers_.find(S(window.ClassName()));
      return handler == modalHandlers_.end() ? IDCANCEL : handler->second(window);
    });
    window_.Show();
    // Runs the window's initialisation timer, which the headless host fires only when time
    // advances.
    headless_->AdvanceTime(kInitTimerIntervalMs);
  }

  void TearDown() override {
    // The order matters. The window closes while the file manager is still installed, then the
    // global is cleared, then the TFileManage that uses the two libraries is destroyed before the
    // libraries are freed.
    window_.Close();
    Globals().FileManage = nullptr;
    files_.reset();
    FreeLibraryHandle(fileManageLib_);
    FreeLibraryHandle(excel_);
    fs::remove_all(dir_);
    TemplateTest::TearDown();
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  void WriteText(const std::string& name, const std::string& text) {
    // Binary mode keeps CR LF and any other bytes exactly as the test wrote them.
    std::ofstream(Path(name), std::ios::binary) << text;
  }

  // The confirmation window answers OK with every row as shown, unless a
  // test says otherwise.
  void ConfirmWith(std::function<int(TConfirmFrm&)> answer) {
    // Replaces any earlier TConfirmFrm handler. Without one, the confirmation is cancelled by the
    // default IDCANCEL.
    modalHandlers_["TConfirmFrm"] = [answer](TWindowModel& w) { return answer(dynamic_cast<TConfirmFrm&>(w)); };
  }

  // Rows in the list without the operator's file dialog.
  void Fill(const std::vector<QLProperty>& rows) {
    // Writes the rows in the window's own import format with the real file manager, then imports
    // that file. The rows thus take the same path an operator's file does: names become codes,
    // amounts are normalised and display columns are filled.
    QLPropertyVector records(rows.begin(), rows.end());
    files_->SaveFile(Path("fill.csv"), window_.FileFormat(), records);
    window_.ImportFile(Path("fill.csv"));
  }

  std::vector<std::string> Column(const char* key) const {
    std::vector<std::string> out;
    for (int i = 0; i < window_.lvResult.RowCount(); ++i) out.push_back(S(window_.lvResult.Row(i).GetValue(key)));
    return out;
  }

  std::vector<std::string> Codes() const {
    std::vector<std::string> out;
    // Communication codes in the order the window sent them, as recorded by the fake library.
    for (const FakeComCall& call : fake_->calls) out.push_back(call.code);
    return out;
  }

  bool Shown(const std::string& part) const {
    // True when any message box shown so far contains the part. Codes are matched by substring
    // because the boxes carry more than the code.
    for (const QLString& text : MessageBoxTexts())
      if (S(text).find(part) != std::string::npos) return true;
    return false;
  }

  void* excel_ = nullptr;
  void* fileManageLib_ = nullptr;
  std::unique_ptr<TCryptWrapper> cryptWrapper_;
  std::unique_ptr<TFileManage> files_;
  fs::path dir_;
  std::map<std::string, std::function<int(TWindowModel&)>> modalHandlers_;
  std::vector<std::string> modalClasses_;
  TPayBatchFrm window_;
};

// ---- Import.

TEST_F(PayBatchTest, PamFilesMapTheirKeysAndSkipCommentsAndTheLimitHoldsExactly) {
  // Raw PAM keys that import maps to the list's own keys: DBTACC to CLTACC, CRTACC to REVACC,
  // CRTNAM to REVNAM, NUSAGE to TRSUSE and YURREF to REFNBR, as checked below.
  const std::string line =
      "DBTACC=755900000001 ;CRTACC=6222000011112222 ;CRTNAM=启明科技 ;CRTBNK=中国工商银行 ;TRSAMT=10.5 ;"
      "NUSAGE=货款 ;YURREF=R1 ;C_STLCHN=F\r\n";
  // Exactly the limit (3): comment lines, also indented ones, and blank
  // lines are no records.
  WriteText("three.pam", "# header\r\n   # indented comment\r\n\t; another\r\n\r\n" + line + line +
                             "DBTACC=755900000002 ;CRTACC=6222 ;TRSAMT=1 ;C_STLCHN=N\n");
  // The third record ends with a bare LF, so both line endings are accepted.
  EXPECT_EQ(window_.ImportFile(Path("three.pam")), 3);
  ASSERT_EQ(window_.lvResult.RowCount(), 3);
  const QLProperty& first = window_.lvResult.Row(0);
  EXPECT_EQ(S(first.GetValue("CLTACC")), "755900000001");
  EXPECT_EQ(S(first.GetValue("REVACC")), "6222000011112222");
  EXPECT_EQ(S(first.GetValue("REVNAM")), "启明科技");
  EXPECT_EQ(S(first.GetValue("TRSUSE")), "货款");
  EXPECT_EQ(S(first.GetValue("REFNBR")), "R1");
  // 10.5 comes back with two decimals. OPRTYP, absent from the file, is filled in as 202, and
  // C_STLCHN values F and N come out as PAYSON Y and N.
  EXPECT_EQ(S(first.GetValue("TRSAMT")), "10.50");
  EXPECT_EQ(S(first.GetValue("OPRTYP")), "202");
  EXPECT_EQ(S(first.GetValue("PAYSON")), "Y");
  EXPECT_EQ(S(window_.lvResult.Row(2).GetValue("PAYSON")), "N");
  // Imported rows arrive checked.
  EXPECT_EQ(window_.lvResult.CheckedCount(), 3);

  // One more than the limit: nothing at all is added.
  WriteText("four.pam", line + line + line + line);
  // Four records exceed the limit of 3. Import throws before adding any row, and the message
  // carries the limit after the code.
  try {
    window_.ImportFile(Path("four.pam"));
    FAIL() << "four rows imported";
  } catch (const TException& e) {
    EXPECT_EQ(S(e.Message), "AP00003  ;3");
  }
  EXPECT_EQ(window_.lvResult.RowCount(), 3);
}

TEST_F(PayBatchTest, EveryFileKindRoundTripsItsRowsWithCodesAndNamesCompleted) {
  // The thousands separator is stripped and short decimals are padded: 1,234.50 gives 1234.50 and
  // 99.9 gives 99.90.
  Fill({Payment("R1", "1,234.50"), Payment("R2", "0.01", "32"), Payment("R3", "99.9")});
  ASSERT_EQ(window_.lvResult.RowCount(), 3);
  EXPECT_EQ(Column("TRSAMT"), (std::vector<std::string>{"1234.50", "0.01", "99.90"}));
  EXPECT_EQ(Column("BNKTYP"), (std::vector<std::string>{"ICB", "ICB", "ICB"})) << "a name becomes its code";
  EXPECT_EQ(Column("C_BNKTYP")[0], "中国工商银行");
  EXPECT_EQ(Column("C_PAYTYP")[0], "转账");
  EXPECT_EQ(Column("C_TRASTY")[0], "实时");
  EXPECT_EQ(Column("CCYNAM"), (std::vector<std::string>{"人民币", "美元", "人民币"}));
  EXPECT_EQ(Column("INNACC")[0], "IN0001") << "the inner-account layout is in use";
  EXPECT_EQ(Column("OPRMOD")[0], "1");
  const std::vector<std::string> amounts = Column("TRSAMT");

  // Each format is exported from the current list, the list is cleared and the file is imported
  // again, so the comparison covers both directions. The password handler is installed only for
  // .Etxt, the last name in the list, and it then answers both the export and the import dialog.
  for (const char* name : {"list.xlsx", "list.xls", "list.csv", "list.Etxt"}) {
    SCOPED_TRACE(name);
    if (std::string(name).ends_with("Etxt")) {
      modalHandlers_["TFilePasswordDlg"] = [](TWindowModel& w) {
        auto& dialog = dynamic_cast<TFilePasswordDlg&>(w);
        dialog.edPassword.SetText("Kv#2009pay");
        dialog.edConfirm.SetText("Kv#2009pay");
        dialog.btnOKClick();
        return dialog.ModalResult();
      };
    }
    window_.ExportFile(Path(name));
    window_.btnClearClick();
    ASSERT_EQ(window_.ImportFile(Path(name)), 3);
    EXPECT_EQ(Column("TRSAMT"), amounts);
    EXPECT_EQ(Column("REFNBR"), (std::vector<std::string>{"R1", "R2", "R3"}));
    EXPECT_EQ(Column("C_BNKTYP")[1], "中国工商银行");
  }
}

TEST_F(PayBatchTest, AFileThatCannotBeReadLeavesTheListAsItWas) {
  Fill({Payment("R1", "1.00"), Payment("R2", "2.00")});
  window_.ExportFile(Path("good.xlsx"));
  // No TFilePasswordDlg handler is installed yet, so the dialog is cancelled and the encrypted
  // export throws.
  EXPECT_THROW(window_.ExportFile(Path("good.Etxt")), TException) << "no password, no encrypted file";
  // Every failed import below must leave the list equal to this snapshot.
  const QLPropertyVector before = window_.lvResult.Rows();

  // A spreadsheet cut in half, and one with garbage in its middle.
  const std::string whole = [&] {
    std::ifstream in(Path("good.xlsx"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  WriteText("cut.xlsx", whole.substr(0, whole.size() / 2));
  std::string damaged = whole;
  // Overwrites 200 bytes with x, starting a third of the way in. The bound on the size keeps the
  // loop inside a short file.
  for (size_t i = whole.size() / 3; i < whole.size() / 3 + 200 && i < damaged.size(); ++i) damaged[i] = 'x';
  WriteText("damaged.xlsx", damaged);
  WriteText("notes.xls", "this is no spreadsheet");
  // The second data row's 1.005 has three decimals, so the row check fails and the message names
  // that row.
  WriteText("bad-amount.csv", "\"付款账号\",\"金额\",\"收款人账号\"\r\n755900000001,10.00,6222\r\n755900000001,1.005,6222\r\n");

  struct Case {
    const char* file;
    const char* code;
  } cases[] = {{"cut.xlsx", "BLFMG0"}, {"damaged.xlsx", "BLFMG0"}, {"notes.xls", "BLFMG04"},
               {"missing.xlsx", "BLFMG04"}, {"bad-amount.csv", "第2行"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    try {
      window_.ImportFile(Path(c.file));
      ADD_FAILURE() << "imported";
    } catch (const TException& e) {
      EXPECT_NE(S(e.Message).find(c.code), std::string::npos) << S(e.Message);
    }
    // Import is all or nothing: the list must equal the snapshot after each failure.
    EXPECT_EQ(window_.lvResult.Rows(), before);
  }

  // An encrypted file and the wrong password.
  QLPropertyVector records = before;
  // Saved directly with the password, so no dialog is involved in writing it.
  files_->SaveFile(Path("locked.Etxt"), window_.FileFormat(), records, QLProperty(), "Kv#2009pay");
  modalHandlers_["TFilePasswordDlg"] = [](TWindowModel& w) {
    auto& dialog = dynamic_cast<TFilePasswordDlg&>(w);
    dialog.edPassword.SetText("Wrong#2009");
    dialog.btnOKClick();
    return dialog.ModalResult();
  };
  try {
    window_.ImportFile(Path("locked.Etxt"));
    ADD_FAILURE() << "imported with the wrong password";
  } catch (const TException& e) {
    // rfind at position 0 is a starts-with test: the message must begin with BLFMG09.
    EXPECT_EQ(S(e.Message).rfind("BLFMG09", 0), 0u) << S(e.Message);
  }
  EXPECT_EQ(window_.lvResult.Rows(), before);
}

// ---- Entry through the single payment window.

TEST_F(PayBatchTest, RowsComeFromTheSinglePaymentWindowAndGoBackChanged) {
  QLProperty added = Payment("R9", "12.30");
  added["BNKTYP"] = "ICB";
  // The message's word parameter carries a pointer to the row, and the window returns 1 when it
  // accepts it. The same row sent twice is added twice; nothing checks for duplicates.
  EXPECT_EQ(window_.WndProc(WM_PAYMENT_RECORD_ADDED, reinterpret_cast<uintptr_t>(&added), 0), 1);
  EXPECT_EQ(window_.WndProc(WM_PAYMENT_RECORD_ADDED, reinterpret_cast<uintptr_t>(&added), 0), 1);
  ASSERT_EQ(window_.lvResult.RowCount(), 2);
  EXPECT_TRUE(window_.lvResult.Checked(1));
  EXPECT_EQ(S(window_.lvResult.Row(0).GetValue("C_BNKTYP")), "中国工商银行");
  // Column 0 of the list shows REFNBR.
  EXPECT_EQ(S(window_.lvResult.CellText(0, 0)), "R9");

  // A change arrives while the single payment window edits row 2.
  modalHandlers_["TPaymentFrm"] = [this](TWindowModel& w) {
    auto& payment = dynamic_cast<TPaymentFrm&>(w);
    EXPECT_EQ(payment.Mode(), TPaymentMode::BatchEdit);
    QLProperty changed = Payment("R10", "45.60");
    window_.WndProc(WM_PAYMENT_RECORD_CHANGED, reinterpret_cast<uintptr_t>(&changed), 0);
    return IDOK;
  };
  window_.lvResult.SetItemIndex(1);
  window_.btnModifyClick();
  EXPECT_EQ(Column("TRSAMT"), (std::vector<std::string>{"12.30", "45.60"}));
  EXPECT_EQ(Column("REFNBR"), (std::vector<std::string>{"R9", "R10"}));
  // Without an edit in progress a change replaces nothing.
  QLProperty stray = Payment("R11", "1.00");
  // Outside an edit the change is dropped rather than applied to the selected row.
  window_.WndProc(WM_PAYMENT_RECORD_CHANGED, reinterpret_cast<uintptr_t>(&stray), 0);
  EXPECT_EQ(Column("REFNBR"), (std::vector<std::string>{"R9", "R10"}));
}

TEST_F(PayBatchTest, ButtonsFollowTheRowsAndTotalsGoByCurrency) {
  // Before any row exists, only file import is possible.
  EXPECT_FALSE(window_.btnApply.Enabled());
  EXPECT_FALSE(window_.btnSave.Enabled());
  EXPECT_FALSE(window_.btnDelete.Enabled());
  EXPECT_TRUE(window_.btnFileInput.Enabled());
  Fill({Payment("R1", "0.10"), Payment("R2", "0.20"), Payment("R3", "5.00", "32")});
  EXPECT_TRUE(window_.btnApply.Enabled());
  EXPECT_TRUE(window_.btnSave.Enabled());
  auto totals = window_.lvResult.Totals(false);
  ASSERT_EQ(totals.size(), 2u);
  // 0.10 plus 0.20 must give exactly 0.30, which binary floating point would not.
  EXPECT_EQ(S(totals[0].Amount), "0.30") << "decimal, not floating point";
  // Checking and then unchecking Select all leaves every row unchecked. That disables Apply, while
  // Clear stays usable.
  window_.cbSelectAll.SetChecked(true);
  window_.cbSelectAll.SetChecked(false);
  EXPECT_EQ(window_.lvResult.CheckedCount(), 0);
  EXPECT_FALSE(window_.btnApply.Enabled());
  EXPECT_TRUE(window_.btnClear.Enabled());
  // One checked row is enough for Apply, and the checked-total label then includes the dollar
  // total of row 3.
  window_.lvResult.SetChecked(2, true);
  EXPECT_TRUE(window_.btnApply.Enabled());
  EXPECT_NE(S(window_.lblChecked.Caption()).find("美元"), std::string::npos);

  // Deleting asks first.
  window_.lvResult.SetSelected(0, true);
  window_.lvResult.SetSelected(2, true);
  headless_->QueueAnswer(IDNO);
  window_.btnDeleteClick();
  EXPECT_EQ(window_.lvResult.RowCount(), 3);
  headless_->QueueAnswer(IDYES);
  window_.btnDeleteClick();
  EXPECT_EQ(Column("REFNBR"), (std::vector<std::string>{"R2"}));
  window_.btnClearClick();
  EXPECT_FALSE(window_.btnSave.Enabled());
}

// ---- Submission.

TEST_F(PayBatchTest, ResultsFindTheirRowsByRecordNumberAndAWarningIsConfirmedNextTime) {
  // R2's amount draws a warning code in the reply rather than a business number, the case the
  // resend below covers.
  Fill({Payment("R1", "1.00"), Payment("R2", "6000000.00"), Payment("R3", "3.00")});
  ConfirmWith([](TConfirmFrm&) { return IDOK; });
  // The duplicate check replies for all three rows without any REPEAT flag, so the confirmation
  // marks nothing as repeated.
  Answer(Reply("0000000", Rows("APCKRPAYZ", {ReplyRow("1", "0000000", ""), ReplyRow("2", "0000000", ""),
                                             ReplyRow("3", "0000000", "")})));
  // The reply lists the rows in another order than they were sent.
  Answer(Reply("0000000", Rows("APPAYSAVZ", {ReplyRow("3", "0000000", "B0003"),
                                             ReplyRow("2", "APPSA86", "", "金额达到大额提醒限额"),
                                             ReplyRow("1", "0000000", "B0001")})));
  window_.btnApplyClick();
  EXPECT_EQ(Codes(), (std::vector<std::string>{"APCKRPAY", "APPAYSAV"}));
  // Sent(1) is the second request, the APPAYSAV entry. RECNUM numbers the rows from 1 in list
  // order.
  const QLIniPlus sent = Sent(1);
  ASSERT_EQ(sent.GetRecordCount("APPAYSAVX"), 3);
  EXPECT_EQ(S(sent.GetValue("APPAYSAVX", "RECNUM", 1)), "2");
  EXPECT_EQ(S(sent.GetValue("APPAYSAVX", "TRSAMT", 1)), "6000000.00");
  EXPECT_EQ(S(sent.GetValue("SYCOMSRCX", "USECOD")), "AP14");
  EXPECT_EQ(S(sent.GetValue("APPAYSAVX", "C_BNKTYP", 0)), "") << "display companions stay home";
  // SETNBR stays empty on the first submission. It becomes 1 only when the warned row is sent
  // again.
  EXPECT_EQ(S(sent.GetValue("APPAYSAVX", "SETNBR", 1)), "");

  // Reply rows are matched by RECNUM, not by position. Rows that succeeded show the business
  // number in C_REFNBR and are unchecked. The warned row keeps its reference and stays checked for
  // the next submission.
  EXPECT_EQ(Column("C_REFNBR"), (std::vector<std::string>{"B0001", "R2", "B0003"}));
  EXPECT_EQ(Column("REFNBR"), (std::vector<std::string>{"R1", "R2", "R3"}));
  EXPECT_FALSE(window_.lvResult.Checked(0));
  EXPECT_TRUE(window_.lvResult.Checked(1));
  EXPECT_FALSE(window_.lvResult.Checked(2));
  // ERRMSG joins the code and the text with a colon. Rows that succeeded carry APPB001 followed by
  // text not checked here. The error label shows the failed row's message.
  EXPECT_EQ(Column("ERRMSG")[1], "APPSA86:金额达到大额提醒限额");
  EXPECT_EQ(Column("ERRMSG")[0].rfind("APPB001:", 0), 0u);
  EXPECT_TRUE(Shown("NC2PB31")) << "one row failed";
  EXPECT_EQ(S(window_.lblErrMsg.Caption()), "APPSA86:金额达到大额提醒限额");

  // Submitting again sends only the failed row, now confirmed.
  Answer(Reply("0000000", Rows("APCKRPAYZ", {ReplyRow("2", "0000000", "")})));
  Answer(Reply("0000000", Rows("APPAYSAVZ", {ReplyRow("2", "0000000", "B0002")})));
  window_.btnApplyClick();
  // Sent(3) is the fourth request: the resend's APPAYSAV after its own duplicate check.
  const QLIniPlus again = Sent(3);
  ASSERT_EQ(again.GetRecordCount("APPAYSAVX"), 1);
  EXPECT_EQ(S(again.GetValue("APPAYSAVX", "SETNBR")), "1");
  EXPECT_EQ(S(again.GetValue("APPAYSAVX", "REFNBR")), "R2");
  EXPECT_EQ(Column("C_REFNBR"), (std::vector<std::string>{"B0001", "B0002", "B0003"}));
  EXPECT_EQ(window_.lvResult.CheckedCount(), 0);
}

TEST_F(PayBatchTest, AllRowsSucceedingWithAutomaticClearingLeaveAnEmptyListAndNoFailure) {
  Fill({Payment("R1", "1.00"), Payment("R2", "2.00")});
  // With automatic clearing on, rows that succeed are removed instead of only being unchecked.
  window_.cbAutoDel.SetChecked(true);
  ConfirmWith([](TConfirmFrm&) { return IDOK; });
  Answer(Reply("0000000", Rows("APCKRPAYZ", {})));
  Answer(Reply("0000000",
               Rows("APPAYSAVZ", {ReplyRow("2", "0000000", "B0002"), ReplyRow("1", "0000000", "B0001")})));
  window_.btnApplyClick();
  EXPECT_EQ(window_.lvResult.RowCount(), 0);
  EXPECT_FALSE(Shown("NC2PB31"));
  // When every row succeeds, no message box is shown, and the empty list disables Apply.
  EXPECT_TRUE(MessageBoxTexts().empty());
  EXPECT_FALSE(window_.btnApply.Enabled());
}

TEST_F(PayBatchTest, AWholeRequestFailureLeavesEveryRowAsItWas) {
  Fill({Payment("R1", "1.00"), Payment("R2", "2.00")});
  // A message left in row 2 by an earlier submission must survive every failure unchanged.
  window_.lvResult.SetCell(1, "ERRMSG", "APPSA85:请确认");
  const QLPropertyVector before = window_.lvResult.Rows();
  ConfirmWith([](TConfirmFrm&) { return IDOK; });

  struct Case {
    const char* name;
    std::function<void()> script;
    std::vector<std::string> codes;
  } cases[] = {
      {"duplicate check refused", [&] { Answer(Reply("SVAUT01")); }, {"APCKRPAY"}},
      {"entry refused",
       [&] {
         // The duplicate check passes, then the entry request itself is refused.
         Answer(Reply("0000000"));
         Answer(Reply("SVREQ02"));
       },
       {"APCKRPAY", "APPAYSAV"}},
      {"connection lost",
       [&] {
         Answer(Reply("0000000"));
         // Fail makes the fake library report a transport failure for the entry request instead of
         // giving a reply.
         Fail("connection reset");
       },
       {"APCKRPAY", "APPAYSAV"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no recorded calls and no shown events, so the counts below belong to
    // that case alone.
    fake_->calls.clear();
    headless_->ClearEvents();
    c.script();
    window_.btnApplyClick();
    EXPECT_EQ(Codes(), c.codes);
    EXPECT_EQ(window_.lvResult.Rows(), before);
    // Both rows stay checked, so the same submission can be made again.
    EXPECT_EQ(window_.lvResult.CheckedCount(), 2);
    EXPECT_EQ(MessageBoxTexts().size(), 1u) << "the failure is shown";
  }
}

TEST_F(PayBatchTest, RepeatedRowsAreMarkedAndTheOperatorChoosesWhatGoesOut) {
  Fill({Payment("R1", "1.00"), Payment("R2", "2.00"), Payment("R3", "3.00")});
  std::vector<bool> marked;
  // Records which rows the confirmation marks as repeated, and checks that the highlight follows
  // the repeated mark row by row.
  ConfirmWith([&](TConfirmFrm& confirm) {
    for (int i = 0; i < confirm.lvConfirm.RowCount(); ++i) {
      marked.push_back(confirm.Repeated(i));
      EXPECT_EQ(confirm.lvConfirm.Highlighted(i), confirm.Repeated(i)) << "a repeated row is drawn in red";
    }
    EXPECT_EQ(S(confirm.lvConfirm.Row(1).GetValue("C_TRSAMT")).find("2.00") != std::string::npos, true);
    // OK with nothing checked is refused; then the repeated row stays out.
    confirm.lvConfirm.CheckAll(false);
    // With nothing checked, OK does not close the window: its modal result stays 0.
    confirm.btnOKClick();
    EXPECT_EQ(confirm.ModalResult(), 0);
    confirm.lvConfirm.CheckAll(true);
    // The repeated row is left out, so only rows 1 and 3 go into the entry request.
    confirm.lvConfirm.SetChecked(1, false);
    return IDOK;
  });
  QLProperty repeat = ReplyRow("2", "0000000", "");
  // REPEAT TRUE in the duplicate-check reply is what marks row 2 as repeated.
  repeat["REPEAT"] = "TRUE";
  Answer(Reply("0000000", Rows("APCKRPAYZ", {ReplyRow("1", "0000000", ""), repeat, ReplyRow("3", "0000000", "")})));
  Answer(Reply("0000000",
               Rows("APPAYSAVZ", {ReplyRow("1", "0000000", "B0001"), ReplyRow("3", "0000000", "B0003")})));
  window_.btnApplyClick();
  EXPECT_EQ(marked, (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(Shown("NC2PB30"));
  const QLIniPlus sent = Sent(1);
  ASSERT_EQ(sent.GetRecordCount("APPAYSAVX"), 2);
  // The sent rows keep their list numbers 1 and 3 rather than being renumbered, so the reply can
  // find its rows.
  EXPECT_EQ(S(sent.GetValue("APPAYSAVX", "RECNUM", 0)), "1");
  EXPECT_EQ(S(sent.GetValue("APPAYSAVX", "RECNUM", 1)), "3");
  EXPECT_EQ(Column("C_REFNBR"), (std::vector<std::string>{"B0001", "R2", "B0003"}));
  // Row 2, left out, keeps its reference and stays checked.
  EXPECT_TRUE(window_.lvResult.Checked(1));

  // Cancelling the confirmation sends nothing further.
  fake_->calls.clear();
  // Cancelling after the duplicate check means only APCKRPAY goes out.
  ConfirmWith([](TConfirmFrm&) { return IDCANCEL; });
  Answer(Reply("0000000", Rows("APCKRPAYZ", {})));
  window_.btnApplyClick();
  EXPECT_EQ(Codes(), (std::vector<std::string>{"APCKRPAY"}));
}

TEST_F(PayBatchTest, ExitWithRowsAsksWhetherToExportFirst) {
  Fill({Payment("R1", "1.00")});
  // The exit prompt offers an export. Cancel keeps the window open; No closes it without
  // exporting.
  headless_->QueueAnswer(IDCANCEL);
  window_.btnExitClick();
  EXPECT_TRUE(window_.IsShowing());
  headless_->QueueAnswer(IDNO);
  window_.btnExitClick();
  EXPECT_FALSE(window_.IsShowing());
  EXPECT_TRUE(Shown("NC3TO05"));
}

TEST_F(PayBatchTest, TheInsuranceVariantShowsAndCompletesItsFields) {
  // A second window, of the insurance variant and separate from window_, with its own columns and
  // file format.
  TPayBatchFrm_RIDI variant;
  EXPECT_EQ(S(variant.ClassName()), "TPayBatchFrm_RIDI");
  EXPECT_GE(variant.lvResult.ColumnIndex("C_EXPFD2"), 0);
  // The variant places C_BUSTYP before EXTTX1; the plain window has no C_BUSTYP column at all.
  EXPECT_LT(variant.lvResult.ColumnIndex("C_BUSTYP"), variant.lvResult.ColumnIndex("EXTTX1"));
  EXPECT_LT(window_.lvResult.ColumnIndex("C_BUSTYP"), 0);
  QLProperty row = Payment("R1", "1.00");
  // BUSTYP is given as a name and comes back as its code. The EXPFD2 and EXPFD3 codes take their
  // display names from the APREVTYP and APBILFLG groups set up in SetUp.
  row["BUSTYP"] = "理赔";
  row["EXPFD2"] = "1";
  row["EXPFD3"] = "Y";
  files_->SaveFile(Path("insured.csv"), variant.FileFormat(), QLPropertyVector{row});
  ASSERT_EQ(variant.ImportFile(Path("insured.csv")), 1);
  const QLProperty& got = variant.lvResult.Row(0);
  EXPECT_EQ(S(got.GetValue("BUSTYP")), "1");
  EXPECT_EQ(S(got.GetValue("C_BUSTYP")), "理赔");
  EXPECT_EQ(S(got.GetValue("C_EXPFD2")), "被保险人");
  EXPECT_EQ(S(got.GetValue("C_EXPFD3")), "需回票");

  // F5 shows the selected row's details.
  variant.lvResult.SetItemIndex(0);
  // KeyDown returns true when it handles F5, which fills the detail list for the selected row.
  EXPECT_TRUE(variant.KeyDown(VK_F5));
  EXPECT_GT(variant.lvDetail.RowCount(), 0);
}

TEST_F(PayBatchTest, ARowTheReplyDoesNotMentionStaysCheckedAndCountsAsFailed) {
  Fill({Payment("R1", "1.00"), Payment("R2", "2.00")});
  ConfirmWith([](TConfirmFrm&) { return IDOK; });
  Answer(Reply("0000000", Rows("APCKRPAYZ", {})));
  // Row 1 has no reply row, and record 7 names no row in the list.
  Answer(Reply("0000000", Rows("APPAYSAVZ", {ReplyRow("2", "0000000", "B0002"), ReplyRow("7", "0000000", "B0007")})));
  window_.btnApplyClick();
  // An unanswered row counts as failed: it stays checked, gets an ERRMSG starting with NORESULT:
  // and keeps its reference.
  EXPECT_TRUE(window_.lvResult.Checked(0));
  EXPECT_EQ(Column("ERRMSG")[0].rfind("NORESULT:", 0), 0u);
  EXPECT_EQ(Column("C_REFNBR"), (std::vector<std::string>{"R1", "B0002"})) << "a stray record number touches no row";
  EXPECT_TRUE(Shown("NC2PB31"));
}

TEST_F(PayBatchTest, TheCapitalPlanItemGoesIntoEveryCheckedRow) {
  Fill({Payment("R1", "1.00"), Payment("R2", "2.00"), Payment("R3", "3.00")});
  // With row 2 unchecked, the chosen plan item must reach rows 1 and 3 only.
  window_.lvResult.SetChecked(1, false);
  modalHandlers_["TPayBatchPlanFrm"] = [](TWindowModel& w) {
    auto& plans = dynamic_cast<TPayBatchPlanFrm&>(w);
    // The plan list comes from the two APOTHPLN parameters.
    EXPECT_EQ(plans.lvPlan.RowCount(), 2);
    plans.btnOKClick();  // nothing chosen yet: asks for a row
    // Index 1 is the second plan, with code 2, so ITMNBR 2 and that plan's name go into each
    // checked row.
    plans.lvPlan.SetItemIndex(1);
    plans.btnOKClick();
    return plans.ModalResult();
  };
  window_.btnModPlnClick();
  EXPECT_EQ(Column("ITMNBR"), (std::vector<std::string>{"2", "", "2"}));
  EXPECT_EQ(Column("ITMNAM"), (std::vector<std::string>{"季度计划", "", "季度计划"}));
  EXPECT_TRUE(fake_->calls.empty()) << "plan type 0 needs no query";
}
