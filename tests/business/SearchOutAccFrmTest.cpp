/*
 * Drives the account search window through queued server replies and a headless window system. On
 * its init timer the window fills the criteria boxes from system parameters and an account-type
 * exchange. A query pages through ACQRYACT, sending the continuation from each reply until an
 * empty or repeated one, and adds display names to the rows. In a modal run, choosing a row ends
 * with IDOK and the record, while exit ends with IDCANCEL.
 */
#include "business/TSearchOutAccFrm.h"
#include "session/WindowFactory.h"
#include "tests/business/TemplateTestSupport.h"

namespace {

// An account row; only the number, client and type vary, and bank ICB, currency 10 and status A
// match the parameters set up below.
QLProperty Account(const char* number, const char* client, const char* type) {
  QLProperty a;
  a["BACNBR"] = number;
  a["CLTNBR"] = client;
  a["ACTNAM"] = "启明科技";
  a["BLGBNK"] = "ICB";
  a["CCYNBR"] = "10";
  a["BACTYP"] = type;
  a["STSCOD"] = "A";
  return a;
}

// An empty next means no further page, and then ACTSEQ is left unset.
QLIniPlus Page(std::initializer_list<QLProperty> accounts, const char* next) {
  QLIniPlus page;
  QLPropertyVector rows(accounts);
  page.SetSection("ACACTINFY", rows);
  page.SetValue("ACREASEQZ", "BACNBR", next, 0);
  if (*next != '\0') page.SetValue("ACREASEQZ", "ACTSEQ", "1", 0);
  return page;
}

}  // namespace

class SearchOutAccFrmTest : public TemplateTest {
 protected:
  void SetUp() override {
    TemplateTest::SetUp();
    SetSysParams(
        "[APBNKTYP]\r\nPamPamSub=ICB ;PamPamNam=中国工商银行\r\nPamPamSub=BOC ;PamPamNam=中国银行\r\n"
        "[AMSTSCOD]\r\nPamPamSub=A ;PamPamNam=正常\r\nPamPamSub=C ;PamPamNam=销户\r\n");
    // Of the two currencies, only 10 has status A, which is why the currency box later holds one
    // item.
    client_->SetTable("SysProp::PubParam",
                      "[SYCYNO]\r\nCcyCcyNbr=10 ;CcyCcyNam=人民币 ;CcyStsCod=A\r\n"
                      "CcyCcyNbr=32 ;CcyCcyNam=美元 ;CcyStsCod=C\r\n");
  }

  // The account types the window asks for when it is initialised.
  void AnswerAccountTypes() {
    QLIniPlus types;
    types.SetValue("ACACTTYPZ", "TYPCOD", "01", 0);
    types.SetValue("ACACTTYPZ", "TYPNAM", "基本存款账户", 0);
    types.SetValue("ACACTTYPZ", "TYPCOD", "02", 1);
    types.SetValue("ACACTTYPZ", "TYPNAM", "一般存款账户", 1);
    // Queued before Show, because the window requests the types when its init timer fires.
    Answer(Reply("0000000", types));
  }
};

TEST_F(SearchOutAccFrmTest, InitialisationFillsTheCriteria) {
  TSearchOutAccFrm window;
  AnswerAccountTypes();
  window.Show();
  headless_->AdvanceTime(kInitTimerIntervalMs);

  EXPECT_EQ(window.cbxBNKTYP.Count(), 2);
  EXPECT_EQ(window.cbxSTSCOD.Count(), 2);
  ASSERT_EQ(window.cbxCCYNBR.Count(), 1);  // currencies in use only
  EXPECT_EQ(std::string(window.cbxCCYNBR.DisplayOf(window.cbxCCYNBR.Item(0))), "10-人民币");
  ASSERT_EQ(window.cbxBACTYP.Count(), 2);
  EXPECT_EQ(std::string(window.cbxBACTYP.Item(1).Text), "一般存款账户");
  // Sent(0) is the types request, made with STSCOD "A".
  QLIniPlus typesRequest = Sent(0);
  EXPECT_EQ(std::string(typesRequest.GetValue("ACACTTYPZ", "STSCOD")), "A");
  EXPECT_EQ(fake_->calls[0].code, "ACQRYATT");
  window.Close();
}

TEST_F(SearchOutAccFrmTest, AQueryGathersEveryPageWithDisplayNames) {
  TSearchOutAccFrm window;
  AnswerAccountTypes();
  window.UseCode = "AP14";
  window.Show();
  headless_->AdvanceTime(kInitTimerIntervalMs);
  window.edCLTNBR.SetText("C001");
  window.cbxBNKTYP.SelectKey("ICB");
  window.cbxCCYNBR.SelectKey("10");
  window.cbxSTSCOD.SelectKey("A");

  // Both pages are queued before the click; the first names 755900000002 as the place to continue
  // from.
  Answer(Reply("0000000", Page({Account("755900000001", "C001", "01"), Account("755900000002", "C001", "02")},
                               "755900000002")));
  Answer(Reply("0000000", Page({Account("755900000003", "C001", "01")}, "")));
  ASSERT_TRUE(window.btnQuery.Click());

  ASSERT_EQ(Exchanges("ACQRYACT"), 2u);
  QLIniPlus first = Sent(1);
  // The criteria go as one ACQRYACTX record with EXAFLG=1 added, and the first request starts from
  // BACNBR -1.
  EXPECT_EQ(std::string(first.GetRecordCount("ACQRYACTX") == 1 ? first.GetSection("ACQRYACTX")[0].ToString() : ""),
            "BLGBNK=ICB ;CCYNBR=10 ;CLTNBR=C001 ;EXAFLG=1 ;STSCOD=A");
  EXPECT_EQ(std::string(first.GetValue("SYCOMSRCX", "USECOD")), "AP14");
  EXPECT_EQ(std::string(first.GetValue("ACREASEQZ", "BACNBR")), "-1");
  QLIniPlus second = Sent(2);
  // The second request sends back the continuation from the first reply and repeats the criteria.
  EXPECT_EQ(std::string(second.GetValue("ACREASEQZ", "BACNBR")), "755900000002");
  EXPECT_EQ(std::string(second.GetValue("ACREASEQZ", "ACTSEQ")), "1");
  EXPECT_EQ(std::string(second.GetValue("ACQRYACTX", "CLTNBR")), "C001");

  // Rows from both pages are kept in order, each with display names for bank, currency, type and
  // status.
  ASSERT_EQ(window.lvResult.RowCount(), 3);
  EXPECT_EQ(std::string(window.lvResult.CellText(2, 0)), "755900000003");
  const QLProperty& row = window.lvResult.Row(1);
  EXPECT_EQ(std::string(row.GetValue("BNKTYPCNM")), "中国工商银行");
  EXPECT_EQ(std::string(row.GetValue("CCYNBRCNM")), "人民币");
  EXPECT_EQ(std::string(row.GetValue("BACTYPCNM")), "一般存款账户");
  EXPECT_EQ(std::string(row.GetValue("STSCODCNM")), "正常");
  EXPECT_EQ(std::string(window.StatusBar.PanelText(1)), "共 3 笔");
  window.Close();
}

TEST_F(SearchOutAccFrmTest, AnEmptyContinuationAtOnceMakesOneExchange) {
  TSearchOutAccFrm window;
  Answer(Reply("0000000", Page({Account("755900000001", "C001", "01")}, "")));
  // Called without Show, so no init timer runs and no types reply is needed.
  window.btnQueryClick();
  EXPECT_EQ(Exchanges("ACQRYACT"), 1u);
  EXPECT_EQ(window.lvResult.RowCount(), 1);
}

TEST_F(SearchOutAccFrmTest, AServerRepeatingItsPlaceDoesNotHoldTheWindowForever) {
  TSearchOutAccFrm window;
  // The second request sends "1" and the reply names "1" again, so the window stops after two
  // exchanges instead of looping.
  Answer(Reply("0000000", Page({Account("1", "C001", "01")}, "1")));
  Answer(Reply("0000000", Page({Account("1", "C001", "01")}, "1")));
  window.btnQueryClick();
  EXPECT_EQ(Exchanges("ACQRYACT"), 2u);
}

TEST_F(SearchOutAccFrmTest, AServerErrorIsShownAndTheListStays) {
  TSearchOutAccFrm window;
  Answer(Reply("0000000", Page({Account("755900000001", "C001", "01")}, "")));
  window.btnQueryClick();
  QLIniPlus failure;
  failure.SetValue("SYCOMRETZ", "ERRMSG", "无权查询", 0);
  Answer(Reply("ACQRY09", failure));
  // The failing second query leaves the first result's row in place and shows one box that
  // includes the error code.
  window.btnQueryClick();

  EXPECT_EQ(window.lvResult.RowCount(), 1);
  ASSERT_EQ(MessageBoxTexts().size(), 1u);
  EXPECT_NE(MessageBoxTexts()[0].find("ACQRY09"), std::string::npos);
}

TEST_F(SearchOutAccFrmTest, AnInvalidCriterionIsRefusedBeforeAnythingIsSent) {
  TSearchOutAccFrm window;
  window.edCLTNBR.SetText("C0");
  window.btnQueryClick();
  // The client number "C0" fails its field check, so no exchange is made and the box shows the
  // message key with the field's caption.
  EXPECT_EQ(Exchanges("ACQRYACT"), 0u);
  ASSERT_EQ(MessageBoxTexts().size(), 1u);
  EXPECT_EQ(std::string(MessageBoxTexts()[0]), "BLBTP03  ;客户号 ;4");
}

TEST_F(SearchOutAccFrmTest, ChoosingARowEndsTheModalRunWithTheRecord) {
  auto window = CreateWindowOfClass("TSearchOutAccFrm", "");
  ASSERT_NE(window, nullptr);
  auto& search = dynamic_cast<TSearchOutAccFrm&>(*window);
  AnswerAccountTypes();
  Answer(Reply("0000000", Page({Account("755900000001", "C001", "01"), Account("755900000002", "C002", "02")}, "")));
  // The handler runs inside ShowModal; the select button is enabled only once a row is chosen, and
  // the double click closes the window itself.
  headless_->SetModalHandler([&](TWindowModel&) {
    headless_->AdvanceTime(kInitTimerIntervalMs);
    search.btnQuery.Click();
    EXPECT_FALSE(search.btnSelect.Enabled());
    search.lvResult.SetItemIndex(1);
    EXPECT_TRUE(search.btnSelect.Enabled());
    search.lvResult.DblClick();
    return IDCANCEL;  // the window's own result wins
  });
  EXPECT_EQ(search.ShowModal(), IDOK);
  // Selected returns the chosen row, display names included.
  EXPECT_EQ(std::string(search.Selected().GetValue("BACNBR")), "755900000002");
  EXPECT_EQ(std::string(search.Selected().GetValue("BACTYPCNM")), "一般存款账户");
}

TEST_F(SearchOutAccFrmTest, ExitEndsTheModalRunWithCancel) {
  TSearchOutAccFrm window;
  headless_->SetModalHandler([&](TWindowModel&) {
    // The exit accelerator closes the window with IDCANCEL, overriding the IDOK the handler
    // returns.
    window.PressAccelerator('X');
    return IDOK;
  });
  EXPECT_EQ(window.ShowModal(), IDCANCEL);
  EXPECT_TRUE(window.Selected().empty());
}
