// The business query as the server answers it: every criterion, paging,
// the customer scope, cancel by state and by company, a cancel racing an
// approval, the approval flow, an account's summary and the operator list.
#include <set>
#include <thread>

#include "tests/server/ServerTestSupport.h"

namespace kvtest {
namespace {

constexpr const char* kDirectAccount = "755912345610101";   // K100, direct link
constexpr const char* kManualAccount = "10290000123456789";  // K100, voucher by hand
constexpr const char* kMemberAccount = "755912345710101";    // K101
constexpr const char* kClosedPayee = "6222020200998877";     // failed by the demo bank

// The helpers either write rows straight into the store (Store) or go through real transactions
// (Enter, Decide, Cancel). Tests use Store for states and columns that entry alone would not
// produce.
class QueryTest : public ServerTest {
 protected:
  // A business stored directly, as the query reads it; `columns` override
  // the defaults ("KEY=value" pairs separated by " ;").
  void Store(const std::string& busnbr, const std::string& columns) {
    kvt::Row row;
    row["BUSNBR"] = busnbr;
    row["CLTNBR"] = "K100";
    row["USRNBR"] = "K100001";
    row["OPRTYP"] = "202";
    row["USECOD"] = "AP14";
    row["BUSSTA"] = "AWAITING";
    // REQDAT comes from the number, for example "261210000001".substr(0, 6) = "261210", which
    // gives "20261210". Rows stored this way fall on the day their number names.
    row["REQDAT"] = "20" + busnbr.substr(0, 6);
    row["REQTIM"] = "090000";
    row["TRSAMT"] = "100.00";
    row["CCYNBR"] = "10";
    row["CLTACC"] = kDirectAccount;
    row["BNKTYP"] = "QOR";
    QLProperty extra;
    extra.FromString(columns);
    // Overrides are applied after the defaults. "CLTNBR=K200 ;USRNBR=K200001" therefore moves a
    // row into another group.
    for (const auto& [k, v] : extra) row[k] = v;
    kvt::Row fields;
    // FIELDS is built after the overrides, so a TRSUSE given in `columns` ends up in the encoded
    // record that the query returns.
    fields["TRSUSE"] = row.GetValue("TRSUSE");
    fields["REVBNK"] = "Bank";
    row["FIELDS"] = kvt::EncodeRecord(fields);
    auto tx = store_->Begin(true);
    tx->Insert(kvt::Table::Business, row);
    tx->Commit();
  }

  // Every business number the query answers, following the continuation
  // page by page; fails the test on an error or a number seen twice.
  std::vector<std::string> QueryAll(const std::string& criteria, const std::string& usrnbr = "K100001",
                                    std::string* total = nullptr) {
    std::vector<std::string> numbers;
    QLIniPlus request = Packet("[APPAYQRYX]\n" + criteria + "\n");
    // The cap of 100 pages ends the loop even if a continuation never stops. Each reply's
    // APCONTRSY record is sent back unchanged as the next request's position.
    for (int page = 0; page < 100; ++page) {
      QLIniPlus reply = Call("APPAYQR1", request, usrnbr);
      EXPECT_EQ(Errcod(reply), "0000000") << criteria << ": " << reply.GetValue("SYCOMRETZ", "ERRMSG");
      for (const QLProperty& r : reply.GetSection("APPAYINFZ")) numbers.push_back(r.GetValue("BUSNBR"));
      // CONTOT is read from the first page only, where it gives the total of the whole result.
      if (total && page == 0) *total = reply.GetValue("APCONTRSY", "CONTOT");
      QLProperty next;
      if (!reply.GetRecord("APCONTRSY", 0, next)) break;
      request.SetRecord("APCONTRSY", next, 0);
    }
    // A number returned twice makes the set smaller than the list.
    EXPECT_EQ(std::set<std::string>(numbers.begin(), numbers.end()).size(), numbers.size()) << "a row twice";
    return numbers;
  }

  std::string Enter(const std::string& usrnbr, const std::string& cltacc, const std::string& amount,
                    const std::string& revacc = "6222020200112233", const std::string& usecod = "AP14") {
    // Criteria and records are written as "KEY=value" pairs separated by " ;". The record-level
    // ERRCOD must be 0000000, and the new business number is returned.
    QLIniPlus reply = Call("APPAYSAV",
                           Packet("[SYCOMSRCX]\nUSECOD=" + usecod + "\n[APPAYSAVX]\nCLTACC=" + cltacc +
                                  " ;REVACC=" + revacc + " ;REVNAM=收款人 ;TRSAMT=" + amount + " ;TRSUSE=货款\n"),
                           usrnbr);
    EXPECT_EQ(reply.GetValue("APPAYSAVZ", "ERRCOD"), "0000000") << reply.GetValue("APPAYSAVZ", "ERRMSG");
    return reply.GetValue("APPAYSAVZ", "BUSNBR");
  }

  std::string Decide(const std::string& usrnbr, const std::string& busnbr, const std::string& prcflg = "Y") {
    // PRCFLG=Y approves and N refuses. The caller gets the record-level ERRCOD.
    QLIniPlus reply =
        Call("APOPTCHK", Packet("[APOPTCHKX]\nBUSNBR=" + busnbr + " ;PRCFLG=" + prcflg + " ;CACRSN=ok\n"), usrnbr);
    return reply.GetValue("APOPTCHKZ", "ERRCOD");
  }

  static QLIniPlus CancelPacket(const std::string& busnbr, const std::string& reason = "录错了",
                                const std::string& usecod = "AP14") {
    // OPRTYP=202 is the same default operation type that Store writes.
    return Packet("[SYCOMSRCX]\nUSECOD=" + usecod + "\n[APOPTCANX]\nBUSNBR=" + busnbr + " ;OPRTYP=202 ;CACRSN=" +
                  reason + "\n");
  }

  std::string Cancel(const std::string& usrnbr, const std::string& busnbr, const std::string& usecod = "AP14") {
    return Errcod(Call("APOPTCAN", CancelPacket(busnbr, "录错了", usecod), usrnbr));
  }

  std::string State(const std::string& busnbr) {
    auto tx = store_->Begin(false);
    kvt::Rows rows = tx->Select(kvt::Table::Business, kvt::Filter().Eq("BUSNBR", busnbr));
    // An unknown number gives the empty string, which is the stateAfter that the unknown-business
    // cancel case expects.
    return rows.empty() ? std::string() : std::string(rows[0].GetValue("BUSSTA"));
  }
};

using Numbers = std::vector<std::string>;

TEST_F(QueryTest, EachCriterionNarrowsTheList) {
  // Six rows belong to the K100 group, from K100 itself and from K101 and K102. The seventh
  // belongs to K200 and must never appear for K100001.
  Store("261210000001", "CLTNBR=K100 ;REVNAM=ALPHA TRADING ;TRSAMT=100.00 ;EXTTX2=B2026-01 ;ERPCM1=ORDER-7");
  Store("261211000001",
        "CLTNBR=K101 ;CLTACC=755912345710101 ;BUSSTA=SUCCEEDED ;TRSAMT=2500.00 ;CHKDAT=20261211 ;PAYDAT=20261212 ;"
        "OPRMOD=3 ;PAYTYP=1 ;IPUTYP=0 ;TRSUSE=SALARY ;CCYNBR=10 ;REFNBR=R-77");
  Store("261212000001", "BUSSTA=FAILED ;TRSAMT=99.99 ;BNKTYP=ICB ;USRNBR=K100003 ;ERPCM2=X1 ;ERPCM3=Y1 ;EXTTX2=C9");
  Store("261212000002", "CLTNBR=K102 ;BUSSTA=REFUSED ;TRSAMT=5.00 ;CCYNBR=32 ;INNACC=IN01 ;OPRTYP=235 ;BUSTYP=E1 ;EXPFD1=20261201 ;"
                        "EXPFD2=2 ;EXPFD3=N");
  Store("261213000001", "BUSSTA=CANCELLED ;REVNAM=BETA ALPHA LTD ;TRSAMT=100.00 ;EXTTX2=B2026-02");
  Store("261214000001", "BUSSTA=APPROVED ;CHKDAT=20261214 ;TRSAMT=1000000.00");
  Store("261214000002", "CLTNBR=K200 ;CLTACC=010912345910101 ;USRNBR=K200001");  // another group

  // With DATTYP=1, REQDAT from 20261210 to 20261214 covers every stored row. A case that repeats a
  // key, such as "ENDDAT=2026-12-11", replaces the value set here, and the dashed form is
  // accepted.
  const std::string days = "BEGDAT=20261210 ;ENDDAT=20261214 ;DATTYP=1 ;";
  struct Case {
    const char* criteria;
    Numbers expected;
  };
  // TRSSTU groups the states: 1 is AWAITING and APPROVED, 2 is SUCCEEDED, 3 is FAILED, and 4 is
  // REFUSED and CANCELLED. DATTYP=2 filters on CHKDAT and DATTYP=3 on PAYDAT, so 261211000001
  // matches on its 20261211 approval and its 20261212 payment. TXTFLG=Y leaves out the refused and
  // cancelled rows.
  const std::vector<Case> cases = {
      {"", {"261210000001", "261211000001", "261212000001", "261212000002", "261213000001", "261214000001"}},
      {"ENDDAT=2026-12-11", {"261210000001", "261211000001"}},
      {"BEGDAT=20261212 ;ENDDAT=20261212", {"261212000001", "261212000002"}},
      {"DATTYP=2 ;BEGDAT=20261211 ;ENDDAT=20261211", {"261211000001"}},
      {"DATTYP=3 ;BEGDAT=20261212 ;ENDDAT=20261212", {"261211000001"}},
      {"TRSSTU=1", {"261210000001", "261214000001"}},
      {"TRSSTU=2", {"261211000001"}},
      {"TRSSTU=3", {"261212000001"}},
      {"TRSSTU=4", {"261212000002", "261213000001"}},
      {"OPTSTU=AP", {"261214000001"}},
      {"TRSSTU=1 ;OPTSTU=PP", {"261210000001"}},
      {"TRSSTU=2 ;OPTSTU=PP", {}},
      {"OPTSTU=EP", {}},
      {"TXTFLG=Y", {"261210000001", "261211000001", "261212000001", "261214000001"}},
      {"TXTFLG=N", {"261210000001", "261211000001", "261212000001", "261212000002", "261213000001", "261214000001"}},
      {"CLTACC=755912345710101", {"261211000001"}},
      {"CLTNBR=K102", {"261212000002"}},
      {"CLTNBR=K200", {}},
      {"BNKTYP=ICB", {"261212000001"}},
      {"BNKCOD=ICB", {"261212000001"}},
      {"TRSAMT=100", {"261210000001", "261213000001"}},
      {"MINAMT=99.99 ;MAXAMT=100.00", {"261210000001", "261212000001", "261213000001"}},
      {"MINAMT=2500.01", {"261214000001"}},
      {"OPRTYP=235", {"261212000002"}},
      {"EXTTX2=B2026-01", {"261210000001"}},
      {"EXTTX2=b2026*", {"261210000001", "261213000001"}},
      {"EXTTX2=*-02", {"261213000001"}},
      {"INNACC=IN01", {"261212000002"}},
      {"ERPCM1=ORDER", {"261210000001"}},
      {"ERPCM2=X1", {"261212000001"}},
      {"ERPCM3=Y1", {"261212000001"}},
      {"BUSNBR=261212000002", {"261212000002"}},
      {"BUSNBR=261212*", {"261212000001", "261212000002"}},
      {"REFNBR=R-77", {"261211000001"}},
      {"TRSUSE=SALA", {"261211000001"}},
      {"REVNAM=ALPHA", {"261210000001", "261213000001"}},
      {"CCYNBR=32", {"261212000002"}},
      {"OPRMOD=3", {"261211000001"}},
      {"PAYTYP=1", {"261211000001"}},
      {"IPUTYP=0", {"261211000001"}},
      {"USRNBR=K100003", {"261212000001"}},
      {"BEGFD1=20261201 ;ENDFD1=20261201", {"261212000002"}},
      {"EXPFD2=2 ;EXPFD3=N ;BUSTYP=E1", {"261212000002"}},
      {"C_OPRTYP=ignored", {"261210000001", "261211000001", "261212000001", "261212000002", "261213000001",
                            "261214000001"}},
  };
  // The expected matching is numeric for amounts (TRSAMT=100 matches 100.00), with MINAMT and
  // MAXAMT both inclusive. Text matches a part of the value (ALPHA matches "BETA ALPHA LTD"). A
  // "*" wildcard is case-insensitive ("b2026*" matches both B2026 rows). A key the query does not
  // know, like C_OPRTYP, is ignored.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.criteria);
    // A later key of the line wins, so a case may restate a date.
    EXPECT_EQ(QueryAll(days + c.criteria), c.expected);
  }
  // A member sees only its own; the other group only its own.
  EXPECT_EQ(QueryAll(days, "K101001"), (Numbers{"261211000001"}));
  // The K200 operator sees only the one K200 row, outside the K100 group's six.
  EXPECT_EQ(QueryAll(days, "K200001"), (Numbers{"261214000002"}));

  // A SUCCEEDED row is reported as OPTSTU FS and TRSSTU 2. CLACNM and USRNAM are filled in from
  // the customer and operator records, REVBNK from the encoded FIELDS, and BNKCOD from BNKTYP.
  QLIniPlus reply = Call("APPAYQR1", Packet("[APPAYQRYX]\n" + days + "BUSNBR=261211000001\n"));
  QLProperty r;
  reply.GetRecord("APPAYINFZ", 0, r);
  EXPECT_EQ(r["OPTSTU"], "FS");
  EXPECT_EQ(r["TRSSTU"], "2");
  EXPECT_EQ(r["CLACNM"], "科维华南贸易有限公司");
  EXPECT_EQ(r["USRNAM"], "张伟");
  EXPECT_EQ(r["BNKCOD"], "QOR");
  EXPECT_EQ(r["REVBNK"], "Bank");
  EXPECT_EQ(r["TRSUSE"], "SALARY");
  // These keys must be present in the record even though the stored row never set them.
  for (const char* key : {"INTDAT", "TRASTY", "ERRCOD", "PAYNBR", "CNRTAG", "CHGFOR", "FATPAC", "WKFNBR", "ERPCM3"})
    EXPECT_TRUE(r.count(key)) << key;
}

// Leaving out BEGDAT, ENDDAT or DATTYP gives SVREQ03. A malformed value gives SVREQ06: an end
// before the begin, a seven-digit date, an unknown DATTYP or state, a non-numeric amount, a "%" in
// a pattern, or a flag other than Y or N. REVACC as a criterion gets its own code, SVREQ07.
TEST_F(QueryTest, RefusesCriteriaItCannotAnswer) {
  struct Case {
    const char* criteria;
    const char* errcod;
  };
  const std::vector<Case> cases = {
      {"ENDDAT=20261214 ;DATTYP=1", "SVREQ03"},
      {"BEGDAT=20261214 ;DATTYP=1", "SVREQ03"},
      {"BEGDAT=20261214 ;ENDDAT=20261214", "SVREQ03"},
      {"BEGDAT=20261214 ;ENDDAT=20261213 ;DATTYP=1", "SVREQ06"},
      {"BEGDAT=2026121 ;ENDDAT=20261214 ;DATTYP=1", "SVREQ06"},
      {"BEGDAT=20261214 ;ENDDAT=20261214 ;DATTYP=9", "SVREQ06"},
      {"BEGDAT=20261214 ;ENDDAT=20261214 ;DATTYP=1 ;TRSSTU=7", "SVREQ06"},
      {"BEGDAT=20261214 ;ENDDAT=20261214 ;DATTYP=1 ;OPTSTU=ZZ", "SVREQ06"},
      {"BEGDAT=20261214 ;ENDDAT=20261214 ;DATTYP=1 ;MINAMT=abc", "SVREQ06"},
      {"BEGDAT=20261214 ;ENDDAT=20261214 ;DATTYP=1 ;EXTTX2=B%", "SVREQ06"},
      {"BEGDAT=20261214 ;ENDDAT=20261214 ;DATTYP=1 ;TXTFLG=X", "SVREQ06"},
      {"BEGDAT=20261214 ;ENDDAT=20261214 ;DATTYP=1 ;REVACC=6222", "SVREQ07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.criteria);
    QLIniPlus reply = Call("APPAYQR1", Packet(std::string("[APPAYQRYX]\n") + c.criteria + "\n"));
    EXPECT_EQ(Errcod(reply), c.errcod);
    EXPECT_FALSE(reply.GetValue("SYCOMRETZ", "ERRMSG").empty());
  }
}

TEST_F(QueryTest, PagesReturnEveryRowOnceInNumberOrder) {
  Numbers mine;
  for (int day = 12; day <= 14; ++day)
    for (int i = 1; i <= 8; ++i) {
      // For example, day 12 and i = 3 give "261212000003". The numbers come out in ascending
      // order, the order the pages must return.
      const std::string busnbr = "2612" + std::to_string(day) + "00000" + std::to_string(i);
      // With i%3, i = 1, 4, 7 belong to K100, i = 2, 5, 8 to K102 and i = 3, 6 to K101. All 24
      // rows are in K100001's scope.
      const char* owner = i % 3 == 0 ? "K101" : i % 3 == 1 ? "K100" : "K102";
      Store(busnbr, std::string("CLTNBR=") + owner);
      mine.push_back(busnbr);
    }
  // This K200 row sorts between 261213000008 and 261214000001. Any leak into K100001's pages would
  // break the expected list.
  Store("261213000009", "CLTNBR=K200");
  std::string total;
  EXPECT_EQ(QueryAll("BEGDAT=20261212 ;ENDDAT=20261214 ;DATTYP=1", "K100001", &total), mine);
  EXPECT_EQ(total, "24");
  // Day 13 is mine[8] to mine[15], the middle eight numbers.
  Numbers day13(mine.begin() + 8, mine.begin() + 16);
  EXPECT_EQ(QueryAll("BEGDAT=20261213 ;ENDDAT=20261213 ;DATTYP=1"), day13);
  Numbers member;
  for (const std::string& n : mine)
    if (n.back() == '3' || n.back() == '6') member.push_back(n);
  EXPECT_EQ(QueryAll("BEGDAT=20261212 ;ENDDAT=20261214 ;DATTYP=1", "K101001"), member);
}

TEST_F(QueryTest, CancelAllowedAndRefusedByState) {
  const std::string awaiting = Enter("K100001", kDirectAccount, "10.00");
  // 2,000,000.00 needs two approval steps, so after one decision the business is still open.
  const std::string halfApproved = Enter("K100001", kDirectAccount, "2000000.00");  // two steps
  ASSERT_EQ(Decide("K100002", halfApproved), "0000000");
  // On the manual-voucher account an approval stops at APPROVED. The voucher printed with
  // TKTTYP=PAY then moves `sent` to SENT.
  const std::string approved = Enter("K100001", kManualAccount, "30.00");  // waits for its voucher
  ASSERT_EQ(Decide("K100002", approved), "0000000");
  const std::string sent = Enter("K100001", kManualAccount, "40.00");
  ASSERT_EQ(Decide("K100002", sent), "0000000");
  ASSERT_EQ(Errcod(Call("APFRNPRT", Packet("[APFRNPRTI]\nBUSNBR=" + sent + " ;TKTTYP=PAY\n"))), "0000000");
  const std::string succeeded = Enter("K100001", kDirectAccount, "50.00");
  ASSERT_EQ(Decide("K100002", succeeded), "0000000");
  // On the direct account an approval goes straight to the demo bank. It settles `succeeded` and
  // fails the closed payee.
  const std::string failed = Enter("K100001", kDirectAccount, "60.00", kClosedPayee);
  ASSERT_EQ(Decide("K100002", failed), "0000000");
  const std::string refused = Enter("K100001", kDirectAccount, "70.00");
  ASSERT_EQ(Decide("K100002", refused, "N"), "0000000");
  const std::string cancelled = Enter("K100001", kDirectAccount, "80.00");
  ASSERT_EQ(Cancel("K100001", cancelled), "0000000");
  const std::string byMember = Enter("K101001", kMemberAccount, "90.00");
  const std::string byHeadOffice = Enter("K100001", kMemberAccount, "91.00");
  const std::string other = Enter("K100001", kDirectAccount, "92.00");

  struct Case {
    const char* name;
    const char* usrnbr;
    std::string busnbr;
    const char* errcod;
    const char* stateAfter;
    // The sixth field defaults to AP14. An empty string sends USECOD with no value.
    std::string usecod = "AP14";
  };
  const std::vector<Case> cases = {
      {"approved, waiting for its voucher", "K100001", approved, "SVBUS04", "APPROVED"},
      {"handed to the bank", "K100001", sent, "SVBUS04", "SENT"},
      {"settled", "K100001", succeeded, "SVBUS04", "SUCCEEDED"},
      {"failed at the bank", "K100001", failed, "SVBUS04", "FAILED"},
      {"refused", "K100001", refused, "SVBUS04", "REFUSED"},
      {"already cancelled", "K100001", cancelled, "SVBUS04", "CANCELLED"},
      {"another group's operator", "K200001", other, "SVBUS01", "AWAITING"},
      {"a member on the head office's business of its account", "K101001", byHeadOffice, "SVAUT04", "AWAITING"},
      {"a usage code the operator does not hold", "K101001", byMember, "SVAUT01", "AWAITING", "AP19"},
      {"no usage code", "K100001", other, "SVAUT01", "AWAITING", ""},
      {"unknown business", "K100001", "261214999999", "SVBUS01", ""},
      {"waiting for approval", "K100001", awaiting, "0000000", "CANCELLED"},
      {"one step of two approved", "K100001", halfApproved, "0000000", "CANCELLED"},
      {"the head office cancels a member's business", "K100001", byMember, "0000000", "CANCELLED"},
      {"the maker's company, another operator", "K100002", byHeadOffice, "0000000", "CANCELLED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Cancel(c.usrnbr, c.busnbr, c.usecod), c.errcod);
    EXPECT_EQ(State(c.busnbr), c.stateAfter);
  }
  // A reason longer than 30 characters is refused.
  EXPECT_EQ(Errcod(Call("APOPTCAN", CancelPacket(other, std::string(61, 'x')))), "SVREQ06");
  // The workflow log keeps the cancel with its reason; the approver's list drops it.
  QLIniPlus log = Call("SYWKFLST", Packet("[SYWKFLSTX]\nKEYVAL=" + awaiting + "\n"));
  // Record 0 is the entry and record 1 the cancel. Its OPRTXT is a fixed prefix followed by the
  // reason from CancelPacket.
  ASSERT_EQ(log.GetRecordCount("SYWKFLSTZ"), 2);
  EXPECT_EQ(log.GetValue("SYWKFLSTZ", "OPRTXT", 1), "撤单：录错了");
  EXPECT_EQ(log.GetValue("SYWKFLSTZ", "USRNBR", 1), "K100001");
  // The cancelled two-step business no longer offers its second step, so the other approver gets
  // SVBUS04.
  EXPECT_EQ(Decide("K100003", halfApproved), "SVBUS04");
}

TEST_F(QueryTest, RetriedCancelGivesTheFirstReply) {
  const std::string busnbr = Enter("K100001", kDirectAccount, "10.00");
  const std::string token = Token("K100001");
  QLIniPlus first = Client().Send("APOPTCAN", CancelPacket(busnbr), token, "cancel-1");
  const std::string body = Client().LastBody();
  ASSERT_EQ(first.GetValue("APOPTCANZ", "ERRCOD"), "0000000");
  Client().Send("APOPTCAN", CancelPacket(busnbr), token, "cancel-1");
  EXPECT_EQ(Client().LastBody(), body);
  // A new id runs the cancel again, and it is refused because the business is already CANCELLED.
  EXPECT_EQ(Errcod(Client().Send("APOPTCAN", CancelPacket(busnbr), token, "cancel-2")), "SVBUS04");
  auto tx = store_->Begin(false);
  // Only one CANCEL event exists, so the replay wrote nothing.
  EXPECT_EQ(tx->Count(kvt::Table::BusinessEvent, kvt::Filter().Eq("BUSNBR", busnbr).Eq("ACTION", "CANCEL")), 1);
}

TEST_F(QueryTest, CancelRacingAnApprovalHasOneOutcome) {
  const std::string maker = Token("K100001"), approver = Token("K100002");
  std::set<std::string> winners;
  for (int round = 0; round < 8; ++round) {
    // The manual-voucher account keeps an approved business at APPROVED, so the state check can
    // tell the two outcomes apart.
    const std::string busnbr = Enter("K100001", kManualAccount, std::to_string(100 + round) + ".00");
    std::string cancel, approve;
    std::thread a([&] {
      TreasuryClientForTest client(server_->Port());
      cancel = Errcod(client.Send("APOPTCAN", CancelPacket(busnbr), maker));
    });
    std::thread b([&] {
      TreasuryClientForTest client(server_->Port());
      approve = client.Send("APOPTCHK", Packet("[APOPTCHKX]\nBUSNBR=" + busnbr + " ;PRCFLG=Y ;CACRSN=ok\n"), approver)
                    .GetValue("APOPTCHKZ", "ERRCOD");
    });
    a.join();
    b.join();
    SCOPED_TRACE("round " + std::to_string(round));
    // The multiset ignores which thread won. Exactly one side succeeds and the other gets SVBUS04.
    ASSERT_EQ(std::multiset<std::string>({cancel, approve}), (std::multiset<std::string>{"0000000", "SVBUS04"}));
    const bool cancelled = cancel == "0000000";
    winners.insert(cancelled ? "cancel" : "approve");
    EXPECT_EQ(State(busnbr), cancelled ? "CANCELLED" : "APPROVED");
    auto tx = store_->Begin(false);
    // Whichever side wins, the loser leaves no event behind.
    EXPECT_EQ(tx->Count(kvt::Table::BusinessEvent, kvt::Filter().Eq("BUSNBR", busnbr)), 2)
        << "the entry and exactly one decision";
  }
}

TEST_F(QueryTest, ApprovalFlowShowsStepsDoneAndWaiting) {
  // This amount on the direct account selects the two-step flow WF100202.
  const std::string busnbr = Enter("K100001", kDirectAccount, "2000000.00");
  ASSERT_EQ(Decide("K100002", busnbr), "0000000");
  QLIniPlus flow = Call("APGETFLW", Packet("[APGETFLWX]\nBUSNBR=" + busnbr + "\n"));
  ASSERT_EQ(Errcod(flow), "0000000");
  EXPECT_EQ(flow.GetValue("APGETFLWZ", "WKFNBR"), "WF100202");
  EXPECT_EQ(flow.GetValue("APGETFLWZ", "STPCNT"), "2");
  // Three records: the entry and the first step, both done, then the second step still waiting.
  ASSERT_EQ(flow.GetRecordCount("SYWKFLSTZ"), 3);
  std::vector<std::string> states, users;
  for (const QLProperty& s : flow.GetSection("SYWKFLSTZ")) {
    states.push_back(s.GetValue("STPSTS"));
    users.push_back(s.GetValue("USRNAM"));
  }
  EXPECT_EQ(states, (std::vector<std::string>{"Y", "Y", "N"}));
  EXPECT_EQ(users, (std::vector<std::string>{"张伟", "李娜", ""}));
  // The waiting step lists in USRLST the operators who may still take it.
  EXPECT_NE(flow.GetValue("SYWKFLSTZ", "USRLST", 2).find("孙强"), std::string::npos);
  // The flow definition alone, and nothing of another group.
  EXPECT_EQ(Call("APGETFLW", Packet("[APGETFLWX]\nWKFNBR=WF100202\n")).GetRecordCount("SYWKFLSTZ"), 2);
  // Another group's operator gets SVBUS01 for the business. Asking by flow number returns no
  // steps.
  EXPECT_EQ(Errcod(Call("APGETFLW", Packet("[APGETFLWX]\nBUSNBR=" + busnbr + "\n"), "K200001")), "SVBUS01");
  EXPECT_EQ(Call("APGETFLW", Packet("[APGETFLWX]\nWKFNBR=WF100202\n"), "K200001").GetRecordCount("SYWKFLSTZ"), 0);
}

TEST_F(QueryTest, AccountSummarySumsPerCurrencyAndState) {
  // The expected totals are PP (10.00 + 20.50 = 30.50, two businesses) and CC (5.00, one). The
  // 999.00 on another account is left out. So is the stored row, because its day falls outside the
  // default range.
  Enter("K100001", kDirectAccount, "10.00");
  Enter("K100001", kDirectAccount, "20.50");
  const std::string cancelled = Enter("K100001", kDirectAccount, "5.00");
  ASSERT_EQ(Cancel("K100001", cancelled), "0000000");
  Enter("K100001", kManualAccount, "999.00");  // another account
  Store("261213000001", "TRSAMT=7.00");          // another day
  QLIniPlus reply = Call("APMNYQRY", Packet(std::string("[APMNYQRYX]\nACTNBR=") + kDirectAccount + "\n"));
  ASSERT_EQ(Errcod(reply), "0000000");
  std::map<std::string, std::pair<std::string, std::string>> byState;
  for (const QLProperty& r : reply.GetSection("APPAYINFZ")) {
    EXPECT_EQ(r.GetValue("CCYNBR"), "10");
    // Every row repeats the account's currency and its available balance.
    EXPECT_EQ(r.GetValue("AVLBAL"), "12580000.00");
    byState[r.GetValue("OPTSTU")] = {r.GetValue("TRSAMT"), r.GetValue("TRSCNT")};
  }
  EXPECT_EQ(byState, (std::map<std::string, std::pair<std::string, std::string>>{{"PP", {"30.50", "2"}},
                                                                                 {"CC", {"5.00", "1"}}}));
  EXPECT_EQ(reply.GetValue("APMNYQRYZ", "LUPDAT"), "20261211");
  EXPECT_EQ(reply.GetValue("APMNYQRYZ", "LUPTIM"), "180000");
  QLIniPlus week = Call("APMNYQRY", Packet(std::string("[APMNYQRYX]\nBACNBR=") + kDirectAccount +
                                           " ;BEGDAT=20261213 ;ENDDAT=20261214\n"));
  // Widening the range to 20261213 brings the stored AWAITING row in: 30.50 + 7.00 = 37.50. Index
  // 1 is the PP row here. BACNBR names the account instead of ACTNBR.
  EXPECT_EQ(week.GetValue("APPAYINFZ", "TRSAMT", 1), "37.50");  // PP: today's two and the earlier one
  // An account outside the group gets SVBUS02. A request that names no account gets SVREQ03.
  EXPECT_EQ(Errcod(Call("APMNYQRY", Packet(std::string("[APMNYQRYX]\nACTNBR=") + kDirectAccount + "\n"), "K200001")),
            "SVBUS02");
  EXPECT_EQ(Errcod(Call("APMNYQRY", Packet("[APMNYQRYX]\n"))), "SVREQ03");
}

TEST_F(QueryTest, OperatorListHoldsTheCompanysOperators) {
  // Each record must have a name and must never carry PWDHASH.
  auto users = [&](const std::string& usrnbr) {
    std::vector<std::string> out;
    QLIniPlus reply = Call("APUSRQRY", Packet("[APUSRQRYX]\n"), usrnbr);
    EXPECT_EQ(Errcod(reply), "0000000");
    for (const QLProperty& r : reply.GetSection("APUSRQRYO")) {
      out.push_back(r.GetValue("USRNBR"));
      EXPECT_FALSE(r.GetValue("USRNAM").empty());
      EXPECT_FALSE(r.count("PWDHASH"));
    }
    return out;
  };
  // A member sees only its company's operators. K100001 also sees those of K101 and K102, listed
  // in number order.
  EXPECT_EQ(users("K101001"), (std::vector<std::string>{"K101001", "K101002"}));
  EXPECT_EQ(users("K200002"), (std::vector<std::string>{"K200001", "K200002"}));
  EXPECT_EQ(users("K100001"), (std::vector<std::string>{"K100001", "K100002", "K100003", "K101001", "K101002",
                                                        "K102001", "K102002"}));
}

TEST_F(QueryTest, DetailQueriesOfTheDetailPages) {
  const std::string busnbr = Enter("K100001", kDirectAccount, "10.00");
  // APOPYQRY returns the stored business in APPAYEXTX.
  QLIniPlus stored = Call("APOPYQRY", Packet("[APOPYQRYX]\nBUSNBR=" + busnbr + "\n"));
  ASSERT_EQ(Errcod(stored), "0000000");
  EXPECT_EQ(stored.GetValue("APPAYEXTX", "TRSAMT"), "10.00");
  EXPECT_EQ(stored.GetValue("APPAYEXTX", "TRSUSE"), "货款");
  EXPECT_EQ(Errcod(Call("APSALQRY", Packet("[APSALQRYX]\nBUSNBR=" + busnbr + "\n"))), "0000000");
  // The request section is the transaction code plus "X". Another group's operator gets SVBUS01
  // from both detail queries.
  for (const char* tx : {"APOPYQRY", "APSALQRY"})
    EXPECT_EQ(Errcod(Call(tx, Packet(std::string("[") + tx + "X]\nBUSNBR=" + busnbr + "\n"), "K200001")), "SVBUS01")
        << tx;
}

}  // namespace
}  // namespace kvtest
