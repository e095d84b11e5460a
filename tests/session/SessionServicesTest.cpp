// The session's wrappers of the host: the resource library's entries and the
// messages to the host's main window.
#include <gtest/gtest.h>

#include "core/TException.h"
#include "session/DLLWrapper.h"
#include "session/HostWindow.h"
#include "tests/support/ModuleHostFixture.h"

namespace {

using HostWindowTest = ModuleHostTest;

TEST(DLLWrapper, AMissingEntryIsNamedAndNothingStaysLoaded) {
  TDLLWrapper ldb;
  // The loader test's named library exports entries, but none of ours.
  try {
    ldb.LoadFile(KV_TEST_NAMED_LIBRARY);
    FAIL();
  } catch (const TException& e) {
    EXPECT_EQ(e.Message, "Get procaddress failed for: Init in LDB.");
  }
  EXPECT_FALSE(ldb.IsLoaded());
  EXPECT_EQ(ldb.GetString, nullptr);
  // Without a loaded resource library every LDB call says so.
  try {
    int charset = 0;
    LDBGetCurrentCharset(&charset);
    FAIL();
  } catch (const TException& e) {
    EXPECT_EQ(e.Message, "Load library for LDB failed.");
  }
}

TEST_F(HostWindowTest, HostMessagesGoToTheMainWindow) {
  Init();
  EXPECT_EQ(MainFormHandle(), &mainForm_);
  SendHostText(kMsgHostText, 0, "状态栏文字");
  SendHostMessage(kMsgFormInited, 42, 1);
  std::vector<kvtest::TMessageRecorder::TMessage> sent = messages_.Taken();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].Message, 1328u);
  EXPECT_EQ(sent[0].Text, "状态栏文字");
  EXPECT_EQ(sent[1].Message, 1325u);
  EXPECT_EQ(sent[1].WParam, 42u);
  host_.RegisterHandle("MainForm.Handle", nullptr);
  EXPECT_EQ(SendHostMessage(kMsgFormInited, 42, 1), 0);
  EXPECT_EQ(messages_.Taken().size(), 2u) << "no main window, no message";
}

}  // namespace
