// CallFunc through the command table and the window factory, and the
// module's detach.
#include <gtest/gtest.h>

#include "core/QLIniPlus.h"
#include "core/TException.h"
#include "module/ModuleEntry.h"
#include "platform/HeadlessWindowSystem.h"
#include "platform/WindowSystem.h"
#include "session/ModuleApplication.h"
#include "session/WindowFactory.h"
#include "tests/support/ModuleHostFixture.h"

namespace {

// A window model that records the class name it was registered under and the business type its
// factory received, so tests can see what a command opened.
class TFakeFrm : public TWindowModel {
 public:
  TFakeFrm(QLString className, QLString businessType)
      : className_(std::move(className)), businessType_(std::move(businessType)) {}
  QLString ClassName() const override { return className_; }
  const QLString& BusinessType() const { return businessType_; }

 private:
  QLString className_;
  QLString businessType_;
};

class CallFuncTest : public ModuleHostTest {
 protected:
  // Installs a headless window system and keeps the previous one, registers a factory for each
  // name in kRegistered, and only then calls Init.
  CallFuncTest() {
    previous_ = SetWindowSystem(std::make_unique<THeadlessWindowSystem>());
    for (const char* name : kRegistered)
      RegisterWindowClass(name, [name](const QLString& businessType) {
        return std::make_unique<TFakeFrm>(name, businessType);
      });
    Init();
  }
  // Windows are closed while their classes are still registered. TPrintPledgeFrm is also
  // unregistered because one test adds it, and the saved window system is restored last.
  ~CallFuncTest() override {
    ModuleApplication().CloseAllWindows();
    for (const char* name : kRegistered) UnregisterWindowClass(name);
    UnregisterWindowClass("TPrintPledgeFrm");
    SetWindowSystem(std::move(previous_));
  }

  // Writes APINDFLG and ININDFLG as one-row sections of SysProp::SysParam through the host, with
  // the flag text in PamPamNam.
  void SetFlags(const char* isAnBang, const char* isZongYi) {
    QLIniPlus params;
    params.SetValue("APINDFLG", "PamPamSub", "ISANBANG", 0);
    params.SetValue("APINDFLG", "PamPamNam", isAnBang, 0);
    params.SetValue("ININDFLG", "PamPamSub", "ISZONGYI", 0);
    params.SetValue("ININDFLG", "PamPamNam", isZongYi, 0);
    host_.SetTable("SysProp::SysParam", params.ToString());
  }
  std::vector<std::string> OpenClasses() const {
    std::vector<std::string> names;
    for (const auto& window : ModuleApplication().Windows()) names.push_back(window->ClassName());
    return names;
  }
  THeadlessWindowSystem& Screen() { return static_cast<THeadlessWindowSystem&>(WindowSystem()); }

  // TPrintPledgeFrm is not listed, so command 4 finds no class unless a test registers it.
  static constexpr const char* kRegistered[] = {"TPaymentFrm", "TQueryBusinessFrm_RIDI", "TQueryBusiness_RUZAFrm",
                                                "TQueryBusinessFrm", "TAgentCheckOffFrm", "TQryOverSeaRMBLimits"};
  std::unique_ptr<TWindowSystem> previous_;
};

TEST_F(CallFuncTest, OpensANewNonModalWindowOnEveryCall) {
  ModuleCallFunc("COMMAND=1");
  ModuleCallFunc("COMMAND=1");
  EXPECT_EQ(OpenClasses(), (std::vector<std::string>{"TPaymentFrm", "TPaymentFrm"}));
  EXPECT_NE(ModuleApplication().Windows()[0].get(), ModuleApplication().Windows()[1].get());
  std::vector<TWindowEvent> events = Screen().Events();
  ASSERT_EQ(events.size(), 2u);
  for (const TWindowEvent& event : events) EXPECT_EQ(event.Kind, TWindowEventKind::ShowWindow) << "not modal";
  EXPECT_TRUE(Fake().calls.empty()) << "command 1 reads no flag, so asks no server";
}

// Lowercase "y" counts as set. A set picks _RIDI, Z alone picks _RUZA, and empty flags give the
// standard window. "0x1C" is command 28.
TEST_F(CallFuncTest, FlagsChooseTheCustomerVariant) {
  struct Case {
    const char* isAnBang;
    const char* isZongYi;
    const char* text;
    const char* window;
  } cases[] = {
      {"y", "Y", "COMMAND=5", "TQueryBusinessFrm_RIDI"},
      {"N", "y", "COMMAND=5", "TQueryBusiness_RUZAFrm"},
      {"", "", "COMMAND=5", "TQueryBusinessFrm"},
      {"Y", "Y", "COMMAND=0x1C", "TQryOverSeaRMBLimits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + std::string(" A=") + c.isAnBang + " Z=" + c.isZongYi);
    // Closing first makes OpenClasses show only this case's window.
    ModuleApplication().CloseAllWindows();
    SetFlags(c.isAnBang, c.isZongYi);
    ModuleCallFunc(c.text);
    EXPECT_EQ(OpenClasses(), std::vector<std::string>{c.window});
  }
}

TEST_F(CallFuncTest, CheckoffWindowsGetTheirBusinessType) {
  SetFlags("N", "N");
  // With Z unset, command 8 opens TAgentCheckOffFrm with type "201". 0x11 is 17, which opens the
  // same class with "207".
  ModuleCallFunc("COMMAND=8");
  ModuleCallFunc("COMMAND=0x11");
  ASSERT_EQ(ModuleApplication().WindowCount(), 2u);
  EXPECT_EQ(static_cast<TFakeFrm&>(*ModuleApplication().Windows()[0]).BusinessType(), "201");
  EXPECT_EQ(static_cast<TFakeFrm&>(*ModuleApplication().Windows()[1]).BusinessType(), "207");
}

TEST_F(CallFuncTest, NothingOpensForUnknownCommandsOrAbsentWindowClasses) {
  // 29 and 0 are outside 1..28, while "NONE", a text without COMMAND and "" parse as 0.
  // "COMMAND=4" needs TPrintPledgeFrm, which is unregistered here. None of them opens a window or
  // sends a message.
  for (const char* text : {"COMMAND=29", "COMMAND=0", "COMMAND=NONE", "NAME=AP000001", "", "COMMAND=4"}) {
    SCOPED_TRACE(text);
    ModuleCallFunc(text);
  }
  ModuleCallFunc(nullptr);
  EXPECT_EQ(ModuleApplication().WindowCount(), 0u);
  EXPECT_TRUE(Screen().Events().empty());
  EXPECT_TRUE(messages_.Taken().empty()) << "and without a message";
}

TEST_F(CallFuncTest, AFailingConstructorReachesTheCaller) {
  RegisterWindowClass("TPrintPledgeFrm", [](const QLString&) -> std::unique_ptr<TWindowModel> {
    throw TException("APPBP01");
  });
  // The factory's TException leaves ModuleCallFunc with its message intact, and no window is kept.
  try {
    ModuleCallFunc("COMMAND=4");
    FAIL();
  } catch (const TException& e) {
    EXPECT_EQ(e.Message, "APPBP01");
  }
  EXPECT_EQ(ModuleApplication().WindowCount(), 0u);
}

TEST_F(CallFuncTest, DetachClosesTheWindowsAndReleasesEverything) {
  int hostWindow = 0;
  ModuleSetAppHandle(&hostWindow);
  EXPECT_EQ(ModuleApplication().Handle(), &hostWindow);
  ModuleCallFunc("COMMAND=1");
  ModuleDetach();
  EXPECT_EQ(ModuleApplication().Handle(), nullptr);
  EXPECT_EQ(ModuleApplication().WindowCount(), 0u);
  EXPECT_EQ(Globals().SysCmd, nullptr);
  EXPECT_EQ(Globals().SysProperty, nullptr);
  EXPECT_EQ(Globals().QLCom, nullptr);
  // Flags cannot be read any more: command 5 opens the standard window.
  ModuleCallFunc("COMMAND=5");
  EXPECT_EQ(OpenClasses(), std::vector<std::string>{"TQueryBusinessFrm"});
}

}  // namespace
