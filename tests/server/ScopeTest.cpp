// A head office sees its members' data, a member only its own, and nobody
// outside the group sees any of it.
#include "tests/server/ServerTestSupport.h"

namespace kvtest {
namespace {

// Adds nothing to ServerTest; every test relies on Call's per-operator tokens.
class ScopeTest : public ServerTest {};

// Per data item: the query and the reply section that holds it.
struct Item {
  const char* name;
  // A four-character customer prefix, compared by Sees with the prefix of the operator's number.
  const char* owner;
  const char* transaction;
  const char* request;
  const char* section;
};

// Each request targets one record, so a non-empty reply section means the operator sees it. The
// two K200 items check data outside the group.
const Item kItems[] = {
    {"account", "K101", "ACQRYACT", "[ACQRYACTX]\nBACNBR=755912345710101\n", "ACACTINFY"},
    {"account by short number", "K101", "ACBAIQUY", "[ACBAIQUYX]\nACTMNO=75591101\n", "ACBAIQUYZ"},
    {"account properties", "K102", "ACBACBYI", "[ACBACBYIX]\nACTNBR=021912345810101\n", "ACBACBYIZ"},
    {"head office account", "K100", "ACQRYACT", "[ACQRYACTX]\nBACNBR=755912345610101\n", "ACACTINFY"},
    {"inner account", "K102", "ACAMDQRY", "[ACAMDQRYX]\nACTNBR=9021000001\n", "ACAMDQRYZ"},
    {"customer", "K101", "CICLTINF", "[CICLTNBRY]\nCLTNBR=K101\n", "CICLTINFY"},
    {"saved payee", "K102", "CIOTHLS1", "[CIOTHLSTX]\nOTHACC=6008010000789 ;OTHQTY=B\n", "CICLTOTHY"},
    {"agreement", "K101", "APQRYCNV", "[APQRYCNVX]\nACCNBR=755912345710101\n", "APQRYCNVZ"},
    {"approval flow", "K102", "SYWKFRTV", "[SYWKFINQX]\nWKFNBR=WF102202\n", "SYWKFINFY"},
    {"capital plan items", "K101", "PLCUIQRY", "[PLCUIQRYI]\nCLTNBR=K101 ;ITMDIR=1\n", "PLPLNPARY"},
    {"other group's account", "K200", "ACQRYACT", "[ACQRYACTX]\nBACNBR=010912345910101\n", "ACACTINFY"},
    {"other group's payee", "K200", "CIOTHLS1", "[CIOTHLSTX]\nOTHACC=0200001234567890123 ;OTHQTY=B\n", "CICLTOTHY"},
};

// The first four characters of an operator number name its customer, so K101001 becomes K101. Only
// K100 also sees K101 and K102. For example, K102002 asking about a K101 item gets false.
bool Sees(const std::string& usrnbr, const std::string& owner) {
  const std::string own = usrnbr.substr(0, 4);
  if (own == owner) return true;
  return own == "K100" && (owner == "K101" || owner == "K102");
}

TEST_F(ScopeTest, EachOperatorSeesExactlyItsGroupShare) {
  for (const char* usrnbr : {"K100001", "K101001", "K102002", "K200001"}) {
    for (const Item& item : kItems) {
      SCOPED_TRACE(std::string(usrnbr) + " / " + item.name);
      QLIniPlus reply = Call(item.transaction, Packet(item.request), usrnbr);
      // Hidden data is answered as an empty result, not as an error, so every call must succeed.
      ASSERT_EQ(Errcod(reply), "0000000");
      EXPECT_EQ(reply.GetRecordCount(item.section) > 0, Sees(usrnbr, item.owner));
    }
  }
}

// The owners are gathered into a set, so equality proves both that no foreign row appears and that
// each expected owner has at least one row.
TEST_F(ScopeTest, ListsHoldOnlyVisibleRows) {
  struct Case {
    const char* usrnbr;
    const char* transaction;
    const char* request;
    const char* section;
    const char* ownerKey;
    std::set<std::string> owners;
  } cases[] = {
      {"K100001", "CICLTLST", "[CICLTLSTX]\nCLTNBR=\n", "CICLTLSTZ", "CLTNBR", {"K100", "K101", "K102"}},
      {"K101001", "CICLTLST", "[CICLTLSTX]\nCLTNBR=\n", "CICLTLSTZ", "CLTNBR", {"K101"}},
      {"K200001", "CICLTLST", "[CICLTLSTX]\nCLTNBR=\n", "CICLTLSTZ", "CLTNBR", {"K200"}},
      {"K102001", "CIOTHLS1", "[CIOTHLSTX]\nOTHNAM=公司 ;QRYFLG=Y\n", "CICLTOTHY", "OTHCLT", {"K102"}},
      {"K100002", "ACAMDQRY", "[ACAMDQRYX]\nACTNAM=内部 ;QRYFLG=Y\n", "ACAMDQRYZ", "CLTNBR", {"K100", "K101", "K102"}},
      {"K100001", "PLINTQRY", "[PLPLNPARX]\nPLNTYP=3\n", "PLPLNPARY", "CLTNBR", {"K100"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.usrnbr) + " " + c.transaction);
    QLIniPlus reply = Call(c.transaction, Packet(c.request), c.usrnbr);
    std::set<std::string> owners;
    for (const QLProperty& r : reply.GetSection(c.section)) owners.insert(r.GetValue(c.ownerKey));
    EXPECT_EQ(owners, c.owners);
  }
}

TEST_F(ScopeTest, AMemberCannotPayFromAnotherMembersAccount) {
  const char* payment = "[SYCOMSRCX]\nUSECOD=AP14\n[APPAYSAVX]\nCLTACC=021912345810101 ;TRSAMT=1 ;REVACC=1\n";
  EXPECT_EQ(Call("APPAYSAV", Packet(payment), "K101001").GetValue("APPAYSAVZ", "ERRCOD"), "SVBUS02");
  QLIniPlus byHeadOffice = Call("APPAYSAV", Packet(payment), "K100001");
  EXPECT_EQ(byHeadOffice.GetValue("APPAYSAVZ", "ERRCOD"), "0000000");
  // The business belongs to the member whose account pays.
  auto tx = store_->Begin(false);
  kvt::Rows b = tx->Select(kvt::Table::Business, kvt::Filter().Eq("BUSNBR", byHeadOffice.GetValue("APPAYSAVZ", "BUSNBR")));
  ASSERT_EQ(b.size(), 1u);
  // The business is filed under the paying account's owner, not under the head office that entered
  // it.
  EXPECT_EQ(b[0].GetValue("CLTNBR"), "K102");
}

TEST_F(ScopeTest, AMemberLeavingTheGroupLeavesTheHeadOfficesView) {
  std::string query = "[ACQRYACTX]\nBACNBR=755912345710101\n";
  EXPECT_EQ(Call("ACQRYACT", Packet(query), "K100001").GetRecordCount("ACACTINFY"), 1);
  {
    auto tx = store_->Begin(true);
    // A direct store write while the server is running; the next call sees it without a restart.
    tx->Update(kvt::Table::Customer, kvt::Filter().Eq("CLTNBR", "K101"), kvt::Row{{"GRPNBR", "K101"}});
    tx->Commit();
  }
  EXPECT_EQ(Call("ACQRYACT", Packet(query), "K100001").GetRecordCount("ACACTINFY"), 0);
}

}  // namespace
}  // namespace kvtest

namespace kvtest {
namespace {

class AccessLogTest : public ServerTest {
 protected:
  // Only the access log is switched on; everything else comes from ServerTest::Config.
  kvt::ServerConfig Config() override {
    kvt::ServerConfig config = ServerTest::Config();
    config.accessLog = true;
    return config;
  }
};

TEST_F(AccessLogTest, RefusedRequestsNameTheOperatorOfAValidToken) {
  const std::string token = Token("K101001");
  QLIniPlus probe = Packet("[ACBNKQYRX]\nBACNBR=021912345810101\n");  // K102's account
  QLIniPlus central = Packet("[SYCOMSRCX]\nUSECOD=AP19\n[CICLTLSTX]\nCLTNBR=\n");
  QLIniPlus login = Packet("[SYUSRLGNX]\nUSRNBR=K100002 ;USRPWD=wrong\n");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Errcod(Client().Send("ACBNKQYR", probe, token)), "SVBUS02");
  EXPECT_EQ(Errcod(Client().Send("CICLTLST", central, token)), "SVAUT01");
  EXPECT_EQ(Errcod(Client().Send("SYUSRLGN", login)), "SVLGN01");
  // A token that was never issued names no operator, and the log line shows "-".
  EXPECT_EQ(Errcod(Client().Send("SYCNRLST", QLIniPlus(), "never-issued")), "SVSSN01");
  const std::string log = ::testing::internal::GetCapturedStderr();
  // Each line starts with the transaction, the operator and the code, followed by a space. The
  // login line takes its operator from the request, since that call had no token.
  EXPECT_NE(log.find("ACBNKQYR K101001 SVBUS02 "), std::string::npos) << log;
  EXPECT_NE(log.find("CICLTLST K101001 SVAUT01 "), std::string::npos) << log;
  EXPECT_NE(log.find("SYUSRLGN K100002 SVLGN01 "), std::string::npos) << log;
  EXPECT_NE(log.find("SYCNRLST - SVSSN01 "), std::string::npos) << log;
  EXPECT_NE(log.find("127.0.0.1"), std::string::npos) << log;
  // Never a password or a token.
  EXPECT_EQ(log.find("wrong"), std::string::npos);
  EXPECT_EQ(log.find(token), std::string::npos);
}

}  // namespace
}  // namespace kvtest
