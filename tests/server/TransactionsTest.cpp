// Main paths and refusals of each transaction against the demo data.
#include "tests/server/ServerTestSupport.h"

namespace kvtest {
namespace {

// Adds nothing to ServerTest.
class TransactionsTest : public ServerTest {};

// One exchange and what its reply must hold: the result code, the number
// of records of a section, and key=value pairs of that section's record 0.
struct Exchange {
  // The case label shown through SCOPED_TRACE.
  const char* name;
  const char* usrnbr;
  const char* transaction;
  const char* request;  // line form
  const char* errcod;
  // A null section means only the result code is checked.
  const char* section;
  // The expected number of records in section.
  int records;
  // Expected values, read by GetValue with no index, which the comment above the struct names as
  // record 0.
  std::vector<std::pair<const char*, const char*>> first;
};

// Runs every exchange through call, which receives the transaction, the parsed packet and the
// operator number. ASSERT on the code returns from Check at the first wrong code, so later cases
// in that vector do not run. The failure message prints ERRDTL from SYCOMRETZ. When a section is
// named, its record count and each expected pair are then compared.
void Check(ServerTest* test, std::function<QLIniPlus(const std::string&, const QLIniPlus&, const std::string&)> call,
           const std::vector<Exchange>& cases) {
  for (const Exchange& c : cases) {
    SCOPED_TRACE(c.name);
    // In line form, each [SECTION] header is followed by one line per record, with fields joined
    // by " ;".
    QLIniPlus reply = call(c.transaction, Packet(c.request), c.usrnbr);
    ASSERT_EQ(Errcod(reply), c.errcod) << reply.GetValue("SYCOMRETZ", "ERRDTL");
    if (!c.section) continue;
    EXPECT_EQ(reply.GetRecordCount(c.section), c.records);
    for (const auto& [key, value] : c.first) EXPECT_EQ(reply.GetValue(c.section, key), value) << key;
  }
}

// Looks accounts up by full or short number, by part of a number with QRYFLG=Y, and with status,
// bank and sequence filters. A multi-currency account gives one record per sequence unless
// SHOWMUTIL=N. RETURN answers TRUE or FALSE for whether anything was found. APCURACC sums balances
// per branch and currency with ACTCNT as the number of accounts; no matching account gives no
// record rather than a zero.
TEST_F(TransactionsTest, AccountQueries) {
  std::vector<Exchange> cases = {
      {"account by number", "K100001", "ACQRYACT", "[ACQRYACTX]\nBACNBR=755912345610101\n", "0000000", "ACACTINFY", 1,
       {{"ACTNAM", "科维集团有限公司"}, {"CCYNBR", "10"}, {"AVLBAL", "12580000.00"}, {"BLGBNK", "QOR"},
        {"CLTNAM", "科维集团有限公司"}, {"ACTMNO", "75591001"}}},
      {"account by short number", "K100001", "ACQRYACT", "[ACQRYACTX]\nACTMNO=75591001\n", "0000000", "ACACTINFY", 1,
       {{"BACNBR", "755912345610101"}}},
      {"multi-currency account, both sequences", "K100001", "ACQRYACT", "[ACQRYACTX]\nBACNBR=755912345620101\n",
       "0000000", "ACACTINFY", 2, {{"ACTSEQ", "1"}, {"CCYNBR", "10"}}},
      {"first sequence only when several are not wanted", "K100001", "ACQRYACT",
       "[ACQRYACTX]\nBACNBR=755912345620101\n[ACINFO]\nSHOWMUTIL=N\n", "0000000", "ACACTINFY", 1, {{"ACTSEQ", "1"}}},
      {"answer for a common module", "K100001", "ACQRYACT", "[ACQRYACTX]\nBACNBR=755912345620101\n", "0000000",
       "RETURN", 1, {{"RESULT", "TRUE"}}},
      {"one sequence", "K100001", "ACQRYACT", "[ACQRYACTX]\nBACNBR=755912345620101 ;ACTSEQ=2\n", "0000000",
       "ACACTINFY", 1, {{"CCYNBR", "32"}}},
      {"status filter excludes the closed account", "K102001", "ACQRYACT",
       "[ACQRYACTX]\nBACNBR=10250000987654321 ;STSCOD=A\n", "0000000", "ACACTINFY", 0, {}},
      {"account name in part, bank type", "K102001", "ACQRYACT", "[ACQRYACTX]\nACTNAM=华东 ;BLGBNK=ZKC\n", "0000000",
       "ACACTINFY", 1, {{"BACNBR", "6008010000456"}}},
      {"account number in part with QRYFLG", "K100001", "ACQRYACT",
       "[ACQRYACTX]\nBACNBR=2345610 ;QRYFLG=Y\n[SYCOMSRCX]\nUSECOD=AP32\n", "0000000", "ACACTINFY", 1,
       {{"BACNBR", "755912345610101"}}},
      {"unknown account", "K100001", "ACQRYACT", "[ACQRYACTX]\nBACNBR=123456789\n", "0000000", "ACACTINFY", 0, {}},
      {"unknown account for a common module", "K100001", "ACQRYACT", "[ACQRYACTX]\nBACNBR=123456789\n", "0000000",
       "RETURN", 1, {{"RESULT", "FALSE"}}},
      {"full number from short number", "K101001", "ACBAIQUY", "[ACBAIQUYX]\nACTMNO=75591101 ;CHKAUT=0\n", "0000000",
       "ACBAIQUYZ", 1, {{"ACTNBR", "755912345710101"}}},
      {"full number needs a number", "K101001", "ACBAIQUY", "[ACBAIQUYX]\nCHKAUT=0\n", "SVREQ03", nullptr, 0, {}},
      {"account properties", "K100001", "ACBACBYI", "[ACBACBYIX]\nACTNBR=755912345630101\n", "0000000", "ACBACBYIZ",
       1, {{"SUPBAC", "755912345610101"}, {"BNKTYP", "QOR"}}},
      {"properties under the right upper account", "K100001", "ACBACBYI",
       "[ACBACBYIX]\nACTNBR=755912345630101 ;SUPBAC=755912345610101\n", "0000000", "ACBACBYIZ", 1, {}},
      {"properties under another upper account", "K100001", "ACBACBYI",
       "[ACBACBYIX]\nACTNBR=755912345630101 ;SUPBAC=999\n", "0000000", "ACBACBYIZ", 0, {}},
      {"balance of a branch and currency", "K100001", "APCURACC", "[APCURACCI]\nBRNNBR=0755 ;CCYNBR=35 ;ACCTYP=05\n",
       "0000000", "APCURACCO", 1, {{"AVLBAL", "120000.00"}, {"ACTCNT", "1"}}},
      {"balance summed over accounts", "K101001", "APCURACC", "[APCURACCI]\nBRNNBR=0020 ;CCYNBR=10\n", "0000000",
       "APCURACCO", 1, {{"AVLBAL", "5940000.00"}, {"ACTCNT", "3"}}},
      {"balance without accounts", "K101001", "APCURACC", "[APCURACCI]\nBRNNBR=0755 ;CCYNBR=10\n", "0000000",
       "APCURACCO", 0, {}},
      {"inner account", "K101001", "ACAMDQRY", "[ACAMDQRYX]\nACTNBR=9011000002\n[SYCOMSRCX]\nUSECOD=AP01\n", "0000000",
       "ACAMDQRYZ", 1, {{"ACTNAM", "科维华南费用内部户"}, {"CLTNAM", "科维华南贸易有限公司"}}},
      {"inner accounts by name in part", "K101001", "ACAMDQRY", "[ACAMDQRYX]\nACTNAM=华南 ;QRYFLG=Y\n", "0000000",
       "ACAMDQRYZ", 2, {{"ACTNBR", "9011000001"}}},
      {"account types", "K100001", "ACQRYATT", "[ACACTTYPZ]\nSTSCOD=A\n", "0000000", "ACACTTYPZ", 6,
       {{"TYPCOD", "01"}, {"TYPNAM", "基本存款账户"}}},
      {"agreements of an account", "K100001", "APQRYCNV", "[APQRYCNVX]\nACCNBR=755912345610101\n", "0000000",
       "APQRYCNVZ", 3, {{"CNVNBR", "CNV100001"}, {"ONELMT", "5000000.00"}, {"C_PTCTYP", "网银互联"}}},
      {"agreements of one bank", "K100001", "APQRYCNV", "[APQRYCNVX]\nACCNBR=755912345610101 ;BNKTYP=CCB\n",
       "0000000", "APQRYCNVZ", 1, {{"CNVNBR", "CNV100002"}}},
      {"agreements need the account", "K100001", "APQRYCNV", "[APQRYCNVX]\nBNKTYP=CCB\n", "SVREQ03", nullptr, 0, {}},
  };
  // The lambda adapts Call to Check's function type. Its generic auto& parameters bind to the
  // transaction, packet and operator that Check passes.
  Check(this, [this](auto& t, auto& p, auto& u) { return Call(t, p, u); }, cases);
}

// Customer and payee lookups. A CLTNBR given to CICLTLST is taken as a leading part, so K10 finds
// 3 customers. A payee saved by two customers of the group comes back once per customer. OTHQTY=B
// compares the account exactly, so a partial number finds nothing even with QRYFLG=Y.
TEST_F(TransactionsTest, CustomerAndPayeeQueries) {
  std::vector<Exchange> cases = {
      {"customer", "K100001", "CICLTINF", "[CICLTNBRY]\nCLTNBR=K102\n", "0000000", "CICLTINFY", 1,
       {{"CLTBNM", "科维华东"}, {"GRPNBR", "K100"}}},
      {"customer needs a number", "K100001", "CICLTINF", "[CICLTNBRY]\nCLTNBR=\n", "SVREQ03", nullptr, 0, {}},
      {"customer list of the head office", "K100002", "CICLTLST", "[CICLTLSTX]\nCLTTYP=C\n[SYCOMSRCX]\nUSECOD=AP14\n",
       "0000000", "CICLTLSTZ", 2, {{"CLTNBR", "K101"}}},
      {"customer list by leading part", "K100001", "CICLTLST", "[CICLTLSTX]\nCLTNBR=K10\n", "0000000", "CICLTLSTZ", 3,
       {}},
      {"payees of an account", "K100001", "CIOTHLS1",
       "[CIOTHLSTX]\nOTHACC=743562100001 ;OTHQTY=B\n[SYCOMSRCX]\nUSECOD=AP14\n", "0000000", "CICLTOTHY", 1,
       {{"OTHNAM", "广州南沙港务有限公司"}, {"BNKTYP", "BOC"}, {"BNKTYPNM", "中国银行"}, {"C_COPFLG", "对公"},
        {"BRDNBR", "104581000013"}}},
      {"a payee saved by two customers of the group", "K100001", "CIOTHLS1",
       "[CIOTHLSTX]\nOTHACC=6222020200112233 ;OTHQTY=B\n", "0000000", "CICLTOTHY", 2, {{"OTHCLT", "K100"}}},
      {"payees of one customer", "K100001", "CIOTHLS1", "[CIOTHLSTX]\nOTHACC=6222020200112233 ;OTHCLT=K101\n",
       "0000000", "CICLTOTHY", 1, {{"RMKINF", "同一收方也为集团保存"}}},
      {"payees by name in part", "K102001", "CIOTHLS1", "[CIOTHLSTX]\nOTHNAM=有限公司 ;QRYFLG=Y\n", "0000000",
       "CICLTOTHY", 3, {}},
      {"OTHQTY B matches exactly even with QRYFLG", "K100001", "CIOTHLS1",
       "[CIOTHLSTX]\nOTHACC=62220 ;OTHQTY=B ;QRYFLG=Y\n", "0000000", "CICLTOTHY", 0, {}},
  };
  Check(this, [this](auto& t, auto& p, auto& u) { return Call(t, p, u); }, cases);
}

// Empty results are success with zero records. A missing key field, such as PAMROT, the city for
// bank numbers or the branch name, gives SVREQ03. Province and city names with and without the
// suffix both give 2 bank-number records. PLCUIQRY without CLTNBR answers for the operator's own
// customer.
TEST_F(TransactionsTest, ReferenceQueries) {
  std::vector<Exchange> cases = {
      {"parameter group", "K100001", "SYPAMPRJ", "[SYPAMNBRY]\nPAMROT=APINPSUM ;PRJCOD=KV\n", "0000000", "SYPAMDTAY", 1,
       {{"PAMROT", "APINPSUM"}, {"PAMSUB", "SUM"}, {"PAMNAM", "9999"}}},
      {"unknown group", "K100001", "SYPAMPRJ", "[SYPAMNBRY]\nPAMROT=NOGROUP\n", "0000000", "SYPAMDTAY", 0, {}},
      {"group needs a name", "K100001", "SYPAMPRJ", "[SYPAMNBRY]\nPRJCOD=KV\n", "SVREQ03", nullptr, 0, {}},
      {"parameter list", "K100001", "DCQRYCPM", "[SYPAMLSTX]\nPAMROT=KPIBPBRD\n", "0000000", "SYMNUDSPZ", 5,
       {{"PAMSUB", "102"}, {"PAMNAM", "中国工商银行"}}},
      {"text of a code", "K100001", "SYTXTRTV", "[SYTXTCODY]\nTXTCOD=03 ;TXTTYP=USE\n", "0000000", "SYTXTDTAY", 1,
       {{"TXTDSP", "差旅费"}}},
      {"text of a branch", "K100001", "SYTXTRTV", "[SYTXTCODY]\nTXTCOD=08 ;TXTTYP=USE ;TXTBRN=0755\n", "0000000",
       "SYTXTDTAY", 1, {{"TXTDSP", "技术服务费"}}},
      {"unknown text", "K100001", "SYTXTRTV", "[SYTXTCODY]\nTXTCOD=99\n", "0000000", "SYTXTDTAY", 0, {}},
      {"usages", "K100001", "SYTXTLST", "[SYTXTCODY]\nTXTBRN=0020\n", "0000000", "SYTXTDTAY", 8,
       {{"TXTCOD", "01"}, {"TXTDSP", "货款"}}},
      {"summaries", "K100001", "SYTXTLST", "[SYTXTCODY]\nTXTTYP=ABS\n", "0000000", "SYTXTDTAY", 4, {}},
      {"approval flow", "K101001", "SYWKFRTV", "[SYWKFINQX]\nWKFNBR=WF101202\n", "0000000", "SYWKFINFY", 1,
       {{"WKFNAM", "华南对外支付审批流程"}}},
      {"bank numbers", "K100001", "APBNKPRM", "[APBNKPRMI]\nBNKTYP=ICB ;REVPRV=广东 ;REVCIT=深圳\n", "0000000",
       "APBNKPRMO", 2, {{"BNKPRM", "3600"}}},
      {"bank numbers, names with suffix", "K100001", "APBNKPRM",
       "[APBNKPRMI]\nBNKTYP=ICB ;REVPRV=广东省 ;REVCIT=广州市\n", "0000000", "APBNKPRMO", 2, {}},
      {"bank numbers of another city", "K100001", "APBNKPRM", "[APBNKPRMI]\nBNKTYP=CCB ;REVPRV=广东 ;REVCIT=广州\n",
       "0000000", "APBNKPRMO", 0, {}},
      {"bank numbers need the city", "K100001", "APBNKPRM", "[APBNKPRMI]\nBNKTYP=CCB ;REVPRV=广东\n", "SVREQ03",
       nullptr, 0, {}},
      {"branch by interbank number", "K100001", "SYBRAQRY", "[SYBRAQRYX]\nBRDNBR=102584000123\n", "0000000",
       "SYBRADTAY", 1, {{"BNKNBR", "ICB"}, {"PVCCOD", "440000"}, {"CTYCOD", "440300"}, {"SYBRDBNK", "工行深圳福田支行"}}},
      {"unknown interbank number", "K100001", "SYBRAQRY", "[SYBRAQRYX]\nBRDNBR=999999999999\n", "0000000", "SYBRADTAY",
       0, {}},
      {"branches by name in a city", "K100001", "SYBRAQRY", "[SYBRAQRYX]\nWHLNAM=深圳 ;CTYCOD=440300\n", "0000000",
       "SYBRADTAY", 8, {}},
      {"branch search needs a name", "K100001", "SYBRAQRY", "[SYBRAQRYX]\nCTYCOD=440300\n", "SVREQ03", nullptr, 0, {}},
      {"plan items of a customer", "K100001", "PLCUIQRY", "[PLCUIQRYI]\nCLTNBR=K100 ;ITMDIR=1\n", "0000000",
       "PLPLNPARY", 4, {{"ITMNBR", "1000"}, {"PLNNAM", "科维集团2026年度资金计划"}}},
      {"plan items of the own customer", "K102001", "PLCUIQRY", "[PLCUIQRYI]\nITMDIR=1\n", "0000000", "PLPLNPARY", 2,
       {{"ITMNAM", "原材料采购"}}},
      {"plans by type", "K100001", "PLINTQRY", "[PLPLNPARX]\nPLNTYP=1 ;TMPTYP=1\n", "0000000", "PLPLNPARY", 2,
       {{"PLNNBR", "PL202612K101"}, {"CLTNAM", "科维华南贸易有限公司"}}},
  };
  Check(this, [this](auto& t, auto& p, auto& u) { return Call(t, p, u); }, cases);
}

// Each case asks SYCLDNXT for the date CLDNXT steps away from CLDDAT, with CLDTYP CUT and CCYNBR
// 10 fixed. NXTTYP W counts working days, and a working weekend day counts as one; D counts
// calendar days. A zero count keeps a working day and moves a holiday forward to the next working
// day. The reply keeps the dashed or undashed form of the request.
TEST_F(TransactionsTest, BankCalendar) {
  struct Case {
    const char* name;
    const char* date;
    const char* count;
    const char* kind;
    const char* expected;
  } cases[] = {
      {"next working day over a weekend", "20261211", "1", "W", "20261214"},
      {"working days over the year-end holidays", "20261230", "2", "W", "20270105"},
      {"back over a weekend", "20261214", "-1", "W", "20261211"},
      {"a working weekend day counts", "20260926", "1", "W", "20260927"},
      {"zero on a holiday gives the next working day", "20261001", "0", "1", "20261008"},
      {"zero on a working day gives that day", "20261214", "0", "W", "20261214"},
      {"calendar days", "20261230", "3", "D", "20270102"},
      {"dashed form answers dashed", "2026-12-11", "1", "W", "2026-12-14"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QLIniPlus q;
    q.SetValue("SYCLDNXTX", "CLDDAT", c.date);
    q.SetValue("SYCLDNXTX", "CLDNXT", c.count);
    q.SetValue("SYCLDNXTX", "NXTTYP", c.kind);
    q.SetValue("SYCLDNXTX", "CLDTYP", "CUT");
    q.SetValue("SYCLDNXTX", "CCYNBR", "10");
    QLIniPlus reply = Call("SYCLDNXT", q);
    ASSERT_EQ(Errcod(reply), "0000000");
    EXPECT_EQ(reply.GetValue("SYCLDDTAY", "CLDDAT"), c.expected);
  }
  // *bad is the first character, so only the empty string expects SVREQ03. The bad month, the
  // impossible day and the word all get SVREQ06.
  for (const char* bad : {"20261301", "2026-02-30", "tomorrow", ""}) {
    SCOPED_TRACE(bad);
    QLIniPlus q;
    q.SetValue("SYCLDNXTX", "CLDDAT", bad);
    q.SetValue("SYCLDNXTX", "CLDNXT", "1");
    EXPECT_EQ(Errcod(Call("SYCLDNXT", q)), *bad ? "SVREQ06" : "SVREQ03");
  }
}

TEST_F(TransactionsTest, ControlInformationMergesFromGeneralToSpecific) {
  // Returns the APCTLINFZ records as a map from CTLNAM to CTLINF, and requires an APCTLDTLZ
  // section in every reply. A later record with a repeated CTLNAM overwrites an earlier one.
  auto controls = [&](const char* bank, const char* operation) {
    QLIniPlus q;
    q.SetValue("APGETCTLX", "BNKNBR", bank);
    q.SetValue("APGETCTLX", "OPRTYP", operation);
    QLIniPlus reply = Call("APGETCTL", q);
    EXPECT_EQ(Errcod(reply), "0000000");
    std::map<std::string, std::string> byName;
    for (const QLProperty& r : reply.GetSection("APCTLINFZ")) byName[r.GetValue("CTLNAM")] = r.GetValue("CTLINF");
    EXPECT_TRUE(reply.HasSection("APCTLDTLZ"));
    return byName;
  };
  // For operation 202, an entry of the bank itself, prefixed with the bank and a number, takes
  // precedence over the operation's general entry. General entries fill in the names the bank
  // leaves out. An unknown operation gives an empty map.
  auto qor = controls("QOR", "202");
  EXPECT_EQ(qor["CTYFLG"], "QOR,2,SHOW=Y;ENABLE=Y;REQUIRE=Y");  // the bank's own
  EXPECT_EQ(qor["REVTYP"], "SHOW=N");                            // the operation's, where the bank says nothing
  auto icb = controls("ICB", "202");
  EXPECT_EQ(icb["BRDNBR"], "ICB,1,SHOW=Y;ENABLE=Y;REQUIRE=Y;LENGTH=12");
  EXPECT_EQ(icb["CTYFLG"], "SHOW=Y;ENABLE=Y;REQUIRE=N");
  auto none = controls("QOR", "999");
  EXPECT_TRUE(none.empty());

  // APGETYBT for BOC operation 205 must return one DCSUMCTL record with MAXCNT 3000 and four
  // DCDTLCTL records, merged in the way the inline comment lists.
  QLIniPlus q;
  q.SetValue("APGETYBTX", "BNKNBR", "BOC");
  q.SetValue("APGETYBTX", "OPRTYP", "205");
  QLIniPlus ybt = Call("APGETYBT", q);
  ASSERT_EQ(ybt.GetRecordCount("DCSUMCTL"), 1);
  EXPECT_EQ(ybt.GetValue("DCSUMCTL", "MAXCNT"), "3000");
  EXPECT_EQ(ybt.GetRecordCount("DCDTLCTL"), 4);  // REVACC, REVNAM of BOC over the general ones, WAGMNY, CARDID
}

// A ten-record batch succeeds as a whole while each record gets its own ERRCOD in APPAYSAVZ. Only
// records 1, 3 and 7 succeed, giving 3 distinct BUSNBR values. Record 6's large amount gets
// APPSA85, and record 7, the same amount with SETNBR=1, is accepted. A zero amount or three
// decimals give SVBUS03, and a record without an account gives SVREQ03.
TEST_F(TransactionsTest, PaymentEntryChecksEachRecordAndStoresTheGoodOnes) {
  QLIniPlus batch = Packet(
      "[SYCOMSRCX]\nUSECOD=AP14\n"
      "[APPAYSAVX]\n"
      "RECNUM=1 ;CLTACC=755912345610101 ;TRSAMT=1500.5 ;REVACC=6222020200112233 ;REVNAM=深圳市华南贸易有限公司 ;C_PAYTYP=转账\n"
      "RECNUM=2 ;CLTACC=755912345610101 ;TRSAMT=0 ;REVACC=6222020200112233\n"
      "RECNUM=3 ;CLTACC=4000021209200123456 ;TRSAMT=000000000012340 ;REVACC=44201500100098765432\n"
      "RECNUM=4 ;CLTACC=6008010000123 ;TRSAMT=1.00 ;REVACC=1\n"
      "RECNUM=5 ;CLTACC=010912345910101 ;TRSAMT=1.00 ;REVACC=1\n"
      "RECNUM=6 ;CLTACC=755912345610101 ;TRSAMT=6000000.00 ;REVACC=6222020200112233\n"
      "RECNUM=7 ;CLTACC=755912345610101 ;TRSAMT=6000000.00 ;REVACC=6222020200112233 ;SETNBR=1\n"
      "RECNUM=8 ;CLTACC=755912345620101 ;ACTSEQ=2 ;CCYNBR=10 ;TRSAMT=5.00 ;REVACC=1\n"
      "RECNUM=9 ;TRSAMT=5.00 ;REVACC=1\n"
      "RECNUM=10 ;CLTACC=755912345610101 ;TRSAMT=1.234 ;REVACC=1\n");
  QLIniPlus reply = Call("APPAYSAV", batch);
  ASSERT_EQ(Errcod(reply), "0000000");
  std::map<std::string, std::string> result;
  std::set<std::string> numbers;
  for (const QLProperty& r : reply.GetSection("APPAYSAVZ")) {
    result[r.GetValue("RECNUM")] = r.GetValue("ERRCOD");
    if (!r.GetValue("BUSNBR").empty()) numbers.insert(r.GetValue("BUSNBR"));
  }
  // Records 4 and 5 show that a frozen account and another group's account both get SVBUS02;
  // record 8 gets the same code for a currency that belongs to another sequence.
  const std::map<std::string, std::string> expected = {
      {"1", "0000000"}, {"2", "SVBUS03"}, {"3", "0000000"}, {"4", "SVBUS02"},  // frozen account
      {"5", "SVBUS02"},                                                         // another group's account
      {"6", "APPSA85"}, {"7", "0000000"},                                       // confirmed large amount
      {"8", "SVBUS02"},                                                         // currency of another sequence
      {"9", "SVREQ03"}, {"10", "SVBUS03"}};
  EXPECT_EQ(result, expected);
  EXPECT_EQ(numbers.size(), 3u);
  for (const std::string& n : numbers) EXPECT_EQ(n.substr(0, 6), "261214");

  auto tx = store_->Begin(false);
  kvt::Rows stored = tx->Select(kvt::Table::Business, kvt::Filter().Eq("CLTACC", "4000021209200123456"));
  ASSERT_EQ(stored.size(), 1u);
  // The fifteen-digit TRSAMT 000000000012340 is read with its last two digits as decimals, so
  // 12340 becomes 123.40.
  EXPECT_EQ(stored[0].GetValue("TRSAMT"), "123.40");  // the fifteen-digit form read
  EXPECT_EQ(stored[0].GetValue("BUSSTA"), "AWAITING");
  EXPECT_EQ(stored[0].GetValue("USRNBR"), "K100001");
  EXPECT_EQ(stored[0].GetValue("CLTNBR"), "K100");
  // FIELDS holds an encoded record. Record 1 is found by its stored amount 1500.50, because 1500.5
  // is kept with two decimals.
  kvt::Row fields = kvt::DecodeRecord(
      tx->Select(kvt::Table::Business, kvt::Filter().Eq("TRSAMT", "1500.50"))[0].GetValue("FIELDS"));
  EXPECT_EQ(fields.GetValue("C_PAYTYP"), Utf8(u8"转账"));  // UTF-8 in the store, GBK on the wire
}

// APCKRPAY reports REPEAT for each record. Before anything is stored both records are new. After a
// payment of 88 to the same accounts is stored, the 88.00 record is a repeat and 89.00 is not, so
// 88 and 88.00 match. APPAYINFZ lists only the repeated record with its business number.
TEST_F(TransactionsTest, DuplicateCheckFindsStandingBusinessOfTheSameContent) {
  const char* payment =
      "[SYCOMSRCX]\nUSECOD=AP14\n[APPAYSAVX]\n"
      "RECNUM=1 ;CLTACC=755912345610101 ;TRSAMT=88.00 ;REVACC=6222020200112233\n"
      "RECNUM=2 ;CLTACC=755912345610101 ;TRSAMT=89.00 ;REVACC=6222020200112233\n";
  QLIniPlus before = Call("APCKRPAY", Packet(payment));
  ASSERT_EQ(Errcod(before), "0000000");
  EXPECT_EQ(before.GetValue("APCKRPAYZ", "REPEAT", 0), "FALSE");
  ASSERT_EQ(Errcod(Call("APPAYSAV", Packet("[SYCOMSRCX]\nUSECOD=AP14\n[APPAYSAVX]\n"
                                           "CLTACC=755912345610101 ;TRSAMT=88 ;REVACC=6222020200112233\n"))),
            "0000000");
  QLIniPlus after = Call("APCKRPAY", Packet(payment));
  EXPECT_EQ(after.GetValue("APCKRPAYZ", "REPEAT", 0), "TRUE");
  EXPECT_EQ(after.GetValue("APCKRPAYZ", "REPEAT", 1), "FALSE");
  ASSERT_EQ(after.GetRecordCount("APPAYINFZ"), 1);
  EXPECT_EQ(after.GetValue("APPAYINFZ", "RECNUM"), "1");
  EXPECT_EQ(after.GetValue("APPAYINFZ", "REQDAT"), "20261214");
  EXPECT_FALSE(after.GetValue("APPAYINFZ", "BUSNBR").empty());
  // The member's operator does not learn about the head office's business.
  QLIniPlus member = Call("APCKRPAY", Packet(payment), "K101001");
  EXPECT_EQ(member.GetValue("APCKRPAYZ", "REPEAT", 0), "FALSE");
}

// Saves a payment as K101001 and asks for a print stamp on it. PRTCNT is 1 for the request from
// K101002 and 2 for the next one from the head office. Operators of other customers and an unknown
// business number get SVBUS01.
TEST_F(TransactionsTest, PrintStampCountsPrintsOfVisibleBusinessOnly) {
  QLIniPlus saved = Call("APPAYSAV", Packet("[SYCOMSRCX]\nUSECOD=AP14\n[APPAYSAVX]\n"
                                            "CLTACC=755912345710101 ;TRSAMT=10 ;REVACC=1\n"),
                         "K101001");
  const std::string busnbr = saved.GetValue("APPAYSAVZ", "BUSNBR");
  ASSERT_FALSE(busnbr.empty());
  QLIniPlus stamp;
  stamp.SetValue("APFRNPRTI", "BUSNBR", busnbr);
  stamp.SetValue("APFRNPRTI", "TKTTYP", "3");
  EXPECT_EQ(Call("APFRNPRT", stamp, "K101002").GetValue("APFRNPRTZ", "PRTCNT"), "1");
  EXPECT_EQ(Call("APFRNPRT", stamp, "K100001").GetValue("APFRNPRTZ", "PRTCNT"), "2");  // the head office sees it
  EXPECT_EQ(Errcod(Call("APFRNPRT", stamp, "K102001")), "SVBUS01");                  // another member does not
  EXPECT_EQ(Errcod(Call("APFRNPRT", stamp, "K200001")), "SVBUS01");
  stamp.SetValue("APFRNPRTI", "BUSNBR", "000000000000");
  EXPECT_EQ(Errcod(Call("APFRNPRT", stamp)), "SVBUS01");
}

}  // namespace
}  // namespace kvtest
