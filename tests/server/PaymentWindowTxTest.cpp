// The payer account of the payment window (details and bank configuration),
// scoped to the operator's customer, and what a stored payment keeps.
#include <set>

#include "server/Store.h"
#include "tests/server/ServerTestSupport.h"

namespace kvtest {
namespace {

class PaymentWindowTxTest : public ServerTest {};

// One table row: the operator who sends, the transaction and request text, the expected ERRCOD,
// and for an accepted request the answer section, its record count and key/value pairs read from
// it; a null section marks a refusal.
struct Case {
  const char* name;
  const char* usrnbr;
  const char* transaction;
  const char* request;
  const char* errcod;
  const char* section;
  int records;
  std::vector<std::pair<const char*, const char*>> first;
};

TEST_F(PaymentWindowTxTest, PayerAccountDetailsWithinTheOperatorsScope) {
  // The cases show a frozen account answered with STSCOD=F when only looked up, and refused with
  // SVBUS02 once QRYFLG=Y asks for it as payer; a refusal for scope gives the same SVBUS02 as an
  // unknown account.
  const std::vector<Case> cases = {
      {"head office account", "K100001", "ACBNKQYR", "[ACBNKQYRX]\nBACNBR=755912345610101 ;ACTSEQ=1 ;QRYFLG=Y\n",
       "0000000", "ACBNKQYRZ", 1,
       {{"ACTNAM", "科维集团有限公司"}, {"OPNBNK", "启明银行深圳分行营业部"}, {"BLGBNK", "QOR"},
        {"AVLBAL", "12580000.00"}, {"LUPDAT", "20261211"}, {"LUPTIM", "180000"}, {"CCYNBR", "10"},
        {"ACTSEQ", "1"}, {"CLTNBR", "K100"}, {"VERSON", "2"}, {"BCPFLG", "Y"}, {"RCDBRD", "N"}}},
      {"transfer-method flag of a CCB account", "K100001", "ACBNKQYR",
       "[ACBNKQYRX]\nBACNBR=44201500100052501234\n", "0000000", "ACBNKQYRZ", 1,
       {{"BLGBNK", "CCB"}, {"RCDBRD", "Y"}, {"VERSON", "1"}, {"BCPFLG", "N"}}},
      {"one sequence of a multi-currency account", "K100001", "ACBNKQYR",
       "[ACBNKQYRX]\nBACNBR=755912345620101 ;ACTSEQ=2\n", "0000000", "ACBNKQYRZ", 1,
       {{"CCYNBR", "32"}, {"AVLBAL", "820000.00"}}},
      {"every sequence when none is named", "K100001", "ACBNKQYR", "[ACBNKQYRX]\nBACNBR=755912345620101\n",
       "0000000", "ACBNKQYRZ", 2, {{"ACTSEQ", "1"}}},
      {"by short number", "K101001", "ACBNKQYR", "[ACBNKQYRX]\nBACNBR=75591101\n", "0000000", "ACBNKQYRZ", 1,
       {{"BACNBR", "755912345710101"}}},
      {"head office sees a member's account", "K100001", "ACBNKQYR", "[ACBNKQYRX]\nBACNBR=755912345710101\n",
       "0000000", "ACBNKQYRZ", 1, {{"CLTNBR", "K101"}, {"CLTNAM", "科维华南贸易有限公司"}}},
      {"member does not see the head office's", "K101001", "ACBNKQYR", "[ACBNKQYRX]\nBACNBR=755912345610101\n",
       "SVBUS02", nullptr, 0, {}},
      {"member does not see another member's", "K101001", "ACBNKQYR", "[ACBNKQYRX]\nBACNBR=021912345810101\n",
       "SVBUS02", nullptr, 0, {}},
      {"another customer's account is not found", "K100001", "ACBNKQYR",
       "[ACBNKQYRX]\nBACNBR=010912345910101\n", "SVBUS02", nullptr, 0, {}},
      {"unknown account", "K100001", "ACBNKQYR", "[ACBNKQYRX]\nBACNBR=999999999999\n", "SVBUS02", nullptr, 0, {}},
      {"frozen account shown with its state", "K101001", "ACBNKQYR", "[ACBNKQYRX]\nBACNBR=6008010000123\n",
       "0000000", "ACBNKQYRZ", 1, {{"STSCOD", "F"}, {"BLGBNK", "ZKC"}}},
      {"frozen account refused when it must pay", "K101001", "ACBNKQYR",
       "[ACBNKQYRX]\nBACNBR=6008010000123 ;QRYFLG=Y\n", "SVBUS02", nullptr, 0, {}},
      {"account number required", "K100001", "ACBNKQYR", "[ACBNKQYRX]\nQRYFLG=Y\n", "SVREQ03", nullptr, 0, {}},

      {"bank configuration", "K102001", "ACBNKCFG", "[ACBNKCFGX]\nACTNBR=6008010000456\n", "0000000", "ACBNKCFGY",
       2, {{"PARCOD", "DIRECT"}, {"BNKINF", "N"}}},
      {"a sequence's own record over the general one", "K100001", "ACBNKCFG",
       "[ACBNKCFGX]\nACTNBR=755912345620101 ;ACTSEQ=2\n", "0000000", "ACBNKCFGY", 2,
       {{"PARCOD", "CUTOFF"}, {"BNKINF", "160000"}, {"ACTSEQ", "2"}}},
      {"visible account without configuration", "K100001", "ACBNKCFG", "[ACBNKCFGX]\nACTNBR=743562187654\n",
       "0000000", "ACBNKCFGY", 0, {}},
      {"another customer's configuration is not found", "K100001", "ACBNKCFG",
       "[ACBNKCFGX]\nACTNBR=010912345910101\n", "SVBUS02", nullptr, 0, {}},
      {"a member's configuration hidden from another member", "K102001", "ACBNKCFG",
       "[ACBNKCFGX]\nACTNBR=6008010000123\n", "SVBUS02", nullptr, 0, {}},
      {"configuration needs the account", "K100001", "ACBNKCFG", "[ACBNKCFGX]\nACTSEQ=1\n", "SVREQ03", nullptr, 0,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The third argument sends as that operator, so the same account number is seen by one
    // operator and refused to another.
    QLIniPlus reply = Call(c.transaction, Packet(c.request), c.usrnbr);
    // ASSERT ends the test at the first wrong code, so no record check runs on a reply of the
    // wrong kind; ERRDTL is printed to explain it.
    ASSERT_EQ(Errcod(reply), c.errcod) << reply.GetValue("SYCOMRETZ", "ERRDTL");
    if (!c.section) {
      // Nothing of the account leaks with the refusal.
      EXPECT_LE(reply.GetRecordCount("ACBNKQYRZ"), 0);
      EXPECT_LE(reply.GetRecordCount("ACBNKCFGY"), 0);
      continue;
    }
    EXPECT_EQ(reply.GetRecordCount(c.section), c.records);
    // Only the listed keys are checked, so further fields in the reply do not fail a case.
    for (const auto& [key, value] : c.first) EXPECT_EQ(reply.GetValue(c.section, key), value) << key;
  }
}

TEST_F(PaymentWindowTxTest, TheZkcPayersNameTheirTransferMethodTables) {
  // Each ZKC account is asked for by a member that may see it, since the other member is refused
  // it.
  QLIniPlus k101 = Call("ACBNKCFG", Packet("[ACBNKCFGX]\nACTNBR=6008010000123\n"), "K101001");
  QLIniPlus k102 = Call("ACBNKCFG", Packet("[ACBNKCFGX]\nACTNBR=6008010000456\n"), "K102001");
  // Returns BNKINF of the first ACBNKCFGY record whose PARCOD is TRASTYTBL, or an empty string
  // when there is none, so a missing entry fails as a mismatch.
  auto table = [](const QLIniPlus& reply) {
    for (const QLProperty& r : reply.GetSection("ACBNKCFGY"))
      if (r.GetValue("PARCOD") == "TRASTYTBL") return std::string(r.GetValue("BNKINF"));
    return std::string();
  };
  EXPECT_EQ(table(k101), "APTRAST2");
  EXPECT_EQ(table(k102), "APTRAST5");
}

// A stored payment carries every key of its record and the values the server
// settled, so that the windows that follow read it back whole; a re-entered
// record copied from an older business gets the new business's number.
TEST_F(PaymentWindowTxTest, StoredPaymentKeepsItsRecordUnderItsOwnNumber) {
  // The request names no ACTSEQ, currency, customer, operator or request date; the kept list below
  // expects the server to have filled them in.
  const char* first =
      "[SYCOMSRCX]\nUSECOD=AP14\n[APPAYSAVX]\n"
      "RECNUM=1 ;CLTACC=755912345620101 ;TRSAMT=1200 ;REVACC=6222020200112233 ;REVNAM=深圳市华南贸易有限公司 ;"
      "REVBNK=中国工商银行深圳福田支行 ;BNKTYP=ICB ;C_BNKTYP=工商银行 ;PAYTYP=1 ;TRSUSE=货款 ;OPRMOD=2 ;"
      "TRASTY=0 ;BRDNBR=102584000123 ;INTDAT=2026-12-14 ;SAVFLG=Y\n";
  QLIniPlus saved = Call("APPAYSAV", Packet(first));
  ASSERT_EQ(saved.GetValue("APPAYSAVZ", "ERRCOD"), "0000000");
  const std::string busnbr = saved.GetValue("APPAYSAVZ", "BUSNBR");
  EXPECT_EQ(saved.GetValue("APPAYSAVZ", "REQDAT"), "20261214");

  // Re-entry of that business: its record comes back with the old number.
  QLIniPlus again = Packet(first);
  // Putting the stored BUSNBR into the request is what makes this a re-entry of that business;
  // with the amount changed it must still get a number of its own.
  again.SetValue("APPAYSAVX", "BUSNBR", busnbr);
  again.SetValue("APPAYSAVX", "TRSAMT", "1300");
  QLIniPlus resaved = Call("APPAYSAV", again);
  ASSERT_EQ(resaved.GetValue("APPAYSAVZ", "ERRCOD"), "0000000");
  const std::string second = resaved.GetValue("APPAYSAVZ", "BUSNBR");
  EXPECT_NE(second, busnbr);

  auto tx = store_->Begin(false);
  for (const std::string& n : {busnbr, second}) {
    SCOPED_TRACE(n);
    kvt::Rows rows = tx->Select(kvt::Table::Business, kvt::Filter().Eq("BUSNBR", n));
    ASSERT_EQ(rows.size(), 1u);
    // The row's FIELDS column holds the whole record encoded; DecodeRecord turns it back into a
    // Row for key lookups.
    kvt::Row f = kvt::DecodeRecord(rows[0].GetValue("FIELDS"));
    // For the re-entry this shows the copied old number was replaced inside the stored record, not
    // only in the reply.
    EXPECT_EQ(f.GetValue("BUSNBR"), n);
    // TRSAMT is left out because the two businesses differ in it; the second one's amount is
    // checked after the loop.
    const std::vector<std::pair<const char*, std::string>> kept = {
        {"CLTACC", "755912345620101"}, {"ACTSEQ", "1"}, {"CCYNBR", "10"}, {"CLTNBR", "K100"},
        {"OPRTYP", "202"}, {"IPUTYP", "0"}, {"USRNBR", "K100001"}, {"USECOD", "AP14"},
        {"REQDAT", "20261214"}, {"REVACC", "6222020200112233"}, {"REVNAM", Utf8(u8"深圳市华南贸易有限公司")},
        {"REVBNK", Utf8(u8"中国工商银行深圳福田支行")}, {"C_BNKTYP", Utf8(u8"工商银行")}, {"BNKTYP", "ICB"},
        {"PAYTYP", "1"}, {"TRSUSE", Utf8(u8"货款")}, {"OPRMOD", "2"}, {"TRASTY", "0"},
        {"BRDNBR", "102584000123"}, {"INTDAT", "2026-12-14"}, {"SAVFLG", "Y"}};
    for (const auto& [key, value] : kept) EXPECT_EQ(f.GetValue(key), value) << key;
    // The record's REQTIM must equal the row's own REQTIM column.
    EXPECT_EQ(f.GetValue("REQTIM"), rows[0].GetValue("REQTIM"));
  }
  // The amount sent as 1300 comes back stored as 1300.00, with two decimals.
  EXPECT_EQ(kvt::DecodeRecord(tx->Select(kvt::Table::Business, kvt::Filter().Eq("BUSNBR", second))[0]
                                  .GetValue("FIELDS"))
                .GetValue("TRSAMT"),
            "1300.00");
}

// The duplicate check and the large-amount warning as a single payment
// window goes through them: check, ask, save, confirm, save again.
TEST_F(PaymentWindowTxTest, SinglePaymentThroughDuplicateCheckAndLargeAmountWarning) {
  const std::string record =
      "[SYCOMSRCX]\nUSECOD=AP14\n[APPAYSAVX]\nRECNUM=1 ;CLTACC=755912345610101 ;ACTSEQ=1 ;TRSAMT=5000000.00 ;"
      "REVACC=44201500100098765432 ;REVNAM=深圳鹏城建筑工程有限公司\n";
  // Before anything is stored, the record is no duplicate.
  EXPECT_EQ(Call("APCKRPAY", Packet(record)).GetValue("APCKRPAYZ", "REPEAT"), "FALSE");

  QLIniPlus warned = Call("APPAYSAV", Packet(record));
  ASSERT_EQ(Errcod(warned), "0000000");
  // The exchange as a whole succeeds while the APPAYSAVZ record carries the warning APPSA85, with
  // a message and no business number.
  EXPECT_EQ(warned.GetValue("APPAYSAVZ", "ERRCOD"), "APPSA85");
  EXPECT_FALSE(warned.GetValue("APPAYSAVZ", "ERRMSG").empty());
  EXPECT_TRUE(warned.GetValue("APPAYSAVZ", "BUSNBR").empty());
  {
    auto tx = store_->Begin(false);
    // The warning stores nothing: no business exists yet for this payer account.
    EXPECT_EQ(tx->Count(kvt::Table::Business, kvt::Filter().Eq("CLTACC", "755912345610101")), 0);
  }

  QLIniPlus confirmed = Packet(record);
  // SETNBR=1 on the otherwise unchanged record confirms the warning, and the save then goes
  // through.
  confirmed.SetValue("APPAYSAVX", "SETNBR", "1");
  QLIniPlus saved = Call("APPAYSAV", confirmed);
  ASSERT_EQ(saved.GetValue("APPAYSAVZ", "ERRCOD"), "0000000");
  const std::string busnbr = saved.GetValue("APPAYSAVZ", "BUSNBR");

  // The same payer, payee and amount on the same day is a duplicate, named
  // with the earlier business; another amount or another day is not.
  QLIniPlus check = Call("APCKRPAY", Packet(record));
  EXPECT_EQ(check.GetValue("APCKRPAYZ", "REPEAT"), "TRUE");
  EXPECT_EQ(check.GetValue("APPAYINFZ", "BUSNBR"), busnbr);
  EXPECT_EQ(check.GetValue("APPAYINFZ", "REQDAT"), "20261214");
  QLIniPlus other = Packet(record);
  // One cent more is another amount and so no duplicate.
  other.SetValue("APPAYSAVX", "TRSAMT", "5000000.01");
  EXPECT_EQ(Call("APCKRPAY", other).GetValue("APCKRPAYZ", "REPEAT"), "FALSE");
  other = Packet(record);
  // Another payee account is likewise no duplicate.
  other.SetValue("APPAYSAVX", "REVACC", "6222020200112233");
  EXPECT_EQ(Call("APCKRPAY", other).GetValue("APCKRPAYZ", "REPEAT"), "FALSE");

  // The earlier business as it stands in the store decides: one of another
  // accounting day, or one that was refused, cancelled or failed, no longer
  // makes the same record a duplicate; one still on its way does.
  auto restate = [&](const char* reqdat, const char* bussta) {
    auto tx = store_->Begin(true);
    kvt::Row values;
    values["REQDAT"] = reqdat;
    values["BUSSTA"] = bussta;
    ASSERT_EQ(tx->Update(kvt::Table::Business, kvt::Filter().Eq("BUSNBR", busnbr), values), 1);
    tx->Commit();
  };
  // Each row sets both fields, so no row depends on what the one before left behind; the dates are
  // the day before, the day after and the day of the save.
  const struct {
    const char* reqdat;
    const char* bussta;
    const char* repeat;
  } earlier[] = {
      {"20261213", "AWAITING", "FALSE"},  {"20261215", "AWAITING", "FALSE"},  {"20261214", "REFUSED", "FALSE"},
      {"20261214", "CANCELLED", "FALSE"}, {"20261214", "FAILED", "FALSE"},    {"20261214", "APPROVED", "TRUE"},
      {"20261214", "SENT", "TRUE"},       {"20261214", "SUCCEEDED", "TRUE"},  {"20261214", "AWAITING", "TRUE"},
  };
  for (const auto& e : earlier) {
    SCOPED_TRACE(std::string(e.reqdat) + " " + e.bussta);
    restate(e.reqdat, e.bussta);
    // In this table only a business of the same day in APPROVED, SENT, SUCCEEDED or AWAITING keeps
    // the answer at TRUE.
    EXPECT_EQ(std::string(Call("APCKRPAY", Packet(record)).GetValue("APCKRPAYZ", "REPEAT")), e.repeat);
  }
}

}  // namespace
}  // namespace kvtest
