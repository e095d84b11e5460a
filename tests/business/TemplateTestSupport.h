#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "business/ModuleLog.h"
#include "business/TemplateMessages.h"
#include "comm/TQLCom.h"
#include "hostlibs/sysc/SysCmdClient.h"
#include "platform/HeadlessWindowSystem.h"
#include "platform/Library.h"
#include "session/LibraryHandles.h"
#include "session/ModuleGlobals.h"
#include "session/SysCmdWrapper.h"
#include "session/SysProperty.h"
#include "tests/comm/CommTestSupport.h"

// A module as a host runs it, for window tests: the reference system command
// library (session values, shared tables, window messages), the reference
// crypto library behind TSysProperty, the recording service library of the
// comm tests as communication library, resource library and common module,
// and a headless window system. The host's main window is a token whose
// window procedure records every message it receives.
class TemplateTest : public CommTest {
 public:
  struct TMessage {
    unsigned Message;
    uintptr_t WParam;
    intptr_t LParam;
    std::string Text;  // the caption of 1332
  };

 protected:
  void SetUp() override {
    CommTest::SetUp();
    auto headless = std::make_unique<THeadlessWindowSystem>();
    headless_ = headless.get();
    previousSystem_ = SetWindowSystem(std::move(headless));

    std::string error;
    sysc_ = LoadLibraryFile(KV_SYSC_LIBRARY, error);
    ASSERT_NE(sysc_, nullptr) << error;
    client_ = std::make_unique<TSysCmdClient>(sysc_);
    client_->ClearValues("");
    sysCmd_ = std::make_unique<TSysCmdWrapper>(sysc_);
    Globals().SysCmd = sysCmd_.get();
    client_->RegisterHandle("MainForm.Handle", &hostWindow_);
    client_->RegisterWindowProc(&hostWindow_, &RecordHostMessage, this);
    client_->RegisterHandle("Application.CommonDll", handle_);
    previousWait_ = SetLibraryLoadWait([](int) {});

    crypt_ = LoadLibraryFile(KV_CRYPT_LIBRARY, error);
    ASSERT_NE(crypt_, nullptr) << error;
    sysProperty_ = std::make_unique<TSysProperty>("KVPayment", crypt_);
    Globals().SysProperty = sysProperty_.get();
    // The library's tables outlive a test; each test starts without any.
    sysProperty_->Clear();
    client_->SetTable("SysProp::PubParam", "");
    client_->SetTable("SysProp::District", "");

    com_ = MakeCom();
    Globals().QLCom = com_.get();
    ClearModuleLog();
  }

  void TearDown() override {
    Globals().QLCom = nullptr;
    com_.reset();
    Globals().SysProperty = nullptr;
    sysProperty_.reset();
    client_->RegisterWindowProc(&hostWindow_, nullptr, nullptr);
    client_->RegisterHandle("MainForm.Handle", nullptr);
    client_->RegisterHandle("Application.CommonDll", nullptr);
    client_->ClearValues("");
    SetLibraryLoadWait(previousWait_);
    Globals().SysCmd = nullptr;
    sysCmd_.reset();
    client_.reset();
    SetWindowSystem(std::move(previousSystem_));
    FreeLibraryHandle(crypt_);
    FreeLibraryHandle(sysc_);
    CommTest::TearDown();
  }

  static intptr_t QL_STDCALL RecordHostMessage(void* context, void*, unsigned message, uintptr_t wParam,
                                               intptr_t lParam) {
    auto* self = static_cast<TemplateTest*>(context);
    std::string text = message == kMsgFormCaption && lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
    self->hostMessages_.push_back({message, wParam, lParam, text});
    return 0;
  }

  // The numbers of the messages the host received, in order.
  std::vector<unsigned> HostMessageNumbers() const {
    std::vector<unsigned> out;
    for (const TMessage& m : hostMessages_) out.push_back(m.Message);
    return out;
  }

  // What the host sends to a module window: through the system command
  // library, as any host must.
  intptr_t SendFromHost(void* window, unsigned message, uintptr_t wParam = 0, intptr_t lParam = 0) {
    auto send = reinterpret_cast<QLSysCmdSendMessage>(GetProcAddressByOrdinal(sysc_, kSysCmdSendMessage));
    return send(window, message, wParam, lParam);
  }

  // A system-parameter group in the host's shared table.
  void SetSysParams(const std::string& lineForm) { client_->SetTable("SysProp::SysParam", lineForm); }

  std::vector<QLString> MessageBoxTexts() const {
    std::vector<QLString> out;
    for (const TWindowEvent& e : headless_->Events())
      if (e.Kind == TWindowEventKind::MessageBox) out.push_back(e.Text);
    return out;
  }
  // The same as plain strings, for comparing with literals.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const QLString& text : MessageBoxTexts()) out.push_back(std::string(text));
    return out;
  }

  THeadlessWindowSystem* headless_ = nullptr;
  std::unique_ptr<TWindowSystem> previousSystem_;
  void* sysc_ = nullptr;
  void* crypt_ = nullptr;
  std::unique_ptr<TSysCmdClient> client_;
  std::unique_ptr<TSysCmdWrapper> sysCmd_;
  std::unique_ptr<TSysProperty> sysProperty_;
  std::unique_ptr<TQLCom> com_;
  TLibraryLoadWait previousWait_;
  int hostWindow_ = 0;
  std::vector<TMessage> hostMessages_;
};
