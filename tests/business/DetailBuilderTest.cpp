/*
 * Checks how PublicMethod's detail builders turn a record of field codes into display lines of the
 * form label=value, using the parameter tables filled in SetUp to turn codes into names.
 * getPayDetail is checked whole for a full payment record, per OPRTYP for its payer and payee
 * blocks, and on empty input; getDetail, getRevDetail and getCacDetail are each checked on one
 * record. setDetailInf is checked for how it appends groups to a list it is given. As the
 * expectations show, a " = " line separates groups and appears only between groups that produced
 * at least one line.
 */
#include <gtest/gtest.h>

#include "tests/business/BusinessTestSupport.h"

// Labels have no words in the test's resource library, so every line shows
// its label code: "APQBS11=B0001".

namespace {

// A payment record with every field the first test expects. REVEML is empty, so it must produce no
// line, and CTYFLG holds a code that no table in SetUp knows.
QLProperty Payment() {
  return QLProperty{
      {"OPRTYP", "202"},        {"BUSNBR", "B0001"},      {"REFNBR", "R1"},         {"EXTTX2", "BATCH1"},
      {"CLTIAC", "755912345610101"}, {"CLACNM", "科维集团"}, {"ITMNBR", "101"},      {"ITMNAM", "采购"},
      {"REVACC", "6222001"},    {"REVNAM", "张三"},       {"REVBNK", "工行深圳分行"}, {"BNKTYP", "ICB"},
      {"REVPRV", "44"},         {"REVCIT", "4403"},       {"REVEML", ""},           {"FEETAK", "1"},
      {"TRSAMT", "1234567.5"},  {"CCYNBR", "10"},         {"TRSUSE", "货款"},       {"OPTSTU", "PP"},
      {"PAYSON", "Y"},          {"CTYFLG", "9"},          {"REQDAT", "20261211"},   {"USRNAM", "李四"},
      {"PRTNU2", "2"},
  };
}

}  // namespace

class DetailBuilderTest : public BusinessTest {
 protected:
  // Fills the tables the builders look codes up in: each Add call gives a table name, a code and
  // its name, and the currency, province and city maps are keyed by code.
  void SetUp() override {
    BusinessTest::SetUp();
    params_.Add("APOPRTY3", "202", "对外支付");
    params_.Add("APOPRTY3", "204", "集团内部调拨");
    params_.Add("APBNKTYP", "ICB", "中国工商银行");
    params_.Add("APFEETAK", "1", "付款方");
    params_.Add("APOPTSTU", "PP", "待审批");
    params_.Add("APPAYSON", "Y", "是");
    params_.Add("APCHOTYP", "2", "异地");
    params_.Add("APCOPFLG", "1", "对公");
    params_.currencyNames["10"] = "人民币";
    params_.provinces["44"] = "广东省";
    params_.cities["4403"] = "深圳市";
  }
};

// The expected lines follow the builder's own order, not the record's: REVBNK's line comes before
// REVNAM's. ITMNBR and ITMNAM are joined into "101 - 采购". TRSAMT 1234567.5 is grouped by thousands
// and padded to two decimals. OPRTYP, BNKTYP, FEETAK, OPTSTU, PAYSON, CCYNBR, REVPRV and REVCIT
// become names through SetUp's tables.
TEST_F(DetailBuilderTest, PaymentDetailListsFilledFieldsByGroupWithNames) {
  EXPECT_EQ(Method().getPayDetail(Payment()), (QLStringVector{
                                                  "APQBS29=对外支付",
                                                  "APQBS11=B0001",
                                                  "APQBS12=R1",
                                                  "APQBT01=BATCH1",
                                                  " = ",
                                                  "APQBS13=755912345610101",
                                                  "APQBS14=科维集团",
                                                  "APQBS86=101 - 采购",
                                                  " = ",
                                                  "APQBS22=6222001",
                                                  "APQBS23=工行深圳分行",
                                                  "APQBS21=张三",
                                                  "APQBS24=中国工商银行",
                                                  "APQBS25=广东省",
                                                  "APQBS26=深圳市",
                                                  " = ",
                                                  "APQBS84=付款方",
                                                  " = ",
                                                  "APQBS19=1,234,567.50",
                                                  "NC2PC21=人民币",
                                                  "APQBS20=货款",
                                                  " = ",
                                                  "APQBS36=待审批",
                                                  "APQBS33=是",
                                                  "APQBS00=9",  // a code the table lacks shows as it is
                                                  " = ",
                                                  "APQBS10=20261211",
                                                  "APQBS61=李四",
                                                  "APQBS96=2",
                                              }));
}

// The same party fields give a different choice and order of labels per OPRTYP. 202 and 400 differ
// only in CLTIAC's label. 204 shows CLTACC instead of CLTIAC and adds OPNBNK, BRDNBR and EXTTX1.
// 205 and 221 move EXTTX1 and a city line into the payer block and leave the city out of the payee
// block.
TEST_F(DetailBuilderTest, TheBusinessTypeChoosesThePayerAndPayeeLabels) {
  struct Case {
    const char* type;
    QLStringVector lines;  // of the payer and payee blocks
  };
  // REVPRV "2" is no province in SetUp, so 202 shows it as it is, while 204 looks it up in the
  // APCHOTYP table and gets 异地. REVCIT 4403 is a known city.
  const QLProperty parties{{"CLTIAC", "IAC"}, {"CLTACC", "ACC"}, {"CLACNM", "NAM"}, {"EXTTX1", "X1"},
                           {"REVACC", "RAC"}, {"REVNAM", "RNM"}, {"REVPRV", "2"},  {"REVCIT", "4403"},
                           {"OPNBNK", "OPN"}, {"BRDNBR", "102584000002"}};
  const Case cases[] = {
      {"202", {"APQBS13=IAC", "APQBS14=NAM", " = ", "APQBS22=RAC", "APQBS21=RNM", "APQBS25=2", "APQBS26=深圳市"}},
      {"400", {"APPMF01=IAC", "APQBS14=NAM", " = ", "APQBS22=RAC", "APQBS21=RNM", "APQBS25=2", "APQBS26=深圳市"}},
      {"204", {"APQBS69=ACC", "APQBS70=NAM", " = ", "APQBS71=RAC", "APQBS72=RNM", "APQBS99=OPN", "APAGN32=异地",
               "APAGN30=深圳市", "APUNI01=102584000002", "APPBO16=X1"}},
      {"205", {"APQBS71=ACC", "APQBS72=NAM", "APPBO16=X1", "APAGN31=深圳市", " = ", "APQBS22=RAC", "APQBS21=RNM",
               "APQBS25=2"}},
      {"221", {"APQBS71=ACC", "APQBS72=NAM", "APPBO16=X1", "APAGN31=深圳市", " = ", "APQBS22=RAC", "APQBS21=RNM",
               "APQBS25=2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Each case starts from a fresh copy, so only OPRTYP differs between runs.
    QLProperty record = parties;
    record["OPRTYP"] = c.type;
    QLStringVector lines = Method().getPayDetail(record);
    // Drop the business type line and its group line.
    ASSERT_GE(lines.size(), 2u);
    // The size check comes first because erasing two elements from a shorter vector would be
    // undefined behaviour.
    lines.erase(lines.begin(), lines.begin() + 2);
    EXPECT_EQ(lines, c.lines);
  }
}

// A whitespace-only TRSAMT counts as empty, and a record with nothing filled yields no lines, not
// even a separator. With only REVEML and USRNAM filled, just their two groups appear, with one
// separator between them.
TEST_F(DetailBuilderTest, EmptyFieldsAndEmptyGroupsLeaveNoLines) {
  EXPECT_TRUE(Method().getPayDetail(QLProperty{{"REVEML", ""}, {"TRSAMT", " "}}).empty());
  const QLStringVector lines = Method().getPayDetail(QLProperty{{"REVEML", "a@b.cn"}, {"USRNAM", "李四"}});
  EXPECT_EQ(lines, (QLStringVector{"APQBS28=a@b.cn", " = ", "APQBS61=李四"}));

  // setDetailInf appends to the list it is given. A group with lines gets a separator first
  // because the list is not empty. An empty record adds nothing, so no trailing separator is left.
  QLStringVector joined{"X=1"};
  Method().setDetailInf(joined, QLProperty{{"BUSNBR", "B1"}});
  Method().setDetailInf(joined, QLProperty());
  EXPECT_EQ(joined, (QLStringVector{"X=1", " = ", "APQBS11=B1"}));
}

// getDetail uses its own label set, and APPBO11 is mapped so that flags shown as words can be
// seen. Of PAYSON "y", CTYFLG "0", GRDFLG "1" and ORNTTN "N", two lines of 是 appear. COPFLG goes
// through APCOPFLG, TRSAMT 10 becomes 10.00, and the province and city names are joined by a space
// into one line.
TEST_F(DetailBuilderTest, ApprovalDetailShowsSetFlagsInWordsAndThePayeesPlace) {
  fake_->messages["APPBO11"] = "是";
  const QLProperty record{{"USRNAM", "李四"},  {"C_PAYTYP", "普通"}, {"TRSAMT", "10"},  {"REVNAM", "张三"},
                          {"C_BNKTYP", "工行"}, {"REVPRV", "44"},     {"REVCIT", "4403"}, {"COPFLG", "1"},
                          {"PAYSON", "y"},      {"CTYFLG", "0"},      {"GRDFLG", "1"},    {"ORNTTN", "N"},
                          {"C_CRSITF", "否"}};
  EXPECT_EQ(Method().getDetail(record), (QLStringVector{"APPBO13=李四", "APPBO14=普通", "APPBO20=10.00", " = ",
                                                        "APPBO23=张三", "APPBO26=工行", "APPBO27=广东省 深圳市",
                                                        " = ", "APPBO51=对公", "APPBO33=是", "APPBO49=是", " = ",
                                                        "APPBP03=否"}));
}

// getRevDetail also picks labels by OPRTYP, and getCacDetail looks OPTTYP up in the APCACTYP table
// added here. The three cancellation lines form a single group, with no separator.
TEST_F(DetailBuilderTest, ReceiptAndCancellationDetails) {
  params_.Add("APCACTYP", "1", "撤销");
  const QLProperty receipt{{"OPRTYP", "204"}, {"BUSNBR", "R1"}, {"BNKIAC", "BI"}, {"CLTIAC", "CI"},
                           {"PAYACC", "PA"},  {"TRSAMT", "5"},  {"OPTSTU", "PP"}};
  EXPECT_EQ(Method().getRevDetail(receipt),
            (QLStringVector{"APQBS56=集团内部调拨", "APQBS40=R1", " = ", "APQBS41=BI", "APQBS47=CI", "APQBS52=PA",
                            " = ", "APQBS49=5.00", " = ", "APQBS58=待审批"}));
  QLProperty inner = receipt;
  inner["OPRTYP"] = "401";
  const QLStringVector lines = Method().getRevDetail(inner);
  // Indexes 3 to 5 skip the OPRTYP line, the BUSNBR line and the separator. This assumes the 401
  // prefix matches the 204 one, and shows that 401 relabels BNKIAC, CLTIAC and PAYACC.
  EXPECT_EQ(QLStringVector(lines.begin() + 3, lines.begin() + 6),
            (QLStringVector{"APQBS63=BI", "APQBS13=CI", "APQBS90=PA"}));

  EXPECT_EQ(Method().getCacDetail(QLProperty{{"OPTTYP", "1"}, {"BUSNBR", "B1"}, {"CACRSN", "重复"}}),
            (QLStringVector{"APSKB00=撤销", "APSKB01=B1", "APQBS73=重复"}));
}
