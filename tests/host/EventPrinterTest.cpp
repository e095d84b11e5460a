// The output lines of the scripted driver: message lines with their raw
// text and words, reply codes, and the window system that prints windows and
// message boxes as they come and go.
#include <gtest/gtest.h>

#include <sstream>

#include "core/QLIniPlus.h"
#include "host/EventPrinter.h"
#include "host/ScriptWindowSystem.h"

namespace {

// Expected lines are UTF-8 whatever the execution character set of this
// file (GBK): they are written as u8 literals.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST(EventPrinterTest, MessageLinesShowTheRawTextAndTheWordsOnOneLine) {
  struct Case {
    const char* Name;
    QLString Text;  // GBK, as the module shows it
    bool Question;
    int Answer;
    std::string Line;
  };
  const Case cases[] = {
      {"plain words", "客户号不能为空", false, IDOK, Utf8(u8"MESSAGE [客户号不能为空] 客户号不能为空")},
      {"server error form", "%SERVER%\r\nSVSSN01\r\n请先登录\r\n", false, IDOK,
       Utf8(u8"MESSAGE [%SERVER%\\nSVSSN01\\n请先登录\\n] SVSSN01 请先登录")},
      {"server error with detail", "%SERVER%\r\nSVREQ03\r\n缺少必填项\r\nSYBRAQRYX.WHLNAM", false, IDOK,
       Utf8(u8"MESSAGE [%SERVER%\\nSVREQ03\\n缺少必填项\\nSYBRAQRYX.WHLNAM] SVREQ03 缺少必填项 SYBRAQRYX.WHLNAM")},
      {"question and the answer taken", "是否保存？", true, IDNO, Utf8(u8"QUESTION [是否保存？] 是否保存？ -> no")},
      {"lone CR and LF, blank lines", "第一行\r\r\n  第二行 \n\n第三行", false, IDOK,
       Utf8(u8"MESSAGE [第一行\\n\\n  第二行 \\n\\n第三行] 第一行 第二行 第三行")},
      {"backslash and tab", "C:\\tmp\tx", false, IDOK, "MESSAGE [C:\\\\tmp\\tx] C:\\tmp x"},
      {"bytes that are no GBK", QLString("ab\xFF\x81", 4), false, IDOK, "MESSAGE [ab\\xFF\\x81] ab\\xFF\\x81"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(MessageLine(c.Text, c.Question, c.Answer), c.Line);
  }
}

TEST(EventPrinterTest, ReplyCodeIsTheServersResultOrADash) {
  QLIniPlus ok;
  ok.SetValue("SYCOMRETZ", "ERRCOD", "0000000", 0);
  ok.SetValue("ACACTINFY", "BACNBR", "755912345610101", 0);
  QLIniPlus refused;
  refused.SetValue("SYCOMRETZ", "ERRCOD", "SVSSN01", 0);
  refused.SetValue("SYCOMRETZ", "ERRMSG", "请先登录", 0);
  QLIniPlus withoutResult;
  withoutResult.SetValue("ACACTINFY", "BACNBR", "1", 0);

  EXPECT_EQ(ReplyErrorCode(ok.ToXml()), "0000000");
  EXPECT_EQ(ReplyErrorCode(refused.ToXml()), "SVSSN01");
  EXPECT_EQ(ReplyErrorCode(withoutResult.ToXml()), "-");
  EXPECT_EQ(ReplyErrorCode("<html>502 Bad Gateway</html>"), "-");
  EXPECT_EQ(ReplyErrorCode(""), "-");
}

class TTestWindow : public TWindowModel {
 public:
  explicit TTestWindow(QLString name) : name_(std::move(name)) {}
  QLString ClassName() const override { return name_; }

 private:
  QLString name_;
};

class ScriptWindowSystemTest : public ::testing::Test {
 protected:
  std::ostringstream out;
  TEventPrinter printer{out};
  TScriptWindowSystem system{printer};
};

TEST_F(ScriptWindowSystemTest, WindowsAndMessagesArePrintedInTheOrderTheyHappen) {
  TTestWindow main("TMainFrm");
  TTestWindow dialog("TSelectAccountDlg");
  system.ShowWindow(main, false);
  system.QueueAnswer(IDNO);
  system.SetModalHandler([&](TWindowModel& shown) {
    EXPECT_EQ(system.Top(), &shown);
    system.MessageBox("继续吗？", "", MB_YESNO);
    system.CloseWindow(shown);  // the dialog closes itself
    return IDOK;
  });
  system.ShowWindow(dialog, true);
  system.MessageBox("完成", "", MB_OK);
  system.CloseWindow(main);
  system.CloseWindow(main);  // closed already: nothing more

  EXPECT_EQ(out.str(), Utf8(u8"OPEN TMainFrm\n"
                            u8"OPEN TSelectAccountDlg\n"
                            u8"QUESTION [继续吗？] 继续吗？ -> no\n"
                            u8"CLOSE TSelectAccountDlg\n"
                            u8"MESSAGE [完成] 完成\n"
                            u8"CLOSE TMainFrm\n"));
  EXPECT_EQ(printer.LastMessage(), Utf8(u8"MESSAGE [完成] 完成"));
}

TEST_F(ScriptWindowSystemTest, AModalRunThatEndsWithoutClosingStillPrintsTheClose) {
  TTestWindow dialog("TColumnsDlg");
  system.SetModalHandler([](TWindowModel&) { return IDCANCEL; });
  EXPECT_EQ(system.ShowWindow(dialog, true), IDCANCEL);
  EXPECT_EQ(out.str(), "OPEN TColumnsDlg\nCLOSE TColumnsDlg\n");
  EXPECT_EQ(system.Top(), nullptr);
}

TEST_F(ScriptWindowSystemTest, TheLastWindowShownIsOnTopUntilAnotherIsBroughtUp) {
  TTestWindow first("TFirstFrm");
  TTestWindow second("TSecondFrm");
  system.ShowWindow(first, false);
  system.ShowWindow(second, false);
  EXPECT_EQ(system.Top(), &second);
  EXPECT_TRUE(system.BringToTop(first));
  EXPECT_EQ(system.Top(), &first);
  system.CloseWindow(first);
  EXPECT_EQ(system.Top(), &second);
  {
    // A window destroyed while open is gone from the screen too, under the
    // name it had (its destructor tells the window system so).
    TTestWindow third("TThirdFrm");
    system.ShowWindow(third, false);
    system.WindowDestroyed(third);
  }
  EXPECT_EQ(system.Top(), &second);
  EXPECT_NE(out.str().find("CLOSE TThirdFrm\n"), std::string::npos);
  EXPECT_FALSE(system.BringToTop(first));
}

}  // namespace
