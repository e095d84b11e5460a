// The payment record's rules shared by the payment windows, without a window.
#include <gtest/gtest.h>

#include <string>

#include "business/HtmlPage.h"
#include "core/HtmlText.h"
#include "payment/PaymentRules.h"

namespace {
// Converts to std::string so EXPECT_EQ can compare against string literals and print both sides
// when a check fails.
std::string S(const QLString& text) { return std::string(text); }
}  // namespace

TEST(PaymentRulesTest, LengthCountsGbkBytes) {
  QLString sixty;
  // Thirty two-byte characters fill the 60-byte limit exactly, so the first check passes.
  for (int i = 0; i < 30; ++i) sixty += "款";  // two bytes each
  EXPECT_EQ(sixty.Length(), 60);
  EXPECT_EQ(S(LengthError(sixty, 60, "用途")), "");
  // One letter over gives 61 bytes. The message is the code, two spaces, then each parameter after
  // ';': here the label and the excess 61 - 60 = 1.
  EXPECT_EQ(S(LengthError(sixty + "A", 60, "用途")), "BLBTP05  ;用途 ;1");
  // Here the excess is 62 - 60 = 2. The label "用途：" comes back without its trailing full-width
  // colon.
  EXPECT_EQ(S(LengthError(sixty + "款", 60, "用途：")), "BLBTP05  ;用途 ;2");
  // A limit of 0 turns the check off, even at 62 bytes.
  EXPECT_EQ(S(LengthError(sixty + "款", 0, "用途")), "");
}

// Each row gives the record's pay type, inner-account flag, value date, expected date and time,
// and the codes CheckValueDate and CheckExpectedDate must return. An empty code means the check
// passes.
TEST(PaymentRulesTest, DatesAgainstTheAccountingDate) {
  struct TCase {
    const char* PayType;
    bool Inner;
    const char* Value;
    const char* Expected;
    const char* Time;
    const char* ValueError;
    const char* ExpectedError;
  } cases[] = {
      {"202", false, "", "", "", "", ""},
      {"202", false, "20090305", "", "", "", ""},        // the same day passes
      {"202", false, "2009-03-05", "", "", "", ""},      // in the record's form too
      {"202", false, "20090304", "", "", "APPUB59", ""},
      {"202", true, "", "", "", "APPUB60", ""},
      {"206", false, "", "", "", "APPUB60", ""},
      {"206", false, "20090310", "", "", "", ""},
      {"202", false, "", "20090305", "000000", "", ""},
      {"202", false, "", "20090305", "", "", ""},
      {"202", false, "", "20090304", "235959", "", "APPUB99"},
      {"202", false, "", "2009-03-04", "", "", "APPUB99"},
  };
  for (const TCase& c : cases) {
    // Labels a failure with the row's pay type and dates, since every row runs the same two
    // checks.
    SCOPED_TRACE(std::string(c.PayType) + " " + c.Value + " " + c.Expected);
    TPaymentDates dates;
    dates.PayType = c.PayType;
    dates.InnerAccountGiven = c.Inner;
    dates.ValueDate = c.Value;
    dates.ExpectedDate = c.Expected;
    dates.ExpectedTime = c.Time;
    // Every row is judged against this accounting date. A value date one day earlier gives
    // APPUB59. An expected date one day earlier gives APPUB99, whatever its time. A missing value
    // date gives APPUB60 when an inner account is given or the pay type is 206.
    dates.AccountingDate = "20090305";
    EXPECT_EQ(S(CheckValueDate(dates)), c.ValueError);
    EXPECT_EQ(S(CheckExpectedDate(dates)), c.ExpectedError);
  }
}

TEST(PaymentRulesTest, BankRules) {
  // The same two bank codes with method "2" are refused with APPUB52; method "9", or two different
  // banks, pass.
  EXPECT_EQ(S(CheckTransferMethod("ZKC", "ZKC", "2")), "APPUB52");
  EXPECT_EQ(S(CheckTransferMethod("ZKC", "ZKC", "9")), "");
  EXPECT_EQ(S(CheckTransferMethod("ZKC", "ICB", "2")), "");
  // In these rows APPUB63 comes only when the flag is true, the second argument is "1", the bank
  // is "PDB" or empty, and the fourth argument is empty. Changing any one of these lets the check
  // pass.
  EXPECT_EQ(S(CheckUrgentSameCity(true, "1", "PDB", "")), "APPUB63");
  EXPECT_EQ(S(CheckUrgentSameCity(true, "1", "", "")), "APPUB63");
  EXPECT_EQ(S(CheckUrgentSameCity(true, "1", "PDB", "310290000013")), "");
  EXPECT_EQ(S(CheckUrgentSameCity(true, "0", "PDB", "")), "");
  EXPECT_EQ(S(CheckUrgentSameCity(false, "1", "PDB", "")), "");
  EXPECT_EQ(S(CheckUrgentSameCity(true, "1", "ICB", "")), "");
}

TEST(PaymentRulesTest, PacketAndAnswers) {
  QLProperty record;
  record["TRSAMT"] = "10.00";
  record["C_PAYTYP"] = "转账";
  record["SETNBR"] = "";
  // PaymentPacket puts the use code into SYCOMSRCX and the record as row 0 of APPAYSAVX. The
  // display field C_PAYTYP and the empty SETNBR are left out, so only TRSAMT is sent.
  QLIniPlus packet = PaymentPacket(record, "AP14");
  EXPECT_EQ(S(packet.GetValue("SYCOMSRCX", "USECOD")), "AP14");
  QLProperty sent;
  ASSERT_TRUE(packet.GetRecord("APPAYSAVX", 0, sent));
  EXPECT_EQ(S(sent.ToString()), "TRSAMT=10.00");
  // Once SETNBR has a value, it is sent.
  record["SETNBR"] = "1";
  EXPECT_EQ(S(PaymentPacket(record, "AP14").GetValue("APPAYSAVX", "SETNBR")), "1");

  QLIniPlus reply;
  reply.SetValue("APCKRPAYZ", "REPEAT", "true", 0);
  reply.SetValue("APPAYINFZ", "BUSNBR", "B1", 0);
  reply.SetValue("APPAYINFZ", "REQDAT", "20090305", 0);
  // With REPEAT "true" the reply counts as a duplicate. The question to the operator is APPUB31
  // with the found business number and request date as parameters.
  TDuplicateAnswer duplicate = ReadDuplicateAnswer(reply);
  EXPECT_TRUE(duplicate.Repeat);
  EXPECT_EQ(S(duplicate.Question()), "APPUB31  ;B1 ;20090305");
  // REPEAT "FALSE" is no duplicate.
  reply.SetValue("APCKRPAYZ", "REPEAT", "FALSE", 0);
  EXPECT_FALSE(ReadDuplicateAnswer(reply).Repeat);

  // A reply without the record's result is no success.
  EXPECT_FALSE(ReadPaymentAnswer(QLIniPlus()).Stored());
  QLIniPlus saved;
  saved.SetValue("APPAYSAVZ", "ERRCOD", "APPSA85", 0);
  // A save result with ERRCOD APPSA85 is one the operator can confirm.
  EXPECT_TRUE(ReadPaymentAnswer(saved).Confirmable());
}

TEST(PaymentRulesTest, HelpPagesAreFilledAndReadable) {
  QLProperty values;
  values["NAME"] = "A&B <C>";
  // Values are HTML-escaped before they go in, and a placeholder without a value becomes empty.
  EXPECT_EQ(S(FillFormat("<p>{{NAME}}</p><p>{{NONE}}</p>", values)), "<p>A&amp;B &lt;C&gt;</p><p></p>");
  // Titles and labels are the words of message codes (without a resource
  // library, the code itself), with a value of the record as parameter.
  values["COUNT"] = "3";
  EXPECT_EQ(S(FillFormat("<h3>{{@APQB100}}</h3><p>{{@APQB102:COUNT}}</p>", values)),
            "<h3>APQB100</h3><p>APQB102  ;3</p>");
  // HtmlToText drops the head with its title, ends each paragraph and each <br> with CRLF, and
  // decodes &amp;.
  EXPECT_EQ(S(HtmlToText("<html><head><title>x</title></head><body><p>用途：</p><p>A &amp; B<br>C</p></body></html>")),
            "用途：\r\nA & B\r\nC");
}
