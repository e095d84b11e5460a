/*
 * Checks how the shared business methods report server outcomes and run their static helpers.
 * ShowResult sorts the records of the named sections into successes, notices and failures and
 * hands one title and one detail to a display. Without a display of its own, the window system
 * shows results and errors. A message key with no entry in fake_->messages appears as the key
 * itself, which is why many expected texts hold raw codes.
 */
#include <gtest/gtest.h>

#include "platform/HeadlessWindowSystem.h"
#include "tests/business/BusinessTestSupport.h"

namespace {

// ERRMSG and EXTTX2 are set only for non-empty arguments, so a call with the defaults yields just
// BUSNBR and ERRCOD.
QLProperty Outcome(const char* business, const char* code, const char* message = "", const char* batch = "") {
  QLProperty r{{"BUSNBR", business}, {"ERRCOD", code}};
  if (*message != '\0') r["ERRMSG"] = message;
  if (*batch != '\0') r["EXTTX2"] = batch;
  return r;
}

}  // namespace

TEST_F(BusinessTest, ShowResultListsSuccessesNoticesAndFailuresOfTheNamedSections) {
  const QLIniPlus reply = Packet({
      {"APPAYSAVZ", Outcome("B001", "0000000", "", "BATCH7")},
      {"APPAYSAVZ", Outcome("B002", "0000000", "note that is not read")},
      {"APPAYSAVZ", Outcome("B003", "APPAY12", "余额不足")},
      {"APSALSAVZ", Outcome("B004", "APAUT99", "王五; 复核岗 ;")},
      {"OTHERZ", Outcome("B005", "APPAY13", "not shown")},
  });
  // Only APPAYSAVZ and APSALSAVZ are read, so B005 is not counted and the title carries 4. A
  // success line is the business number plus any EXTTX2, and its ERRMSG is ignored. The APAUT99
  // record is listed with the successes as a key built from its code, its number and the ';' parts
  // of its message, trimmed, with the empty last part dropped.
  Method().ShowResult(reply, "APPAYSAVZ|APSALSAVZ");

  ASSERT_EQ(display_.results.size(), 1u);
  EXPECT_EQ(display_.results[0].Title, "APSTM04  ;4");
  EXPECT_EQ(display_.results[0].Detail,
            "APSTM91\r\nB001 BATCH7\r\nB002\r\nAPAUT99  ;B004 ;王五 ;复核岗\r\n"
            "APSTM03\r\nAPPBM01 B003 APPBM02 APPAY12 APPBM03 余额不足");
  EXPECT_TRUE(fake_->calls.empty());
}

TEST_F(BusinessTest, ShowResultUsesTheOperatorsWordsAndOmitsAnEmptyHeading) {
  // The title key includes the count, so an entry for "APSTM04  ;2" replaces the whole title.
  fake_->messages["APSTM04  ;2"] = "共提交2笔业务";
  fake_->messages["APSTM91"] = "成功业务：";
  fake_->messages["APSTM03"] = "失败业务：";
  Method().ShowResult(Packet({{"APPAYSAVZ", Outcome("B001", "0000000")}, {"APPAYSAVZ", Outcome("B002", "0000000")}}),
                      "APPAYSAVZ");
  ASSERT_EQ(display_.results.size(), 1u);
  EXPECT_EQ(display_.results[0].Title, "共提交2笔业务");
  EXPECT_EQ(display_.results[0].Detail, "成功业务：\r\nB001\r\nB002");

  // Eight zeros is not "0000000", so B003 is a failure; with no ERRMSG its line ends with APPBM03
  // and a space.
  Method().ShowResult(Packet({{"APPAYSAVZ", Outcome("B003", "00000000")}}), "APPAYSAVZ");
  EXPECT_EQ(display_.results[1].Detail, "失败业务：\r\nAPPBM01 B003 APPBM02 00000000 APPBM03 ");

  Method().ShowResult(QLIniPlus(), "APPAYSAVZ");
  EXPECT_EQ(display_.results[2].Title, "APSTM04  ;0");
  EXPECT_EQ(display_.results[2].Detail, "");
}

TEST_F(BusinessTest, ErrorInfoComposesOneLineAndGoesToTheDisplay) {
  fake_->messages["APPBM01"] = "业务编号:";
  // The static two-argument form returns the message unchanged, while the three-argument form puts
  // the number and code between message keys.
  EXPECT_EQ(PublicMethod::GetErrorInfo("B1", "只有信息"), "只有信息");
  EXPECT_EQ(Method().GetErrorInfo("B1", "APPAY12", "余额不足"), "业务编号: B1 APPBM02 APPAY12 APPBM03 余额不足");
  Method().ShowErrorInfo("B1", "APPAY12", "余额不足");
  EXPECT_EQ(display_.errors, (std::vector<QLString>{"业务编号: B1 APPBM02 APPAY12 APPBM03 余额不足"}));
}

TEST_F(BusinessTest, WithoutADisplayOfItsOwnTheWindowSystemShowsResultsAndErrors) {
  auto previous = SetWindowSystem(std::make_unique<THeadlessWindowSystem>());
  fake_->messages["BLCMN01"] = "错误";
  // The null third argument leaves the method without a display of its own.
  PublicMethod method(com_.get(), &params_, nullptr);
  method.ShowResult(Packet({{"APPAYSAVZ", Outcome("B001", "0000000")}}), "APPAYSAVZ");
  // No common module is registered: the error falls back to a local box.
  method.ShowErrorInfo("B1", "APPAY12", "余额不足");

  const std::vector<TWindowEvent> events = HeadlessWindowSystem()->Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].Caption, "APSTM04  ;1");
  EXPECT_EQ(events[0].Text, "APSTM91\r\nB001");
  EXPECT_EQ(events[0].Flags, MB_OK | MB_ICONINFORMATION);
  EXPECT_EQ(events[1].Caption, "错误");
  EXPECT_EQ(events[1].Text, "APPBM01 B1 APPBM02 APPAY12 APPBM03 余额不足");
  EXPECT_EQ(events[1].Flags, MB_OK | MB_ICONERROR);

  // A display set for the process takes over.
  auto recording = std::make_unique<TRecordingDisplay>();
  TRecordingDisplay* shown = recording.get();
  // SetResultDisplay returns the display it replaces; from here errors go to the recorder, and no
  // window event is added.
  auto standard = SetResultDisplay(std::move(recording));
  method.ShowErrorInfo("B2", "APPAY12", "");
  EXPECT_EQ(shown->errors.size(), 1u);
  EXPECT_EQ(HeadlessWindowSystem()->Events().size(), 2u);
  SetResultDisplay(nullptr);
  SetWindowSystem(std::move(previous));
}

TEST(PublicMethodTest, IdentityCardNumbers) {
  struct Case {
    const char* text;
    bool valid;
  };
  // Lengths 15 and 18 pass and 0, 16 and 17 fail; an X passes away from the end and in all fifteen
  // places, but a lowercase x or a space fails.
  const Case cases[] = {
      {"11010519491231002X", true},  {"11010519491231002x", false}, {"110105194912310", true},
      {"XXXXXXXXXXXXXXX", true},     {"11010519491231002", false},  {"1101051949123100", false},
      {"1101051949123100X2", true},  {"11010519491231 02X", false}, {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PublicMethod::IsIdentityCardID(c.text), c.valid);
  }
}

TEST(PublicMethodTest, AgentBatchTotalsCountByStatusAndSumExactly) {
  QLPropertyVector records = {
      {{"WAGMNY", "0.10"}, {"STSCOD", "s"}, {"WAGMNYNM", "0.10"}},
      {{"WAGMNY", "0.20"}, {"STSCOD", " F"}, {"WAGMNYNM", "0.20"}},
      {{"WAGMNY", "1,000.999"}, {"STSCOD", "P"}, {"WAGMNYNM", "1,000.99"}},
  };
  QLProperty out;
  // Statuses are trimmed and read case-insensitively, and P counts only in the total. 0.10 + 0.20
  // + 1,000.999 gives 1001.29, so the third decimal is not rounded up.
  PublicMethod::StatisticsAgentCollect(out, records);
  EXPECT_EQ(out, (QLProperty{{"TCOUNT", "3"}, {"TOTAL_SUM", "1001.29"}, {"SCOUNT", "1"}, {"STOTAL_SUM", "0.10"},
                             {"FCOUNT", "1"}, {"FTOTAL_SUM", "0.20"}}));
  EXPECT_EQ(records[1].GetValue("WAGMNYNM"), "<font color=\"red\">0.20</font>");
  EXPECT_EQ(records[0].GetValue("WAGMNYNM"), "0.10");

  // Large batches stay exact where floating point would drift.
  QLPropertyVector many(9999, QLProperty{{"WAGMNY", "9999999999999.99"}, {"STSCOD", "S"}});
  many.push_back(QLProperty{{"WAGMNY", "-0.99"}, {"STSCOD", "F"}});
  many.push_back(QLProperty{{"WAGMNY", "abc"}, {"STSCOD", "F"}});
  PublicMethod::StatisticsAgentCollect(out, many);
  // 9999 × 9999999999999.99 = 99989999999999900.01 exactly. "abc" still counts as a failure but
  // adds nothing to FTOTAL_SUM, and reusing out shows each call overwrites the earlier totals.
  EXPECT_EQ(out.GetValue("STOTAL_SUM"), "99989999999999900.01");
  EXPECT_EQ(out.GetValue("FTOTAL_SUM"), "-0.99");
  EXPECT_EQ(out.GetValue("FCOUNT"), "2");
  EXPECT_EQ(out.GetValue("TCOUNT"), "10001");
}

TEST(PublicMethodTest, IndexOfFindsTheFirstMatchFromAStart) {
  const QLPropertyVector records = {{{"BUSNBR", "B1"}}, {{"BUSNBR", "B2"}}, {{"BUSNBR", "B1"}}};
  EXPECT_EQ(PublicMethod::IndexOf(records, "BUSNBR", {{"BUSNBR", "B1"}}), 0);
  // The last argument is the index to start from; with no match the result is -1.
  EXPECT_EQ(PublicMethod::IndexOf(records, "BUSNBR", {{"BUSNBR", "B1"}}, 1), 2);
  EXPECT_EQ(PublicMethod::IndexOf(records, "BUSNBR", {{"BUSNBR", "B9"}}), -1);
}
