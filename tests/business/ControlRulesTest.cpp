/*
 * Checks how PublicMethod applies control rules. CtrlRules produces the rules, and SetCtrlState
 * works out each field's state from the present values and hands it to a TCtrlStateTarget. The
 * target is either TRecordingWindow or TControlTreeCtrlTarget over a real nested panel. Further
 * tests cover the bank control text and the reserved flags taken from system parameters, the
 * branch-number switch and the TABLE entry helpers. Others cover detail checking that raises at
 * the first violating row, code-to-name columns, column captions and the combo-box helpers. System
 * parameters come from params_ and server replies from AnswerWith, both provided by BusinessTest.
 */
#include <gtest/gtest.h>

#include "business/ControlTreeTarget.h"
#include "controls/ComboBox.h"
#include "controls/Container.h"
#include "controls/Label.h"
#include "controls/QLEdit.h"
#include "tests/business/BusinessTestSupport.h"

namespace {

// A window of a few controls that records what the rules did to them.
class TRecordingWindow : public TCtrlStateTarget {
 public:
  // Each field maps to the controls it governs; BRDNBR has two, so one state reaches both.
  std::map<QLString, QLStringVector> fields{
      {"PAYSON", {"cbPAYSON"}}, {"BRDNBR", {"edBRDNBR", "lblBRDNBR"}}, {"TRSUSE", {"edTRSUSE"}}};
  std::map<QLString, TCtrlState> applied;

  QLStringVector ControlsOfField(const QLString& field) override { return fields[field]; }
  // Records the state and returns true only for a control listed under some field; any other name
  // returns false, as edNoSuch from the TRSUSE rule's CTRL list does.
  bool ApplyCtrlState(const QLString& control, const TCtrlState& state) override {
    for (const auto& [field, controls] : fields)
      for (const QLString& c : controls)
        if (c == control) {
          applied[control] = state;
          return true;
        }
    return false;
  }
};

// Builds an item record from a prefix, a field, a control text and the business codes the rule
// belongs to.
QLProperty Item(const char* prefix, const char* field, const char* text, const char* codes) {
  return QLProperty{{"PREFIX", prefix}, {"CTLNAM", field}, {"CTLINF", text}, {"BUSINF", codes}};
}

}  // namespace

TEST_F(BusinessTest, ControlInfoFromTheServerGovernsTheWindowsControls) {
  // The leading "BOC,1," of three texts is the bank and version part, so only what follows it is
  // read as entries.
  AnswerWith(Packet({
      {"APCTLINFZ", Item("F_", "PAYSON", "BOC,1,SHOW=N", "LC;")},
      {"APCTLINFZ", Item("F_", "BRDNBR", "BOC,1,SHOW=Y;LENGTH=12;CTYFLG=0#REQUIRE", "LC;")},
      {"APCTLINFZ", Item("F_", "TRSUSE", "BOC,1,CTRL=edTRSUSE:edNoSuch;REQUIRE=Y;VALUE=货款", "LC;")},
      {"APCTLINFZ", Item("F_", "YMONTH", "SHOW=Y;REQUIRE=Y", "PM;")},
  }));
  PublicMethod method = Method();
  QLPropertyVector items, details;
  // Fills items and details from the reply above.
  method.QueryCtrlInfo("BOC", "202", items, details);

  TRecordingWindow window;
  const std::vector<TCtrlState> states =
      PublicMethod::SetCtrlState(window, CtrlRules(items, details, "F_", "LC"), QLProperty{{"CTYFLG", "0"}});
  // Three states: YMONTH carries only PM, so the LC code drops it.
  ASSERT_EQ(states.size(), 3u);
  EXPECT_FALSE(window.applied.at("cbPAYSON").Visible);
  for (const char* control : {"edBRDNBR", "lblBRDNBR"}) {
    SCOPED_TRACE(control);
    EXPECT_TRUE(window.applied.at(control).Required);
    EXPECT_EQ(window.applied.at(control).MaxLength, 12);
  }
  EXPECT_EQ(window.applied.at("edTRSUSE").Value, "货款");
  EXPECT_TRUE(window.applied.at("edTRSUSE").Required);
  // Four controls were set: cbPAYSON, both BRDNBR controls and edTRSUSE; the window refused
  // edNoSuch from the TRSUSE rule's CTRL list.
  EXPECT_EQ(window.applied.size(), 4u);

  // The same info with the other city flag leaves the branch number optional.
  window.applied.clear();
  // The rules are rebuilt the same way; CTYFLG 1 fails the 0#REQUIRE condition.
  PublicMethod::SetCtrlState(window, CtrlRules(items, details, "F_", "LC"), QLProperty{{"CTYFLG", "1"}});
  EXPECT_FALSE(window.applied.at("edBRDNBR").Required);
}

TEST_F(BusinessTest, BankControlTextAddsTheBankAndTheReservedFlags) {
  struct Case {
    const char* name;
    const char* ornflg;
    const char* grdflg;
    const char* text;
    QLProperty expected;
  };
  // The expected rules show BNKVAL copied to BNKTYP, with BNKTYP and VERSON empty when the text
  // has no bank part. RSVFL3 is Y only in the first case, where ORNFLG is Y and the text says
  // BRDNBR=Y. RSVFL2 is Y in the cases where both switches are Y, with the case of the letter not
  // mattering.
  const std::vector<Case> cases = {
      {"branch offered, both switches on", "Y", "y", "QOR,2,BRDNBR=Y;SHOW=Y",
       {{"BNKVAL", "QOR"}, {"BNKTYP", "QOR"}, {"VERSON", "2"}, {"BRDNBR", "Y"}, {"SHOW", "Y"}, {"RSVFL3", "Y"},
        {"RSVFL2", "Y"}}},
      {"branch refused", "Y", "N", "QOR,2,BRDNBR=N",
       {{"BNKVAL", "QOR"}, {"BNKTYP", "QOR"}, {"VERSON", "2"}, {"BRDNBR", "N"}, {"RSVFL3", "N"}, {"RSVFL2", "N"}}},
      {"switch off", "N", "", "ICB,1,BRDNBR=Y",
       {{"BNKVAL", "ICB"}, {"BNKTYP", "ICB"}, {"VERSON", "1"}, {"BRDNBR", "Y"}, {"RSVFL3", "N"}, {"RSVFL2", "N"}}},
      {"no bank part", "Y", "Y", "SHOW=Y",
       {{"BNKTYP", ""}, {"VERSON", ""}, {"SHOW", "Y"}, {"RSVFL3", "N"}, {"RSVFL2", "Y"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // params_ lives for the whole test, so each case clears the groups before adding its own
    // switches.
    params_.groups.clear();
    params_.Add("APPAYFLG", "ORNFLG", c.ornflg);
    params_.Add("APPAYFLG", "GRDFLG", c.grdflg);
    QLProperty rule;
    Method().ParseBankCtrlInfo(c.text, rule);
    EXPECT_EQ(rule, c.expected) << rule.ToString();
  }
}

TEST_F(BusinessTest, BranchNumberFollowsItsSwitch) {
  struct Case {
    const char* flag;
    bool visible, required;
  };
  // BRDFLG S shows the field as optional, and Y in either case shows it and requires it. N or an
  // empty flag hides it, and then it is never required. MAXLEN 12 from the rule carries through in
  // every case.
  for (const Case& c : {Case{"S", true, false}, Case{"y", true, true}, Case{"N", false, false}, Case{"", false, false}}) {
    SCOPED_TRACE(c.flag);
    params_.groups.clear();
    params_.Add("APBRDFLG", "BRDFLG", c.flag);
    QLProperty rule{{"REQUIRE", "Y"}, {"MAXLEN", "12"}};
    // The switch overrides the rule's own REQUIRE=Y, as the S case shows.
    const TCtrlState state = Method().SetBRDNBRCtrlByParam(rule);
    EXPECT_EQ(state.Field, "BRDNBR");
    EXPECT_EQ(state.Visible, c.visible);
    EXPECT_EQ(state.Required, c.required);
    EXPECT_EQ(state.MaxLength, 12);
  }
}

TEST(ControlRulesTest, TableEntriesNameTheParameterTheTransferAndTheColumns) {
  struct Case {
    const char* table;
    const char* name;
    const char* type;
    QLStringVector columns;
    const char* transferred;  // from the entry "2-存折"
  };
  // TABLE reads as name:type:columns, with the columns split on "-". A missing type counts as 1,
  // and a missing TABLE gives the default name. With "2-存折", type 1 transfers the code before the
  // dash and type 2 the text after it.
  const Case cases[] = {
      {"APCADFLG:1:CADFLG-C_CADFLG", "APCADFLG", "1", {"CADFLG", "C_CADFLG"}, "2"},
      {"APBOCTYP:2:CADFLGNM", "APBOCTYP", "2", {"CADFLGNM"}, "存折"},
      {"APCADFLG", "APCADFLG", "1", {}, "2"},
      {"", "DEFAULT", "1", {}, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    QLProperty rule;
    if (*c.table != '\0') rule["TABLE"] = c.table;
    EXPECT_EQ(PublicMethod::getRealParamName(rule, "DEFAULT"), c.name);
    EXPECT_EQ(PublicMethod::getParamTransType(rule), c.type);
    EXPECT_EQ(PublicMethod::getParamFillCols(rule), c.columns);
    EXPECT_EQ(PublicMethod::getParamTransValue(rule, "2-存折"), c.transferred);
  }
  // Splits at the first "-" only: part 0 is before it and part 1 is everything after it. A part
  // beyond that, or any part after 0 when there is no dash, gives an empty string.
  EXPECT_EQ(PublicMethod::getTransValue(0, "QOR-启明-银行"), "QOR");
  EXPECT_EQ(PublicMethod::getTransValue(1, "QOR-启明-银行"), "启明-银行");
  EXPECT_EQ(PublicMethod::getTransValue(1, "QOR"), "");
  EXPECT_EQ(PublicMethod::getTransValue(2, "QOR-启明"), "");
}

TEST_F(BusinessTest, DetailsAreCheckedAgainstTheirRulesUntilTheFirstViolation) {
  const QLPropertyVector items = {
      Item("F_", "REVNAM", "REQUIRE=Y;MAXLEN=8", "CT;"),
      Item("F_", "CARDID", "REQUIRE=Y;LENGTH=18", "CT;"),
      Item("F_", "EXTTX1", "#U", "CT;"),
      Item("F_", "TRSUSE", "REQUIRE=Y", "LC;"),         // header only: not checked
      Item("F_", "BNKNAM", "SHOW=N;REQUIRE=Y", "CT;"),  // hidden: not checked
      Item("P_", "OTHINF", "REQUIRE=Y", "CT;"),         // other prefix: not checked
  };
  const QLProperty good{{"REVNAM", "张三"}, {"REVACC", "6222001"}, {"WAGMNY", "10.00"},
                        {"CARDID", "11010519491231002X"}, {"EXTDA1", "AB1"}};
  struct Case {
    const char* name;
    QLProperty detail;
    QLString error;
  };
  auto with = [&](const char* key, const char* value) {
    QLProperty d = good;
    d[key] = value;
    return d;
  };
  // Each failing case changes only row 2 of three. The message is the code, then the row number,
  // REVNAM, REVACC and the field's caption, all joined by ";". The caption comes from the caption
  // map, or else is the field name. Length errors add the minimum and maximum, and relation errors
  // add the relation. A blank REVNAM counts as empty. Six Chinese characters exceed MAXLEN 8, so
  // length is not counted in characters. The EXTDA1 change is reported under EXTTX1.
  const std::vector<Case> cases = {
      {"valid", good, ""},
      {"required field empty", with("REVNAM", " "), "APAGN84  ;2 ;  ;6222001 ;收款人名称"},
      {"too long", with("REVNAM", "张三李四王五"), "APAGN85  ;2 ;张三李四王五 ;6222001 ;收款人名称 ;0 ;8"},
      {"wrong exact length", with("CARDID", "110105194912310"),
       "APAGN85  ;2 ;张三 ;6222001 ;CARDID ;18 ;18"},
      {"relation: capital letters", with("EXTDA1", "ab1"), "APAGN86  ;2 ;张三 ;6222001 ;EXTTX1 ;#U"},
      {"own row number", with("SQRNBR", "17"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QLPropertyVector details{good, c.detail, good};
    QLPropertyVector out;
    PublicMethod method = Method();
    // Checks in business code CT under prefix F_, giving REVNAM its caption for messages.
    auto check = [&] { method.checkDetailByCtrl("CT", details, items, out, "F_", {{"REVNAM", "收款人名称"}}); };
    if (c.error.empty()) {
      EXPECT_NO_THROW(check());
      // On success every row comes back with STSCOD S and SQRNBR set to its 1-based position,
      // unless the row brings its own SQRNBR.
      ASSERT_EQ(out.size(), 3u);
      EXPECT_EQ(out[1].GetValue("STSCOD"), "S");
      EXPECT_EQ(out[1].GetValue("SQRNBR"), c.detail.count("SQRNBR") ? "17" : "2");
    } else {
      // out keeps the rows checked so far plus the failing one, marked F with the raised message
      // as ERRTXT.
      EXPECT_EQ(RaisedBy(check), c.error);
      // The report stops at the failing detail, which carries the message.
      ASSERT_EQ(out.size(), 2u);
      EXPECT_EQ(out[0].GetValue("STSCOD"), "S");
      EXPECT_EQ(out[1].GetValue("STSCOD"), "F");
      EXPECT_EQ(out[1].GetValue("ERRTXT"), c.error);
    }
  }
}

TEST_F(BusinessTest, DetailCheckReportCarriesTheBatchFieldsAndReadsDetailControlRecords) {
  // "DCDTLCTL" records: the entries are plain keys; the check summary feeds the totals.
  const QLPropertyVector dcdtl = {{{"FLDNAM", "REVACC"}, {"MAXLEN", "19"}, {"REQUIRE", "Y"}}};
  const QLPropertyVector details = {
      {{"REVNAM", "甲"}, {"REVACC", "6222001"}, {"WAGMNY", "1.50"}, {"BUSNBR", "B1"}, {"EXTTX2", "X"}},
      {{"REVNAM", "乙"}, {"REVACC", "62220010000000000009"}, {"WAGMNY", "2.50"}},
  };
  QLPropertyVector out;
  // No business code and no prefix are given. The second row's 20-digit REVACC exceeds MAXLEN 19,
  // and with no caption map the field name is reported.
  EXPECT_EQ(RaisedBy([&] { Method().checkDetailByCtrl("", details, dcdtl, out); }),
            "APAGN85  ;2 ;乙 ;62220010000000000009 ;REVACC ;0 ;19");
  ASSERT_EQ(out.size(), 2u);
  // The report row carries the whole set of batch fields, with an empty string for each field the
  // detail did not have.
  EXPECT_EQ(out[0], (QLProperty{{"SQRNBR", "1"}, {"BUSNBR", "B1"}, {"REVACC", "6222001"}, {"REVNAM", "甲"},
                                {"WAGMNY", "1.50"}, {"EACCTY", ""}, {"OTHINF", ""}, {"EXTTX1", ""}, {"EXTTX2", "X"},
                                {"EXTTX3", ""}, {"EXTTX4", ""}, {"EXTTX5", ""}, {"EXTTX6", ""}, {"STSCOD", "S"}}));
  QLProperty totals;
  // Sums WAGMNY by status: the failed row's 2.50 goes to FTOTAL_SUM and the passed row's 1.50 to
  // STOTAL_SUM.
  PublicMethod::StatisticsAgentCollect(totals, out);
  EXPECT_EQ(totals.GetValue("FTOTAL_SUM"), "2.50");
  EXPECT_EQ(totals.GetValue("STOTAL_SUM"), "1.50");
}

TEST_F(BusinessTest, PropertyColumnsTranslateCodesAndImportedNames) {
  params_.Add("APBNKFLG", "Y", "同行");
  params_.Add("APBNKFLG", "N", "跨行");
  QLPropertyVector records = {
      {{"BNKFLG", "Y"}}, {{"BNKFLG", "跨行"}}, {{"BNKFLG", "?"}}, {{"BNKFLG", ""}},
  };
  // A known code gets its name, and a value that already is a name (跨行) is turned back into its
  // code N. Unknown or empty values keep their value and get an empty name.
  Method().AddPropertyColumn(records, "BNKFLG", "C_BNKFLG", "APBNKFLG");
  EXPECT_EQ(records, (QLPropertyVector{{{"BNKFLG", "Y"}, {"C_BNKFLG", "同行"}},
                                       {{"BNKFLG", "N"}, {"C_BNKFLG", "跨行"}},
                                       {{"BNKFLG", "?"}, {"C_BNKFLG", ""}},
                                       {{"BNKFLG", ""}, {"C_BNKFLG", ""}}}));

  QLPropertyVector mixed = {{{"BNKFLG", "Y"}, {"COPFLG", "1"}}, {{"BNKFLG", "N"}, {"COPFLG", "2"}}};
  // Only records whose COPFLG is 2 are kept, and those get their name column.
  Method().AddPropertyColumnFilter(mixed, "BNKFLG", "C_BNKFLG", "APBNKFLG", {{"COPFLG", "2"}});
  EXPECT_EQ(mixed, (QLPropertyVector{{{"BNKFLG", "N"}, {"C_BNKFLG", "跨行"}, {"COPFLG", "2"}}}));
}

TEST(ControlRulesTest, ColumnCaptionsComeFromTheRulesOfThePrefix) {
  const QLPropertyVector items = {
      Item("P_", "OTHINF", "CAPTION=缴费编号", ""),
      Item("C_", "OTHINF", "CAPTION=扣款合同编号", ""),
      Item("C_", "REVNAM", "SHOW=Y", ""),
  };
  QLStringVector captions{"名称", "账号", "缴费编号/扣款合同编号"};
  // Captions follow the field list, which is split on ";" and trimmed. Under C_ only OTHINF has a
  // CAPTION; REVNAM's rule has none, so its caption stays. The second call lists four fields, so
  // the captions grow to four, with an empty caption for EXTDA1.
  PublicMethod::ChangeTableColumnNames(captions, "REVNAM; REVACC; OTHINF", CtrlRules(items, {}, "C_"));
  EXPECT_EQ(captions, (QLStringVector{"名称", "账号", "扣款合同编号"}));
  PublicMethod::ChangeTableColumnNames(captions, "REVNAM; REVACC; OTHINF; EXTDA1", CtrlRules(items, {}, "P_"));
  EXPECT_EQ(captions, (QLStringVector{"名称", "账号", "缴费编号", ""}));
}

// A window's control tree, the entry fields inside a nested panel.
struct TPaymentPanel {
  TQLPanel root{"pnlMain"};
  TQLPanel entry{"pnlEntry"};
  TQLEdit edBRDNBR{"edBRDNBR"};
  TQLLabel lblBRDNBR{"lblBRDNBR", "联行号:"};
  TQLComboBox cbxCTYFLG{"cbxCTYFLG"};
  TQLComboBox cbxPay{"cbxPay"};  // bound by its data field, not its name
  TQLEdit edOther{"edOTHER"};

  // edBRDNBR and lblBRDNBR are found by name and cbxPay only by its DataField. Nesting them in
  // pnlEntry makes the target search below the root, and edOther is never governed.
  TPaymentPanel() {
    edBRDNBR.DataField = "BRDNBR";
    cbxCTYFLG.DataField = "CTYFLG";
    cbxPay.DataField = "PAYSON";
    entry.Add(edBRDNBR);
    entry.Add(lblBRDNBR);
    entry.Add(cbxCTYFLG);
    entry.Add(cbxPay);
    entry.Add(edOther);
    root.Add(entry);
  }
};

TEST_F(BusinessTest, RulesApplyToAWindowsControlTree) {
  params_.Add("APCTYFLG", "0", "异地");
  params_.Add("APCTYFLG", "1", "同城");
  params_.Add("APPAYSON", "N", "否");
  params_.Add("APPAYSON", "Y", "是");
  TPaymentPanel window;
  // The target searches window.root, and params_ supplies the combo items named by TABLE entries.
  TControlTreeCtrlTarget target(window.root, &params_);
  EXPECT_EQ(target.ControlsOfField("BRDNBR"), (QLStringVector{"edBRDNBR", "lblBRDNBR"}));
  EXPECT_EQ(target.ControlsOfField("PAYSON"), (QLStringVector{"cbxPay"}));
  EXPECT_FALSE(target.ApplyCtrlState("edNoSuch", TCtrlState()));

  const QLPropertyVector items = {
      Item("F_", "BRDNBR", "SHOW=Y;LENGTH=12;CTYFLG=0#REQUIRE", "LC;"),
      Item("F_", "CTYFLG", "REQUIRE=Y;TABLE=APCTYFLG;VALUE=0", "LC;"),
      Item("F_", "PAYSON", "TABLE=APPAYSON;OPRMOD=1#ENABLE-N|VALUE-N", "LC;"),
  };
  // CTYFLG 0 makes BRDNBR required. TABLE=APCTYFLG fills cbxCTYFLG with the two APCTYFLG codes and
  // VALUE=0 selects code 0. OPRMOD 1 disables cbxPay and selects N.
  PublicMethod::SetCtrlState(target, CtrlRules(items, {}, "F_", "LC"), {{"CTYFLG", "0"}, {"OPRMOD", "1"}});

  EXPECT_TRUE(window.edBRDNBR.Visible());
  EXPECT_FALSE(window.edBRDNBR.CanBeEmpty());
  EXPECT_EQ(window.edBRDNBR.TextFormat().MaxLength, 12);
  EXPECT_EQ(window.edBRDNBR.TextFormat().MinLength, 12);
  EXPECT_EQ(window.cbxCTYFLG.Count(), 2);
  EXPECT_EQ(window.cbxCTYFLG.Key(), "0");
  EXPECT_FALSE(window.cbxCTYFLG.CanBeEmpty());
  EXPECT_FALSE(window.cbxPay.Enabled());
  EXPECT_EQ(window.cbxPay.Key(), "N");

  // Hiding reaches the label too; an optional field can be left empty again.
  const QLPropertyVector hide = {Item("F_", "BRDNBR", "SHOW=N;REQUIRE=Y", "LC;")};
  // Applied without field values; the new rule reaches both BRDNBR controls found by name.
  PublicMethod::SetCtrlState(target, CtrlRules(hide, {}, "F_", "LC"));
  EXPECT_FALSE(window.edBRDNBR.Visible());
  EXPECT_FALSE(window.lblBRDNBR.Visible());
  EXPECT_TRUE(window.edBRDNBR.CanBeEmpty());
  EXPECT_EQ(window.edBRDNBR.TextFormat().MaxLength, 12);  // a rule without limits keeps the window's
  EXPECT_TRUE(window.edOther.Visible());
}

TEST_F(BusinessTest, ComboBoxFormsOfTheUsageAndTransferOperations) {
  params_.Add("APOTHPLN", "1", "年度计划");
  params_.Add("APOTHPLN", "2", "月度计划");
  TQLComboBox plans("cbxPlan");
  // Items come from APOTHPLN; selecting code 2 shows code and name joined by "-".
  Method().InitCapitalPlanCbx(plans, "2");
  EXPECT_EQ(plans.Count(), 2);
  EXPECT_EQ(plans.Text(), "2-月度计划");

  AnswerWith(Packet({{"SYTXTDTAY", {{"TXTCOD", "01"}, {"TXTDSP", "货款"}}}, {"SYTXTDTAY", {{"TXTCOD", "02"}, {"TXTDSP", "工资"}}}}));
  TQLComboBox usage("cbxUsage");
  usage.SetAllowFreeText(true);
  // Sends the filter as SYTXTCODY and fills the items from the SYTXTDTAY records of the reply.
  Method().QueryUsage(usage, QLProperty{{"TXTTYP", "USE"}});
  EXPECT_EQ(SentBusiness(0), Packet({{"SYTXTCODY", {{"TXTTYP", "USE"}}}}));
  usage.SetItemIndex(1);
  // Index 1 is the second reply record, code 02; for the free text "其他=09" the part after "=" is
  // taken.
  EXPECT_EQ(PublicMethod::GetUsageValue(usage), "02");
  usage.SetText("其他=09");
  EXPECT_EQ(PublicMethod::GetUsageValue(usage), "09");

  TQLComboBox card("cbxCADFLG");
  card.AddItem("2", "存折");
  card.SetItemIndex(0);
  // Type 1 gives the selected key and type 2 the shown name; getTransValue with part 5 gives an
  // empty string.
  EXPECT_EQ(PublicMethod::getParamTransValue({{"TABLE", "APCADFLG:1"}}, card), "2");
  EXPECT_EQ(PublicMethod::getParamTransValue({{"TABLE", "APCADFLG:2"}}, card), "存折");
  EXPECT_EQ(PublicMethod::getTransValue(5, card), "");
}
