// The re-send of a failed direct-link payment end to end: the maker enters
// a payment to a payee whose bank fails the first attempt, the approver
// approves it and the demo bank fails it; the maker asks for a re-send in
// command 9, another operator approves the request in command 10, and the
// payment settles on the second attempt, both attempts in its direct-link
// history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/DemoServerE2E.h"

namespace {

using kvtest::Utf8;
using TRun = kvtest::TScriptRun;

class ResendE2ETest : public kvtest::DemoServerE2E {
 protected:
  ResendE2ETest() : DemoServerE2E("kv-e2e-resend") {}

  // The ROW lines after the LIST line at `list`.
  static std::string RowsAfter(const TRun& run, int list) {
    std::string rows;
    for (size_t i = static_cast<size_t>(list) + 1; i < run.Lines.size() && run.Lines[i].rfind("ROW ", 0) == 0; ++i)
      rows += run.Lines[i] + "\n";
    return rows;
  }
};

TEST_F(ResendE2ETest, AFailedPaymentIsResentApprovedByAnotherOperatorAndSettlesOnTheSecondAttempt) {
  // ---- Entered, approved, failed by the bank.
  TRun entry = Run(kvtest::SourcePath("tests/e2e/scripts/resend-entry.kvs"));
  ASSERT_EQ(entry.Status, 0) << entry.Errors << entry.Output();
  const std::vector<std::string> numbers = SavedNumbers(entry);
  ASSERT_EQ(numbers.size(), 1u) << entry.Output();
  const std::string& number = numbers[0];
  TRun approve = Run(kvtest::SourcePath("tests/e2e/scripts/resend-approve-payment.kvs"));
  ASSERT_EQ(approve.Status, 0) << approve.Errors << approve.Output();
  ASSERT_GE(approve.FindPrefix("REPLY APOPTCHK 0000000"), 0) << approve.Output();

  // ---- The maker asks for the re-send.
  TRun ask = RunWithNumbers("tests/e2e/scripts/resend-ask.kvs", numbers);
  ASSERT_EQ(ask.Status, 0) << ask.Errors << ask.Output();
  const std::string asked = ask.Output();
  // Nothing checked: nothing sent; the first exchange is the query.
  const int firstQuery = ask.FindPrefix("SEND APPAYQRY");
  ASSERT_GE(firstQuery, 0) << asked;
  EXPECT_GT(ask.FindPrefix("SEND APRSDOPR"), firstQuery) << asked;
  const int failed = ask.FindPrefix("LIST lvResult 1 rows");
  ASSERT_GT(failed, firstQuery) << asked;
  EXPECT_NE(RowsAfter(ask, failed).find(number), std::string::npos) << asked;
  EXPECT_NE(RowsAfter(ask, failed).find(Utf8(u8"支付失败")), std::string::npos) << asked;
  // The bank's code of the selected row; a single payment has no detail list.
  const int code = ask.FindPrefix("FIELD lbErrCod", failed);
  ASSERT_GT(code, failed) << asked;
  EXPECT_NE(ask.Lines[static_cast<size_t>(code)].find("BK0303"), std::string::npos) << asked;
  const int detail = ask.FindPrefix("FIELD btnPrintDetail", failed);
  ASSERT_GT(detail, failed) << asked;
  EXPECT_NE(ask.Lines[static_cast<size_t>(detail)].find("(disabled)"), std::string::npos) << asked;
  const int redo = ask.FindPrefix("SEND APRSDOPR", code);
  ASSERT_GT(redo, code) << asked;
  ASSERT_GT(ask.FindPrefix("REPLY APRSDOPR 0000000", redo), redo) << asked;
  // Asked for, it leaves the list of failed payments.
  EXPECT_GT(ask.FindPrefix("LIST lvResult 0 rows", redo), redo) << asked;

  // ---- Another operator approves the request.
  TRun decide = Run(kvtest::SourcePath("tests/e2e/scripts/resend-decide.kvs"));
  ASSERT_EQ(decide.Status, 0) << decide.Errors << decide.Output();
  const std::string decided = decide.Output();
  const int pending = decide.FindPrefix("LIST lvResult 1 rows");
  ASSERT_GE(pending, 0) << decided;
  EXPECT_NE(RowsAfter(decide, pending).find(number), std::string::npos) << decided;
  EXPECT_NE(RowsAfter(decide, pending).find(Utf8(u8"收款行已恢复")), std::string::npos) << decided;
  const int check = decide.FindPrefix("SEND APRSDCHK", pending);
  ASSERT_GT(check, pending) << decided;
  ASSERT_GT(decide.FindPrefix("REPLY APRSDCHK 0000000", check), check) << decided;
  EXPECT_GT(decide.FindPrefix("LIST lvResult 0 rows", check), check) << decided;

  // ---- Paid on the second attempt, both attempts in the history.
  TRun outcome = RunWithNumbers("tests/e2e/scripts/resend-outcome.kvs", numbers);
  ASSERT_EQ(outcome.Status, 0) << outcome.Errors << outcome.Output();
  const std::string all = outcome.Output();
  const int paid = outcome.FindPrefix("LIST lvResult 1 rows");
  ASSERT_GE(paid, 0) << all;
  EXPECT_NE(RowsAfter(outcome, paid).find(number), std::string::npos) << all;
  EXPECT_NE(RowsAfter(outcome, paid).find(Utf8(u8"支付成功")), std::string::npos) << all;
  const int history = outcome.FindPrefix("LIST lvDirectLink ", paid);
  ASSERT_GT(history, paid) << all;
  const std::string rows = RowsAfter(outcome, history);
  EXPECT_NE(rows.find(number + "01"), std::string::npos) << all;  // the first attempt
  EXPECT_NE(rows.find(number + "02"), std::string::npos) << all;  // the re-send
  EXPECT_NE(rows.find(Utf8(u8"收款行系统繁忙")), std::string::npos) << all;
  EXPECT_NE(rows.find(Utf8(u8"重发")), std::string::npos) << all;
  // The last change is the second attempt's success.
  const std::string last = rows.substr(rows.rfind("ROW "));
  EXPECT_NE(last.find(number + "02"), std::string::npos) << all;
  EXPECT_NE(last.find(Utf8(u8"成功")), std::string::npos) << all;
}

}  // namespace
