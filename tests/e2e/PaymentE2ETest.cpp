// The single payment window as an operator uses it: kvcounter --headless
// --script against its embedded demo server, read from its output lines.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "host/TempFolder.h"
#include "tests/support/ScriptedCounterRun.h"

namespace {

using kvtest::Utf8;
using TRun = kvtest::TScriptRun;

class PaymentE2ETest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { work_ = new TTempFolder("kv-e2e-payment"); }
  static void TearDownTestSuite() {
    delete work_;
    work_ = nullptr;
  }

  static std::string Source(const std::string& relative) { return kvtest::SourcePath(relative); }

  static TRun Run(const std::string& script, const std::string& options = std::string()) {
    return kvtest::RunScriptedCounter(work_->Path(), script, (work_->Path() / "install").string(), options);
  }

  static TTempFolder* work_;
};

TTempFolder* PaymentE2ETest::work_ = nullptr;

TEST_F(PaymentE2ETest, APaymentIsSavedAndTheSameAgainIsADeclinedDuplicate) {
  TRun run = Run(Source("tests/e2e/scripts/payment-duplicate.kvs"));
  ASSERT_EQ(run.Status, 0) << run.Errors << run.Output();
  const std::string all = run.Output();

  int open = run.FindPrefix("OPEN TPaymentFrm");
  ASSERT_GE(open, 0) << all;
  // The payer's details from the server.
  int payer = run.FindPrefix("FIELD lblAccInfo = ", open);
  ASSERT_GT(payer, open) << all;
  EXPECT_NE(run.Lines[static_cast<size_t>(payer)].find("12,580,000.00"), std::string::npos) << all;
  // The saved payee filled the name.
  EXPECT_NE(all.find(Utf8(u8"FIELD edPTOREVNAM = 深圳市华南贸易有限公司")), std::string::npos) << all;
  // The confirmation shows the amount.
  EXPECT_NE(all.find("1,234.50"), std::string::npos) << all;

  // First submission: checked for a duplicate, saved, the number shown.
  int check = run.FindPrefix("SEND APCKRPAY", open);
  ASSERT_GT(check, open) << all;
  EXPECT_GT(run.FindPrefix("REPLY APCKRPAY 0000000", check), check) << all;
  int save = run.FindPrefix("SEND APPAYSAV", check);
  ASSERT_GT(save, check) << all;
  // "APPUB38" in the operator's words, with the new business number.
  const std::string savedWords = Utf8(u8"MESSAGE [经办成功，业务流水号：");
  int saved = run.FindPrefix(savedWords, save);
  ASSERT_GT(saved, save) << all;
  const std::string& savedLine = run.Lines[static_cast<size_t>(saved)];
  const size_t number = savedWords.size();
  const std::string busnbr = savedLine.substr(number, savedLine.find(']') - number);
  EXPECT_FALSE(busnbr.empty()) << savedLine;
  EXPECT_EQ(run.Count("REPLY APPAYSAV 0000000", save, saved), 1) << all;
  // The payer stays for the next payment, the payee does not.
  EXPECT_NE(all.find("FIELD edPTOBNKIAC = 755912345610101"), std::string::npos) << all;
  int clearedPayee = run.FindPrefix("FIELD edPTOREVACC = ", saved);
  ASSERT_GT(clearedPayee, saved) << all;
  EXPECT_EQ(run.Lines[static_cast<size_t>(clearedPayee)], "FIELD edPTOREVACC = ");

  // Second submission: the server knows the payment; the operator declines.
  int secondCheck = run.FindPrefix("SEND APCKRPAY", clearedPayee);
  ASSERT_GT(secondCheck, clearedPayee) << all;
  // "APPUB31" in the operator's words, naming the business saved before.
  int question = run.FindPrefix(Utf8(u8"QUESTION [已存在内容相同的业务（业务流水号") + busnbr, secondCheck);
  ASSERT_GT(question, secondCheck) << all;
  EXPECT_NE(run.Lines[static_cast<size_t>(question)].find("-> no"), std::string::npos) << all;
  // Nothing further reaches the server, and the payment stays on screen.
  // (The payee look-up worker, started by typing, may still be finishing
  // its own queries on its own thread.)
  const int end = static_cast<int>(run.Lines.size());
  for (int i = question; i < end; ++i) {
    const std::string& line = run.Lines[static_cast<size_t>(i)];
    if (line.compare(0, 5, "SEND ") != 0) continue;
    const std::string code = line.substr(5);
    EXPECT_TRUE(code == "ACAMDQRY" || code == "ACQRYACT" || code == "CIOTHLS1") << line << "\n" << all;
  }
  EXPECT_EQ(run.CountPrefix("SEND APPAYSAV", secondCheck, end), 0) << all;
  EXPECT_EQ(run.CountPrefix("SEND APCKRPAY", question, end), 0) << all;
  EXPECT_GT(run.FindPrefix("FIELD edPTOREVACC = 6222020200112233", question), question) << all;
}

TEST_F(PaymentE2ETest, AZeroAmountIsRefusedOnScreenAndClearReturnsToTheInitialState) {
  TRun run = Run(Source("tests/e2e/scripts/payment-zero-and-clear.kvs"));
  ASSERT_EQ(run.Status, 0) << run.Errors << run.Output();
  const std::string all = run.Output();

  const int open = run.FindPrefix("OPEN TPaymentFrm");
  ASSERT_GE(open, 0) << all;
  // The amount check refuses zero in the operator's words; nothing of the
  // payment reaches the server.
  const int refused = run.FindPrefix(Utf8(u8"MESSAGE [金额"), open);
  ASSERT_GT(refused, open) << all;
  const int end = static_cast<int>(run.Lines.size());
  EXPECT_EQ(run.CountPrefix("SEND APCKRPAY", open, end), 0) << all;
  EXPECT_EQ(run.CountPrefix("SEND APPAYSAV", open, end), 0) << all;
  EXPECT_GT(run.FindPrefix("FIELD medPTOTRSAMT = 0.00", refused), refused) << all;

  // A bank draft takes the accounting date as its value date; clear takes
  // the window back to pay type 202 without it, and without a payer.
  const int draftDate = run.FindPrefix("FIELD edtIntDat = ", refused);
  ASSERT_GT(draftDate, refused) << all;
  EXPECT_NE(run.Lines[static_cast<size_t>(draftDate)], "FIELD edtIntDat = ") << all;
  const int payType = run.FindPrefix("FIELD cbxPayMod = ", draftDate);
  ASSERT_GT(payType, draftDate) << all;
  EXPECT_NE(run.Lines[static_cast<size_t>(payType)].find("202"), std::string::npos) << all;
  EXPECT_EQ(run.Lines[static_cast<size_t>(payType) + 1], "FIELD edtIntDat = ") << all;
  EXPECT_EQ(run.Lines[static_cast<size_t>(payType) + 2], "FIELD edPTOBNKIAC = ") << all;
}

TEST_F(PaymentE2ETest, EachLanguageReadsThePayersBalanceWithItsCurrencySign) {
  const std::string script = (work_->Path() / "balance.kvs").string();
  std::ofstream(script, std::ios::binary) << "open 1\nset edPTOBNKIAC 755912345610101\nexit edPTOBNKIAC\n"
                                             "dump lblAccInfo\ndump btnAdd\n";
  struct Case {
    const char* language;
    std::string balance;  // how the label names the balance, with the sign
    std::string button;
  } cases[] = {
      {"zh_CN", Utf8(u8"可用余额: ￥12,580,000.00"), Utf8(u8"经办[&A]")},
      {"zh_TW", Utf8(u8"可用餘額: ￥12,580,000.00"), Utf8(u8"經辦[&A]")},
      {"en", "12,580,000.00", "&Enter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    TRun run = Run(script, std::string("--language ") + c.language);
    ASSERT_EQ(run.Status, 0) << run.Errors << run.Output();
    const int label = run.FindPrefix("FIELD lblAccInfo = ");
    ASSERT_GE(label, 0) << run.Output();
    EXPECT_NE(run.Lines[static_cast<size_t>(label)].find(c.balance), std::string::npos) << run.Output();
    EXPECT_GE(run.FindPrefix("FIELD btnAdd = " + c.button), 0) << run.Output();
  }
}

// The rules beside the fields and the help page are written in the
// operator's language too, not only the labels.
TEST_F(PaymentE2ETest, TheRulesAndTheHelpPageSpeakTheOperatorsLanguage) {
  const std::string script = (work_->Path() / "rules.kvs").string();
  std::ofstream(script, std::ios::binary) << "open 1\ndump webPayInfo\nclick btnHelp\ndump webPage\nclick btnOK\n";
  struct Case {
    const char* language;
    std::string rules;
    std::string help;
  } cases[] = {
      {"zh_CN", Utf8(u8"LINE 填写规则"), Utf8(u8"LINE 支付经办说明")},
      {"zh_TW", Utf8(u8"LINE 填寫規則"), Utf8(u8"LINE 支付經辦說明")},
      {"en", "LINE Entry rules", "LINE How to enter a payment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    TRun run = Run(script, std::string("--language ") + c.language);
    ASSERT_EQ(run.Status, 0) << run.Errors << run.Output();
    const int rules = run.FindPrefix("HTML webPayInfo ");
    const int help = run.FindPrefix("HTML webPage ");
    ASSERT_GE(rules, 0) << run.Output();
    ASSERT_GT(help, rules) << run.Output();
    EXPECT_EQ(run.Lines[static_cast<size_t>(rules) + 1].rfind(c.rules, 0), 0u) << run.Output();
    EXPECT_EQ(run.Lines[static_cast<size_t>(help) + 1].rfind(c.help, 0), 0u) << run.Output();
    if (std::string(c.language) != "en") continue;
    // Not one Chinese character of the pages' own in English (a Chinese
    // character in UTF-8 starts with a byte from 0xE4 to 0xE9). The pay
    // type's name comes from the installation's parameter table as it is.
    for (int from : {rules, help}) {
      for (size_t i = static_cast<size_t>(from) + 1; i < run.Lines.size() && run.Lines[i].rfind("LINE ", 0) == 0; ++i) {
        const std::string own = run.Lines[i].substr(0, run.Lines[i].find("202-"));
        EXPECT_EQ(own.find_first_of("\xE4\xE5\xE6\xE7\xE8\xE9"), std::string::npos) << run.Lines[i];
      }
    }
  }
}

}  // namespace
