// The reference common module (libCommonDll.so) as a host loads it, against
// the demo treasury server: its dialogs query the server, open through the
// window system the host lent, and answer what the operator chose there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <tuple>

#include "contracts/CommonModuleContract.h"
#include "controls/Button.h"
#include "controls/ListView.h"
#include "core/QLIniPlus.h"
#include "host/CounterSession.h"
#include "host/DemoServer.h"
#include "host/ScriptedCounter.h"
#include "host/ServiceLibraries.h"
#include "host/TempFolder.h"
#include "hostlibs/common/CommonDialogWindow.h"
#include "platform/HeadlessWindowSystem.h"
#include "platform/Library.h"

namespace {

// Reply callback handed to CallFunc: `context` must be the QLString that Call passes, and the
// reply replaces its content using the given length.
void QL_STDCALL TakeReply(void* context, const char* reply, int length) {
  static_cast<QLString*>(context)->assign(reply, static_cast<size_t>(length));
}

// The operator in a dialog: called with the dialog's control tree.
using TOperator = std::function<void(TCommonDialogWindow& dialog)>;

// Looks a control up by name in the dialog's tree and requires a list view. A missing or
// differently typed control throws with the name, so the test fails readably instead of
// dereferencing null.
TQLListView& List(TCommonDialogWindow& dialog, const char* name) {
  auto* list = dynamic_cast<TQLListView*>(dialog.Root().Find(name));
  if (list == nullptr) throw std::runtime_error(std::string("no list ") + name);
  return *list;
}

// Same lookup for a button, then presses it as the operator would.
void Click(TCommonDialogWindow& dialog, const char* name) {
  auto* button = dynamic_cast<TQLButton*>(dialog.Root().Find(name));
  if (button == nullptr) throw std::runtime_error(std::string("no button ") + name);
  button->Click();
}

// Selects the row whose `key` is `value` and confirms it.
TOperator Choose(const char* key, const char* value) {
  // Captures the two pointers, so the strings must outlive the operator; the tests pass literals.
  // Every matching row is selected in turn, so the last match wins. With no match, OK is pressed
  // with no selection, which the dialog answers with a message box.
  return [key, value](TCommonDialogWindow& dialog) {
    TQLListView& list = List(dialog, "lvList");
    for (int row = 0; row < list.RowCount(); ++row)
      if (list.Row(row).GetValue(key) == value) list.SetItemIndex(row);
    Click(dialog, "btnOK");
  };
}

// The whole suite shares one server, one headless window system, one set of loaded libraries and
// one logged-in session, all held in static pointers and set up once. Tests must therefore leave
// the session logged in and clear recorded window events before counting them.
class CommonModuleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Both KV_BUILD_DIR and KV_SOURCE_DIR must be set in the environment: the server binary, the
    // demo data and the module libraries are all found through them.
    const std::string build = std::getenv("KV_BUILD_DIR");
    const std::string source = std::getenv("KV_SOURCE_DIR");
    // The folder holds the server's state and also serves as the module's temporary directory (set
    // below), where the printing test expects its page.
    work_ = new TTempFolder("kv-e2e-common");
    // Pages of 5, so that the dialogs gather several pages.
    server_ = new TDemoServer({build + "/bin/kvtreasury", source + "/data", work_->Path(), 5});
    // The order matters: the window system must be lent to the libraries before the common module
    // is initialised, so that its dialogs open through the headless system and reach the modal
    // handler set in Call.
    system_ = new THeadlessWindowSystem;
    libraries_ = new TServiceLibraries(build + "/lib");
    libraries_->SysCmd().SetValue("LocalFile.TempDir", work_->Path().string());
    libraries_->LendWindowSystem(*system_);
    libraries_->InitCommonModule();
    // The module's queries go out through this session, so logging it out turns every later server
    // query into a refusal, as the last test relies on.
    session_ = new TCounterSession(libraries_->Handle("Application.QLCom"), libraries_->SysCmd());
    session_->SetServer(server_->Url());
    password_ = DemoSeedPassword(source + "/data/demo/operators.csv", kDefaultDemoUser);
    session_->Login(kDefaultDemoUser, password_);
  }
  // The session is deleted before the server it talks to, and the folder holding the server's
  // state goes last.
  static void TearDownTestSuite() {
    delete session_;
    delete server_;
    delete work_;
    // The libraries and the window system they were lent stay for the life
    // of the process, as in a host.
  }

  // Events accumulate across calls, so each test starts empty; tests that make several calls clear
  // them again before counting.
  void SetUp() override { system_->ClearEvents(); }

  // Calls command `command` with `request`; `operate` works in the dialog
  // that opens (none: the dialog is cancelled, as if closed).
  static QLIniPlus Call(int command, QLIniPlus request, TOperator operate = nullptr) {
    // Looked up on each call from the loaded module's handle.
    auto callFunc = reinterpret_cast<QLCommonCallFunc>(
        GetProcAddressByName(libraries_->Handle("Application.CommonDll"), "CallFunc"));
    if (callFunc == nullptr) throw std::runtime_error("no CallFunc in libCommonDll.so");
    // The command number travels in the request itself, as COMMAND/COMMAND.
    request.SetValue("COMMAND", "COMMAND", QLString::FromInt(command), 0);
    // The handler always returns IDCANCEL. A confirmed choice reaches the reply only through what
    // the operator's clicks did inside the dialog, so without an operator the dialog ends
    // cancelled. `operate` is captured by reference, which holds only because the handler is
    // removed before Call returns.
    system_->SetModalHandler([&](TWindowModel& window) {
      auto* dialog = dynamic_cast<TCommonDialogWindow*>(&window);
      if (dialog == nullptr) throw std::runtime_error("a modal window that is no dialog of the common module");
      if (operate) operate(*dialog);
      return IDCANCEL;
    });
    QLString text = request.ToXml();
    QLString replyText;
    // Synchronous: by the time it returns, TakeReply has filled replyText and any dialog has been
    // handled.
    callFunc(text.c_str(), text.Length(), &replyText, &TakeReply);
    // Removed so that a modal window opened later never runs against this call's dead `operate`.
    system_->SetModalHandler(nullptr);
    QLIniPlus reply;
    reply.FromXml(replyText);
    return reply;
  }

  // Keeps only the recorded window events of one kind, in the order they occurred.
  static std::vector<TWindowEvent> Events(TWindowEventKind kind) {
    std::vector<TWindowEvent> found;
    for (const TWindowEvent& e : system_->Events())
      if (e.Kind == kind) found.push_back(e);
    return found;
  }

  static TTempFolder* work_;
  static TDemoServer* server_;
  static THeadlessWindowSystem* system_;
  static TServiceLibraries* libraries_;
  static TCounterSession* session_;
  static std::string password_;
};

TTempFolder* CommonModuleTest::work_ = nullptr;
TDemoServer* CommonModuleTest::server_ = nullptr;
THeadlessWindowSystem* CommonModuleTest::system_ = nullptr;
TServiceLibraries* CommonModuleTest::libraries_ = nullptr;
TCounterSession* CommonModuleTest::session_ = nullptr;
std::string CommonModuleTest::password_;

// Each value goes in at index 0 of its section.
QLIniPlus Packet(std::initializer_list<std::tuple<const char*, const char*, const char*>> values) {
  QLIniPlus packet;
  for (const auto& [section, key, value] : values) packet.SetValue(section, key, value, 0);
  return packet;
}

TEST_F(CommonModuleTest, AccountQueryAnswersTheAccountOrWhyNot) {
  // Command 17 with SHOWMUTIL=N answers directly, without a dialog.
  QLIniPlus found = Call(17, Packet({{"ACQRYACTX", "BACNBR", "743562187654"}, {"ACINFO", "SHOWMUTIL", "N"}}));
  EXPECT_EQ(found.GetValue("RETURN", "RESULT"), "TRUE");
  EXPECT_EQ(found.GetValue("ACACTINFY", "ACTNAM"), "科维集团有限公司");
  EXPECT_EQ(found.GetValue("ACACTINFY", "BLGBNK"), "BOC");

  // Another group's account is not there for this operator.
  QLIniPlus other = Call(17, Packet({{"ACQRYACTX", "BACNBR", "010912345910101"}, {"ACINFO", "SHOWMUTIL", "N"}}));
  EXPECT_EQ(other.GetValue("RETURN", "RESULT"), "FALSE");
  EXPECT_FALSE(other.HasSection("ACACTINFY"));

  // A usage the operator does not hold: the server's refusal.
  QLIniPlus refused = Call(17, Packet({{"ACQRYACTX", "BACNBR", "743562187654"}, {"SYCOMSRCX", "USECOD", "ZZ99"}}));
  // ERRMSG carries the marker, the code and the reason on separate lines. "%SERVER%" (8) + CRLF
  // (2) + "SVAUT01" (7) + CRLF (2) gives the 19 characters compared.
  EXPECT_EQ(refused.GetValue("RETURN", "RESULT"), "SYSERR");
  EXPECT_EQ(refused.GetValue("RETURN", "ERRMSG").compare(0, 19, "%SERVER%\r\nSVAUT01\r\n"), 0)
      << refused.GetValue("RETURN", "ERRMSG");
  // None of the three queries opened a dialog.
  EXPECT_TRUE(Events(TWindowEventKind::ShowModal).empty());
}

TEST_F(CommonModuleTest, AnAccountOfSeveralSequencesIsChosenInADialogWhenAsked) {
  const char* multi = "755912345620101";
  // With SHOWMUTIL=N the first sequence is taken silently. With Y a selection dialog opens, and
  // choosing the row of currency 32 gives sequence 2.
  QLIniPlus first = Call(17, Packet({{"ACQRYACTX", "BACNBR", multi}, {"ACINFO", "SHOWMUTIL", "N"}}));
  EXPECT_EQ(first.GetValue("ACACTINFY", "ACTSEQ"), "1");
  EXPECT_TRUE(Events(TWindowEventKind::ShowModal).empty());

  QLIniPlus chosen =
      Call(17, Packet({{"ACQRYACTX", "BACNBR", multi}, {"ACINFO", "SHOWMUTIL", "Y"}}), Choose("CCYNBR", "32"));
  EXPECT_EQ(chosen.GetValue("RETURN", "RESULT"), "TRUE");
  EXPECT_EQ(chosen.GetValue("ACACTINFY", "ACTSEQ"), "2");
  ASSERT_EQ(Events(TWindowEventKind::ShowModal).size(), 1u);
  EXPECT_EQ(Events(TWindowEventKind::ShowModal)[0].Text, "TSelectAccountDlg");

  // No operator, so the dialog is cancelled and the answer is FALSE.
  QLIniPlus cancelled = Call(17, Packet({{"ACQRYACTX", "BACNBR", multi}, {"ACINFO", "SHOWMUTIL", "Y"}}));
  EXPECT_EQ(cancelled.GetValue("RETURN", "RESULT"), "FALSE");
}

TEST_F(CommonModuleTest, SelectionDialogsAnswerTheChosenRecord) {
  struct Case {
    const char* Name;
    int Command;
    QLIniPlus Request;
    const char* Dialog;
    const char* Key;
    const char* Value;
    const char* ResultSection;
    const char* ResultKey;
    const char* Expected;
  };
  const Case cases[] = {
      {"account: all 18 of the group, gathered over pages", 1, Packet({{"READONLY", "READONLY", "N"}}),
       "TSelectAccountDlg", "BACNBR", "021912345810101", "ACCINF", "ACTNAM", "科维华东制造有限公司"},
      {"account within the caller's filter", 1,
       Packet({{"INITPARA", "CLTNBR", "K101"}, {"READONLY", "READONLY", "Y"}}), "TSelectAccountDlg", "BACNBR",
       "8817000123456", "ACCINF", "BLGBNK", "CUP"},
      {"client", 2, Packet({{"QRYTYP", "QRYTYP", ""}}), "TSelectClientDlg", "CLTNBR", "K102", "CLTINF", "CLTNAM",
       "科维华东制造有限公司"},
      {"bank parameter", 12,
       Packet({{"INITPARA", "BNKTYP", "ICB"}, {"INITPARA", "REVPRV", "广东"}, {"INITPARA", "REVCIT", "深圳"}}),
       "TSelectBankParamDlg", "BNKPRM", "4000", "BNKPAR", "PRMNAM", "中国工商银行深圳分行"},
      {"branch by part of its name", 14, Packet({{"INITPARA", "WHLNAM", "天河"}, {"INITPARA", "BNKTYP", "ICB"}}),
       "TSelectBranchDlg", "BRDNBR", "102581000025", "SELPRO", "BRDNBR", "102581000025"},
      {"inner account", 15, Packet({{"INITPARA", "CLTNBR", "K101"}, {"READONLY", "READONLY", "Y"}}),
       "TSelectInnerAccDlg", "ACTNBR", "9011000002", "INNERACC", "ACTNAM", "科维华南费用内部户"},
      {"account number of several sequences", 16, Packet({{"INITPARA", "ACTNBR", "755912345620101"}}),
       "TSelectAccountDlg", "ACTSEQ", "2", "ACCINF", "CCYNBR", "32"},
  };
  // Each case counts events on its own. The row count is read before choosing, so it shows what
  // the dialog gathered.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    system_->ClearEvents();
    int rows = -1;
    QLIniPlus reply = Call(c.Command, c.Request, [&](TCommonDialogWindow& dialog) {
      rows = List(dialog, "lvList").RowCount();
      Choose(c.Key, c.Value)(dialog);
    });
    EXPECT_EQ(reply.GetValue("RETURN", "RESULT"), "TRUE");
    EXPECT_EQ(reply.GetValue(c.ResultSection, c.ResultKey), c.Expected);
    ASSERT_EQ(Events(TWindowEventKind::ShowModal).size(), 1u);
    EXPECT_EQ(Events(TWindowEventKind::ShowModal)[0].Text, c.Dialog);
    // Only the unfiltered account case has a known total. At pages of 5, its 18 rows take four
    // pages (5, 5, 5, 3).
    if (c.Command == 1 && c.Request.GetValue("READONLY", "READONLY") == "N") {
      EXPECT_EQ(rows, 18);
    }
  }
}

TEST_F(CommonModuleTest, ACancelledOrUnconfirmedDialogAnswersNothing) {
  // Cancel leaves the reply without the record section.
  QLIniPlus cancelled = Call(1, Packet({{"READONLY", "READONLY", "N"}}), [](TCommonDialogWindow& dialog) {
    Click(dialog, "btnCancel");
  });
  EXPECT_EQ(cancelled.GetValue("RETURN", "RESULT"), "FALSE");
  EXPECT_FALSE(cancelled.HasSection("ACCINF"));

  // OK without a selected row asks for one and keeps the dialog open.
  system_->ClearEvents();
  // The message box is the dialog's request for a row. The call still ends, because the handler
  // returns IDCANCEL after the operator.
  QLIniPlus unconfirmed = Call(2, Packet({{"QRYTYP", "QRYTYP", ""}}), [](TCommonDialogWindow& dialog) {
    Click(dialog, "btnOK");
  });
  EXPECT_FALSE(unconfirmed.HasSection("CLTINF"));
  ASSERT_EQ(Events(TWindowEventKind::MessageBox).size(), 1u);
  EXPECT_EQ(Events(TWindowEventKind::MessageBox)[0].Text, "请选择一条记录");
}

// Rows follow the request's indexes: row 2, marked VISIBLE=N, starts unchecked. After unchecking
// row 0 and checking row 2, the answer keeps the original order: REVACC, then TRSAMT.
TEST_F(CommonModuleTest, ColumnChoiceAnswersTheCheckedColumnsInOrder) {
  QLIniPlus request;
  request.SetValue("COLUMNS", "KEY", "REVNAM", 0);
  request.SetValue("COLUMNS", "NAME", "收款人", 0);
  request.SetValue("COLUMNS", "KEY", "REVACC", 1);
  request.SetValue("COLUMNS", "NAME", "收款账号", 1);
  request.SetValue("COLUMNS", "KEY", "TRSAMT", 2);
  request.SetValue("COLUMNS", "NAME", "金额", 2);
  request.SetValue("COLUMNS", "VISIBLE", "N", 2);
  QLIniPlus reply = Call(10, request, [](TCommonDialogWindow& dialog) {
    TQLListView& columns = List(dialog, "lvColumns");
    EXPECT_TRUE(columns.Checked(0));
    EXPECT_FALSE(columns.Checked(2));
    columns.SetChecked(0, false);
    columns.SetChecked(2, true);
    Click(dialog, "btnOK");
  });
  QLPropertyVector chosen = reply.GetSection("COLUMNS");
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(chosen[0].GetValue("KEY"), "REVACC");
  EXPECT_EQ(chosen[1].GetValue("KEY"), "TRSAMT");

  // Nothing checked: OK is refused until a column is.
  system_->ClearEvents();
  // With every column unchecked, OK is refused with a message and no COLUMNS section comes back.
  QLIniPlus none = Call(10, request, [](TCommonDialogWindow& dialog) {
    List(dialog, "lvColumns").CheckAll(false);
    Click(dialog, "btnOK");
  });
  EXPECT_FALSE(none.HasSection("COLUMNS"));
  EXPECT_EQ(Events(TWindowEventKind::MessageBox).size(), 1u);
}

TEST_F(CommonModuleTest, ErrorDisplayShowsTheServersCodeAndWords) {
  // The displayed text drops the %SERVER% marker line, brackets the code in front of the reason,
  // and keeps the remaining line as it was.
  Call(4, Packet({{"INITPARA", "ERRTYP", "SERVER"}, {"INITPARA", "ERRMSG", "%SERVER%\r\nSVAUT01\r\n操作员无此用途权限\r\nZZ99"}}));
  std::vector<TWindowEvent> boxes = Events(TWindowEventKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "[SVAUT01] 操作员无此用途权限\r\nZZ99");
  // Only the icon bits of the flags are compared.
  EXPECT_EQ(boxes[0].Flags & MB_ICONMASK, MB_ICONERROR);
}

// The name and amount must come out HTML-escaped in one table row: < & > become &lt; &amp; &gt;.
TEST_F(CommonModuleTest, PrintingWritesThePageIntoTheTemporaryFolder) {
  QLIniPlus request;
  request.SetValue("CONFIG", "REVNAM", "张三<&>", 0);
  request.SetValue("CONFIG", "TRSAMT", "100.00", 0);
  request.SetValue("TITLE", "TITLE", "付款清单", 0);
  request.SetValue("SECID", "SECID", "../AP_LIST", 0);
  QLIniPlus reply = Call(6, request);
  EXPECT_EQ(reply.GetValue("RETURN", "RESULT"), "TRUE");
  const std::string file = reply.GetValue("RETURN", "FILE");
  // The section id cannot lead out of the folder.
  EXPECT_EQ(file.compare(0, work_->Path().string().size() + 9, work_->Path().string() + "/AP_LIST_"), 0) << file;
  std::ifstream in(file, std::ios::binary);
  std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(page.find("<td>张三&lt;&amp;&gt;</td><td>100.00</td>"), std::string::npos) << page;
}

TEST_F(CommonModuleTest, WithoutASessionTheDialogShowsTheRefusal) {
  // Logged out, command 1's dialog opens empty and the refusal is shown in a message box.
  session_->Logout();
  QLIniPlus reply = Call(1, Packet({{"READONLY", "READONLY", "N"}}), [](TCommonDialogWindow& dialog) {
    EXPECT_EQ(List(dialog, "lvList").RowCount(), 0);
  });
  // The login is restored before any ASSERT can leave the test, so later tests keep their session.
  session_->Login(kDefaultDemoUser, password_);
  EXPECT_EQ(reply.GetValue("RETURN", "RESULT"), "FALSE");
  std::vector<TWindowEvent> boxes = Events(TWindowEventKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  // "[SVSSN01] " is 10 characters: the bracketed code and a space before the server's reason.
  EXPECT_EQ(boxes[0].Text.compare(0, 10, "[SVSSN01] "), 0) << boxes[0].Text;
}

}  // namespace
