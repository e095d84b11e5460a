/*
 * Checks the life cycle of template business windows against a headless window system and a host
 * main window that records every message sent to it. TCountingFrm counts its InitFormData calls
 * and collects async results. That lets each test show when initialisation runs, which numbered
 * messages reach the host in which order and with which parameters, and what closing, a modal run
 * or a host-sent message does. Initialisation waits for the init timer, so tests advance the
 * headless clock by kInitTimerIntervalMs before checking it. Later tests cover placement by client
 * version, combo boxes filled from system parameters, and translated or Big5 texts.
 */
#include <algorithm>

#include "business/TTemplateFrm.h"
#include "controls/Button.h"
#include "controls/ComboBox.h"
#include "controls/Label.h"
#include "controls/ListView.h"
#include "controls/RadioGroup.h"
#include "core/CodePage.h"
#include "session/ModuleApplication.h"
#include "tests/business/TemplateTestSupport.h"

namespace {

// A business window that counts its initialisations and results.
class TCountingFrm : public TTemplateFrm {
 public:
  // These sizes feed PlacementFollowsTheClientVersion. A 400 by 300 window centres at Left 312 and
  // Top 234 on a 1024 by 768 screen, and the embedded case expects Height to become ClientHeight,
  // 280.
  TCountingFrm() {
    SetCaption("测试窗口");
    Width = 400;
    Height = 300;
    ClientHeight = 280;
  }
  QLString ClassName() const override { return "TCountingFrm"; }

  // Raised only by InitFormData; the first test expects it to stay 1 across a second Show.
  int inits = 0;
  // Every value HandleAsyncResult received, in arrival order.
  std::vector<uintptr_t> results;

 protected:
  void InitFormData() override { ++inits; }
  void HandleAsyncResult(uintptr_t result) override { results.push_back(result); }
};

// A run of `times` copies of one message number; for example, Repeat(1325, 10) gives the ten 1325
// messages expected during initialisation.
std::vector<unsigned> Repeat(unsigned message, int times) { return std::vector<unsigned>(times, message); }

// Concatenates the parts, in the given order, into one expected message sequence.
std::vector<unsigned> Join(std::initializer_list<std::vector<unsigned>> parts) {
  std::vector<unsigned> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

}  // namespace

class TemplateLifeCycleTest : public TemplateTest {};

TEST_F(TemplateLifeCycleTest, NonModalWindowAnnouncesItselfAndInitialisesOnceWhenShownTwice) {
  TCountingFrm window;
  // Every message the host records in this test is expected to carry this value as WParam.
  const uintptr_t handle = reinterpret_cast<uintptr_t>(window.Handle());
  window.Show();
  EXPECT_EQ(HostMessageNumbers(), (std::vector<unsigned>{1326, 1225, 1330}));
  EXPECT_EQ(window.inits, 0);  // not before the timer's first tick

  // One interval is enough for the timer's first tick. Initialisation then stops the timer, and
  // the host receives ten 1325 messages and one 1332.
  headless_->AdvanceTime(kInitTimerIntervalMs);
  EXPECT_EQ(window.inits, 1);
  EXPECT_TRUE(window.Initialized());
  EXPECT_FALSE(window.InitTm.Running());
  EXPECT_EQ(HostMessageNumbers(), Join({{1326, 1225, 1330}, Repeat(1325, 10), {1332}}));
  for (const auto& m : hostMessages_) {
    SCOPED_TRACE(m.Message);
    // 1225 carries the window object, which is the same address as the handle.
    EXPECT_EQ(m.WParam, handle);
    // Only these two are checked for an LParam of 0; the modal test expects 1 for the same message
    // numbers.
    if (m.Message == 1330 || m.Message == 1325) {
      EXPECT_EQ(m.LParam, 0);
    }
  }
  // The last message is 1332, whose Text the recording procedure reads from LParam.
  EXPECT_EQ(hostMessages_.back().Text, "测试窗口");

  // Clearing the record first makes the next check cover only what Close sends.
  hostMessages_.clear();
  window.Close();
  EXPECT_EQ(HostMessageNumbers(), (std::vector<unsigned>{1226, 1327}));
  EXPECT_EQ(hostMessages_[1].LParam, 0);
  EXPECT_FALSE(headless_->IsOpen(window));

  hostMessages_.clear();
  // Showing again after Close sends no 1326, 1325 or 1332, and the 500 ms advance runs no second
  // initialisation.
  window.Show();
  headless_->AdvanceTime(500);
  EXPECT_EQ(window.inits, 1);
  EXPECT_EQ(HostMessageNumbers(), (std::vector<unsigned>{1225, 1330}));  // created once, initialised once
}

TEST_F(TemplateLifeCycleTest, ModalWindowRunsItsLifeCycleInsideTheModalRun) {
  TCountingFrm window;
  // The handler stands in for the modal loop: the init timer ticks inside it, and its return value
  // becomes ShowModal's result.
  headless_->SetModalHandler([&](TWindowModel&) {
    headless_->AdvanceTime(kInitTimerIntervalMs);
    return IDOK;
  });
  EXPECT_EQ(window.ShowModal(), IDOK);
  EXPECT_EQ(window.inits, 1);
  // Unlike the non-modal sequence, there is no 1225, and 1327 follows 1332 because the run ends
  // before ShowModal returns.
  EXPECT_EQ(HostMessageNumbers(), Join({{1326, 1330}, Repeat(1325, 10), {1332, 1327}}));
  for (const auto& m : hostMessages_) {
    if (m.Message == 1330 || m.Message == 1325 || m.Message == 1327) {
      EXPECT_EQ(m.LParam, 1) << m.Message;
    }
  }
}

TEST_F(TemplateLifeCycleTest, HostMessage1425EndsAModalRunWithCancel) {
  TCountingFrm window;
  headless_->SetModalHandler([&](TWindowModel& shown) {
    // The host's close message arrives while the modal run is active, so the handler's IDOK is
    // overridden and ShowModal returns IDCANCEL.
    SendFromHost(static_cast<TBaseTemplateFrm&>(shown).Handle(), kMsgCloseShowModalForm);
    return IDOK;  // what the operator would have chosen had the host not interfered
  });
  EXPECT_EQ(window.ShowModal(), IDCANCEL);
  EXPECT_EQ(window.ModalResult(), IDCANCEL);
  std::vector<QLString> log = RecentModuleLog();
  // The window logs the receipt under exactly this text.
  EXPECT_NE(std::find(log.begin(), log.end(), "Receive WM_CLOSESHOWMODALFORM"), log.end());
  EXPECT_EQ(hostMessages_.back().Message, 1327u);
}

TEST_F(TemplateLifeCycleTest, AWindowAMenuCommandOpensRunsItsWholeLifeCycle) {
  // The module opens windows for CallFunc through its application object.
  auto owned = std::make_unique<TCountingFrm>();
  // Ownership moves to the module application; the raw pointer stays usable only until the
  // application frees the window.
  TCountingFrm* window = owned.get();
  ModuleApplication().OpenWindow(std::move(owned));
  EXPECT_TRUE(window->IsShowing());
  EXPECT_EQ(HostMessageNumbers(), (std::vector<unsigned>{1326, 1225, 1330}));
  headless_->AdvanceTime(kInitTimerIntervalMs);
  EXPECT_EQ(window->inits, 1);
  EXPECT_EQ(HostMessageNumbers(), Join({{1326, 1225, 1330}, Repeat(1325, 10), {1332}}));
  // Frees the owned window so it does not outlive the fixture.
  ModuleApplication().CloseAllWindows();
}

TEST_F(TemplateLifeCycleTest, HostMessage1425ClosesAndFreesANonModalWindowTheModuleOwns) {
  auto owned = std::make_unique<TCountingFrm>();
  TCountingFrm* window = owned.get();
  ModuleApplication().OpenWindow(std::move(owned));
  window->Show();
  QLHandle handle = window->Handle();
  // ASSERT because everything below depends on finding the window by its handle.
  ASSERT_EQ(FindTemplateWindow(handle), window);

  hostMessages_.clear();
  SendFromHost(handle, kMsgCloseShowModalForm);
  EXPECT_EQ(HostMessageNumbers(), (std::vector<unsigned>{1226, 1327}));
  // Freed once control is back in the window system's loop.
  headless_->AdvanceTime(10);
  // A count of 0 shows that the application released the window it owned and did not just hide it.
  EXPECT_EQ(ModuleApplication().WindowCount(), 0u);
  EXPECT_EQ(FindTemplateWindow(handle), nullptr);
  EXPECT_EQ(SendFromHost(handle, kMsgCloseShowModalForm), 0);  // nobody answers for it any more
}

TEST_F(TemplateLifeCycleTest, AsyncResultReachesTheHandlerAndStopsTheTimer) {
  TCountingFrm window;
  window.Show();
  // StartBusy shows the busy cursor; the one async result is expected to reach HandleAsyncResult
  // and also to end both the busy state and the timer.
  window.StartBusy();
  EXPECT_TRUE(window.BusyCursor());
  SendFromHost(window.Handle(), kMsgAsyncResult, 77);
  EXPECT_EQ(window.results, std::vector<uintptr_t>{77});
  EXPECT_FALSE(window.InitTm.Running());
  EXPECT_FALSE(window.BusyCursor());
  window.Close();
}

TEST_F(TemplateLifeCycleTest, PlacementFollowsTheClientVersion) {
  // The static screen size used for centring: Top = (768 - 300) / 2 = 234 and Left = (1024 - 400)
  // / 2 = 312.
  TBaseTemplateFrm::SetScreenSize(1024, 768);
  {
    // The scope destroys this window before the session values below change.
    TCountingFrm window;
    window.Create();
    EXPECT_FALSE(window.Borderless);
    EXPECT_EQ(window.Top, (768 - 300) / 2);
    EXPECT_EQ(window.Left, (1024 - 400) / 2);
  }
  // With these two session values, Create places the window borderless at the origin, sets Height
  // to ClientHeight and takes PixelsPerInch from the session.
  client_->SetValue("CLINTVER.ISNEWVER", "Y");
  client_->SetValue("UserInfo.PixelsPerInch", "120");
  TCountingFrm embedded;
  embedded.Create();
  EXPECT_TRUE(embedded.Borderless);
  EXPECT_EQ(embedded.Top, 0);
  EXPECT_EQ(embedded.Left, 0);
  EXPECT_EQ(embedded.Height, 280);
  EXPECT_EQ(embedded.PixelsPerInch, 120);
}

TEST_F(TemplateLifeCycleTest, WindowEventsAreForwardedToTheHost) {
  TCountingFrm window;
  window.Show();
  hostMessages_.clear();
  ClearModuleLog();

  // Expected to send 1333 with LParam (320 << 16) | 500 = 20972020, height high and width low, and
  // a log line with the old and new sizes.
  window.Resize(500, 320);
  // Sends 1331, whose WParam is expected to be the first argument unchanged.
  window.MouseWheel(0x00780000, 0x00100020);
  window.Activate(true, false, 1, 0);
  // After a scroll-bar click, the next activation sends nothing, and the one after that sends 1344
  // again, so the suppression lasts a single call.
  window.ScrollBarMouseActivate();
  window.Activate(true, false, 2, 0);  // after a scroll-bar click: no notice
  window.Activate(true, false, 1, 0);
  window.Activate(true, true, 1, 0);   // minimised: no notice
  // The refresh message sends nothing to the host and only logs its low and high words, 1 and 2
  // for 0x00020001.
  SendFromHost(window.Handle(), kMsgRefresh, 0x00020001);

  EXPECT_EQ(HostMessageNumbers(), (std::vector<unsigned>{1333, 1331, 1344, 1344}));
  EXPECT_EQ(hostMessages_[0].LParam, (320 << 16) | 500);
  EXPECT_EQ(hostMessages_[1].WParam, 0x00780000u);
  EXPECT_EQ(RecentModuleLog(),
            (std::vector<QLString>{"Send WM_CHANGESIZE  bef:400*300 after: 500*320", "Send WM_FORMMOUSEWHEEL",
                                   "Send WM_ACTIVATE 320 Message", "Send WM_ACTIVATE 320 Message",
                                   "Receive WM_REFRESH LOWORD:1 HIWORD:2"}));
  window.Close();
}

TEST_F(TemplateLifeCycleTest, WithoutAHostWindowNothingIsSentAndNothingFails) {
  // With a null host window nothing can be delivered, yet initialisation still runs once and Close
  // completes.
  client_->RegisterHandle("MainForm.Handle", nullptr);
  TCountingFrm window;
  window.Show();
  headless_->AdvanceTime(kInitTimerIntervalMs);
  window.Close();
  EXPECT_EQ(window.inits, 1);
  EXPECT_TRUE(hostMessages_.empty());
}

TEST_F(TemplateLifeCycleTest, InitialisationFillsTheVisibleParameterComboBoxes) {
  // Each group is a bracketed name followed by PamPamSub and PamPamNam lines; the combo box keeps
  // the lines' order, so key "2" comes first.
  SetSysParams(
      "[APPAYTY2]\r\nPamPamSub=2 ;PamPamNam=电汇\r\nPamPamSub=1 ;PamPamNam=信汇\r\n"
      "[APBNKTYP]\r\nPamPamSub=ICB ;PamPamNam=中国工商银行\r\n");
  struct TComboFrm : TCountingFrm {
    TQLComboBox cbxPTOPAYTYP{"cbxPTOPAYTYP"};
    TQLComboBox cbxHidden{"cbxHidden"};
    TQLCheckComboBox ccbTypes{"ccbTypes"};
    TComboFrm() {
      cbxPTOPAYTYP.SysParameter = "APPAYTY2";
      cbxHidden.SysParameter = "APBNKTYP";
      // Initialisation leaves hidden combo boxes empty, as the Count of 0 below shows.
      cbxHidden.SetVisible(false);
      ccbTypes.SysParameter = "APPAYTY2";
      Root().Add(cbxPTOPAYTYP);
      Root().Add(cbxHidden);
      Root().Add(ccbTypes);
    }
  } window;
  window.Show();
  headless_->AdvanceTime(kInitTimerIntervalMs);

  ASSERT_EQ(window.cbxPTOPAYTYP.Count(), 2);
  EXPECT_EQ(window.cbxPTOPAYTYP.Item(0).Key, "2");  // the table's order
  // The displayed text joins key and name with a hyphen.
  EXPECT_EQ(window.cbxPTOPAYTYP.DisplayOf(window.cbxPTOPAYTYP.Item(1)), "1-信汇");
  EXPECT_EQ(window.cbxHidden.Count(), 0);
  EXPECT_EQ(window.ccbTypes.Count(), 2);
  window.Close();
}

TEST_F(TemplateLifeCycleTest, TranslatedTextsOfTheResourceLibraryReachTheControls) {
  // The fake resource library translates the caption of "lbl" + the class name.
  struct TLabelFrm : TCountingFrm {
    // The fake GetVCLString answers with a Caption of "words" for control "lbl" plus the form
    // name, so this label's name must match ClassName.
    TQLLabel lblTCountingFrm{"lblTCountingFrm", "原文"};
    TLabelFrm() { Root().Add(lblTCountingFrm); }
  } window;
  window.Create();
  EXPECT_EQ(window.lblTCountingFrm.Caption(), "words");
}

TEST_F(TemplateLifeCycleTest, WithoutTranslationsTheWindowKeepsItsTextsAndTheLogSaysWhy) {
  // Without the resource library, Create keeps the declared caption and writes exactly one log
  // entry.
  Globals().Ldb = nullptr;
  TCountingFrm window;
  window.Create();
  EXPECT_EQ(window.Caption(), "测试窗口");
  std::vector<QLString> log = RecentModuleLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(std::string(log[0]),
            "::FormCreate::SetComponetsStrings() failed with message:\r\n"
            "Get current charset failed.\r\n"
            "Please use ZidOroZeru to collect the string resources!");
}

TEST_F(TemplateLifeCycleTest, UnderBig5EveryBuiltInTextReachesTheHostInBig5) {
  // A traditional-Chinese operator: the host reads every text of a window
  // as Big5, also where the resource data translates nothing.
  fake_->charset = 950;
  // Only this text has a mapped form; the others are expected in their GbkToBig5 form, except the
  // translated label, which keeps "words".
  fake_->mapped["查询[&Q]"] = GbkToBig5("查詢[&Q]");
  struct TBig5Frm : TCountingFrm {
    TQLLabel lblTCountingFrm{"lblTCountingFrm", "原文"};  // translated by the resource library
    TQLLabel lblName{"lblName", "戶名"};
    TQLButton btnQuery{"btnQuery", "查询[&Q]"};              // mapped
    TQLListView lvResult{"lvResult"};
    TQLRadioGroup rgKind{"rgKind", "種類"};
    TQLLabel lblOdd{"lblOdd", "这"};  // no Big5 form the library knows: kept, not blanked
    TBig5Frm() {
      SetCaption("測試窗口");
      lblName.SetHint("請輸入戶名");
      lvResult.SetColumns("BACNBR; ACTNAM", {"帳號", "帳號名稱"});
      rgKind.SetItems({"對公", "對私"});
      // Checked below: the selected index must survive the conversion of the items.
      rgKind.SetItemIndex(1);
      for (TQLControl* c : std::initializer_list<TQLControl*>{&lblTCountingFrm, &lblName, &btnQuery, &lvResult,
                                                              &rgKind, &lblOdd})
        Root().Add(*c);
    }
  } window;
  window.Show();
  headless_->AdvanceTime(kInitTimerIntervalMs);

  EXPECT_EQ(window.Caption(), GbkToBig5("測試窗口"));
  EXPECT_EQ(hostMessages_.back().Message, 1332u);
  EXPECT_EQ(hostMessages_.back().Text, GbkToBig5("測試窗口"));
  EXPECT_EQ(window.lblTCountingFrm.Caption(), "words");
  EXPECT_EQ(window.lblName.Caption(), GbkToBig5("戶名"));
  EXPECT_EQ(window.lblName.Hint(), GbkToBig5("請輸入戶名"));
  EXPECT_EQ(window.btnQuery.Caption(), GbkToBig5("查詢[&Q]"));
  // The accelerator comes from the [&Q] marker and is expected to survive the mapping.
  EXPECT_EQ(window.btnQuery.Accelerator(), 'Q');
  EXPECT_EQ(window.lvResult.Columns()[1].Caption, GbkToBig5("帳號名稱"));
  EXPECT_EQ(window.rgKind.Caption(), GbkToBig5("種類"));
  EXPECT_EQ(window.rgKind.Items()[0], GbkToBig5("對公"));
  EXPECT_EQ(window.rgKind.ItemIndex(), 1);
  EXPECT_EQ(window.lblOdd.Caption(), "这");
  window.Close();

  // Simplified Chinese: the texts stay as the window declares them.
  fake_->charset = 936;
  TBig5Frm gbk;
  gbk.Create();
  EXPECT_EQ(gbk.btnQuery.Caption(), "查询[&Q]");
  EXPECT_EQ(gbk.lvResult.Columns()[0].Caption, "帳號");
}
