// Approval as the server enforces it, and the life of a business from entry
// through approval to the demo bank.
#include <set>
#include <thread>

#include "server/BankLink.h"
#include "tests/server/ServerTestSupport.h"

namespace kvtest {
namespace {

// Head office account that takes direct-link submission, and one that does not.
constexpr const char* kDirectAccount = "755912345610101";
// An account that is not on the direct link: an approved business on it waits for its printed
// voucher instead of going to the bank.
constexpr const char* kManualAccount = "10290000123456789";
constexpr const char* kClosedPayee = "6222020200998877";  // listed closed by the demo bank

// A valid payment from the direct-link account. Tests change single fields with designated
// initialisers.
struct Payment {
  std::string cltacc = kDirectAccount;
  std::string revacc = "6222020200112233";
  std::string revnam = "深圳市华南贸易有限公司";
  std::string amount = "50000.00";
  std::string extra;  // further "KEY=value" pairs of the record
};

// K100001 enters payments for the head office, and K100002 and K100003 approve them. K101xxx
// operators belong to a member company and K200xxx operators to another company.
class ApprovalTest : public ServerTest {
 protected:
  // Enters one payment and returns its business number.
  std::string Enter(const std::string& usrnbr, const Payment& p, const std::string& usecod = "AP14") {
    // Records hold "KEY=value" pairs separated by " ;". `extra` is appended as it stands, so it
    // must begin with " ;".
    QLIniPlus reply = Call("APPAYSAV", Packet("[SYCOMSRCX]\nUSECOD=" + usecod + "\n[APPAYSAVX]\nCLTACC=" + p.cltacc +
                                              " ;REVACC=" + p.revacc + " ;REVNAM=" + p.revnam +
                                              " ;TRSAMT=" + p.amount + " ;TRSUSE=货款" + p.extra + "\n"),
                           usrnbr);
    // EXPECT rather than ASSERT: a failed entry is reported and the empty business number is still
    // returned.
    EXPECT_EQ(reply.GetValue("APPAYSAVZ", "ERRCOD"), "0000000") << reply.GetValue("APPAYSAVZ", "ERRMSG");
    return reply.GetValue("APPAYSAVZ", "BUSNBR");
  }

  // The decision on one business; returns the per-business result record.
  QLProperty Decide(const std::string& usrnbr, const std::string& busnbr, const std::string& prcflg = "Y",
                    const std::string& opinion = "同意") {
    // A refusal of one business leaves the top-level ERRCOD at "0000000". Its code and message
    // arrive in that business's APOPTCHKZ record, which is the one returned.
    QLIniPlus reply = Call("APOPTCHK", DecisionPacket(busnbr, prcflg, opinion), usrnbr);
    EXPECT_EQ(Errcod(reply), "0000000") << reply.GetValue("SYCOMRETZ", "ERRDTL");
    QLProperty r;
    reply.GetRecord("APOPTCHKZ", 0, r);
    return r;
  }

  // Static, so that the threads in TwoApproversAtOnceGiveOneDecision can build the same packet and
  // send it through their own clients.
  static QLIniPlus DecisionPacket(const std::string& busnbr, const std::string& prcflg, const std::string& opinion) {
    return Packet("[APOPTCHKX]\nBUSNBR=" + busnbr + " ;OPRTYP=202 ;BUSTYP= ;CACRSN=" + opinion +
                  " ;PRCFLG=" + prcflg + "\n");
  }

  // The stored business as the store holds it.
  kvt::Row Stored(const std::string& busnbr) {
    auto tx = store_->Begin(false);
    kvt::Rows rows = tx->Select(kvt::Table::Business, kvt::Filter().Eq("BUSNBR", busnbr));
    // An unknown business number gives a default Row rather than an error.
    return rows.empty() ? kvt::Row() : rows[0];
  }

  QLIniPlus Pending(const std::string& usrnbr, const std::string& criteria = "") {
    // Date type 1 is always sent. `criteria` is appended to the record and must start with " ;".
    return Call("APAUTQRY", Packet("[APAUTQRYX]\nDATTYP=1" + criteria + "\n"), usrnbr);
  }

  // Returns `key` from every record of `section`, in reply order. The tests compare whole
  // sequences, so order counts.
  std::vector<std::string> Column(const QLIniPlus& reply, const std::string& section, const std::string& key) {
    std::vector<std::string> out;
    for (const QLProperty& r : reply.GetSection(section)) out.push_back(r.GetValue(key));
    return out;
  }
};

TEST_F(ApprovalTest, RefusalsPerBusiness) {
  const std::string own = Enter("K100001", Payment{});
  // Entered by an approver, so that K100001, who holds only entry rights, can be tested as its
  // approver.
  const std::string byApprover = Enter("K100002", Payment{.amount = "100.00"});
  // Entered by the head office for a member under a centralised right, which
  // the member's approver does not hold.
  const std::string centralised = Enter("K100001", Payment{.cltacc = "755912345710101", .amount = "200.00"}, "AP19");
  const std::string decided = Enter("K100001", Payment{.amount = "300.00"});
  const std::string refused = Enter("K100001", Payment{.amount = "400.00"});
  const std::string twoSteps = Enter("K100001", Payment{.amount = "2000000.00"});  // above the flow's limit
  const std::string members = Enter("K101001", Payment{.cltacc = "755912345710101", .amount = "500.00"});
  // After these three decisions, `decided` is approved, `refused` is refused, and `twoSteps` has
  // passed its first step ("PP") with K100002.
  ASSERT_EQ(Decide("K100002", decided)["ERRCOD"], "0000000");
  ASSERT_EQ(Decide("K100002", refused, "N", "用途不明")["ERRCOD"], "0000000");
  ASSERT_EQ(Decide("K100002", twoSteps)["OPTSTU"], "PP");

  struct Case {
    const char* name;
    const char* usrnbr;
    std::string busnbr;
    const char* prcflg;
    const char* errcod;
  };
  // The cases run in order against shared state. `own` must survive every case before the last
  // two, because each of them is refused. "the approver of the earlier step" must fail before
  // K100003 completes `twoSteps`.
  const std::vector<Case> cases = {
      {"maker approving", "K100001", own, "Y", "SVBUS05"},
      {"maker refusing", "K100001", own, "N", "SVBUS05"},
      {"another company's approver", "K200002", own, "Y", "SVBUS01"},
      {"a member's approver on the head office's business", "K101002", own, "Y", "SVBUS01"},
      {"an entry operator has no approval right", "K100001", byApprover, "Y", "SVAUT03"},
      {"approver without the business's usage code", "K101002", centralised, "Y", "SVAUT03"},
      {"a business already decided", "K100003", decided, "Y", "SVBUS04"},
      {"a refused one approved again", "K100003", refused, "Y", "SVBUS04"},
      {"a refused one refused again", "K100002", refused, "N", "SVBUS04"},
      {"the approver of the earlier step", "K100002", twoSteps, "Y", "SVBUS06"},
      {"unknown business", "K100002", "261214999999", "Y", "SVBUS01"},
      {"neither approve nor refuse", "K100003", own, "X", "SVREQ06"},
      {"the second step by another approver", "K100003", twoSteps, "Y", "0000000"},
      {"the head office approves a member's business", "K100002", members, "Y", "0000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QLProperty r = Decide(c.usrnbr, c.busnbr, c.prcflg);
    EXPECT_EQ(r["ERRCOD"], c.errcod) << r["ERRMSG"];
    // Every refusal must come with a message.
    if (std::string(c.errcod) != "0000000") EXPECT_FALSE(r["ERRMSG"].empty());
  }
  // Nothing in the loop moved `own`. `twoSteps` has both approvers in APRUSR, each closed by '|',
  // and it has already reached SUCCEEDED because this configuration has no bank delay, unlike
  // DelayedBankTest.
  EXPECT_EQ(Stored(own).GetValue("BUSSTA"), "AWAITING");
  EXPECT_EQ(Stored(refused).GetValue("BUSSTA"), "REFUSED");
  EXPECT_EQ(Stored(twoSteps).GetValue("BUSSTA"), "SUCCEEDED");
  EXPECT_EQ(Stored(twoSteps).GetValue("APRUSR"), "|K100002|K100003|");
}

TEST_F(ApprovalTest, OneRequestDecidesSeveralEachWithItsResult) {
  const std::string a = Enter("K100001", Payment{.amount = "10.00"});
  const std::string b = Enter("K100001", Payment{.amount = "20.00"});
  // Three records in one section give three results in the same order. The third repeats `a`,
  // which the first record has already approved.
  QLIniPlus reply = Call("APOPTCHK",
                         Packet("[APOPTCHKX]\nBUSNBR=" + a + " ;PRCFLG=Y ;CACRSN=同意\nBUSNBR=" + b +
                                " ;PRCFLG=N ;CACRSN=重复\nBUSNBR=" + a + " ;PRCFLG=Y ;CACRSN=再次\n"),
                         "K100002");
  ASSERT_EQ(Errcod(reply), "0000000");
  // Within one request, the result of the first record is in force when the third is decided, so
  // the repeat gets SVBUS04 and an empty OPTSTU.
  EXPECT_EQ(Column(reply, "APOPTCHKZ", "ERRCOD"), (std::vector<std::string>{"0000000", "0000000", "SVBUS04"}));
  EXPECT_EQ(Column(reply, "APOPTCHKZ", "OPTSTU"), (std::vector<std::string>{"FS", "RF", ""}));
  // A decision section with no record fails the whole request.
  EXPECT_EQ(Errcod(Call("APOPTCHK", Packet("[APOPTCHKX]\n"), "K100002")), "SVREQ03");
  // An opinion longer than 30 Chinese characters (60 GBK bytes) is refused for its business.
  const std::string c = Enter("K100001", Payment{.amount = "30.00"});
  // 61 single-byte characters exceed the 60-byte limit. The business is refused the decision and
  // stays AWAITING.
  EXPECT_EQ(Decide("K100002", c, "Y", std::string(61, 'x'))["ERRCOD"], "SVREQ06");
  EXPECT_EQ(Stored(c).GetValue("BUSSTA"), "AWAITING");
}

// Two approvers race to decide the same business, and exactly one must win. Five rounds make an
// interleaving that gives two decisions more likely to show up.
TEST_F(ApprovalTest, TwoApproversAtOnceGiveOneDecision) {
  for (int round = 0; round < 5; ++round) {
    const std::string busnbr = Enter("K100001", Payment{.amount = std::to_string(100 + round) + ".00"});
    // Tokens are fetched before the threads start, so that the two requests are sent as close
    // together as possible.
    const std::string t2 = Token("K100002"), t3 = Token("K100003");
    std::string codes[2];
    std::thread threads[2];
    for (int i = 0; i < 2; ++i)
      threads[i] = std::thread([&, i] {
        TreasuryClientForTest client(server_->Port());
        QLIniPlus reply = client.Send("APOPTCHK", DecisionPacket(busnbr, "Y", "同意"), i == 0 ? t2 : t3);
        codes[i] = reply.GetValue("APOPTCHKZ", "ERRCOD");
      });
    for (std::thread& t : threads) t.join();
    std::multiset<std::string> got{codes[0], codes[1]};
    EXPECT_EQ(got, (std::multiset<std::string>{"0000000", "SVBUS04"})) << "round " << round;
    auto tx = store_->Begin(false);
    // One APPROVE event and one RESULT event show that the losing request left no second decision
    // and no second bank result behind.
    EXPECT_EQ(tx->Count(kvt::Table::BusinessEvent, kvt::Filter().Eq("BUSNBR", busnbr).Eq("ACTION", "APPROVE")), 1);
    EXPECT_EQ(tx->Count(kvt::Table::BusinessEvent, kvt::Filter().Eq("BUSNBR", busnbr).Eq("ACTION", "RESULT")), 1);
  }
}

TEST_F(ApprovalTest, RetriedDecisionGivesTheFirstReply) {
  const std::string busnbr = Enter("K100001", Payment{});
  const std::string token = Token("K100002");
  // The last argument is the request key. Sending the same key again must replay the stored reply
  // byte for byte.
  QLIniPlus first = Client().Send("APOPTCHK", DecisionPacket(busnbr, "Y", "同意"), token, "approve-1");
  const std::string firstBody = Client().LastBody();
  ASSERT_EQ(first.GetValue("APOPTCHKZ", "ERRCOD"), "0000000");
  QLIniPlus again = Client().Send("APOPTCHK", DecisionPacket(busnbr, "Y", "同意"), token, "approve-1");
  EXPECT_EQ(Client().LastBody(), firstBody);
  // A new request is a new decision, which the business no longer allows.
  QLIniPlus other = Client().Send("APOPTCHK", DecisionPacket(busnbr, "Y", "同意"), token, "approve-2");
  EXPECT_EQ(other.GetValue("APOPTCHKZ", "ERRCOD"), "SVBUS04");
  auto tx = store_->Begin(false);
  // The replayed request added no second APPROVE event.
  EXPECT_EQ(tx->Count(kvt::Table::BusinessEvent, kvt::Filter().Eq("BUSNBR", busnbr).Eq("ACTION", "APPROVE")), 1);
}

// Three payments entered by K100001; K100002 lists them, checks them,
// approves two and refuses one. The bank pays one and fails the one whose
// payee account it lists as closed.
TEST_F(ApprovalTest, LifeCycleThroughTheBank) {
  const std::string paid = Enter("K100001", Payment{});
  const std::string closed =
      Enter("K100001", Payment{.revacc = kClosedPayee, .revnam = "东莞旧城五金厂", .amount = "30000.00"});
  const std::string rejected = Enter(
      "K100001", Payment{.revacc = "44201500100098765432", .revnam = "深圳鹏城建筑有限公司", .amount = "12000.00"});

  EXPECT_EQ(Pending("K100001").GetRecordCount("APPAYINFZ"), 0) << "the maker waits for nobody's approval";
  QLIniPlus list = Pending("K100002");
  ASSERT_EQ(Errcod(list), "0000000");
  // The pending list comes back in entry order, so index 2 is `rejected`.
  ASSERT_EQ(Column(list, "APPAYINFZ", "BUSNBR"), (std::vector<std::string>{paid, closed, rejected}));
  QLProperty third;
  list.GetRecord("APPAYINFZ", 2, third);
  EXPECT_EQ(third["OPTSTU"], "PP");
  EXPECT_EQ(third["USRNAM"], "张伟");
  EXPECT_EQ(third["CLACNM"], "科维集团有限公司");
  EXPECT_EQ(third["TRSAMT"], "12000.00");
  EXPECT_EQ(third["TRSUSE"], "货款");
  // The payee check: the saved payee of that account has another name.
  EXPECT_EQ(third["REVCHK"], "Y");
  EXPECT_EQ(third["REVKNM"], "深圳鹏城建筑工程有限公司");
  EXPECT_EQ(list.GetValue("APPAYINFZ", "REVCHK", 0), "N");

  // The check request carries its records in an APCKRPAYX section and returns one APCKRPAYZ result
  // per RECNUM, in order.
  QLIniPlus check = Call("APCKRPA1",
                         Packet("[APCKRPAYX]\nRECNUM=1 ;BUSNBR=" + paid + "\nRECNUM=2 ;BUSNBR=" + rejected + "\n"),
                         "K100002");
  ASSERT_EQ(Errcod(check), "0000000");
  EXPECT_EQ(Column(check, "APCKRPAYZ", "ERRCOD"), (std::vector<std::string>{"0000000", "0000000"}));
  EXPECT_EQ(Column(check, "APCKRPAYZ", "REVCHK"), (std::vector<std::string>{"N", "Y"}));

  QLIniPlus decided = Call("APOPTCHK",
                           Packet("[APOPTCHKX]\nBUSNBR=" + paid + " ;PRCFLG=Y ;CACRSN=同意\nBUSNBR=" + closed +
                                  " ;PRCFLG=Y ;CACRSN=同意\nBUSNBR=" + rejected + " ;PRCFLG=N ;CACRSN=户名不符\n"),
                           "K100002");
  EXPECT_EQ(Column(decided, "APOPTCHKZ", "ERRCOD"), (std::vector<std::string>{"0000000", "0000000", "0000000"}));
  // The payment to the closed account is approved but fails at the bank ("FF"). `rejected` is
  // refused ("RF").
  EXPECT_EQ(Column(decided, "APOPTCHKZ", "OPTSTU"), (std::vector<std::string>{"FS", "FF", "RF"}));
  EXPECT_EQ(Pending("K100002").GetRecordCount("APPAYINFZ"), 0) << "decided businesses leave the list";

  // STACOD uses the same codes as the DCPAYCHG history checked below, where 4 is shown as failed.
  EXPECT_EQ(Stored(paid).GetValue("STACOD"), "3");
  EXPECT_EQ(Stored(closed).GetValue("STACOD"), "4");
  EXPECT_EQ(Stored(closed).GetValue("BNKERR"), Utf8(u8"BK0301 收款账户已销户"));
  EXPECT_EQ(Stored(rejected).GetValue("BUSSTA"), "REFUSED");

  struct Log {
    std::string busnbr;
    std::vector<std::string> users, steps, texts;
  };
  // Steps 1 to 4 are entry, approval, sending and the bank's result, with the bank's steps under
  // user "BANK". A refused business stops after step 2.
  const std::vector<Log> logs = {
      {paid, {"K100001", "K100002", "BANK", "BANK"}, {"1", "2", "3", "4"},
       {"经办", "审批通过：同意", "发送银行", "银行处理成功"}},
      {closed, {"K100001", "K100002", "BANK", "BANK"}, {"1", "2", "3", "4"},
       {"经办", "审批通过：同意", "发送银行", "银行处理失败：BK0301 收款账户已销户"}},
      {rejected, {"K100001", "K100002"}, {"1", "2"}, {"经办", "审批拒绝：户名不符"}},
  };
  for (const Log& l : logs) {
    SCOPED_TRACE(l.busnbr);
    QLIniPlus log = Call("SYWKFLST", Packet("[SYWKFLSTX]\nKEYVAL=" + l.busnbr + "\n"), "K100001");
    EXPECT_EQ(Column(log, "SYWKFLSTZ", "USRNBR"), l.users);
    EXPECT_EQ(Column(log, "SYWKFLSTZ", "OPRSTP"), l.steps);
    EXPECT_EQ(Column(log, "SYWKFLSTZ", "OPRTXT"), l.texts);
    // Record 1 is the approval by K100002. OPRDAT is eight characters, like the compact date form.
    EXPECT_EQ(log.GetValue("SYWKFLSTZ", "C_OPRSTP", 1), "审批");
    EXPECT_EQ(log.GetValue("SYWKFLSTZ", "USRNAM", 1), "李娜");
    EXPECT_EQ(log.GetValue("SYWKFLSTZ", "OPRDAT", 0).size(), 8u);
  }

  QLIniPlus history = Call("DCPAYCHG", Packet("[DCPAYCHGX]\nBUSREF=" + closed + "\n"), "K100001");
  // Each row's OLDCOD is the STACOD of the row before it, and the first row's OLDCOD is empty.
  // DCSSEQ is the business number followed by a two-digit sequence that starts at "01".
  EXPECT_EQ(Column(history, "DCPAYCHGZ", "STACOD"), (std::vector<std::string>{"0", "1", "2", "4"}));
  EXPECT_EQ(Column(history, "DCPAYCHGZ", "OLDCOD"), (std::vector<std::string>{"", "0", "1", "2"}));
  EXPECT_EQ(history.GetValue("DCPAYCHGZ", "C_STACOD", 3), "失败");
  EXPECT_EQ(history.GetValue("DCPAYCHGZ", "TXTDSP", 3), "BK0301 收款账户已销户");
  EXPECT_EQ(history.GetValue("DCPAYCHGZ", "DCSSEQ", 0), closed + "01");
  EXPECT_EQ(Call("DCPAYCHG", Packet("[DCPAYCHGX]\nBUSREF=" + paid + "\n"), "K100001").GetValue("DCPAYCHGZ", "STACOD", 3),
            "3");
  // A refused business never went to the bank, so it has no history rows.
  EXPECT_EQ(Call("DCPAYCHG", Packet("[DCPAYCHGX]\nBUSREF=" + rejected + "\n"), "K100001").GetRecordCount("DCPAYCHGZ"),
            0);
  // Another company sees neither log nor history.
  EXPECT_EQ(Call("SYWKFLST", Packet("[SYWKFLSTX]\nKEYVAL=" + paid + "\n"), "K200001").GetRecordCount("SYWKFLSTZ"), 0);
  EXPECT_EQ(Call("DCPAYCHG", Packet("[DCPAYCHGX]\nBUSREF=" + paid + "\n"), "K200001").GetRecordCount("DCPAYCHGZ"), 0);
  EXPECT_EQ(Errcod(Call("APCDCQRY", Packet("[APCDCINFX]\nBUSNBR=" + paid + "\n"), "K200001")), "SVBUS01");
  EXPECT_EQ(Errcod(Call("APCDCQRY", Packet("[APCDCINFX]\nBUSNBR=" + paid + "\n"), "K100001")), "0000000");
}

TEST_F(ApprovalTest, DuplicateCheckNamesTheOtherBusiness) {
  const std::string first = Enter("K100001", Payment{});
  // `second` is identical to `first`. `other` differs only in its amount, which is enough to make
  // it no duplicate.
  const std::string second = Enter("K100001", Payment{});
  const std::string other = Enter("K100001", Payment{.amount = "1.00"});
  QLIniPlus check = Call("APCKRPA1",
                         Packet("[APCKRPAYX]\nRECNUM=1 ;BUSNBR=" + second + "\nRECNUM=2 ;BUSNBR=" + other +
                                "\nRECNUM=3 ;BUSNBR=261214999999\n"),
                         "K100002");
  EXPECT_EQ(Column(check, "APCKRPAYZ", "REPEAT"), (std::vector<std::string>{"TRUE", "FALSE", "FALSE"}));
  EXPECT_EQ(Column(check, "APCKRPAYZ", "ERRCOD"), (std::vector<std::string>{"0000000", "0000000", "SVBUS01"}));
  // The earlier business is reported once, with RECNUM tying it to the checked record. REQDAT is
  // the test's accounting day, which also opens every business number.
  ASSERT_EQ(check.GetRecordCount("APPAYINFZ"), 1);
  EXPECT_EQ(check.GetValue("APPAYINFZ", "BUSNBR"), first);
  EXPECT_EQ(check.GetValue("APPAYINFZ", "RECNUM"), "1");
  EXPECT_EQ(check.GetValue("APPAYINFZ", "REQDAT"), "20261214");
  // A refused business is no longer a duplicate.
  ASSERT_EQ(Decide("K100002", first, "N")["ERRCOD"], "0000000");
  check = Call("APCKRPA1", Packet("[APCKRPAYX]\nRECNUM=1 ;BUSNBR=" + second + "\n"), "K100002");
  EXPECT_EQ(check.GetValue("APCKRPAYZ", "REPEAT"), "FALSE");
}

TEST_F(ApprovalTest, PendingListPagesAndFilters) {
  std::string records;
  // Payment i has amount i*100, batch B1 when i is odd and B2 when it is even, and an expected
  // date of December 15 + i%3. For example, i=5 gives 500.00, B1 and the 17th.
  for (int i = 1; i <= 12; ++i)
    records += "RECNUM=" + std::to_string(i) + " ;CLTACC=" + kDirectAccount +
               " ;REVACC=6222020200112233 ;REVNAM=深圳市华南贸易有限公司 ;TRSAMT=" + std::to_string(i * 100) +
               ".00 ;EXTTX2=" + (i % 2 ? "B1" : "B2") + " ;EPTDAT=2026-12-" + std::to_string(15 + i % 3) + "\n";
  QLIniPlus saved = Call("APPAYSAV", Packet("[SYCOMSRCX]\nUSECOD=AP14\n[APPAYSAVX]\n" + records), "K100001");
  std::vector<std::string> entered = Column(saved, "APPAYSAVZ", "BUSNBR");
  ASSERT_EQ(entered.size(), 12u);

  // Pages of five; a business decided between two pages moves no other.
  std::vector<std::string> seen;
  QLIniPlus request = Packet("[APAUTQRYX]\nDATTYP=1\n");
  for (int page = 0; page < 5; ++page) {
    // K100003 pages while K100002 decides, so the decision made between pages is not this lister's
    // own.
    QLIniPlus reply = Call("APAUTQRY", request, "K100003");
    ASSERT_EQ(Errcod(reply), "0000000");
    for (const std::string& b : Column(reply, "APPAYINFZ", "BUSNBR")) seen.push_back(b);
    if (page == 0) {
      EXPECT_EQ(reply.GetValue("APCONTRSY", "CONTOT"), "12");
      // Entered[7] would fall on the second page. Deciding it here must remove it without shifting
      // any other business in or out of the later pages.
      ASSERT_EQ(Decide("K100002", entered[7])["ERRCOD"], "0000000");
    }
    QLProperty next;
    // A reply without an APCONTRSY record is the last page. Otherwise that record is copied into
    // the next request to continue from it.
    if (!reply.GetRecord("APCONTRSY", 0, next)) break;
    request.SetRecord("APCONTRSY", next, 0);
  }
  std::vector<std::string> expected = entered;
  expected.erase(expected.begin() + 7);
  EXPECT_EQ(seen, expected);

  struct Case {
    const char* name;
    std::string criteria;
    std::vector<int> records;  // 1-based numbers of the entered payments
  };
  const std::vector<Case> cases = {
      {"amount range", " ;MINAMT=300 ;MAXAMT=500.00", {3, 4, 5}},
      {"batch number", " ;EXTTX2=B2 ;MAXAMT=600", {2, 4, 6}},
      {"expected date", " ;DATTYP=2 ;BEGDAT=2026-12-17 ;ENDDAT=20261217 ;MAXAMT=900", {2, 5}},
      {"request date", " ;BEGDAT=20261214 ;ENDDAT=20261214 ;MAXAMT=200", {1, 2}},
      {"another day", " ;BEGDAT=20261215", {}},
      {"business number", " ;BUSNBR=" + entered[10], {11}},
      {"bank type", " ;BNKCOD=ICB", {}},
      {"any bank type", " ;BNKCOD=*** ;MAXAMT=100", {1}},
      {"customer", " ;CLTNBR=K101", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> want;
    for (int n : c.records) want.push_back(entered[n - 1]);
    QLIniPlus reply = Call("APAUTQRY", Packet("[APAUTQRYX]\nDATTYP=1" + c.criteria + "\n"), "K100002");
    ASSERT_EQ(Errcod(reply), "0000000") << reply.GetValue("SYCOMRETZ", "ERRDTL");
    EXPECT_EQ(Column(reply, "APPAYINFZ", "BUSNBR"), want);
  }
  // Malformed criteria fail the whole request, not single records.
  EXPECT_EQ(Errcod(Pending("K100002", " ;MINAMT=abc")), "SVREQ06");
  EXPECT_EQ(Errcod(Pending("K100002", " ;BEGDAT=2026-1-1")), "SVREQ06");
  // Another company's approver waits for none of them.
  EXPECT_EQ(Pending("K200002").GetRecordCount("APPAYINFZ"), 0);
}

TEST_F(ApprovalTest, ManualChannelWaitsForItsVoucher) {
  // The manual channel is reached in two ways: an account without the direct link, or OPRMOD=1 on
  // a direct-link account.
  const std::string manual = Enter("K100001", Payment{.cltacc = kManualAccount, .amount = "800.00"});
  const std::string byHand =
      Enter("K100001", Payment{.amount = "900.00", .extra = " ;OPRMOD=1"});  // direct-link account, manual channel
  for (const std::string& b : {manual, byHand}) {
    SCOPED_TRACE(b);
    // "AP" means approved but not sent. No bank history exists until the voucher is printed, and
    // printing moves the business to SENT.
    EXPECT_EQ(Decide("K100002", b)["OPTSTU"], "AP");
    EXPECT_EQ(Call("DCPAYCHG", Packet("[DCPAYCHGX]\nBUSREF=" + b + "\n"), "K100001").GetRecordCount("DCPAYCHGZ"), 0);
    QLIniPlus printed = Call("APFRNPRT", Packet("[APFRNPRTI]\nBUSNBR=" + b + " ;TKTTYP=PAY\n"), "K100001");
    ASSERT_EQ(Errcod(printed), "0000000");
    EXPECT_EQ(Stored(b).GetValue("BUSSTA"), "SENT");
  }
  // Printed before the approval, a voucher moves nothing.
  const std::string early = Enter("K100001", Payment{.cltacc = kManualAccount, .amount = "700.00"});
  ASSERT_EQ(Errcod(Call("APFRNPRT", Packet("[APFRNPRTI]\nBUSNBR=" + early + " ;TKTTYP=PAY\n"), "K100001")), "0000000");
  EXPECT_EQ(Stored(early).GetValue("BUSSTA"), "AWAITING");
}

// The same tests with a 30-second bank delay, so that settlement is driven by hand through
// SettleDue against the fixture's clock `now_`.
class DelayedBankTest : public ApprovalTest {
 protected:
  kvt::ServerConfig Config() override {
    kvt::ServerConfig config = ApprovalTest::Config();
    config.bankDelaySeconds = 30;
    return config;
  }
};

TEST_F(DelayedBankTest, TheBankSettlesAfterTheDelay) {
  const std::string busnbr = Enter("K100001", Payment{});
  // With a delay, the decision leaves the business sent but unsettled ("SB", STACOD "2").
  ASSERT_EQ(Decide("K100002", busnbr)["OPTSTU"], "SB");
  // SettleDue returns how many businesses it settled. One second short of the delay, nothing is
  // due.
  EXPECT_EQ(kvt::SettleDue(*store_, now_ + 29), 0);
  EXPECT_EQ(Stored(busnbr).GetValue("STACOD"), "2");
  now_ += 30;
  kvt::SettleDue(*store_, now_);  // the server's own loop may have been first
  EXPECT_EQ(Stored(busnbr).GetValue("BUSSTA"), "SUCCEEDED");
  // A second run at the same time finds nothing, so a settled business is never settled twice.
  EXPECT_EQ(kvt::SettleDue(*store_, now_), 0) << "settled once";
}

TEST_F(ApprovalTest, AttachmentsTravelWithTheBusiness) {
  // "hello, world" in Base64.
  QLIniPlus up = Call("SYATHUPL", Packet("[SYATHUPLX]\nATHNAM=合同.pdf ;ATHDTA=aGVsbG8sIHdvcmxk\n"), "K100001");
  ASSERT_EQ(Errcod(up), "0000000") << up.GetValue("SYCOMRETZ", "ERRDTL");
  const std::string athnbr = up.GetValue("SYATHUPLZ", "ATHNBR");
  // ATHSIZ is the decoded size in bytes.
  EXPECT_EQ(up.GetValue("SYATHUPLZ", "ATHSIZ"), "12");
  // Not yet used, the file is its uploader's alone.
  EXPECT_EQ(Errcod(Call("SYATHDNL", Packet("[SYATHDNLX]\nATHNBR=" + athnbr + "\n"), "K100002")), "SVBUS01");

  const std::string busnbr = Enter("K100001", Payment{.extra = " ;ATHNBR=" + athnbr});
  QLIniPlus list = Pending("K100002");
  // Once attached, the file is listed for the approver in the APATHINFY section with its business
  // number, and the approver may download it. Another company still may not.
  ASSERT_EQ(list.GetRecordCount("APATHINFY"), 1);
  EXPECT_EQ(list.GetValue("APATHINFY", "BUSNBR"), busnbr);
  EXPECT_EQ(list.GetValue("APATHINFY", "ATHNAM"), "合同.pdf");
  QLIniPlus down = Call("SYATHDNL", Packet("[SYATHDNLX]\nATHNBR=" + athnbr + "\n"), "K100002");
  EXPECT_EQ(down.GetValue("SYATHDNLZ", "ATHDTA"), "aGVsbG8sIHdvcmxk");
  EXPECT_EQ(Errcod(Call("SYATHDNL", Packet("[SYATHDNLX]\nATHNBR=" + athnbr + "\n"), "K200001")), "SVBUS01");

  // A file is taken up once.
  QLIniPlus again = Call("APPAYSAV",
                         Packet(std::string("[SYCOMSRCX]\nUSECOD=AP14\n[APPAYSAVX]\nCLTACC=") + kDirectAccount +
                                " ;REVACC=6222020200112233 ;REVNAM=x ;TRSAMT=5.00 ;ATHNBR=" + athnbr + "\n"),
                         "K100001");
  // The attachment already belongs to the first business, so a second payment cannot take it.
  EXPECT_EQ(again.GetValue("APPAYSAVZ", "ERRCOD"), "SVBUS07");

  const std::vector<std::pair<const char*, const char*>> bad = {
      {"a path", "[SYATHUPLX]\nATHNAM=../x.pdf ;ATHDTA=aGk=\n"},
      {"not Base64", "[SYATHUPLX]\nATHNAM=x.pdf ;ATHDTA=***\n"},
  };
  for (const auto& [name, request] : bad)
    EXPECT_EQ(Errcod(Call("SYATHUPL", Packet(request), "K100001")), "SVREQ06") << name;
}

}  // namespace
}  // namespace kvtest
