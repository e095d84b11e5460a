// Centralised payment as the server enforces it: who may enter one for
// which customer, what an application may name, who sees and decides
// applications, and one decision per application even when two come at once.
#include <set>
#include <thread>

#include "tests/server/ServerTestSupport.h"

namespace kvtest {
namespace {

// Fixture whose helpers each send one centralised-payment request through Call as a chosen
// operator, plus a direct store read of an application's state. The tests chain them as entry,
// then a pass or a refusal.
class CentralTest : public ServerTest {
 protected:
  // "APCENOPR" of one payment for `cltnbr`, with further "KEY=value" pairs.
  QLIniPlus Enter(const std::string& usrnbr, const std::string& cltnbr, const std::string& extra = "",
                  const std::string& amount = "120.00") {
    // `extra` is appended inside the same APPAYSAVX record as the fixed pairs, so it must begin
    // with " ;", as every caller's does (for example " ;INNACC=9011000001"). The payee account,
    // name, purpose and CCYNBR=10 are the same for every entry.
    return Call("APCENOPR",
                Packet("[SYCOMSRCX]\nUSECOD=AP19\n[APPAYSAVX]\nCLTNBR=" + cltnbr + " ;CCYNBR=10 ;TRSAMT=" + amount +
                       " ;REVACC=6222020200112233 ;REVNAM=深圳市华南贸易有限公司 ;TRSUSE=货款" + extra + "\n"),
                usrnbr);
  }

  // Enters a payment, expects the reply's code to be 0000000 and returns its BUSNBR. EXPECT_EQ
  // records a failure without stopping, so the caller still gets whatever BUSNBR the reply held.
  std::string Applied(const std::string& usrnbr, const std::string& cltnbr, const std::string& amount = "120.00") {
    QLIniPlus reply = Enter(usrnbr, cltnbr, "", amount);
    // Streaming ERRMSG puts the server's own text in the failure message.
    EXPECT_EQ(Errcod(reply), "0000000") << reply.GetValue("SYCOMRETZ", "ERRMSG");
    return reply.GetValue("APPAYSAVZ", "BUSNBR");
  }

  // Passes one application and names the paying account. By default it uses the account and
  // operator that the later tests treat as valid.
  QLIniPlus Pass(const std::string& busnbr, const std::string& account = "755912345610101",
                 const std::string& usrnbr = "K100001") {
    // RECNUM=1 and OPRMOD=3 are sent unchanged on every pass made here.
    return Call("APNETCFM", Packet("[APPAYSAVX]\nRECNUM=1 ;BUSNBR=" + busnbr + " ;CLTACC=" + account + " ;OPRMOD=3\n"),
                usrnbr);
  }

  // The reason travels as CACRSN. The tests also send a single space here to check that a blank
  // reason is rejected.
  QLIniPlus Refuse(const std::string& busnbr, const std::string& reason = "无预算", const std::string& usrnbr = "K100001") {
    return Call("APNETREJ", Packet("[APNETREJX]\nBUSNBR=" + busnbr + " ;CACRSN=" + reason + "\n"), usrnbr);
  }

  // Reads BUSSTA directly from the store in a read-only transaction, so the answer does not depend
  // on what any operator may see. An unknown number gives an empty string, and only the first
  // matching row is read.
  std::string State(const std::string& busnbr) {
    auto tx = store_->Begin(false);
    kvt::Rows rows = tx->Select(kvt::Table::Business, kvt::Filter().Eq("BUSNBR", busnbr));
    return rows.empty() ? std::string() : std::string(rows[0].GetValue("BUSSTA"));
  }
};

// The case labels give the roles: K100001 enters as head office, K102001 as a member, and K101001
// as a member without the centralised right.
TEST_F(CentralTest, EntryIsLimitedToTheCustomersTheOperatorActsFor) {
  struct Case {
    const char* label;
    const char* usrnbr;
    const char* cltnbr;
    const char* extra;
    const char* errcod;
  } cases[] = {
      {"head office for its member", "K100001", "K101", "", "0000000"},
      {"head office for itself", "K100001", "K100", "", "0000000"},
      {"head office for another group's customer", "K100001", "K200", "", "SVAUT02"},
      {"head office for no customer", "K100001", "K999", "", "SVAUT02"},
      {"member for itself", "K102001", "K102", "", "0000000"},
      {"member for another member", "K102001", "K101", "", "SVAUT02"},
      {"member for its head office", "K102001", "K100", "", "SVAUT02"},
      {"member for another group's customer", "K102001", "K200", "", "SVAUT02"},
      {"member without the centralised right", "K101001", "K101", "", "SVAUT01"},
      {"the member's own inner account", "K100001", "K101", " ;INNACC=9011000001", "0000000"},
      {"another customer's inner account", "K100001", "K101", " ;INNACC=9021000001", "SVBUS02"},
      {"a usable plan item", "K100001", "K101", " ;PLNNBR=PL202612K101 ;ITMNBR=1001", "0000000"},
      {"another customer's plan", "K100001", "K101", " ;PLNNBR=PL202612K102 ;ITMNBR=1001", "SVREQ06"},
      {"an item that is not of the last level", "K100001", "K100", " ;PLNNBR=PL2026K100 ;ITMNBR=1000", "SVREQ06"},
      {"an item of no valid quality", "K100001", "K100", " ;PLNNBR=PL2026K100 ;ITMNBR=1003", "SVREQ06"},
  };
  // All cases share one store, so the accepted entries pile up. The count check below relies on
  // exactly five rows of the table expecting 0000000.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    QLIniPlus reply = Enter(c.usrnbr, c.cltnbr, c.extra);
    EXPECT_EQ(Errcod(reply), c.errcod) << reply.GetValue("SYCOMRETZ", "ERRMSG");
    // An accepted entry must be stored as APPLIED. A rejected one must come back without a
    // business number.
    if (std::string(c.errcod) == "0000000")
      EXPECT_EQ(State(reply.GetValue("APPAYSAVZ", "BUSNBR")), "APPLIED");
    else
      EXPECT_TRUE(reply.GetValue("APPAYSAVZ", "BUSNBR").empty());
  }
  // Nothing but the accepted entries was stored.
  EXPECT_EQ(store_->Begin(false)->Count(kvt::Table::Business, kvt::Filter()), 5);

  // A large amount waits for the operator's confirmation.
  QLIniPlus warned = Enter("K100001", "K101", "", "6000000.00");
  // At 6000000.00 the outer code is not checked. The per-record ERRCOD APPSA85 is returned and no
  // business number is given, so nothing is stored yet.
  EXPECT_EQ(warned.GetValue("APPAYSAVZ", "ERRCOD"), "APPSA85");
  EXPECT_TRUE(warned.GetValue("APPAYSAVZ", "BUSNBR").empty());
  // The same request with SETNBR=1 added goes through.
  QLIniPlus confirmed = Enter("K100001", "K101", " ;SETNBR=1", "6000000.00");
  EXPECT_EQ(confirmed.GetValue("APPAYSAVZ", "ERRCOD"), "0000000");
  // 6 is the five accepted cases plus this confirmed entry; the warned attempt added no row.
  EXPECT_EQ(store_->Begin(false)->Count(kvt::Table::Business, kvt::Filter()), 6);
}

// fromMember is entered by member K102001 for itself. forMember is entered by head office for
// customer K101.
TEST_F(CentralTest, MembersSeeTheirOwnApplicationsAndOnlyTheHeadOfficeDecides) {
  const std::string fromMember = Applied("K102001", "K102");
  const std::string forMember = Applied("K100001", "K101");
  // Collects the BUSNBR of every APPAYINFZ record that APNETQRY returns to the operator. A set is
  // used, so order and repeats do not matter.
  auto listed = [&](const std::string& usrnbr) {
    std::set<std::string> numbers;
    for (const QLProperty& r : Call("APNETQRY", Packet("[APNETQRYX]\nDATTYP=1\n"), usrnbr).GetSection("APPAYINFZ"))
      numbers.insert(r.GetValue("BUSNBR"));
    return numbers;
  };
  // Head office sees both applications and K102001 sees only its own. K101001 sees the one entered
  // for its customer, although its own entry was refused with SVAUT01. K200001 sees none.
  EXPECT_EQ(listed("K100001"), (std::set<std::string>{fromMember, forMember}));
  EXPECT_EQ(listed("K102001"), (std::set<std::string>{fromMember}));
  EXPECT_EQ(listed("K101001"), (std::set<std::string>{forMember}));
  EXPECT_TRUE(listed("K200001").empty());

  // A member decides nothing, not even on its own application.
  EXPECT_EQ(Errcod(Refuse(fromMember, "x", "K102001")), "SVAUT02");
  // This pass names the account that later succeeds, so the SVAUT02 comes from the operator and
  // not from the payer.
  EXPECT_EQ(Errcod(Pass(fromMember, "021912345810101", "K102001")), "SVAUT02");
  EXPECT_EQ(State(fromMember), "APPLIED");

  // The payer must be an account in use of the application's currency.
  struct Case {
    const char* label;
    const char* account;
    const char* errcod;
  } cases[] = {
      {"an unknown account", "999999999", "SVBUS02"},
      {"a frozen account", "6008010000123", "SVBUS02"},
      {"an account of another currency", "743562187655", "SVBUS02"},
  };
  // The reply's outer code stays 0000000 while APPAYSAVZ carries SVBUS02. A rejected payer is
  // therefore reported inside a successful reply, and the state does not move.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    QLIniPlus reply = Pass(fromMember, c.account);
    EXPECT_EQ(Errcod(reply), "0000000");
    EXPECT_EQ(reply.GetValue("APPAYSAVZ", "ERRCOD"), c.errcod);
    EXPECT_EQ(State(fromMember), "APPLIED");
  }

  // Passed, it waits for approval, keeps the payer, and the one who entered
  // it cannot approve it.
  QLIniPlus passed = Pass(fromMember, "021912345810101");
  // ASSERT, because the state and approval checks below only make sense after this pass.
  ASSERT_EQ(passed.GetValue("APPAYSAVZ", "ERRCOD"), "0000000") << passed.GetValue("APPAYSAVZ", "ERRMSG");
  EXPECT_EQ(State(fromMember), "AWAITING");
  // A different operator, K100002, lists the pending approvals. The one record must carry the
  // payer chosen at the pass and the 120.00 entered earlier.
  QLIniPlus pending = Call("APAUTQRY", Packet("[APAUTQRYX]\nDATTYP=1\n"), "K100002");
  ASSERT_EQ(pending.GetRecordCount("APPAYINFZ"), 1);
  EXPECT_EQ(pending.GetValue("APPAYINFZ", "CLTACC"), "021912345810101");
  EXPECT_EQ(pending.GetValue("APPAYINFZ", "TRSAMT"), "120.00");

  // A refusal needs a reason, and ends the application.
  EXPECT_EQ(Errcod(Refuse(forMember, " ")), "SVREQ03");
  EXPECT_EQ(Errcod(Refuse(forMember)), "0000000");
  EXPECT_EQ(State(forMember), "REFUSED");
  // After the refusal, both a second refusal and a pass give SVBUS04. The refusal reports it as
  // the reply's code, while the pass reports it in APPAYSAVZ.
  EXPECT_EQ(Errcod(Refuse(forMember)), "SVBUS04");
  EXPECT_EQ(Pass(forMember).GetValue("APPAYSAVZ", "ERRCOD"), "SVBUS04");
}

// Six rounds. Each enters a new application with its own amount (100.00 up to 105.00) and then
// races a pass against a refusal on it.
TEST_F(CentralTest, PassAndRefuseAtOnceGiveOneDecision) {
  Token("K100001");
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    const std::string busnbr = Applied("K100001", "K101", std::to_string(100 + round) + ".00");
    // Both threads send with this one token, so the race is between two requests of the same
    // operator.
    const std::string token = Token("K100001");
    std::string codes[2];
    std::thread deciders[2];
    for (int i = 0; i < 2; ++i)
      deciders[i] = std::thread([&, i] {
        // Each thread opens its own client, so the two decisions travel on separate connections at
        // the same time.
        TreasuryClientForTest client(server_->Port());
        if (i == 0)
          codes[i] = client
                         .Send("APNETCFM",
                               Packet("[APPAYSAVX]\nBUSNBR=" + busnbr + " ;CLTACC=755912345610101 ;OPRMOD=3\n"), token)
                         .GetValue("APPAYSAVZ", "ERRCOD");
        else
          codes[i] = Errcod(client.Send("APNETREJ", Packet("[APNETREJX]\nBUSNBR=" + busnbr + " ;CACRSN=x\n"), token));
      });
    for (std::thread& t : deciders) t.join();
    // Exactly one decision takes effect: one code is 0000000 and the other SVBUS04, in either
    // order.
    EXPECT_EQ((std::multiset<std::string>{codes[0], codes[1]}), (std::multiset<std::string>{"0000000", "SVBUS04"}));
    const std::string state = State(busnbr);
    // If thread 0's pass won, the state is AWAITING; otherwise the refusal won and it is REFUSED.
    EXPECT_EQ(state, codes[0] == "0000000" ? "AWAITING" : "REFUSED");
  }
}

// Head office asks for customer K101's plans on 20261214. The query returns two PLPLNINFY records,
// the first for PL202612K101 with the customer's name, and at least one PLFUNTYPO record.
TEST_F(CentralTest, CustomerPlansHoldTheItemsOfTheVisibleCustomersPlans) {
  QLIniPlus reply =
      Call("PLCUSQRY", Packet("[PLPLNINQX]\nPLNTYP=1 ;CLTNBR=K101 ;BGNDAT=20261214 ;ENDDAT=20261214\n"), "K100001");
  ASSERT_EQ(Errcod(reply), "0000000");
  ASSERT_EQ(reply.GetRecordCount("PLPLNINFY"), 2);
  EXPECT_EQ(reply.GetValue("PLPLNINFY", "PLNNBR"), "PL202612K101");
  EXPECT_EQ(reply.GetValue("PLPLNINFY", "CLTNAM"), "科维华南贸易有限公司");
  EXPECT_GT(reply.GetRecordCount("PLFUNTYPO"), 0);
  // A plan that has ended, and a customer the operator does not see.
  EXPECT_EQ(Call("PLCUSQRY", Packet("[PLPLNINQX]\nCLTNBR=K101 ;BGNDAT=20270101 ;ENDDAT=20270101\n"), "K100001")
                .GetRecordCount("PLPLNINFY"),
            0);
  // K102001 gets no plan of K101, just as a member's entry for another member is refused with
  // SVAUT02.
  EXPECT_EQ(Call("PLCUSQRY", Packet("[PLPLNINQX]\nCLTNBR=K101\n"), "K102001").GetRecordCount("PLPLNINFY"), 0);
}

}  // namespace
}  // namespace kvtest
