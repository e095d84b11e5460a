/*
 * Checks how control information is read. ParseCtrlInfo turns a control text into key/value
 * entries, and CtrlStateOf turns entries plus the present field values into a TCtrlState.
 * CtrlRules and FindCtrlRule select and merge rule records by prefix and business code. The first
 * tests pin these rules with tables of cases. The last two read real data under KV_SOURCE_DIR: the
 * demo control.ini, and the records in the code block of docs/control-info.md. Both are converted
 * from UTF-8 to GBK before parsing, so the shipped texts go through the same functions.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "business/ControlInfo.h"
#include "core/CodePage.h"
#include "core/QLIniPlus.h"
#include "tests/business/GbkPrint.h"

namespace {

// Parses into a fresh rule, so each case sees only the entries of its own text.
QLProperty Parse(const QLString& text, const QLString& separator = ";") {
  QLProperty rule;
  ParseCtrlInfo(text, separator, rule);
  return rule;
}

}  // namespace

// The examples of docs/control-info.md, "Reading a control text".
TEST(ControlInfoTest, ControlTextsReadAsDocumented) {
  struct Case {
    const char* text;
    QLProperty entries;
  };
  // As the cases show, a text with a comma is split on commas first. The first two parts become
  // BNKVAL and VERSON and only the third is read further. NAME=v#… is stored under NAME_v with the
  // whole value. "|" joins flags that default to Y, "-" gives a flag its value, and a plain "#…"
  // item becomes RELVAL.
  const Case cases[] = {
      {"SHOW=Y;ENABLE=N;REQUIRE=Y", {{"SHOW", "Y"}, {"ENABLE", "N"}, {"REQUIRE", "Y"}}},
      {" MAXLEN = 60 ; VALUE = 货款 ;", {{"MAXLEN", "60"}, {"VALUE", "货款"}}},
      {"QOR,2,SHOW=Y;REQUIRE=Y", {{"BNKVAL", "QOR"}, {"VERSON", "2"}, {"SHOW", "Y"}, {"REQUIRE", "Y"}}},
      // Further comma parts are not read.
      {"ICB,1,SHOW=N,REQUIRE=Y", {{"BNKVAL", "ICB"}, {"VERSON", "1"}, {"SHOW", "N"}}},
      // A text with a comma but only two parts gives nothing.
      {"QOR,SHOW=Y", {}},
      {"ACC=1#2", {{"ACC_1", "1#2"}}},
      {"CTYFLG=0#REQUIRE|ENABLE-N", {{"CTYFLG_0", "0#REQUIRE|ENABLE-N"}}},
      {"A|B-2", {{"A", "Y"}, {"B", "2"}}},
      {"SHOW|REQUIRE", {{"SHOW", "Y"}, {"REQUIRE", "Y"}}},
      {"ENABLE-N", {{"ENABLE", "N"}}},
      {"#U", {{"RELVAL", "#U"}}},
      // Plain items: the last one wins.
      {"#U;#L", {{"RELVAL", "#L"}}},
      // Everything after the first "=" is the value; an item without a name is dropped.
      {"VALUE=a=b;=X", {{"VALUE", "a=b"}}},
      {"VALUE=", {{"VALUE", ""}}},
      {"TABLE=APCADFLG:1:CADFLG-C_CADFLG", {{"TABLE", "APCADFLG:1:CADFLG-C_CADFLG"}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // On failure the parsed entries are printed, showing what was read in place of the expected
    // map.
    EXPECT_EQ(Parse(c.text), c.entries) << Parse(c.text).ToString();
  }
  // Another separator; entries already in the rule are replaced, others kept.
  QLProperty rule{{"SHOW", "N"}, {"KEEP", "1"}};
  // Split on "," this text has only two parts, so as with "QOR,SHOW=Y" nothing is read and the
  // rule keeps both of its entries.
  ParseCtrlInfo("SHOW=Y,MAXLEN=8", ",", rule);
  EXPECT_EQ(rule, (QLProperty{{"KEEP", "1"}, {"SHOW", "N"}}));  // "," splits the text first
  // There is no comma here, so both items are read with "/": SHOW is overwritten, MAXLEN is added
  // and KEEP is left alone.
  ParseCtrlInfo("SHOW=Y/MAXLEN=8", "/", rule);
  EXPECT_EQ(rule, (QLProperty{{"KEEP", "1"}, {"SHOW", "Y"}, {"MAXLEN", "8"}}));
}

// The examples of docs/control-info.md, "From entries to a state".
TEST(ControlInfoTest, EntriesGiveTheDocumentedStates) {
  struct Case {
    const char* text;
    QLProperty values;
    bool visible, enabled, required;
    const char* value;  // nullptr: nothing to fill
    int minLength, maxLength;
    const char* table;
    char charCase;
  };
  // As the cases show, a field is visible and enabled by default and optional by default. REQUIRE
  // only counts while the field is both visible and enabled. Y matches in either case, and any
  // other value leaves the default. LENGTH sets both limits and a later MAXLEN replaces the
  // maximum. A limit that is not a number gives 0. The table is the TABLE entry up to its first
  // colon, and #u or #L gives an upper-case CharCase.
  const Case cases[] = {
      {"", {}, true, true, false, nullptr, 0, 0, "", 0},
      {"SHOW=N;REQUIRE=Y", {}, false, true, false, nullptr, 0, 0, "", 0},
      {"ENABLE=N;REQUIRE=Y;VALUE=3", {}, true, false, false, "3", 0, 0, "", 0},
      {"SHOW=y;REQUIRE=y", {}, true, true, true, nullptr, 0, 0, "", 0},
      {"SHOW|REQUIRE", {}, true, true, true, nullptr, 0, 0, "", 0},
      {"SHOW=X;REQUIRE=X", {}, true, true, false, nullptr, 0, 0, "", 0},
      {"LENGTH=12", {}, true, true, false, nullptr, 12, 12, "", 0},
      {"LENGTH=12;MAXLEN=14", {}, true, true, false, nullptr, 12, 14, "", 0},
      {"MINLEN=2;MAXLEN=abc", {}, true, true, false, nullptr, 2, 0, "", 0},
      {"TABLE=APCADFLG:1:CADFLG-C_CADFLG", {}, true, true, false, nullptr, 0, 0, "APCADFLG", 0},
      {"#u", {}, true, true, false, nullptr, 0, 0, "", 'U'},
      {"#L", {}, true, true, false, nullptr, 0, 0, "", 'L'},
      // Conditions on another field's present value.
      {"REQUIRE=N;CTYFLG=0#REQUIRE", {{"CTYFLG", "0"}}, true, true, true, nullptr, 0, 0, "", 0},
      {"REQUIRE=N;CTYFLG=0#REQUIRE", {{"CTYFLG", "1"}}, true, true, false, nullptr, 0, 0, "", 0},
      {"REQUIRE=N;CTYFLG=0#REQUIRE", {}, true, true, false, nullptr, 0, 0, "", 0},
      {"OPRMOD=3#SHOW-N|VALUE-", {{"OPRMOD", " 3 "}}, false, true, false, "", 0, 0, "", 0},
      {"REVACC=#ENABLE-N", {{"REVACC", ""}}, true, false, false, nullptr, 0, 0, "", 0},
  };
  // For conditions, the present value " 3 " matches the condition value 3, so values are trimmed.
  // An empty condition value matches an empty field, and a field missing from values does not
  // match 0. A matching condition's flags override the plain entries; "VALUE-" gives an empty fill
  // with HasValue set.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " with " + c.values.ToString());
    QLProperty rule;
    ParseCtrlInfo(c.text, ";", rule);
    // The field name passed in comes back unchanged in state.Field.
    const TCtrlState state = CtrlStateOf("BRDNBR", rule, c.values);
    EXPECT_EQ(state.Field, "BRDNBR");
    EXPECT_EQ(state.Visible, c.visible);
    EXPECT_EQ(state.Enabled, c.enabled);
    EXPECT_EQ(state.Required, c.required);
    EXPECT_EQ(state.HasValue, c.value != nullptr);
    // Value is compared only when the case expects a fill; otherwise the HasValue check above is
    // the whole test.
    if (c.value != nullptr) EXPECT_EQ(state.Value, c.value);
    EXPECT_EQ(state.MinLength, c.minLength);
    EXPECT_EQ(state.MaxLength, c.maxLength);
    EXPECT_EQ(state.Table, c.table);
    EXPECT_EQ(state.CharCase, c.charCase);
  }
  QLProperty rule;
  // CTRL lists control names split at ":" and trimmed, and CAPTION is copied as is; CtrlStateOf is
  // called here without field values.
  ParseCtrlInfo("CTRL=edBRDNBR: lblBRDNBR ;CAPTION=联行号", ";", rule);
  const TCtrlState state = CtrlStateOf("BRDNBR", rule);
  EXPECT_EQ(state.Controls, (QLStringVector{"edBRDNBR", "lblBRDNBR"}));
  EXPECT_EQ(state.Caption, "联行号");
}

TEST(ControlInfoTest, BusinessCodesMatchWholeCodes) {
  // Codes in either list are split on ";" and trimmed, and a match needs a whole code in common.
  // An empty wanted list matches everything, while an empty list on the rule's side matches
  // nothing.
  EXPECT_TRUE(HasBusinessCode("LC;PM;", "PM"));
  EXPECT_TRUE(HasBusinessCode("LC;", "CT; LC"));
  EXPECT_TRUE(HasBusinessCode("LC;", ""));
  EXPECT_FALSE(HasBusinessCode("LCX;", "LC"));
  EXPECT_FALSE(HasBusinessCode("", "LC"));
}

TEST(ControlInfoTest, RulesAreSelectedByPrefixAndBusinessCodeAndTakeDetailEntries) {
  const QLPropertyVector items = {
      {{"PREFIX", "F_"}, {"CTLNAM", "TRSUSE"}, {"CTLINF", "SHOW=Y;REQUIRE=Y;MAXLEN=60"}, {"BUSINF", "LC;"}},
      {{"PREFIX", "F_"}, {"CTLNAM", "YMONTH"}, {"CTLINF", "REQUIRE=Y"}, {"BUSINF", "PM;"}},
      {{"PREFIX", "F_"}, {"CTLNAM", "CADFLG"}, {"CTLINF", "SHOW=Y"}, {"BUSINF", "CT;"}},
      {{"PREFIX", "P_"}, {"CTLNAM", "OTHINF"}, {"CTLINF", "CAPTION=缴费编号"}, {"BUSINF", "CT;"}},
      // A later item of the same field adds to and overrides the earlier.
      {{"PREFIX", "F_"}, {"CTLNAM", "TRSUSE"}, {"CTLINF", "MAXLEN=30"}, {"BUSINF", "RN;"}},
      // Detail-control form: the entries are the record's own keys.
      {{"BNKNBR", "BOC"}, {"OPRTYP", "205"}, {"FLDNAM", "CARDID"}, {"MAXLEN", "18"}, {"REQUIRE", "Y"}},
  };
  const QLPropertyVector details = {
      {{"CTLNAM", "CADFLG"}, {"DTLKEY", "TABLE"}, {"DTLVAL", "APCADFLG"}},
      {{"CTLNAM", "EXTTX4"}, {"DTLKEY", "TABLE"}, {"DTLVAL", "APCADFLG"}},
  };

  // With prefix F_ and codes LC, PM and RN, the rules are TRSUSE, YMONTH and the prefixless
  // CARDID, in order of first appearance. TRSUSE's two items are merged, so the RN item's
  // MAXLEN=30 replaces 60. CADFLG fails on its code and OTHINF on its prefix.
  std::vector<TCtrlRule> header = CtrlRules(items, details, "F_", "LC;PM;RN");
  ASSERT_EQ(header.size(), 3u);
  EXPECT_EQ(header[0].Field, "TRSUSE");
  EXPECT_EQ(header[0].Entries, (QLProperty{{"SHOW", "Y"}, {"REQUIRE", "Y"}, {"MAXLEN", "30"}}));
  EXPECT_EQ(header[1].Field, "YMONTH");
  EXPECT_EQ(header[2].Field, "CARDID");  // no PREFIX and no BUSINF: applies everywhere
  // A field named by detail records only is governed by nothing; its table is read directly.
  EXPECT_EQ(FindCtrlRule(header, "EXTTX4"), nullptr);
  // CtrlDetailValue gives an empty string for a field that has no detail record with that key.
  EXPECT_EQ(CtrlDetailValue(details, "EXTTX4", "TABLE"), "APCADFLG");
  EXPECT_EQ(CtrlDetailValue(details, "EXTTX5", "TABLE"), "");

  std::vector<TCtrlRule> dialog = CtrlRules(items, details, "F_", "CT");
  ASSERT_NE(FindCtrlRule(dialog, "CADFLG"), nullptr);
  // Here the CT code selects CADFLG, and its detail record adds TABLE to the SHOW entry of its own
  // text.
  EXPECT_EQ(FindCtrlRule(dialog, "CADFLG")->Entries, (QLProperty{{"SHOW", "Y"}, {"TABLE", "APCADFLG"}}));
  EXPECT_EQ(FindCtrlRule(dialog, "TRSUSE"), nullptr);
  // OTHINF is dropped because its item has prefix P_, not F_.
  EXPECT_EQ(FindCtrlRule(dialog, "OTHINF"), nullptr);

  std::vector<TCtrlRule> persons = CtrlRules(items, details, "P_", "CT");
  ASSERT_NE(FindCtrlRule(persons, "OTHINF"), nullptr);
  // The selected rule remembers the prefix it was chosen under.
  EXPECT_EQ(FindCtrlRule(persons, "OTHINF")->Prefix, "P_");

  // A detail entry does not override what the control text says itself.
  const QLPropertyVector own = {{{"CTLNAM", "CADFLG"}, {"CTLINF", "TABLE=APBOCTYP"}}};
  // Called with only items and details, CtrlRules still keeps the record; its own TABLE=APBOCTYP
  // wins over the detail's APCADFLG.
  EXPECT_EQ(CtrlRules(own, details)[0].Entries.GetValue("TABLE"), "APBOCTYP");
}

// The demo server's control information must read into entries: a text this
// reading cannot use would silently govern nothing.
TEST(ControlInfoTest, DemoControlInfoReadsIntoEntries) {
  // ASSERT stops the test when the variable is unset, before any path is built from a null
  // pointer.
  const char* source = std::getenv("KV_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  // A missing fixture is a failure: skipping would count as a pass.
  const std::string path = std::string(source) + "/data/demo/control.ini";
  // Opened in binary so the bytes reach Utf8ToGbk unchanged; the traces below convert back with
  // GbkToUtf8 so failures print readable text.
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "no demo control information at " << path;
  std::stringstream text;
  text << in.rdbuf();
  QLIniPlus packet;
  packet.FromString(Utf8ToGbk(text.str()));
  const QLPropertyVector items = packet.GetSection("APCTLINFZ");
  ASSERT_FALSE(items.empty());
  for (const QLProperty& item : items) {
    SCOPED_TRACE(GbkToUtf8(item.ToString()));
    QLProperty rule;
    ParseCtrlInfo(item.GetValue("CTLINF"), ";", rule);
    // The bank and version parts are removed first, so a text made of nothing else counts as empty
    // and fails the next check.
    rule.erase("BNKVAL");
    rule.erase("VERSON");
    EXPECT_FALSE(rule.empty());
    // A plain item other than a case relation is no entry anyone reads.
    const QLString relation = rule.GetValue("RELVAL");
    EXPECT_TRUE(relation.empty() || relation == "#U" || relation == "#L") << GbkToUtf8(relation);
  }
}

namespace {

// The records of the first code block after `heading` in a UTF-8 text.
QLIniPlus RecordsUnder(const std::string& text, const std::string& heading) {
  // Looks for the heading, then for the first "```\n" fence after it, then for the next "```". The
  // text in between, after the 4 characters of the opening fence, is parsed as a packet.
  const size_t at = text.find(heading);
  const size_t open = text.find("```\n", at);
  const size_t close = text.find("```", open + 4);
  QLIniPlus packet;
  // A missing heading makes the search for the fence start at npos, which also fails. Any missing
  // piece therefore gives an empty packet, and the caller's record-count assertion fails.
  if (at == std::string::npos || open == std::string::npos || close == std::string::npos) return packet;
  packet.FromString(Utf8ToGbk(text.substr(open + 4, close - open - 4)));
  return packet;
}

// Keeps records whose BNKNBR is the given bank or "*" and whose OPRTYP equals the operation, so
// the shared "*" records join each bank's own.
QLPropertyVector Of(const QLPropertyVector& records, const char* bank, const char* operation) {
  QLPropertyVector out;
  for (const QLProperty& r : records)
    if ((r.GetValue("BNKNBR") == bank || r.GetValue("BNKNBR") == "*") && r.GetValue("OPRTYP") == operation)
      out.push_back(r);
  return out;
}

}  // namespace

// The demo records proposed in docs/control-info.md give the states its
// table promises.
TEST(ControlInfoTest, DocumentedDemoRecordsGiveTheDocumentedStates) {
  const char* source = std::getenv("KV_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::ifstream in(std::string(source) + "/docs/control-info.md", std::ios::binary);
  ASSERT_TRUE(in);
  std::stringstream text;
  text << in.rdbuf();
  const QLIniPlus demo = RecordsUnder(text.str(), "## Control information for the demo server");
  ASSERT_GT(demo.GetRecordCount("APCTLINFZ"), 0);

  struct Case {
    const char* bank;
    const char* operation;
    const char* codes;
    const char* field;
    QLProperty values;
    bool visible, enabled, required;
    const char* value;
    int minLength, maxLength;
    const char* table;
    char charCase;
    const char* caption;
  };
  const Case cases[] = {
      {"QOR", "202", "LC", "BRDNBR", {{"CTYFLG", "1"}}, true, true, false, nullptr, 12, 12, "", 0, ""},
      {"QOR", "202", "LC", "BRDNBR", {{"CTYFLG", "0"}}, true, true, true, nullptr, 12, 12, "", 0, ""},
      {"QOR", "202", "LC", "TRSUSE", {}, true, true, true, "货款", 0, 60, "", 0, ""},
      {"QOR", "202", "LC", "PAYSON", {{"OPRMOD", "1"}}, true, false, false, "N", 0, 0, "", 0, ""},
      {"BOC", "202", "LC", "PAYSON", {}, false, true, false, "N", 0, 0, "", 0, ""},
      {"BOC", "202", "LC", "BRDNBR", {}, true, true, true, nullptr, 12, 12, "", 0, ""},
      {"QOR", "205", "CT", "EXTTX1", {}, true, true, false, nullptr, 0, 20, "", 'U', "员工编号"},
      {"BOC", "205", "CT", "CARDID", {}, true, true, true, nullptr, 18, 18, "", 'U', ""},
      {"BOC", "205", "CT", "CADFLG", {}, true, true, true, nullptr, 0, 0, "APBOCTYP", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bank) + " " + c.operation + " " + c.field + " " + c.values.ToString());
    // Each case filters both demo sections to one bank and operation, then builds rules for prefix
    // F_ and the case's codes. Every field of the resulting state is compared, caption included.
    const std::vector<TCtrlRule> rules = CtrlRules(Of(demo.GetSection("APCTLINFZ"), c.bank, c.operation),
                                                   Of(demo.GetSection("APCTLDTLZ"), c.bank, c.operation), "F_",
                                                   c.codes);
    const TCtrlRule* rule = FindCtrlRule(rules, c.field);
    // Asserted because the rule is dereferenced on the next line.
    ASSERT_NE(rule, nullptr);
    const TCtrlState state = CtrlStateOf(c.field, rule->Entries, c.values);
    EXPECT_EQ(state.Visible, c.visible);
    EXPECT_EQ(state.Enabled, c.enabled);
    EXPECT_EQ(state.Required, c.required);
    EXPECT_EQ(state.HasValue, c.value != nullptr);
    if (c.value != nullptr) EXPECT_EQ(state.Value, c.value);
    EXPECT_EQ(state.MinLength, c.minLength);
    EXPECT_EQ(state.MaxLength, c.maxLength);
    EXPECT_EQ(state.Table, c.table);
    EXPECT_EQ(state.CharCase, c.charCase);
    EXPECT_EQ(state.Caption, c.caption);
  }
  // The detail record names the controls of the branch number.
  const std::vector<TCtrlRule> rules =
      CtrlRules(Of(demo.GetSection("APCTLINFZ"), "QOR", "202"), Of(demo.GetSection("APCTLDTLZ"), "QOR", "202"));
  EXPECT_EQ(CtrlStateOf("BRDNBR", FindCtrlRule(rules, "BRDNBR")->Entries).Controls,
            (QLStringVector{"edBRDNBR", "lblBRDNBR", "btnBrdHelp"}));
}
