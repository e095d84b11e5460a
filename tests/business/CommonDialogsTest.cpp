/*
 * Checks the common-module dialog helpers against the common module that TemplateTest sets up.
 * Each selection sends one XML request, which is collected in fake_->commonRequests, and reads
 * fake_->commonReply back. Request decodes a captured request and CommonReply builds an answer. A
 * reply without the dialog's result section counts as a choice not made. Registering a null handle
 * for Application.CommonDll takes the module away. After that, every helper fails without sending
 * anything, and errors go through a message box that shows up as headless_ events.
 */
#include <functional>

#include "business/CommonDialogs.h"
#include "tests/business/TemplateTestSupport.h"

namespace {

// The common module's answer: `section` with `records` records.
std::string CommonReply(const char* section, int records) {
  // Record i carries CODE = i+1, so records = 2 gives two records with codes "1" and "2"; the
  // tests only look at how many records come back.
  QLIniPlus reply;
  for (int i = 0; i < records; ++i) reply.SetValue(section, "CODE", QLString::FromInt(i + 1), i);
  return reply.ToXml();
}

}  // namespace

class CommonDialogsTest : public TemplateTest {
 protected:
  // Parses the index-th captured request; at() throws std::out_of_range when fewer were sent, so
  // the tests assert the count before calling it.
  QLIniPlus Request(size_t index) const {
    QLIniPlus packet;
    packet.FromXml(fake_->commonRequests.at(index));
    return packet;
  }
};

TEST_F(CommonDialogsTest, EachSelectionSendsItsCommandAndReadsItsResultSection) {
  QLProperty filter;
  filter["CLTNBR"] = "C001";
  struct Case {
    const char* name;
    int command;
    const char* resultSection;
    std::function<bool(QLPropertyVector&)> call;
  };
  // Each case pairs a helper with the COMMAND value its request must carry and the section its
  // result is read from; the lambdas capture filter by reference.
  const Case cases[] = {
      {"account", 1, "ACCINF", [&](QLPropertyVector& out) { return SelectAccount(filter, true, out); }},
      {"client", 2, "CLTINF", [&](QLPropertyVector& out) { return SelectClient("1", filter, out); }},
      {"bank parameter", 12, "BNKPAR", [&](QLPropertyVector& out) { return SelectBankParam(filter, out); }},
      {"branch", 14, "SELPRO",
       [&](QLPropertyVector& out) { return SelectBankBranch("ICB", "江苏省", "南京市", "", out); }},
      {"inner account", 15, "INNERACC", [&](QLPropertyVector& out) { return SelectInnerAccount(filter, false, out); }},
      {"account by number", 16, "ACCINF",
       [&](QLPropertyVector& out) { return AccountByNumber("755900000001", "AP14", out); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per case so that Request(0) is always this case's own request.
    fake_->commonRequests.clear();
    // Three records already in out: a successful call must replace them, so a size of 2 shows the
    // result is not appended to an earlier one.
    QLPropertyVector out(3);  // a former result, to be cleared

    fake_->commonReply = CommonReply(c.resultSection, 2);
    EXPECT_TRUE(c.call(out));
    EXPECT_EQ(out.size(), 2u);
    ASSERT_EQ(fake_->commonRequests.size(), 1u);
    EXPECT_EQ(std::string(Request(0).GetValue("COMMAND", "COMMAND")), std::to_string(c.command));

    // The reply lacks the result section, so the helper returns false and must also empty out
    // rather than keep the two records of the call before.
    fake_->commonReply = CommonReply("OTHER", 1);  // the operator chose nothing
    EXPECT_FALSE(c.call(out));
    EXPECT_TRUE(out.empty());
  }
}

TEST_F(CommonDialogsTest, InPacketsCarryTheSectionsOfTheirDialog) {
  fake_->commonReply = CommonReply("ACCINF", 1);
  QLPropertyVector out;
  QLProperty filter;
  filter["STSCOD"] = "A";
  SelectAccount(filter, true, out);
  // All three calls share one reply; only their requests are checked, read back in call order as
  // 0, 1 and 2.
  SelectBankBranch("ICB", "江苏省", "南京市", "中山路", out);
  AccountByNumber("755900000001", "AP14", out);

  QLIniPlus account = Request(0);
  EXPECT_EQ(std::string(account.GetValue("INITPARA", "STSCOD")), "A");
  EXPECT_EQ(std::string(account.GetValue("READONLY", "READONLY")), "Y");
  QLIniPlus branch = Request(1);
  // The expected text lists the keys alphabetically, not in the order the helper's arguments were
  // given.
  EXPECT_EQ(std::string(branch.GetSection("INITPARA")[0].ToString()),
            "BNKTYP=ICB ;C_CTYCOD=南京市 ;C_PROVIN=江苏省 ;WHLNAM=中山路");
  QLIniPlus byNumber = Request(2);
  EXPECT_EQ(std::string(byNumber.GetSection("INITPARA")[0].ToString()), "ACTNBR=755900000001 ;USECOD=AP14");
}

TEST_F(CommonDialogsTest, WithoutACommonModuleEverySelectionIsCancelled) {
  // With a null handle registered, each helper below returns false before any request is made.
  client_->RegisterHandle("Application.CommonDll", nullptr);
  QLPropertyVector out(1);
  EXPECT_FALSE(SelectAccount(QLProperty(), false, out));
  EXPECT_TRUE(out.empty());
  QLPropertyVector columns(2);
  EXPECT_FALSE(ChooseColumns(columns));
  // Unlike the selections, which clear their output, ChooseColumns leaves the columns untouched
  // when it fails.
  EXPECT_EQ(columns.size(), 2u);
  EXPECT_FALSE(CommonPrint(QLPropertyVector(), "列表", "1"));
  EXPECT_TRUE(fake_->commonRequests.empty());
}

TEST_F(CommonDialogsTest, ColumnChoiceReplacesTheColumnsOnlyWhenMade) {
  QLPropertyVector columns(1);
  columns[0]["KEY"] = "REVNAM";
  columns[0]["NAME"] = "收款人名称";
  fake_->commonReply = CommonReply("OTHER", 1);
  EXPECT_FALSE(ChooseColumns(columns));
  EXPECT_EQ(std::string(columns[0].GetValue("KEY")), "REVNAM");
  // The request carries the current column captions in its COLUMNS section even though the choice
  // is then not made.
  EXPECT_EQ(std::string(Request(0).GetValue("COLUMNS", "NAME")), "收款人名称");

  fake_->commonReply = CommonReply("COLUMNS", 2);
  // A COLUMNS section in the reply replaces the single column with the reply's two records.
  EXPECT_TRUE(ChooseColumns(columns));
  EXPECT_EQ(columns.size(), 2u);
}

TEST_F(CommonDialogsTest, ErrorsGoToTheCommonModuleOrElseToAnErrorBox) {
  ShowCommonError("SERVER", "余额不足");
  ASSERT_EQ(fake_->commonRequests.size(), 1u);
  QLIniPlus request = Request(0);
  EXPECT_EQ(std::string(request.GetValue("COMMAND", "COMMAND")), "4");
  EXPECT_EQ(std::string(request.GetValue("INITPARA", "ERRTYP")), "SERVER");
  EXPECT_EQ(std::string(request.GetValue("INITPARA", "ERRMSG")), "余额不足");
  EXPECT_TRUE(MessageBoxTexts().empty());

  // Without the module, the error goes to a message box whose caption is the word for BLCMN01 and
  // whose icon is the error icon.
  client_->RegisterHandle("Application.CommonDll", nullptr);
  fake_->messages["BLCMN01"] = "错误";
  ShowCommonError("FILEMANAGE", "文件不存在");
  std::vector<TWindowEvent> events = headless_->Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(std::string(events[0].Text), "文件不存在");
  EXPECT_EQ(std::string(events[0].Caption), "错误");
  EXPECT_EQ(events[0].Flags & MB_ICONMASK, MB_ICONERROR);
}
