// The record binding of the window templates: every kind of entry control
// to its record keys and back, hidden and disabled fields, empty values and
// the settings windows use. Control trees and records only.
#include "business/RecordBinding.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TestHelpers.h"

#include "controls/Button.h"
#include "controls/CheckBox.h"
#include "controls/ComboBox.h"
#include "controls/Container.h"
#include "controls/Label.h"
#include "controls/QLMoneyEdit.h"
#include "controls/RadioGroup.h"

namespace {

using kvtest::Record;
using TPairs = kvtest::TKeyValues;

// Turns a QLString into std::string so that the expectations compare and print standard strings.
std::string S(const QLString& text) { return std::string(text); }

// An entry panel with one control of every kind, a nested panel, and
// controls that are no fields.
struct TFields {
  // Only controls given a DataField or TextField are fields; lblNote, edNote and btnAdd have
  // neither and serve as controls the binding must skip.
  TQLPanel pnlEntry{"pnlEntry"};
  TQLPanel pnlInner{"pnlInner"};
  TQLEdit edREVACC{"edREVACC", "对方账号"};
  TQLMoneyEdit medTRSAMT{"medTRSAMT", "金额"};
  TQLEdit dtEPTDAT{"dtEPTDAT", "期望日期"};
  TQLEdit dtEPTTIM{"dtEPTTIM", "期望时间"};
  TQLComboBox cbxBNKTYP{"cbxBNKTYP", "银行类型"};
  TQLComboBox cbxPTOREVPRV{"cbxPTOREVPRV", "省"};
  TQLComboBox cbxUsage{"cbxUsage", "用途"};
  TQLCheckComboBox ccbSTSCOD{"ccbSTSCOD", "业务状态"};
  TQLCheckBox cbPAYSON{"cbPAYSON", "加急"};
  TQLRadioGroup rdgCOPFLG{"rdgCOPFLG", "对公对私"};
  TQLRadioGroup rdgDATTYP{"rdgDATTYP", "日期类型"};
  TQLLabel lblNote{"lblNote", "说明"};
  TQLEdit edNote{"edNote", "备注"};  // bound to no key
  TQLButton btnAdd{"btnAdd", "经办[&A]"};

  // The boxes cover each way of binding. cbxBNKTYP writes a code and a text key, cbxPTOREVPRV and
  // cbxUsage only a text key, and cbxUsage shows text alone. rdgCOPFLG maps buttons to codes,
  // while rdgDATTYP has none.
  TFields() {
    edREVACC.DataField = "REVACC";
    edREVACC.SetTextType(ttAccountNo);
    medTRSAMT.DataField = "TRSAMT";
    dtEPTDAT.DataField = "EPTDAT";
    dtEPTDAT.SetTextType(ttDate);
    dtEPTTIM.DataField = "EPTTIM";
    dtEPTTIM.SetTextType(ttTime);
    cbxBNKTYP.DataField = "BNKTYP";
    cbxBNKTYP.TextField = "C_BNKTYP";
    cbxBNKTYP.AddItem("ICB", "中国工商银行");
    cbxBNKTYP.AddItem("PDB", "浦发银行");
    cbxPTOREVPRV.TextField = "REVPRV";  // the record carries the name
    cbxPTOREVPRV.AddItem("44", "广东省");
    cbxPTOREVPRV.AddItem("32", "江苏省");
    cbxPTOREVPRV.SetAllowFreeText(true);
    cbxUsage.TextField = "TRSUSE";
    cbxUsage.SetShowType(TComboShowType::Text);
    cbxUsage.SetAllowFreeText(true);
    cbxUsage.AddItem("01", "货款");
    ccbSTSCOD.DataField = "STSCOD";
    ccbSTSCOD.AddItem("1", "待审批");
    ccbSTSCOD.AddItem("2", "已审批");
    ccbSTSCOD.AddItem("3", "已拒绝");
    cbPAYSON.DataField = "PAYSON";
    rdgCOPFLG.DataField = "COPFLG";
    rdgCOPFLG.SetItems({"对公", "对私"});
    rdgCOPFLG.Codes = {"1", "2"};
    rdgDATTYP.DataField = "DATTYP";  // no codes: the button's index
    rdgDATTYP.SetItems({"经办日期", "起息日期"});

    // The order of Add is the tab order the binding follows, and pnlInner's fields take its place
    // after edNote.
    pnlEntry.Add(edREVACC);
    pnlEntry.Add(medTRSAMT);
    pnlEntry.Add(dtEPTDAT);
    pnlEntry.Add(dtEPTTIM);
    pnlEntry.Add(cbxBNKTYP);
    pnlEntry.Add(cbxPTOREVPRV);
    pnlEntry.Add(cbxUsage);
    pnlEntry.Add(ccbSTSCOD);
    pnlEntry.Add(lblNote);
    pnlEntry.Add(edNote);
    pnlInner.Add(cbPAYSON);
    pnlInner.Add(rdgCOPFLG);
    pnlInner.Add(rdgDATTYP);
    pnlEntry.Add(pnlInner);
    pnlEntry.Add(btnAdd);
  }
};

}  // namespace

TEST(RecordBinding, TheFieldsAreTheControlsBoundToAKeyInTabOrder) {
  TFields f;
  TRecordBinding binding(f.pnlEntry);
  std::vector<std::string> names;
  // Fields walks into pnlInner in place, so its three fields come between ccbSTSCOD and btnAdd's
  // spot, and the unbound controls are absent.
  for (TQLControl* field : binding.Fields()) names.push_back(S(field->Name()));
  EXPECT_EQ(names, (std::vector<std::string>{"edREVACC", "medTRSAMT", "dtEPTDAT", "dtEPTTIM", "cbxBNKTYP",
                                             "cbxPTOREVPRV", "cbxUsage", "ccbSTSCOD", "cbPAYSON", "rdgCOPFLG",
                                             "rdgDATTYP"}));
  EXPECT_EQ(S(BoundKeyOf(f.cbxBNKTYP)), "BNKTYP");
  EXPECT_EQ(S(BoundKeyOf(f.cbxPTOREVPRV)), "REVPRV");  // a box that carries only its text
  EXPECT_EQ(S(BoundKeyOf(f.lblNote)), "");
  // KeysOf gives the DataField first, then the TextField; a box with only a TextField has that
  // single key.
  EXPECT_EQ(binding.KeysOf(f.cbxBNKTYP), (QLStringVector{"BNKTYP", "C_BNKTYP"}));
  EXPECT_EQ(binding.KeysOf(f.cbxPTOREVPRV), (QLStringVector{"REVPRV"}));

  // A control left out, or a container left out with what it holds.
  binding.SetBound(f.medTRSAMT, false);
  // Leaving out a container leaves out every field inside it, so PAYSON and COPFLG vanish along
  // with TRSAMT.
  binding.SetBound(f.pnlInner, false);
  const QLProperty record = binding.Build();
  EXPECT_EQ(record.count("TRSAMT"), 0u);
  EXPECT_EQ(record.count("PAYSON"), 0u);
  EXPECT_EQ(record.count("COPFLG"), 0u);
  EXPECT_EQ(record.count("REVACC"), 1u);
  // The setting on rdgCOPFLG itself overrides the one on pnlInner, while cbPAYSON still follows
  // the container.
  binding.SetBound(f.rdgCOPFLG, true);  // the nearest setting counts
  EXPECT_EQ(binding.Build().count("COPFLG"), 1u);
}

// Each kind of control, filled from a record and read back into one.
TEST(RecordBinding, EachKindOfControlFillsFromAndBuildsItsKeys) {
  // One row per kind of control: the record to fill from, how to read the control afterwards, what
  // it should show, and the keys Build should write.
  struct TCase {
    const char* Name;
    TPairs Given;
    std::function<QLString(TFields&)> Shown;
    const char* Expected;  // what the control shows or holds after the fill
    TPairs Built;          // the keys the control writes back
  };
  // The lambdas that pick a control capture nothing, so they convert to the function pointer this
  // helper takes and wraps into a reader of Text().
  auto text = [](TQLControl& (*pick)(TFields&)) { return [pick](TFields& f) { return pick(f).Text(); }; };
  // DisplayText is the money edit's formatted form, with thousands separators, as opposed to the
  // value it builds.
  auto display = [](TFields& f) { return f.medTRSAMT.DisplayText(); };
  // Dates are shown as eight digits and built in the dashed form. Times lose their colons both
  // ways. A combo box is matched by code or by text and writes its item's text, so the record's
  // C_BNKTYP is replaced. A text-only box writes the item's name even when filled by a code.
  // Check-box flags are trimmed and upper-cased.
  const std::vector<TCase> cases = {
      {"typed field, trimmed", {{"REVACC", " 6222000011112222 "}},
       text([](TFields& f) -> TQLControl& { return f.edREVACC; }), "6222000011112222",
       {{"REVACC", "6222000011112222"}}},
      {"money field: shown with separators, read without", {{"TRSAMT", "1234.5"}}, display, "1,234.50",
       {{"TRSAMT", "1234.50"}}},
      {"money field: a value that is no amount stays for the field check", {{"TRSAMT", "12a"}}, display, "12a",
       {{"TRSAMT", "12a"}}},
      {"date from the record's form", {{"EPTDAT", "2009-03-05"}},
       text([](TFields& f) -> TQLControl& { return f.dtEPTDAT; }), "20090305", {{"EPTDAT", "2009-03-05"}}},
      {"date from eight digits", {{"EPTDAT", "20090305"}},
       text([](TFields& f) -> TQLControl& { return f.dtEPTDAT; }), "20090305", {{"EPTDAT", "2009-03-05"}}},
      {"time with colons", {{"EPTTIM", "10:15:00"}},
       text([](TFields& f) -> TQLControl& { return f.dtEPTTIM; }), "101500", {{"EPTTIM", "101500"}}},
      {"combo box by its code", {{"BNKTYP", "PDB"}, {"C_BNKTYP", "ignored"}},
       text([](TFields& f) -> TQLControl& { return f.cbxBNKTYP; }), "PDB-浦发银行",
       {{"BNKTYP", "PDB"}, {"C_BNKTYP", "浦发银行"}}},
      {"combo box by its text", {{"BNKTYP", "中国工商银行"}},
       text([](TFields& f) -> TQLControl& { return f.cbxBNKTYP; }), "ICB-中国工商银行",
       {{"BNKTYP", "ICB"}, {"C_BNKTYP", "中国工商银行"}}},
      {"combo box: a code it does not offer and no free text", {{"BNKTYP", "XYZ"}},
       text([](TFields& f) -> TQLControl& { return f.cbxBNKTYP; }), "", {{"BNKTYP", ""}, {"C_BNKTYP", ""}}},
      {"text-only box by the name", {{"REVPRV", "江苏省"}},
       text([](TFields& f) -> TQLControl& { return f.cbxPTOREVPRV; }), "32-江苏省", {{"REVPRV", "江苏省"}}},
      {"text-only box by a code", {{"REVPRV", "44"}},
       text([](TFields& f) -> TQLControl& { return f.cbxPTOREVPRV; }), "44-广东省", {{"REVPRV", "广东省"}}},
      {"text-only box with a free text", {{"REVPRV", "香港"}},
       text([](TFields& f) -> TQLControl& { return f.cbxPTOREVPRV; }), "香港", {{"REVPRV", "香港"}}},
      {"a usage with a dash is one text", {{"TRSUSE", "3-4月货款"}},
       text([](TFields& f) -> TQLControl& { return f.cbxUsage; }), "3-4月货款", {{"TRSUSE", "3-4月货款"}}},
      {"check combo box", {{"STSCOD", "3,1"}},
       text([](TFields& f) -> TQLControl& { return f.ccbSTSCOD; }), "1-待审批,3-已拒绝", {{"STSCOD", "1,3"}}},
      {"check box checked", {{"PAYSON", " y"}}, [](TFields& f) { return f.cbPAYSON.FlagText(); }, "Y",
       {{"PAYSON", "Y"}}},
      {"check box unchecked", {{"PAYSON", "N"}}, [](TFields& f) { return f.cbPAYSON.FlagText(); }, "N",
       {{"PAYSON", "N"}}},
      {"radio group by its code", {{"COPFLG", "2"}}, [](TFields& f) { return f.rdgCOPFLG.Value(); }, "对私",
       {{"COPFLG", "2"}}},
      {"radio group without codes: the index", {{"DATTYP", "1"}}, [](TFields& f) { return f.rdgDATTYP.Value(); },
       "起息日期", {{"DATTYP", "1"}}},
      {"radio group: a code no button has", {{"COPFLG", "9"}}, [](TFields& f) { return f.rdgCOPFLG.Value(); }, "",
       {{"COPFLG", ""}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh set of controls and binding per case keeps one case's fill from leaking into the
    // next.
    TFields f;
    TRecordBinding binding(f.pnlEntry);
    binding.Fill(Record(c.Given));
    EXPECT_EQ(S(c.Shown(f)), c.Expected);
    const QLProperty built = binding.Build();
    // Streaming the key names the failing key, since one case can check several.
    for (const auto& [key, value] : c.Built) EXPECT_EQ(S(built.GetValue(key)), value) << key;
  }
}

TEST(RecordBinding, EmptyValuesAndDefaults) {
  TFields f;
  f.edREVACC.SetText("6222");
  f.medTRSAMT.SetText("5.00");
  f.cbxBNKTYP.SelectKey("PDB");
  f.cbPAYSON.SetChecked(true);
  f.rdgCOPFLG.SetItemIndex(0);
  f.ccbSTSCOD.SetCheckedKeys("2");
  TRecordBinding binding(f.pnlEntry);
  // A default applies only when a Fill finds the field's key missing; the value is matched like
  // record content, so "广东省" selects code 44.
  binding.SetDefault(f.cbxPTOREVPRV, "广东省");
  binding.SetDefault(f.rdgDATTYP, "1");

  // A record without the keys: typed fields empty, check boxes unchecked,
  // choices stay (a choice the window made is kept), defaults apply.
  binding.Fill(QLProperty());
  // Typed fields, check boxes and the check combo box are cleared, while single-choice boxes and
  // radio groups keep their selection.
  EXPECT_EQ(S(f.edREVACC.Text()), "");
  EXPECT_EQ(S(f.medTRSAMT.Text()), "");
  EXPECT_FALSE(f.cbPAYSON.Checked());
  EXPECT_EQ(S(f.ccbSTSCOD.CheckedKeys()), "");
  EXPECT_EQ(S(f.cbxBNKTYP.Key()), "PDB");
  EXPECT_EQ(S(f.rdgCOPFLG.Code()), "1");
  EXPECT_EQ(S(f.cbxPTOREVPRV.Key()), "44");
  EXPECT_EQ(S(f.rdgDATTYP.Code()), "1");
  // A value in the record wins over the default.
  binding.Fill(Record({{"REVPRV", "江苏省"}}));
  EXPECT_EQ(S(f.cbxPTOREVPRV.Key()), "32");

  // Empty fields write their keys empty, or not at all where empty values
  // are left out (a check box always has a flag).
  TFields empty;
  TRecordBinding all(empty.pnlEntry);
  // With nothing entered, every key is still written, each as an empty string, apart from PAYSON,
  // whose unchecked box writes "N".
  const QLProperty record = all.Build();
  for (const char* key : {"REVACC", "TRSAMT", "EPTDAT", "EPTTIM", "BNKTYP", "C_BNKTYP", "REVPRV", "TRSUSE", "STSCOD",
                          "COPFLG", "DATTYP"}) {
    SCOPED_TRACE(key);
    ASSERT_EQ(record.count(key), 1u);
    EXPECT_EQ(S(record.GetValue(key)), "");
  }
  EXPECT_EQ(S(record.GetValue("PAYSON")), "N");
  // OmitEmpty drops empty keys, but a check box always has a flag, so PAYSON stays; REVACC is
  // trimmed before it is written.
  all.OmitEmpty = true;
  empty.edREVACC.SetText(" 6222 ");
  EXPECT_EQ(all.Build(), Record({{"REVACC", "6222"}, {"PAYSON", "N"}}));
}

// A field not showing reads by the setting of the nearest control that has
// one, else the record's; a disabled field reads as any other.
TEST(RecordBinding, HiddenAndDisabledFields) {
  // Account and Flag give the expected REVACC and PAYSON after Build, with nullptr meaning the key
  // must be absent.
  struct TCase {
    const char* Name;
    std::function<void(TFields&, TRecordBinding&)> Set;
    const char* Account;  // REVACC built; nullptr: left out
    const char* Flag;     // PAYSON built; nullptr: left out
  };
  const std::vector<TCase> cases = {
      {"shown", [](TFields&, TRecordBinding&) {}, "6222", "Y"},
      {"hidden, read as if shown", [](TFields& f, TRecordBinding&) { f.edREVACC.SetVisible(false); }, "6222", "Y"},
      {"disabled", [](TFields& f, TRecordBinding&) { f.edREVACC.SetEnabled(false); f.pnlInner.SetEnabled(false); },
       "6222", "Y"},
      {"hidden, empty",
       [](TFields& f, TRecordBinding& b) {
         f.edREVACC.SetVisible(false);
         b.SetHidden(f.edREVACC, THiddenField::Empty);
       },
       "", "Y"},
      {"hidden, left out",
       [](TFields& f, TRecordBinding& b) {
         f.edREVACC.SetVisible(false);
         // Hidden is the binding-wide choice for hidden fields that have no setting of their own;
         // pnlInner is visible here, so PAYSON is still written.
         b.Hidden = THiddenField::Omit;
       },
       nullptr, "Y"},
      {"a setting of a shown field does nothing",
       [](TFields& f, TRecordBinding& b) { b.SetHidden(f.edREVACC, THiddenField::Omit); }, "6222", "Y"},
      {"inside a hidden container set to empty",
       [](TFields& f, TRecordBinding& b) {
         f.pnlInner.SetVisible(false);
         // A container's setting reaches the fields inside it, so the checked cbPAYSON writes an
         // empty PAYSON.
         b.SetHidden(f.pnlInner, THiddenField::Empty);
       },
       "6222", ""},
      {"the field's own setting before its container's",
       [](TFields& f, TRecordBinding& b) {
         f.pnlInner.SetVisible(false);
         b.SetHidden(f.pnlInner, THiddenField::Empty);
         // The field's own Omit is found before the container's Empty, so PAYSON is left out
         // rather than emptied.
         b.SetHidden(f.cbPAYSON, THiddenField::Omit);
       },
       "6222", nullptr},
      {"a hidden container without a setting: the record's",
       [](TFields& f, TRecordBinding& b) {
         f.pnlInner.SetVisible(false);
         b.Hidden = THiddenField::Empty;
       },
       "6222", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFields f;
    f.edREVACC.SetText("6222");
    f.cbPAYSON.SetChecked(true);
    TRecordBinding binding(f.pnlEntry);
    // Settings are applied after the binding exists and before Build, which reads visibility and
    // settings at that moment.
    c.Set(f, binding);
    const QLProperty record = binding.Build();
    if (c.Account == nullptr)
      EXPECT_EQ(record.count("REVACC"), 0u);
    else
      EXPECT_EQ(S(record.GetValue("REVACC")), c.Account);
    if (c.Flag == nullptr)
      EXPECT_EQ(record.count("PAYSON"), 0u);
    else
      EXPECT_EQ(S(record.GetValue("PAYSON")), c.Flag);
  }

  // Filling reaches hidden and disabled fields alike: a window may show
  // them later.
  TFields f;
  f.pnlInner.SetVisible(false);
  f.edREVACC.SetEnabled(false);
  TRecordBinding binding(f.pnlEntry);
  // Fill writes into hidden and disabled controls alike.
  binding.Fill(Record({{"REVACC", "6222"}, {"PAYSON", "Y"}}));
  EXPECT_EQ(S(f.edREVACC.Text()), "6222");
  EXPECT_TRUE(f.cbPAYSON.Checked());
}

TEST(RecordBinding, BuildWritesOverARecordAndKeepsItsOtherKeys) {
  TFields f;
  f.edREVACC.SetText("6222");
  TRecordBinding binding(f.pnlEntry);
  QLProperty record = Record({{"BUSNBR", "B0000009"}, {"REVACC", "old"}});
  // Building into an existing record overwrites only the bound keys, so BUSNBR keeps its value.
  binding.Build(record);
  EXPECT_EQ(S(record.GetValue("BUSNBR")), "B0000009");
  EXPECT_EQ(S(record.GetValue("REVACC")), "6222");

  // A field's keys as another record has them: copied, or removed where
  // that record has none.
  binding.CopyKeys(f.cbxBNKTYP, Record({{"BNKTYP", "ICB"}}), record);
  EXPECT_EQ(S(record.GetValue("BNKTYP")), "ICB");
  EXPECT_EQ(record.count("C_BNKTYP"), 0u);
  // ValueOf reads a field's value from a given record by its bound key, without touching the
  // control.
  EXPECT_EQ(S(binding.ValueOf(f.cbxPTOREVPRV, Record({{"REVPRV", "广东省"}}))), "广东省");
}

TEST(RecordBinding, ABoxMayOfferARecordsOwnItem) {
  TFields f;
  TRecordBinding binding(f.pnlEntry);
  // With this setting, a code the box lacks is added as a new item, taking its text from the
  // record's C_BNKTYP.
  binding.SetAddsRecordItem(f.cbxBNKTYP, true);
  binding.Fill(Record({{"BNKTYP", "ZKC"}, {"C_BNKTYP", "中科银行"}}));
  // The record's own item joins the two configured items and is selected.
  EXPECT_EQ(f.cbxBNKTYP.Count(), 3);
  EXPECT_EQ(S(f.cbxBNKTYP.Key()), "ZKC");
  EXPECT_EQ(S(binding.Build().GetValue("C_BNKTYP")), "中科银行");
  // An offered code is chosen, not added again.
  binding.Fill(Record({{"BNKTYP", "ICB"}}));
  // A code already offered is only selected, so the count stays at three.
  EXPECT_EQ(f.cbxBNKTYP.Count(), 3);
  EXPECT_EQ(S(f.cbxBNKTYP.Key()), "ICB");
}

TEST(RecordBinding, ACriteriaPanelGivesOnlyTheCriteriaTheOperatorGave) {
  TFields f;
  TRecordBinding criteria(f.pnlEntry);
  criteria.OmitEmpty = true;
  criteria.Hidden = THiddenField::Omit;
  // PlainDates keeps the eight-digit date instead of the dashed form other bindings build.
  criteria.PlainDates = true;
  f.dtEPTDAT.SetText("20090305");
  f.cbxBNKTYP.SelectKey("ICB");
  f.pnlInner.SetVisible(false);  // the flag and the radio groups are not offered
  // Only the filled criteria appear; PAYSON is left out too, because its hidden container falls
  // under Omit.
  EXPECT_EQ(criteria.Build(), Record({{"EPTDAT", "20090305"}, {"BNKTYP", "ICB"}, {"C_BNKTYP", "中国工商银行"}}));
}
