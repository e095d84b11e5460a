// Vouchers of payments carried to the bank by hand, as the server answers
// them: the list awaiting print, the print and the reprint, the voucher
// number used once, cancelling the print, the customer scope and the
// voucher stock.
#include "tests/server/ServerTestSupport.h"

namespace kvtest {
namespace {

constexpr const char* kDirectAccount = "755912345610101";   // K100, direct link
constexpr const char* kManualAccount = "10290000123456789";  // K100, voucher by hand

class PrintTxTest : public ServerTest {
 protected:
  // An approved payment of K100 on `account`.
  std::string Approved(const std::string& account, const std::string& amount = "1234.50") {
    QLIniPlus reply = Call("APPAYSAV",
                           Packet("[SYCOMSRCX]\nUSECOD=AP14\n[APPAYSAVX]\nCLTACC=" + std::string(account) +
                                  " ;REVACC=6222020200112233 ;REVNAM=收款人 ;TRSAMT=" + amount +
                                  " ;TRSUSE=货款 ;PAYTYP=3\n"),
                           "K100001");
    const std::string busnbr = reply.GetValue("APPAYSAVZ", "BUSNBR");
    EXPECT_FALSE(busnbr.empty()) << reply.GetValue("APPAYSAVZ", "ERRMSG");
    QLIniPlus decided =
        Call("APOPTCHK", Packet("[APOPTCHKX]\nBUSNBR=" + busnbr + " ;PRCFLG=Y ;CACRSN=ok\n"), "K100002");
    EXPECT_EQ(decided.GetValue("APOPTCHKZ", "ERRCOD"), "0000000");
    return busnbr;
  }

  std::vector<std::string> Listed(const std::string& optstu, const std::string& usrnbr = "K100001") {
    QLIniPlus reply = Call("APPRTQRY", Packet("[APPRTQRYX]\nBNKCOD=*** ;OPTSTU=" + optstu + "\n"), usrnbr);
    EXPECT_EQ(Errcod(reply), "0000000") << reply.GetValue("SYCOMRETZ", "ERRMSG");
    std::vector<std::string> numbers;
    for (const QLProperty& r : reply.GetSection("APPAYINFZ")) numbers.push_back(r.GetValue("BUSNBR"));
    return numbers;
  }

  QLIniPlus Print(const std::string& busnbr, const std::string& paynbr, const std::string& cadtyp = "HXBTT01",
                  const std::string& usrnbr = "K100001") {
    return Call("APPRTFUN",
                Packet("[APPRTFUNX]\nBUSNBR=" + busnbr + " ;PAYNBR=" + paynbr + " ;CADTYP=" + cadtyp + "\n"), usrnbr);
  }

  QLIniPlus CancelPrint(const std::string& busnbr, const std::string& usrnbr = "K100001") {
    return Call("APCHGSTU", Packet("[APPCGSTUX]\nBUSNBR=" + busnbr + " ;OPTSTU=CL\n"), usrnbr);
  }

  std::string State(const std::string& busnbr) {
    auto tx = store_->Begin(false);
    kvt::Rows rows = tx->Select(kvt::Table::Business, kvt::Filter().Eq("BUSNBR", busnbr));
    return rows.empty() ? std::string() : std::string(rows[0].GetValue("BUSSTA"));
  }

  int64_t Businesses() {
    auto tx = store_->Begin(false);
    return tx->Count(kvt::Table::Business, kvt::Filter());
  }

  std::string Stock(const std::string& cadtyp) {
    return Call("APSTKQRY", Packet("[PSSTKQRYX]\nCADTYP=" + cadtyp + "\n")).GetValue("PSSTKQRYZ", "STANUM");
  }
};

using Numbers = std::vector<std::string>;

TEST_F(PrintTxTest, OnlyApprovedManualPaymentsAwaitTheirVoucher) {
  const std::string manual = Approved(kManualAccount);
  const std::string direct = Approved(kDirectAccount);  // handed to the bank at its approval
  EXPECT_EQ(Listed("PP"), Numbers{manual});
  EXPECT_NE(State(direct), "APPROVED");
  // A member sees nothing of its head office's payments.
  EXPECT_EQ(Listed("PP", "K101001"), Numbers{});
  // Nor may it print one.
  EXPECT_EQ(Errcod(Print(manual, "60120001", "HXBTT01", "K101001")), "SVBUS01");
  // A payment over the direct link never needs a voucher.
  EXPECT_EQ(Errcod(Print(direct, "")), "SVBUS04");
}

TEST_F(PrintTxTest, FirstPrintSendsThePaymentByHandAndAReprintChangesNothingElse) {
  const std::string busnbr = Approved(kManualAccount);
  const int64_t before = Businesses();
  EXPECT_EQ(Stock("HXBTT01"), "60120001");

  QLIniPlus first = Print(busnbr, "60120001");
  ASSERT_EQ(Errcod(first), "0000000") << first.GetValue("SYCOMRETZ", "ERRMSG");
  EXPECT_EQ(first.GetValue("APPRTFUNZ", "RPTFLG"), "N");
  EXPECT_EQ(State(busnbr), "SENT");
  EXPECT_EQ(Listed("PP"), Numbers{});
  EXPECT_EQ(Listed("PR"), Numbers{busnbr});
  EXPECT_EQ(Stock("HXBTT01"), "60120002");  // the voucher left the stock

  QLIniPlus again = Print(busnbr, "");
  ASSERT_EQ(Errcod(again), "0000000") << again.GetValue("SYCOMRETZ", "ERRMSG");
  EXPECT_EQ(again.GetValue("APPRTFUNZ", "RPTFLG"), "Y");
  EXPECT_EQ(again.GetValue("APPRTFUNZ", "PRTCNT"), "2");
  EXPECT_EQ(again.GetValue("APPRTFUNZ", "PAYNBR"), "60120001");  // the voucher keeps its number
  EXPECT_EQ(State(busnbr), "SENT");
  EXPECT_EQ(Businesses(), before);
  EXPECT_EQ(Stock("HXBTT01"), "60120002");
}

TEST_F(PrintTxTest, AVoucherNumberServesOnePaymentOnly) {
  const std::string first = Approved(kManualAccount, "10.00");
  const std::string second = Approved(kManualAccount, "20.00");
  ASSERT_EQ(Errcod(Print(first, "60120001")), "0000000");
  EXPECT_EQ(Errcod(Print(second, "60120001")), "SVBUS04");
  EXPECT_EQ(State(second), "APPROVED");
  EXPECT_EQ(Listed("PP"), Numbers{second});
  EXPECT_EQ(Errcod(Print(second, "6012'0002")), "SVREQ06");  // not a voucher number

  // The database refuses it too, whatever checked it before.
  auto tx = store_->Begin(true);
  kvt::Row copy;
  copy["BUSNBR"] = second;
  copy["CLTNBR"] = "K100";
  copy["PRTSTU"] = "PR";
  copy["PAYNBR"] = "60120001";
  copy["CADTYP"] = "HXBTT01";
  EXPECT_ANY_THROW(tx->Insert(kvt::Table::VoucherPrint, copy));
}

TEST_F(PrintTxTest, CancellingThePrintTakesAWaitingPaymentOffTheListButNotAPrintedOne) {
  const std::string waiting = Approved(kManualAccount, "10.00");
  const std::string printed = Approved(kManualAccount, "20.00");
  ASSERT_EQ(Errcod(Print(printed, "60120001")), "0000000");

  QLIniPlus cancelled = CancelPrint(waiting);
  EXPECT_EQ(cancelled.GetValue("APPCGSTUZ", "ERRCOD"), "0000000");
  EXPECT_EQ(Listed("PP"), Numbers{});
  EXPECT_EQ(Listed("CL"), Numbers{waiting});
  EXPECT_EQ(State(waiting), "APPROVED");  // still a payment, only no voucher of ours

  QLIniPlus refused = CancelPrint(printed);
  EXPECT_EQ(refused.GetValue("APPCGSTUZ", "ERRCOD"), "SVBUS04");
  EXPECT_FALSE(refused.GetValue("APPCGSTUZ", "ERRMSG").empty());
  EXPECT_EQ(Listed("PR"), Numbers{printed});
}

TEST_F(PrintTxTest, AnAccountNamesItsVoucherKindPerPayType) {
  QLIniPlus reply = Call("PSBUSREQ", Packet("[PSBUSREQX]\nACTNBR=" + std::string(kManualAccount) + " ;TRSTYP=3\n"));
  ASSERT_EQ(Errcod(reply), "0000000");
  EXPECT_EQ(reply.GetValue("PSBUSREQZ", "CADTYP"), "HXBTT01");
  reply = Call("PSBUSREQ", Packet("[PSBUSREQX]\nACTNBR=" + std::string(kManualAccount) + " ;TRSTYP=4\n"));
  EXPECT_EQ(reply.GetValue("PSBUSREQZ", "CADTYP"), "");
  // Another customer's stock is not answered.
  EXPECT_EQ(Call("APSTKQRY", Packet("[PSSTKQRYX]\nCADTYP=HXBTT01\n"), "K101001").GetValue("PSSTKQRYZ", "STANUM"), "");
}

}  // namespace
}  // namespace kvtest
