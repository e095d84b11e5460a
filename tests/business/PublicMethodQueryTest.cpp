/*
 * Tests PublicMethod's server queries against the fake connection. Each table row queues a reply,
 * makes one call, and checks the flattened result, the single transaction sent, its mode and the
 * request's sections and fields. Further tests cover the codes raised when a reply lacks its
 * record, a server error passing through, capital plans skipped when not enabled, the capital plan
 * list, reference lists kept across instances, and QuerySingleProp. Text and Lines flatten results
 * into strings that can be compared directly.
 */
#include <gtest/gtest.h>

#include "tests/business/BusinessTestSupport.h"

namespace {

// One query: what it is called with, the request it must send, the reply the
// server gives and what the caller gets back (records as their line form).
struct TQueryCase {
  const char* name;
  const char* transaction;
  QLIniPlus request;
  QLIniPlus reply;
  // Runs the query and flattens what it returns or fills into a string that is compared with
  // result.
  std::function<QLString(PublicMethod&)> call;
  QLString result;
};

// One query whose reply lacks what it needs.
struct TQueryErrorCase {
  const char* name;
  QLIniPlus reply;
  std::function<void(PublicMethod&)> call;
  // The text RaisedBy is expected to yield for the call.
  QLString error;
};

QLString Text(const QLProperty& record) { return record.ToString(); }

// Appends "|" after every line, so an empty list gives "" and a single line "a=b" gives "a=b|".
QLString Lines(const QLStringVector& lines) {
  QLString text;
  for (const QLString& line : lines) text += line + "|";
  return text;
}

// The reply record of the account queries. AVLBAL 12580000.00 is expected back as ￥12,580,000.00,
// after the name and the APPUB06 label.
const QLProperty kAccount{{"ACTNAM", "科维集团有限公司"}, {"CCYNBR", "10"}, {"AVLBAL", "12580000.00"}};

}  // namespace

TEST_F(BusinessTest, EachQuerySendsItsRequestAndReadsItsReply) {
  // The currency sign and APPUB06 feed GetAccInfo's shown text. PLCORTRO USEPLN y makes
  // GetCapitalPlans send its query, which it skips without it in a later test. The APPUB71
  // message, with the limit as its argument, is the name ShowCnvNbr puts before "=CNV01".
  params_.currencySigns["10"] = "￥";
  params_.Add("PLCORTRO", "USEPLN", "y");
  fake_->messages["APPUB06"] = "可用余额:";
  fake_->messages["APPUB71  ;500000.00"] = "单笔限额500000.00";

  const std::vector<TQueryCase> cases = {
      {"GetAccInfo, nine characters: full number", "ACQRYACT", Packet({{"ACQRYACTX", {{"BACNBR", "123456789"}}}}),
       Packet({{"ACACTINFY", kAccount}}),
       [](PublicMethod& m) {
         QLProperty record;
         // A nine-character account is sent as BACNBR, and the record receives the reply's fields
         // unchanged.
         const QLString shown = m.GetAccInfo("123456789", record);
         return shown + "|" + Text(record);
       },
       "科维集团有限公司 (可用余额:￥12,580,000.00)|" + Text(kAccount)},
      {"GetAccInfo, eight characters: short number", "ACQRYACT", Packet({{"ACQRYACTX", {{"ACTMNO", "12345678"}}}}),
       Packet({{"ACACTINFY", kAccount}}),
       [](PublicMethod& m) {
         QLProperty record;
         // Eight characters are sent as ACTMNO instead.
         return m.GetAccInfo("12345678", record);
       },
       "科维集团有限公司 (可用余额:￥12,580,000.00)"},
      {"GetACTNBR", "ACBAIQUY", Packet({{"ACBAIQUYX", {{"ACTNBR", "755912345610101"}, {"CHKAUT", "0"}}}}),
       Packet({{"ACBAIQUYZ", {{"ACTNBR", "755912345610101"}}}}),
       [](PublicMethod& m) { return m.GetACTNBR("755912345610101"); }, "755912345610101"},
      {"GetACTNBR by short number, quiet when unknown", "ACBAIQUY",
       Packet({{"ACBAIQUYX", {{"ACTMNO", "75591001"}, {"CHKAUT", "0"}}}}), QLIniPlus(),
       [](PublicMethod& m) { return m.GetACTNBR("75591001", true); }, ""},
      {"GetOutAccProp of a sub-account", "ACBACBYI",
       Packet({{"ACBACBYIX", {{"ACTNBR", "755912345630101"}, {"SUPBAC", "755912345610101"}}}}),
       Packet({{"ACBACBYIZ", {{"BACNBR", "755912345630101"}, {"BCPFLG", "Y"}}}, {"ACBACBYIZ", {{"BACNBR", "X"}}}}),
       [](PublicMethod& m) { return Text(m.GetOutAccProp("755912345630101", "755912345610101")); },
       Text({{"BACNBR", "755912345630101"}, {"BCPFLG", "Y"}})},
      {"GetOutAccProp without answer", "ACBACBYI", Packet({{"ACBACBYIX", {{"ACTNBR", "1"}}}}), QLIniPlus(),
       [](PublicMethod& m) { return Text(m.GetOutAccProp("1")); }, ""},
      {"GetCurAccValue", "APCURACC",
       Packet({{"APCURACCI", {{"BRNNBR", "0755"}, {"CCYNBR", "10"}, {"ACCTYP", "01"}}}}),
       Packet({{"APCURACCO", {{"AVLBAL", "1234.5"}}}}),
       [](PublicMethod& m) { return m.GetCurAccValue("0755", "10", "01"); }, "￥1,234.50"},
      {"GetInnerAccInfo", "ACAMDQRY",
       Packet({{"ACAMDQRYX", {{"ACTNBR", "NB0001"}}}, {"SYCOMSRCX", {{"USECOD", "AP22"}}}}),
       Packet({{"ACAMDQRYZ", {{"ACTNBR", "NB0001"}, {"ACTNAM", "内部户"}}}}),
       [](PublicMethod& m) { return Text(m.GetInnerAccInfo("NB0001", "AP22")); },
       Text({{"ACTNBR", "NB0001"}, {"ACTNAM", "内部户"}})},
      {"GetCltBnm", "CICLTINF", Packet({{"CICLTNBRY", {{"CLTNBR", "K100"}}}}),
       Packet({{"CICLTINFY", {{"CLTBNM", "科维集团"}}}}), [](PublicMethod& m) { return m.GetCltBnm("K100"); },
       "科维集团"},
      {"GetThirdPartyInfo by account", "CIOTHLS1",
       Packet({{"CIOTHLSTX", {{"OTHACC", "6222001"}, {"OTHQTY", "B"}}}, {"SYCOMSRCX", {{"USECOD", "AP14"}}}}),
       Packet({{"CICLTOTHY", {{"OTHNAM", "张三"}}}}),
       [](PublicMethod& m) {
         QLProperty record;
         // Given only an account, the request adds OTHQTY B and the use code AP14.
         m.GetThirdPartyInfo("6222001", record);
         return Text(record);
       },
       Text({{"OTHNAM", "张三"}})},
      {"GetThirdPartyInfo, the caller's record and use code", "CIOTHLS1",
       Packet({{"CIOTHLSTX", {{"OTHNAM", "张"}, {"QRYFLG", "Y"}}}, {"SYCOMSRCX", {{"USECOD", "AP01"}}}}),
       Packet({{"CICLTOTHY", {{"OTHNAM", "张三"}}}, {"CICLTOTHY", {{"OTHNAM", "张四"}}}}),
       [](PublicMethod& m) {
         QLPropertyVector records;
         // The record's USECOD goes to the SYCOMSRCX section and its other fields to CIOTHLSTX,
         // and both reply records are returned in order.
         m.GetThirdPartyInfo(QLProperty{{"OTHNAM", "张"}, {"QRYFLG", "Y"}, {"USECOD", "AP01"}}, records);
         return records.ToString();
       },
       QLPropertyVector{{{"OTHNAM", "张三"}}, {{"OTHNAM", "张四"}}}.ToString()},
      {"GetThirdPartyInfo without match", "CIOTHLS1",
       Packet({{"CIOTHLSTX", {{"OTHACC", "0"}, {"OTHQTY", "B"}}}, {"SYCOMSRCX", {{"USECOD", "AP14"}}}}),
       QLIniPlus(),
       [](PublicMethod& m) {
         QLProperty record{{"STALE", "1"}};
         // An empty reply clears the caller's record, dropping its stale field.
         m.GetThirdPartyInfo("0", record);
         return Text(record);
       },
       ""},
      {"GetAbstract", "SYTXTRTV",
       Packet({{"SYTXTCODY", {{"TXTCOD", "01"}, {"TXTTYP", "ABS"}, {"TXTBRN", "0755"}}}}),
       Packet({{"SYTXTDTAY", {{"TXTDSP", "货款"}}}}), [](PublicMethod& m) { return m.GetAbstract("01", "ABS", "0755"); },
       "货款"},
      {"GetACTDATE", "SYCLDNXT",
       Packet({{"SYCLDNXTX",
                {{"CLDDAT", "20261211"}, {"CLDNXT", "1"}, {"NXTTYP", "W"}, {"CLDTYP", "CUT"}, {"CCYNBR", "10"},
                 {"BRNNBR", "0755"}}}}),
       Packet({{"SYCLDDTAY", {{"CLDDAT", "20261214"}}}}),
       [](PublicMethod& m) { return m.GetACTDATE("20261211", "1", "W", "0755"); }, "20261214"},
      {"SetPrintTime", "APFRNPRT", Packet({{"APFRNPRTI", {{"BUSNBR", "B0001"}, {"TKTTYP", "1"}}}}), QLIniPlus(),
       [](PublicMethod& m) {
         // SetPrintTime returns nothing, and an empty reply is accepted, so only the request is
         // checked.
         m.SetPrintTime("B0001", "1");
         return QLString();
       },
       ""},
      {"IsApprovalFlowExist, known", "SYWKFRTV", Packet({{"SYWKFINQX", {{"WKFNBR", "WF100202"}}}}),
       Packet({{"SYWKFINFY", {{"WKFNBR", "WF100202"}}}}),
       [](PublicMethod& m) { return QLString(m.IsApprovalFlowExist("WF100202") ? "yes" : "no"); }, "yes"},
      {"IsApprovalFlowExist, unknown", "SYWKFRTV", Packet({{"SYWKFINQX", {{"WKFNBR", "WF0"}}}}), QLIniPlus(),
       [](PublicMethod& m) { return QLString(m.IsApprovalFlowExist("WF0") ? "yes" : "no"); }, "no"},
      {"QueryCapital", "PLCUIQRY", Packet({{"PLCUIQRYI", {{"CLTNBR", "K100"}, {"ITMDIR", "1"}}}}),
       Packet({{"PLPLNPARY", {{"ITMNBR", "101"}, {"ITMNAM", "采购"}}}, {"PLPLNPARY", {{"ITMNBR", "102"}, {"ITMNAM", "工资"}}}}),
       [](PublicMethod& m) {
         QLProperty record;
         // Sent with ITMDIR 1, each reply record maps its ITMNBR to its ITMNAM in the record.
         m.QueryCapital("K100", record);
         return Text(record);
       },
       Text({{"101", "采购"}, {"102", "工资"}})},
      {"GetCapitalPlans with plans in use", "PLINTQRY",
       Packet({{"PLPLNPARX", {{"PLNTYP", "3"}, {"TMPTYP", "1"}, {"CLTNBR", "K100"}}}}),
       Packet({{"PLPLNPARY", {{"PLNNBR", "PL2026K100"}}}}),
       [](PublicMethod& m) {
         QLPropertyVector records;
         m.GetCapitalPlans(records, "K100", "3", "1");
         return records.ToString();
       },
       QLPropertyVector{{{"PLNNBR", "PL2026K100"}}}.ToString()},
      {"QueryUsage", "SYTXTLST", Packet({{"SYTXTCODY", {{"TXTTYP", "USE"}}}}),
       Packet({{"SYTXTDTAY", {{"TXTCOD", "01"}, {"TXTDSP", "货款"}}}, {"SYTXTDTAY", {{"TXTCOD", "02"}, {"TXTDSP", "工资"}}}}),
       [](PublicMethod& m) {
         QLStringVector list;
         m.QueryUsage(list, QLProperty{{"TXTTYP", "USE"}});
         // Each usage becomes "name=code", and GetUsageValue returns the part after "=": "工资=02"
         // gives "02".
         return Lines(list) + PublicMethod::GetUsageValue(list[1]);
       },
       "货款=01|工资=02|02"},
      {"QueryCtrlInfo", "APGETCTL", Packet({{"APGETCTLX", {{"BNKNBR", "QOR"}, {"OPRTYP", "202"}}}}),
       Packet({{"APCTLINFZ", {{"CTLNAM", "PAYSON"}}}, {"APCTLDTLZ", {{"CTLNAM", "CTYFLG"}}}}),
       [](PublicMethod& m) {
         QLPropertyVector items, details;
         // APCTLINFZ records go to items and APCTLDTLZ records to details.
         m.QueryCtrlInfo("QOR", "202", items, details);
         return items.ToString() + details.ToString();
       },
       QLPropertyVector{{{"CTLNAM", "PAYSON"}}}.ToString() + QLPropertyVector{{{"CTLNAM", "CTYFLG"}}}.ToString()},
      {"getYBTConfig", "APGETYBT", Packet({{"APGETYBTX", {{"BNKNBR", "BOC"}, {"OPRTYP", "205"}}}}),
       Packet({{"DCSUMCTL", {{"MAXCNT", "3000"}}}, {"DCDTLCTL", {{"FLDNAM", "CARDID"}}}}),
       [](PublicMethod& m) {
         QLPropertyVector sums, details;
         // DCSUMCTL records go to sums and DCDTLCTL records to details.
         m.getYBTConfig("BOC", "205", sums, details);
         return sums.ToString() + details.ToString();
       },
       QLPropertyVector{{{"MAXCNT", "3000"}}}.ToString() + QLPropertyVector{{{"FLDNAM", "CARDID"}}}.ToString()},
      {"ShowBrdNbr of a bank type", "DCQRYCPM", Packet({{"SYPAMLSTX", {{"PAMROT", "QOR"}}}}),
       Packet({{"SYMNUDSPZ", {{"PAMSUB", "102"}, {"PAMNAM", "中国工商银行"}}}}),
       [](PublicMethod& m) {
         QLStringVector list;
         // BNKTYP is sent as PAMROT, and each PAMSUB/PAMNAM pair becomes "name=code".
         m.ShowBrdNbr(QLProperty{{"BNKTYP", "QOR"}}, list);
         return Lines(list);
       },
       "中国工商银行=102|"},
      {"ShowBrdNbr with FRMCAL OU", "DCQRYCPM", Packet({{"SYPAMLSTX", {{"PAMROT", "KPIBPBRD"}}}}), QLIniPlus(),
       [](PublicMethod& m) {
         QLStringVector list{"stale"};
         // With FRMCAL OU, PAMROT is KPIBPBRD rather than the bank type, and the stale list is
         // emptied even though the reply is empty.
         m.ShowBrdNbr(QLProperty{{"BNKTYP", "QOR"}, {"FRMCAL", "OU"}}, list);
         return Lines(list);
       },
       ""},
      {"ShowCnvNbr", "APQRYCNV", Packet({{"APQRYCNVX", {{"ACCNBR", "755912345610101"}, {"BNKTYP", "QOR"}}}}),
       Packet({{"APQRYCNVZ", {{"CNVNBR", "CNV01"}, {"ONELMT", "500000.00"}}}}),
       [](PublicMethod& m) {
         QLPropertyVector records;
         QLStringVector list;
         m.ShowCnvNbr("755912345610101", "QOR", records, list);
         // The line is the APPUB71 message with ONELMT as its argument, then "=" and CNVNBR, and
         // the single reply record is kept.
         return Lines(list) + QLString::FromInt(static_cast<long long>(records.size()));
       },
       "单笔限额500000.00=CNV01|1"},
  };

  // Clearing the calls and queueing the reply per case makes the call count and SentBusiness(0)
  // refer to this case alone, and each query must go out as one call in mode 6.
  for (const TQueryCase& c : cases) {
    SCOPED_TRACE(c.name);
    fake_->calls.clear();
    AnswerWith(c.reply);
    PublicMethod method = Method();
    EXPECT_EQ(c.call(method), c.result);
    ASSERT_EQ(fake_->calls.size(), 1u);
    EXPECT_EQ(fake_->calls[0].code, c.transaction);
    EXPECT_EQ(fake_->calls[0].mode, 6);
    // On a mismatch the sent packet is printed in its text form.
    EXPECT_EQ(SentBusiness(0), c.request) << SentBusiness(0).ToString();
  }
}

// Without its expected record, each query raises its own code. GetACTNBR stays quiet only when
// asked to, and GetInnerAccInfo also raises when ACTNAM is empty.
TEST_F(BusinessTest, QueriesRaiseTheirCodeWhenTheReplyLacksTheRecord) {
  const std::vector<TQueryErrorCase> cases = {
      {"GetAccInfo", QLIniPlus(),
       [](PublicMethod& m) {
         QLProperty r;
         m.GetAccInfo("123456789", r);
       },
       "APPUB11"},
      {"GetACTNBR, not quiet", Packet({{"OTHERZ", {{"X", "1"}}}}), [](PublicMethod& m) { m.GetACTNBR("75591001"); },
       "CIPUB02"},
      {"GetCurAccValue", QLIniPlus(), [](PublicMethod& m) { m.GetCurAccValue("0755", "10", "01"); }, "APPUB11"},
      {"GetInnerAccInfo, none", QLIniPlus(), [](PublicMethod& m) { m.GetInnerAccInfo("NB0", "AP22"); }, "BLAPI06"},
      {"GetInnerAccInfo, without a name", Packet({{"ACAMDQRYZ", {{"ACTNBR", "NB0"}, {"ACTNAM", ""}}}}),
       [](PublicMethod& m) { m.GetInnerAccInfo("NB0", "AP22"); }, "BLAPI06"},
      {"GetCltBnm", QLIniPlus(), [](PublicMethod& m) { m.GetCltBnm("K999"); }, "APPUB27"},
  };
  for (const TQueryErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerWith(c.reply);
    PublicMethod method = Method();
    EXPECT_EQ(RaisedBy([&] { c.call(method); }), c.error);
  }
}

// The reply's code and ERRMSG come through in a single %SERVER% text, and, unlike an empty reply,
// the failure leaves the caller's record untouched.
TEST_F(BusinessTest, AServerErrorPassesThroughAndLeavesTheCallersRecord) {
  QLIniPlus failure;
  failure.SetValue("SYCOMRETZ", "ERRMSG", "账户不存在", 0);
  Answer(Reply("ACERR01", failure));
  QLProperty record{{"KEEP", "1"}};
  EXPECT_EQ(RaisedBy([&] { Method().GetAccInfo("123456789", record); }), "%SERVER%\r\nACERR01\r\n账户不存在\r\n");
  EXPECT_EQ(record, (QLProperty{{"KEEP", "1"}}));
}

// Without the PLCORTRO USEPLN parameter, nothing is sent, yet the records passed in are still
// emptied.
TEST_F(BusinessTest, CapitalPlansAreNotAskedForWhenPlansAreNotInUse) {
  QLPropertyVector records{QLProperty{{"STALE", "1"}}};
  Method().GetCapitalPlans(records, "K100", "3", "1");
  EXPECT_TRUE(records.empty());
  EXPECT_TRUE(fake_->calls.empty());
}

// Entries read "code-name". "1" (with no fourth argument) and "2" (with the table's own name
// there) are listed, while "11", which has "1" there, is not. index gives the asked code's
// position in the list, or -1 when it is absent.
TEST_F(BusinessTest, CapitalPlanEntriesAreTheTopCodesOfTheirGroup) {
  params_.Add("APOTHPLN", "1", "年度计划");
  params_.Add("APOTHPLN", "11", "子项", "1");
  params_.Add("APOTHPLN", "2", "月度计划", "APOTHPLN");
  QLStringVector items;
  int index = 0;
  Method().InitCapitalPlanCbx(items, index, "2");
  EXPECT_EQ(items, (QLStringVector{"1-年度计划", "2-月度计划"}));
  EXPECT_EQ(index, 1);
  Method().InitCapitalPlanCbx(items, index, "9");
  EXPECT_EQ(index, -1);
}

TEST_F(BusinessTest, ReferenceListsAreFilledOnceFromAllPages) {
  // NXTKEY CHN in SYCONTRSY makes initCountry ask again with that key, and the two pages are
  // merged.
  QLIniPlus first = Packet({{"SYCNRDTAY", {{"CNRCOD", "AUS"}, {"CNRCD2", "AU"}, {"ENGNAM", "AUSTRALIA"}}}});
  first.SetValue("SYCONTRSY", "NXTKEY", "CHN", 0);
  AnswerWith(first);
  AnswerWith(Packet({{"SYCNRDTAY", {{"CNRCOD", "CHN"}, {"CNRCD2", "CN"}, {"ENGNAM", "CHINA"}}}}));

  // Each entry maps CNRCD2 to ENGNAM.
  const QLProperty countries{{"AU", "AUSTRALIA"}, {"CN", "CHINA"}};
  EXPECT_EQ(Method().initCountry(), countries);
  ASSERT_EQ(fake_->calls.size(), 2u);
  EXPECT_EQ(fake_->calls[0].code, "SYCNRLST");
  // The first request carries no sections at all.
  EXPECT_EQ(SentBusiness(0).GetSectionNames(), QLStringVector{});
  EXPECT_EQ(SentBusiness(1).GetValue("SYCONTRSY", "NXTKEY"), "CHN");

  // Later calls, from any PublicMethod, are answered from the list.
  EXPECT_EQ(Method().initCountry(), countries);
  // No new call is made: the list is kept across PublicMethod instances.
  EXPECT_EQ(fake_->calls.size(), 2u);

  // The code map is a list of its own, from the same transaction.
  AnswerWith(Packet({{"SYCNRDTAY", {{"CNRCOD", "CHN"}, {"CNRCD2", "CN"}}}}));
  // CountryMap maps CNRCOD to CNRCD2 and makes its own call.
  EXPECT_EQ(Method().CountryMap(), (QLProperty{{"CHN", "CN"}}));
  AnswerWith(Packet({{"SYCCYDTAY", {{"CCYNBR", "10"}, {"CCYNAM", "人民币"}}}}));
  EXPECT_EQ(Method().initCurrency(), (QLProperty{{"10", "人民币"}}));
  EXPECT_EQ(fake_->calls.back().code, "SYCCYLST");

  // An empty answer is not kept: the next call asks again.
  PublicMethod::ClearReferenceMaps();
  AnswerWith(QLIniPlus());
  EXPECT_TRUE(Method().initCurrency().empty());
  AnswerWith(Packet({{"SYCCYDTAY", {{"CCYNBR", "10"}, {"CCYNAM", "人民币"}}}}));
  EXPECT_EQ(Method().initCurrency(), (QLProperty{{"10", "人民币"}}));
}

// The named field is read from the RETURN section. When that section holds ERRMSG, the message
// itself is raised, and out keeps "3" although the reply's CNT is 9.
TEST_F(BusinessTest, QuerySinglePropReadsReturnAndRaisesItsMessage) {
  AnswerWith(Packet({{"RETURN", {{"RESULT", "OK"}, {"CNT", "3"}}}}));
  QLString out;
  Method().QuerySingleProp("APQRYCNT", "APQRYCNTX", QLProperty{{"CLTNBR", "K100"}}, "CNT", out);
  EXPECT_EQ(out, "3");
  EXPECT_EQ(SentBusiness(0), Packet({{"APQRYCNTX", {{"CLTNBR", "K100"}}}}));

  AnswerWith(Packet({{"RETURN", {{"ERRMSG", "无权限"}, {"CNT", "9"}}}}));
  EXPECT_EQ(RaisedBy([&] { Method().QuerySingleProp("APQRYCNT", "APQRYCNTX", QLProperty(), "CNT", out); }),
            "无权限");
  EXPECT_EQ(out, "3");
}
