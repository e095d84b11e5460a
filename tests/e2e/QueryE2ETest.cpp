// The payment query window end to end: the entry operator enters three
// payments, the approver approves two of them, the demo bank pays one and
// fails the other (its payee account is listed closed), and the maker
// queries them in command 5: he cancels the one still waiting, and reads
// the outcome of the others in words with their direct-link history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/DemoServerE2E.h"

namespace {

using kvtest::Utf8;
using TRun = kvtest::TScriptRun;

class QueryE2ETest : public kvtest::DemoServerE2E {
 protected:
  QueryE2ETest() : DemoServerE2E("kv-e2e-query") {}
};

TEST_F(QueryE2ETest, PaidFailedAndCancelledPaymentsAreShownInWordsWithTheirHistory) {
  // ---- Three payments entered, two approved.
  TRun entry = Run(kvtest::SourcePath("tests/e2e/scripts/approval-entry.kvs"));
  ASSERT_EQ(entry.Status, 0) << entry.Errors << entry.Output();
  const std::vector<std::string> numbers = SavedNumbers(entry);
  ASSERT_EQ(numbers.size(), 3u) << entry.Output();
  TRun approve = Run(kvtest::SourcePath("tests/e2e/scripts/query-approve.kvs"));
  ASSERT_EQ(approve.Status, 0) << approve.Errors << approve.Output();
  ASSERT_GE(approve.FindPrefix("LIST lvResult 1 rows"), 0) << approve.Output();

  // ---- The maker's query.
  TRun query = RunWithNumbers("tests/e2e/scripts/query-outcomes.kvs", numbers);
  ASSERT_EQ(query.Status, 0) << query.Errors << query.Output();
  const std::string all = query.Output();

  // All three of the day, each state in words.
  const int list = query.FindPrefix("LIST lvResult 3 rows");
  ASSERT_GE(list, 0) << all;
  auto rowOf = [&](const std::string& number, int from) {
    for (size_t i = static_cast<size_t>(from); i < query.Lines.size(); ++i) {
      if (query.Lines[i].rfind("ROW ", 0) != 0) {
        if (i > static_cast<size_t>(from)) break;
        continue;
      }
      if (query.Lines[i].find(number) != std::string::npos) return query.Lines[i];
    }
    return std::string();
  };
  EXPECT_NE(rowOf(numbers[0], list + 1).find(Utf8(u8"支付成功")), std::string::npos) << all;
  EXPECT_NE(rowOf(numbers[1], list + 1).find(Utf8(u8"支付失败")), std::string::npos) << all;
  EXPECT_NE(rowOf(numbers[2], list + 1).find(Utf8(u8"待审批")), std::string::npos) << all;
  // The direct-link states in words beside them.
  EXPECT_NE(rowOf(numbers[0], list + 1).find(Utf8(u8"成功")), std::string::npos) << all;

  // The waiting one could be cancelled, and is.
  const int cancelButton = query.FindPrefix("FIELD btnDel = ", list);
  ASSERT_GT(cancelButton, list) << all;
  EXPECT_EQ(query.Lines[static_cast<size_t>(cancelButton)].find("(disabled)"), std::string::npos) << all;
  const int cancel = query.FindPrefix("SEND APOPTCAN", cancelButton);
  ASSERT_GT(cancel, cancelButton) << all;
  ASSERT_GT(query.FindPrefix("REPLY APOPTCAN 0000000", cancel), cancel) << all;
  const int after = query.FindPrefix("LIST lvResult 3 rows", cancel);
  ASSERT_GT(after, cancel) << all;
  EXPECT_NE(rowOf(numbers[2], after + 1).find(Utf8(u8"已撤销")), std::string::npos) << all;

  // The paid one: only it among the settled, not to be cancelled, and its
  // history ends in success.
  const int paid = query.FindPrefix("LIST lvResult 1 rows", after + 1);
  ASSERT_GT(paid, after) << all;
  EXPECT_NE(rowOf(numbers[0], paid + 1), "") << all;
  const int paidButton = query.FindPrefix("FIELD btnDel = ", paid);
  ASSERT_GT(paidButton, paid) << all;
  EXPECT_NE(query.Lines[static_cast<size_t>(paidButton)].find("(disabled)"), std::string::npos) << all;
  const int paidHistory = query.FindPrefix("LIST lvDirectLink ", paidButton);
  ASSERT_GT(paidHistory, paidButton) << all;
  EXPECT_EQ(query.Lines[static_cast<size_t>(paidHistory)].find("LIST lvDirectLink 0 rows"), std::string::npos) << all;
  const int failedList = query.FindPrefix("LIST lvResult 1 rows", paidHistory);
  ASSERT_GT(failedList, paidHistory) << all;
  EXPECT_NE(rowOf(numbers[1], failedList + 1), "") << all;
  const int failedHistory = query.FindPrefix("LIST lvDirectLink ", failedList);
  ASSERT_GT(failedHistory, failedList) << all;
  // The bank's reason for the failure, in the history.
  std::string failedRows;
  for (size_t i = static_cast<size_t>(failedHistory) + 1;
       i < query.Lines.size() && query.Lines[i].rfind("ROW ", 0) == 0; ++i)
    failedRows += query.Lines[i] + "\n";
  EXPECT_NE(failedRows.find(Utf8(u8"失败")), std::string::npos) << all;
  EXPECT_NE(failedRows.find(Utf8(u8"销户")), std::string::npos) << all;
}

}  // namespace
