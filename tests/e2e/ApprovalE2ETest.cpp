// The life of three payments through the approval window, end to end: the
// entry operator enters them with kvcounter's scripted driver, is refused
// by the server when he tries to approve one himself, and the approver lists,
// reads, approves and rejects them in command 3. The demo bank settles
// the approved ones at once (a bank delay of 0); their states and workflow
// logs are read back from the server with kvtool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/DemoServer.h"
#include "tests/support/DemoServerE2E.h"
#include "tests/support/KvToolRun.h"

namespace {

using kvtest::Utf8;
using TRun = kvtest::TScriptRun;

class ApprovalE2ETest : public kvtest::DemoServerE2E {
 protected:
  ApprovalE2ETest() : DemoServerE2E("kv-e2e-approval") {}

  void SetUp() override {
    DemoServerE2E::SetUp();
    password_ = DemoSeedPassword(kvtest::SourcePath("data/demo/operators.csv"), "K100002");
  }

  // One packet (line form) sent by `user` with kvtool; its reply's line form.
  kvtest::KvToolResult Send(const std::string& user, const std::string& code, const std::string& packet) {
    return kvtest::RunKvtool({"send", "--server", server_->Url(), "--user", user, code}, packet,
                             {"KV_PASSWORD=" + password_});
  }

  std::string password_;
};

TEST_F(ApprovalE2ETest, ThreePaymentsAreApprovedOrRejectedAndEndAsTheBankDecides) {
  // ---- The entry operator's three payments.
  TRun entry = Run(kvtest::SourcePath("tests/e2e/scripts/approval-entry.kvs"));
  ASSERT_EQ(entry.Status, 0) << entry.Errors << entry.Output();
  const std::vector<std::string> numbers = SavedNumbers(entry);
  ASSERT_EQ(numbers.size(), 3u) << entry.Output();
  // He has nothing to approve.
  const int makerList = entry.FindPrefix("LIST lvResult ", entry.FindPrefix("OPEN TBussinessAuthFrm"));
  ASSERT_GE(makerList, 0) << entry.Output();
  EXPECT_EQ(entry.Lines[static_cast<size_t>(makerList)].find("LIST lvResult 0 rows"), 0u) << entry.Output();

  // ---- Approving his own payment anyway: the server refuses (four eyes).
  kvtest::KvToolResult own =
      Send("K100001", "APOPTCHK", "[APOPTCHKX]\r\nBUSNBR=" + numbers[0] + " ;OPRTYP=202 ;CACRSN=self ;PRCFLG=Y\r\n");
  EXPECT_NE(own.out.find("SVBUS05"), std::string::npos) << own.out << own.err;

  // ---- The approver.
  TRun decide = RunWithNumbers("tests/e2e/scripts/approval-decide.kvs", numbers);
  ASSERT_EQ(decide.Status, 0) << decide.Errors << decide.Output();
  const std::string all = decide.Output();

  // The three payments are listed, the first one's detail page is readable.
  int list = decide.FindPrefix("LIST lvResult 3 rows");
  ASSERT_GE(list, 0) << all;
  int page = decide.FindPrefix("HTML cppWebBrowser ", list);
  ASSERT_GT(page, list) << all;
  EXPECT_NE(all.find(numbers[0], static_cast<size_t>(0)), std::string::npos);
  EXPECT_GE(decide.FindPrefix("LINE " + Utf8(u8"业务详细信息"), page), 0) << all;
  EXPECT_NE(all.find("1,234.50"), std::string::npos) << all;

  // The approval: checked for duplicates, the first flagged (the third is
  // its twin), confirmed, decided, and the list refreshed without them.
  int check = decide.FindPrefix("SEND APCKRPA1", page);
  ASSERT_GT(check, page) << all;
  int flagged = decide.FindPrefix(Utf8(u8"FIELD reInfo = "), check);
  ASSERT_GT(flagged, check) << all;
  EXPECT_NE(all.find(Utf8(u8"可能重复：业务流水号") + numbers[2]), std::string::npos) << all;
  int approve = decide.FindPrefix("REPLY APOPTCHK 0000000", flagged);
  ASSERT_GT(approve, flagged) << all;
  int afterApproval = decide.FindPrefix("LIST lvResult 1 rows", approve);
  ASSERT_GT(afterApproval, approve) << all;

  // The rejection: no duplicate check, and the list is empty afterwards.
  int reject = decide.FindPrefix("SEND APOPTCHK", afterApproval);
  ASSERT_GT(reject, afterApproval) << all;
  EXPECT_EQ(decide.CountPrefix("SEND APCKRPA1", afterApproval, reject), 0) << all;
  EXPECT_GT(decide.FindPrefix("LIST lvResult 0 rows", reject), reject) << all;

  // ---- The states the demo's flow and bank gave them, with their logs.
  struct TEnd {
    size_t Index;
    const char8_t* LogText;  // in the workflow log
    const char8_t* Opinion;  // the approver's, in the log
    const char* BankCode;    // last direct-link status: 3 paid, 4 failed; empty: none
  } ends[] = {{0, u8"审批通过", u8"同意支付", "3"},
              {1, u8"收款账户已销户", u8"同意支付", "4"},
              {2, u8"审批拒绝", u8"重复业务", ""}};
  for (const TEnd& end : ends) {
    SCOPED_TRACE(numbers[end.Index]);
    kvtest::KvToolResult log = Send("K100002", "SYWKFLST", "[SYWKFLSTX]\r\nKEYVAL=" + numbers[end.Index] + "\r\n");
    EXPECT_EQ(log.status, 0) << log.err;
    EXPECT_NE(log.out.find(Utf8(end.LogText)), std::string::npos) << log.out;
    EXPECT_NE(log.out.find(Utf8(end.Opinion)), std::string::npos) << log.out;
    kvtest::KvToolResult history = Send("K100002", "DCPAYCHG", "[DCPAYCHGX]\r\nBUSREF=" + numbers[end.Index] + "\r\n");
    EXPECT_EQ(history.status, 0) << history.err;
    if (*end.BankCode == '\0') {
      EXPECT_EQ(history.out.find("STACOD"), std::string::npos) << history.out;
    } else {
      const size_t last = history.out.rfind("STACOD=");
      ASSERT_NE(last, std::string::npos) << history.out;
      EXPECT_EQ(history.out.substr(last + 7, 1), end.BankCode) << history.out;
    }
  }
}

}  // namespace
