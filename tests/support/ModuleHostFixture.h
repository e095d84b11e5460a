#pragma once

// A host around the module linked into the test: an installation on disk,
// fresh copies of the reference system command and crypto libraries, the
// test service library of tests/comm as communication library, the main
// window's message procedure, and a library-load wait that only records.

#include <gtest/gtest.h>

#include <vector>

#include "module/ModuleObjects.h"
#include "session/LibraryHandles.h"
#include "session/ModuleGlobals.h"
#include "tests/comm/FakeServicesState.h"
#include "tests/support/ModuleTestSupport.h"

class ModuleHostTest : public ::testing::Test {
 protected:
  ModuleHostTest() {
    host_.RegisterWindowProc(&mainForm_, &kvtest::TMessageRecorder::Proc, &messages_);
    host_.RegisterHandle("MainForm.Handle", &mainForm_);
    host_.RegisterHandle("Application.QLCrypt", crypt_.Handle());
    host_.RegisterHandle("Application.QLCom", com_.Handle());
    host_.RegisterHandle("Application.QLExcel", excel_.Handle());
    host_.RegisterHandle("Application.FileManage", fileManage_.Handle());
    host_.SetValue("BaseInfo.AppName", "Counter");
    host_.SetValue("BaseInfo.VersionID", "CBS01");
    host_.SetValue("BaseInfo.Version", "3.1.0");
    SetLibraryLoadWait([this](int ms) { waits_.push_back(ms); });
    Fake().Reset();
  }
  ~ModuleHostTest() override {
    ReleaseModuleObjects();
    SetLibraryLoadWait({});
  }

  void Init() { InitModuleObjects(sysc_.Handle()); }
  FakeServicesState& Fake() { return *fakeControl_(); }

  kvtest::TTempDir libs_;
  kvtest::TTestInstallation installation_;
  kvtest::TScopedEnv password_{"KV_CRYPT_PASSWORD", kvtest::kTestPassword};
  kvtest::TScopedEnv charset_{"KV_CHARSET", std::nullopt};
  kvtest::TScopedEnv texts_{"KV_MESSAGES_FILE", std::nullopt};
  QLLibrary sysc_ = kvtest::LoadFreshCopy(KV_SYSC_LIBRARY, libs_.Path());
  QLLibrary crypt_ = kvtest::LoadFreshCopy(KV_CRYPT_LIBRARY, libs_.Path());
  QLLibrary com_ = kvtest::LoadFreshCopy(KV_FAKE_SERVICES, libs_.Path());
  QLLibrary excel_ = kvtest::LoadFreshCopy(KV_EXCEL_LIBRARY, libs_.Path());
  QLLibrary fileManage_ = kvtest::LoadFreshCopy(KV_FILEMANAGE_LIBRARY, libs_.Path());
  FakeServicesState* (*fakeControl_)() =
      reinterpret_cast<FakeServicesState* (*)()>(com_.ProcByName("FakeServicesControl"));
  TSysCmdClient host_{sysc_.Handle()};
  int mainForm_ = 0;
  kvtest::TMessageRecorder messages_;
  std::vector<int> waits_;
};
