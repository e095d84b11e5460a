// The re-send of failed direct-link payments as the server enforces it: only
// a failure the bank reported may be sent again, never twice for one
// decision, the approver is not the operator who asked, and the history
// keeps both attempts.
#include <set>
#include <thread>

#include "server/BankLink.h"
#include "tests/server/ServerTestSupport.h"

namespace kvtest {
namespace {

constexpr const char* kDirectAccount = "755912345610101";
constexpr const char* kBusyPayee = "6222020200445566";    // the demo bank fails the first attempt only
constexpr const char* kClosedPayee = "6222020200998877";  // the demo bank fails every attempt

// Every helper goes through ServerTest::Call, which logs each operator in once and reuses the
// cached token, so an operator number is all a step needs.
class ResendTest : public ServerTest {
 protected:
  // Enters a payment by K100001 and has K100002 approve it; the demo bank
  // settles it at once. Returns its number.
  std::string PayTo(const std::string& revacc, const std::string& amount) {
    // Entry and approval are made by two different operators, K100001 and K100002, because the
    // approving step is a separate call by another user.
    QLIniPlus saved = Call("APPAYSAV", Packet("[SYCOMSRCX]\nUSECOD=AP14\n[APPAYSAVX]\nCLTACC=" + std::string(kDirectAccount) +
                                              " ;REVACC=" + revacc + " ;REVNAM=收款人 ;TRSAMT=" + amount +
                                              " ;TRSUSE=货款\n"),
                           "K100001");
    const std::string busnbr = saved.GetValue("APPAYSAVZ", "BUSNBR");
    // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that returns
    // a value. An empty number lets the test go on and fail at a later check.
    EXPECT_FALSE(busnbr.empty()) << saved.GetValue("APPAYSAVZ", "ERRMSG");
    QLIniPlus approved =
        Call("APOPTCHK", Packet("[APOPTCHKX]\nBUSNBR=" + busnbr + " ;PRCFLG=Y ;CACRSN=同意\n"), "K100002");
    EXPECT_EQ(approved.GetValue("APOPTCHKZ", "ERRCOD"), "0000000");
    return busnbr;
  }

  // The per-business result of one action on one business.
  QLProperty Act(const std::string& transaction, const std::string& usrnbr, const std::string& record) {
    const std::string section = transaction == "APRSDOPR"   ? "APRSDOPRX"
                                : transaction == "APCHGST1" ? "APPCGSTUX"
                                                            : "APRSDCHKX";
    QLIniPlus reply = Call(transaction, Packet("[" + section + "]\n" + record + "\n"), usrnbr);
    // The packet-level code must be 0000000 even when the action on the business is refused.
    // Callers read a refusal from the ERRCOD of the returned record.
    EXPECT_EQ(Errcod(reply), "0000000") << reply.GetValue("SYCOMRETZ", "ERRMSG");
    QLProperty r;
    reply.GetRecord(section.substr(0, section.size() - 1) + "Z", 0, r);
    return r;
  }
  QLProperty Ask(const std::string& usrnbr, const std::string& busnbr) {
    return Act("APRSDOPR", usrnbr, "BUSNBR=" + busnbr + " ;CACRSN=收款行已恢复");
  }
  QLProperty CloseFailed(const std::string& usrnbr, const std::string& busnbr) {
    return Act("APCHGST1", usrnbr, "BUSNBR=" + busnbr + " ;OPTSTU=AF");
  }
  QLProperty Decide(const std::string& usrnbr, const std::string& busnbr, const std::string& prcflg = "Y") {
    return Act("APRSDCHK", usrnbr, "BUSNBR=" + busnbr + " ;CACRSN=同意重发 ;PRCFLG=" + prcflg);
  }

  // Keeps the reply order of the APPAYINFZ records, so callers comparing against vectors also
  // check that order.
  std::vector<std::string> Numbers(const QLIniPlus& reply) {
    EXPECT_EQ(Errcod(reply), "0000000") << reply.GetValue("SYCOMRETZ", "ERRMSG");
    std::vector<std::string> out;
    for (const QLProperty& r : reply.GetSection("APPAYINFZ")) out.push_back(r.GetValue("BUSNBR"));
    return out;
  }
  // Uses the same date as config.accountingDate in ServerTest::Config, so every payment made in a
  // test falls inside the range.
  std::vector<std::string> FailedList(const std::string& usrnbr = "K100001") {
    return Numbers(Call("APPAYQRY",
                        Packet("[APPAYQRYX]\nOPTSTU=BF ;BEGDAT=20261214 ;ENDDAT=20261214 ;DATTYP=1 ;BNKCOD=***\n"),
                        usrnbr));
  }
  std::vector<std::string> PendingList(const std::string& usrnbr) {
    return Numbers(
        Call("APRSDQRY", Packet("[APRSDQRYX]\nBEGDAT=20261214 ;ENDDAT=20261214 ;BNKCOD=***\n"), usrnbr));
  }

  // Reads the row straight from the store in a read-only transaction, without going through the
  // server. It returns an empty Row when no business has that number.
  kvt::Row Stored(const std::string& busnbr) {
    auto tx = store_->Begin(false);
    kvt::Rows rows = tx->Select(kvt::Table::Business, kvt::Filter().Eq("BUSNBR", busnbr));
    return rows.empty() ? kvt::Row() : rows[0];
  }
  // Writes fields directly and commits, to put a business into states the demo bank does not
  // produce.
  void SetStored(const std::string& busnbr, const kvt::Row& values) {
    auto tx = store_->Begin(true);
    tx->Update(kvt::Table::Business, kvt::Filter().Eq("BUSNBR", busnbr), values);
    tx->Commit();
  }
  // After one approved re-send, SEND counts 2, one row per attempt.
  int64_t Events(const std::string& busnbr, const std::string& action) {
    auto tx = store_->Begin(false);
    return tx->Count(kvt::Table::BusinessEvent, kvt::Filter().Eq("BUSNBR", busnbr).Eq("ACTION", action));
  }
};

TEST_F(ResendTest, ABusinessIsResentOnlyWhenTheBankReportedItFailed) {
  const std::string failed = PayTo(kBusyPayee, "100.00");
  const std::string paid = PayTo("6222020200112233", "200.00");
  const std::string atBank = PayTo(kBusyPayee, "300.00");
  // The 200.00 payment goes to a payee the demo bank settles. The 300.00 and 400.00 ones fail like
  // the first and are then rewritten below.
  const std::string unknown = PayTo(kBusyPayee, "400.00");
  // Still with the bank, and failed without the bank's word (no failed
  // direct-link status): neither outcome is known.
  SetStored(atBank, kvt::Row{{"BUSSTA", "SENT"}, {"STACOD", "2"}});
  // Only STACOD is changed, so BUSSTA stays as the bank left it.
  SetStored(unknown, kvt::Row{{"STACOD", "1"}});
  // Saved by the default operator K100001 and never approved, so it sits waiting for approval.
  QLIniPlus waiting = Call("APPAYSAV", Packet("[SYCOMSRCX]\nUSECOD=AP14\n[APPAYSAVX]\nCLTACC=755912345610101 ;REVACC=" +
                                              std::string(kBusyPayee) + " ;REVNAM=收款人 ;TRSAMT=500.00 ;TRSUSE=货款\n"));
  const std::string awaiting = waiting.GetValue("APPAYSAVZ", "BUSNBR");
  // The business failed by the bank carries status code 4, which the other three failures lack
  // after the rewrites.
  ASSERT_EQ(Stored(failed).GetValue("STACOD"), "4");
  // The business rewritten to STACOD 1 is absent here, so the failed list needs the bank's status
  // and not only a failed business.
  EXPECT_EQ(FailedList(), (std::vector<std::string>{failed}));

  struct Case {
    const char* name;
    const char* usrnbr;
    std::string busnbr;
    const char* errcod;
  };
  // Order matters: "failed by the bank" must succeed before "asked for already" is refused for the
  // same business. Another company's business gets the same SVBUS01 as a number that does not
  // exist.
  const std::vector<Case> cases = {
      {"paid", "K100001", paid, "SVBUS04"},
      {"still at the bank", "K100001", atBank, "SVBUS04"},
      {"failed without the bank's failure", "K100001", unknown, "SVBUS04"},
      {"awaiting approval", "K100001", awaiting, "SVBUS04"},
      {"another company's operator", "K200001", failed, "SVBUS01"},
      {"unknown business", "K100001", "261214999999", "SVBUS01"},
      {"failed by the bank", "K100001", failed, "0000000"},
      {"asked for already", "K100001", failed, "SVBUS04"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QLProperty r = Ask(c.usrnbr, c.busnbr);
    EXPECT_EQ(r["ERRCOD"], c.errcod) << r["ERRMSG"];
    // Every refusal must carry a message.
    if (std::string(c.errcod) != "0000000") EXPECT_FALSE(r["ERRMSG"].empty());
  }
  // The refused request left the business untouched, with no second attempt and no re-send state.
  EXPECT_EQ(Stored(atBank).GetValue("SNDCNT"), "1");
  EXPECT_EQ(Stored(atBank).GetValue("RSDSTA"), "");
  // Asked for, it waits for a decision and leaves the failed list.
  EXPECT_EQ(FailedList(), std::vector<std::string>());
  EXPECT_EQ(Stored(failed).GetValue("RSDSTA"), "P");
}

TEST_F(ResendTest, TheApprovedResendSettlesOnTheSecondAttemptWithBothInItsHistory) {
  const std::string busnbr = PayTo(kBusyPayee, "3456.78");
  ASSERT_EQ(Stored(busnbr).GetValue("BUSSTA"), "FAILED");
  ASSERT_EQ(Ask("K100001", busnbr)["ERRCOD"], "0000000");
  EXPECT_EQ(PendingList("K100001"), std::vector<std::string>()) << "an entry operator approves nothing";
  ASSERT_EQ(PendingList("K100002"), (std::vector<std::string>{busnbr}));
  // The same request as PendingList, but the reply is kept so the fields of its first record can
  // be read.
  QLIniPlus pending =
      Call("APRSDQRY", Packet("[APRSDQRYX]\nBEGDAT=20261214 ;ENDDAT=20261214 ;BNKCOD=***\n"), "K100002");
  // The reason Ask sent, and the asker's name from the demo data.
  EXPECT_EQ(pending.GetValue("APPAYINFZ", "CACRSN"), "收款行已恢复");
  EXPECT_EQ(pending.GetValue("APPAYINFZ", "RSDNAM"), "张伟");
  EXPECT_EQ(pending.GetValue("APPAYINFZ", "TRSAMT"), "3456.78");

  QLProperty r = Decide("K100002", busnbr);
  ASSERT_EQ(r["ERRCOD"], "0000000") << r["ERRMSG"];
  EXPECT_EQ(r["OPTSTU"], "FS");
  // SNDCNT counts attempts, and the re-send keeps the original amount.
  EXPECT_EQ(Stored(busnbr).GetValue("SNDCNT"), "2");
  EXPECT_EQ(Stored(busnbr).GetValue("TRSAMT"), "3456.78");
  // Decided once: a second decision, and a re-send of the paid business, are refused.
  EXPECT_EQ(Decide("K100003", busnbr)["ERRCOD"], "SVBUS04");
  EXPECT_EQ(Ask("K100001", busnbr)["ERRCOD"], "SVBUS04");
  EXPECT_EQ(PendingList("K100002"), std::vector<std::string>());
  EXPECT_EQ(Events(busnbr, "SEND"), 2);
  // The workflow log names the request and the decision as the steps they are.
  std::vector<std::string> log;
  for (const QLProperty& step : Call("SYWKFLST", Packet("[SYWKFLSTX]\nKEYVAL=" + busnbr + "\n")).GetSection("SYWKFLSTZ"))
    log.push_back(std::string(step.GetValue("OPRSTP")) + " " + std::string(step.GetValue("USRNBR")));
  // The four steps repeat once per attempt. Steps 1 and 2 are by the asker and the approver of
  // that round; steps 3 and 4 are by BANK.
  EXPECT_EQ(log, (std::vector<std::string>{"1 K100001", "2 K100002", "3 BANK", "4 BANK", "1 K100001", "2 K100002",
                                           "3 BANK", "4 BANK"}));

  QLIniPlus history = Call("DCPAYCHG", Packet("[DCPAYCHGX]\nBUSREF=" + busnbr + "\n"));
  std::vector<std::string> steps;
  for (const QLProperty& c : history.GetSection("DCPAYCHGZ"))
    steps.push_back(c.GetValue("DCSSEQ").substr(busnbr.size()) + " " + c.GetValue("CHGTYP") + " " +
                    c.GetValue("OLDCOD") + ">" + c.GetValue("STACOD"));
  EXPECT_EQ(steps, (std::vector<std::string>{"01 1 >0", "01 1 0>1", "01 1 1>2", "01 1 2>4", "02 2 4>0", "02 1 0>1",
                                             "02 1 1>2", "02 1 2>3"}));
}

TEST_F(ResendTest, DecisionsByTheAskerOrWithoutTheRightAreRefused) {
  const std::string busnbr = PayTo(kBusyPayee, "100.00");
  // An approver may ask, but then another one decides.
  ASSERT_EQ(Ask("K100002", busnbr)["ERRCOD"], "0000000");
  EXPECT_EQ(PendingList("K100002"), std::vector<std::string>());
  struct Case {
    const char* name;
    const char* usrnbr;
    const char* prcflg;
    const char* errcod;
  };
  // Order matters: the invalid decisions come first, the refusal by K100003 is then accepted, and
  // a later approval finds the request already decided.
  const std::vector<Case> cases = {
      {"the operator who asked", "K100002", "Y", "SVBUS05"},
      {"an entry operator", "K100001", "Y", "SVAUT03"},
      {"another company's approver", "K200002", "Y", "SVBUS01"},
      {"neither agree nor refuse", "K100003", "X", "SVREQ06"},
      {"another approver refuses", "K100003", "N", "0000000"},
      {"a refused request decided again", "K100003", "Y", "SVBUS04"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decide(c.usrnbr, busnbr, c.prcflg)["ERRCOD"], c.errcod);
  }
  // Refused, it stays failed and is offered again.
  EXPECT_EQ(Stored(busnbr).GetValue("BUSSTA"), "FAILED");
  // A refusal sends nothing: the count stays at 1 and the business is listed as failed again.
  EXPECT_EQ(Stored(busnbr).GetValue("SNDCNT"), "1");
  EXPECT_EQ(FailedList(), (std::vector<std::string>{busnbr}));
}

TEST_F(ResendTest, TwoApproversAtOnceSendThePaymentOnce) {
  // Five rounds give the race more chances to show. Each round uses a fresh business with its own
  // amount.
  for (int round = 0; round < 5; ++round) {
    const std::string busnbr = PayTo(kBusyPayee, std::to_string(100 + round) + ".00");
    ASSERT_EQ(Ask("K100001", busnbr)["ERRCOD"], "0000000");
    // Tokens are fetched before the threads start, through the shared client, so the threads only
    // read them.
    const std::string t2 = Token("K100002"), t3 = Token("K100003");
    std::string codes[2];
    std::thread threads[2];
    for (int i = 0; i < 2; ++i)
      threads[i] = std::thread([&, i] {
        TreasuryClientForTest client(server_->Port());
        QLIniPlus reply = client.Send(
            "APRSDCHK", Packet("[APRSDCHKX]\nBUSNBR=" + busnbr + " ;CACRSN=同意 ;PRCFLG=Y\n"), i == 0 ? t2 : t3);
        codes[i] = reply.GetValue("APRSDCHKZ", "ERRCOD");
      });
    for (std::thread& t : threads) t.join();
    // A multiset, because which approver wins varies from round to round.
    std::multiset<std::string> got{codes[0], codes[1]};
    EXPECT_EQ(got, (std::multiset<std::string>{"0000000", "SVBUS04"})) << "round " << round;
    // Exactly one re-send reached the bank, whichever thread won.
    EXPECT_EQ(Events(busnbr, "SEND"), 2) << "round " << round;
    EXPECT_EQ(Events(busnbr, "RESEND_APPROVE"), 1) << "round " << round;
    EXPECT_EQ(Stored(busnbr).GetValue("SNDCNT"), "2");
  }
}

TEST_F(ResendTest, AClosedFailureIsNeverResentAndAPermanentFailureFailsAgain) {
  const std::string closed = PayTo(kClosedPayee, "100.00");
  const std::string again = PayTo(kClosedPayee, "200.00");
  // Closing with OPTSTU=AF takes the business off the failed list.
  EXPECT_EQ(CloseFailed("K100001", closed)["ERRCOD"], "0000000");
  // An unknown OPTSTU is refused and leaves the other business on the list.
  EXPECT_EQ(Act("APCHGST1", "K100001", "BUSNBR=" + again + " ;OPTSTU=XX")["ERRCOD"], "SVREQ06");
  EXPECT_EQ(FailedList(), (std::vector<std::string>{again}));
  // After closing, the business can be neither asked for nor closed again. BUSSTA is still FAILED,
  // so closing shows up elsewhere than in BUSSTA.
  EXPECT_EQ(Ask("K100001", closed)["ERRCOD"], "SVBUS04");
  EXPECT_EQ(CloseFailed("K100001", closed)["ERRCOD"], "SVBUS04");
  EXPECT_EQ(Stored(closed).GetValue("BUSSTA"), "FAILED");

  // The account stays closed: the re-send fails as well, and may be asked again.
  ASSERT_EQ(Ask("K100001", again)["ERRCOD"], "0000000");
  QLProperty r = Decide("K100002", again);
  ASSERT_EQ(r["ERRCOD"], "0000000");
  EXPECT_EQ(r["OPTSTU"], "FF");
  EXPECT_EQ(Stored(again).GetValue("SNDCNT"), "2");
  // After the second failure the business is back on the failed list and can be asked for again.
  EXPECT_EQ(FailedList(), (std::vector<std::string>{again}));
}

TEST_F(ResendTest, TheLinkedQueryAnswersOnlyLinkedPayments) {
  PayTo(kBusyPayee, "100.00");
  // The criteria are appended after the fixed fields; an empty string sends no OPTSTU at all.
  auto query = [&](const std::string& criteria) {
    return Call("APPAYQRY", Packet("[APPAYQRYX]\nBEGDAT=20261214 ;ENDDAT=20261214 ;DATTYP=1 ;BNKCOD=***" + criteria +
                                   "\n"));
  };
  QLIniPlus linked = query(" ;OPTSTU=LD ;OPRTYP=215");
  EXPECT_EQ(Errcod(linked), "0000000");
  // The only payment is a single payment, so the linked query finds no records.
  EXPECT_EQ(linked.GetRecordCount("APPAYINFZ"), 0);
  EXPECT_EQ(Errcod(query(" ;OPTSTU=LD ;OPRTYP=202")), "SVREQ06");
  EXPECT_EQ(Errcod(query(" ;OPTSTU=XX")), "SVREQ06");
  // With no OPTSTU the code is SVREQ03, unlike the SVREQ06 for a bad value.
  EXPECT_EQ(Errcod(query("")), "SVREQ03");
  // The failed single payment, by its own type, with the bank's reason.
  QLIniPlus single = query(" ;OPTSTU=BF ;OPRTYP=202");
  ASSERT_EQ(single.GetRecordCount("APPAYINFZ"), 1);
  // The record's ERRCOD must contain BK0303; find lets other text surround it.
  EXPECT_NE(single.GetValue("APPAYINFZ", "ERRCOD").find("BK0303"), std::string::npos);
}

}  // namespace
}  // namespace kvtest
