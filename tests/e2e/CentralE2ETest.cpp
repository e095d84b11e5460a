// Centralised payment end to end, kvcounter's scripted driver against the
// demo server: the head office pays for a member and a second operator
// approves it (four eyes), the demo bank settling it; a member applies,
// is refused for a customer of another group, and the head office passes
// one application and refuses the other. What the scripts cannot see (the
// refusals of a second decision, the scope of a member) is asked of the
// server with kvtool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/DemoServer.h"
#include "tests/support/DemoServerE2E.h"
#include "tests/support/KvToolRun.h"

namespace {

using kvtest::Utf8;
using TRun = kvtest::TScriptRun;

class CentralE2ETest : public kvtest::DemoServerE2E {
 protected:
  CentralE2ETest() : DemoServerE2E("kv-e2e-central") {}

  void SetUp() override {
    DemoServerE2E::SetUp();
    password_ = DemoSeedPassword(kvtest::SourcePath("data/demo/operators.csv"), "K100001");
  }

  kvtest::KvToolResult Send(const std::string& user, const std::string& code, const std::string& packet) {
    return kvtest::RunKvtool({"send", "--server", server_->Url(), "--user", user, code}, packet,
                             {"KV_PASSWORD=" + password_});
  }

  std::string password_;
};

TEST_F(CentralE2ETest, HeadOfficePaysForAMemberAndASecondOperatorApprovesIt) {
  TRun entry = Run(kvtest::SourcePath("tests/e2e/scripts/central-head-office.kvs"));
  ASSERT_EQ(entry.Status, 0) << entry.Errors << entry.Output();
  const std::string all = entry.Output();
  const std::vector<std::string> numbers = SavedNumbers(entry);
  ASSERT_EQ(numbers.size(), 1u) << all;
  // The member's name and its saved payee came with the customer number
  // and the payee account; the wrong value dates sent nothing.
  EXPECT_GE(entry.FindPrefix(Utf8(u8"FIELD lblCLTNAM = 科维华南")), 0) << all;
  EXPECT_GE(entry.FindPrefix(Utf8(u8"FIELD edPTOREVNAM = 深圳市华南贸易有限公司")), 0) << all;
  EXPECT_GE(entry.FindPrefix(Utf8(u8"FIELD edRATCOD = 费用报销 (1002)")), 0) << all;
  EXPECT_EQ(entry.CountPrefix("SEND APCENOPR", 0, static_cast<int>(entry.Lines.size())), 1) << all;
  // The inner account was registered, the application listed for the
  // head office with its flow, and passed; nothing sent without a choice.
  const int saved = entry.FindPrefix("REPLY APCENOPR 0000000");
  ASSERT_GE(saved, 0) << all;
  EXPECT_GT(entry.FindPrefix("REPLY APCENUPD 0000000", saved), saved) << all;
  const int listed = entry.FindPrefix("LIST lvResult 1 rows", saved);
  ASSERT_GT(listed, saved) << all;
  EXPECT_NE(entry.Lines[static_cast<size_t>(listed) + 1].find(numbers[0]), std::string::npos) << all;
  EXPECT_NE(entry.Lines[static_cast<size_t>(listed) + 1].find("1,500.00"), std::string::npos) << all;
  const int refusedChoice = entry.FindPrefix(Utf8(u8"MESSAGE [请选择要处理的申请]"), listed);
  ASSERT_GT(refusedChoice, listed) << all;
  EXPECT_GE(entry.FindPrefix("LIST lvFlow 2 rows", refusedChoice), 0) << all;
  const int passed = entry.FindPrefix("REPLY APNETCFM 0000000", refusedChoice);
  ASSERT_GT(passed, refusedChoice) << all;
  EXPECT_EQ(entry.CountPrefix("SEND APNETCFM", 0, passed), 1) << all;
  EXPECT_GT(entry.FindPrefix("LIST lvResult 0 rows", passed), passed) << all;

  // The operator who entered it may not approve it himself.
  kvtest::KvToolResult own = Send(
      "K100001", "APOPTCHK", "[APOPTCHKX]\r\nBUSNBR=" + numbers[0] + " ;OPRTYP=401 ;CACRSN=self ;PRCFLG=Y\r\n");
  EXPECT_NE(own.out.find("SVBUS05"), std::string::npos) << own.out << own.err;
  // Passing it a second time is refused: one decision per application.
  kvtest::KvToolResult again = Send("K100001", "APNETCFM",
                                    "[APPAYSAVX]\r\nBUSNBR=" + numbers[0] + " ;CLTACC=755912345610101 ;OPRMOD=3\r\n");
  EXPECT_NE(again.out.find("SVBUS04"), std::string::npos) << again.out << again.err;

  // The second operator approves it; the demo bank pays it.
  TRun approve = RunWithNumbers("tests/e2e/scripts/central-approve.kvs", numbers);
  ASSERT_EQ(approve.Status, 0) << approve.Errors << approve.Output();
  EXPECT_GE(approve.FindPrefix("LIST lvResult 1 rows"), 0) << approve.Output();
  EXPECT_GE(approve.FindPrefix("REPLY APOPTCHK 0000000"), 0) << approve.Output();

  kvtest::KvToolResult log = Send("K100002", "SYWKFLST", "[SYWKFLSTX]\r\nKEYVAL=" + numbers[0] + "\r\n");
  EXPECT_NE(log.out.find(Utf8(u8"总部受理通过")), std::string::npos) << log.out;
  EXPECT_NE(log.out.find(Utf8(u8"同意集中支付")), std::string::npos) << log.out;
  kvtest::KvToolResult history = Send("K100002", "DCPAYCHG", "[DCPAYCHGX]\r\nBUSREF=" + numbers[0] + "\r\n");
  const size_t last = history.out.rfind("STACOD=");
  ASSERT_NE(last, std::string::npos) << history.out;
  EXPECT_EQ(history.out.substr(last + 7, 1), "3") << history.out;
}

TEST_F(CentralE2ETest, MemberAppliesAndTheHeadOfficePassesOneAndRefusesAnother) {
  TRun apply = Run(kvtest::SourcePath("tests/e2e/scripts/central-member.kvs"));
  ASSERT_EQ(apply.Status, 0) << apply.Errors << apply.Output();
  // The customer of another group: refused by the server, nothing stored.
  EXPECT_EQ(apply.FindPrefix("REPLY APCENOPR SVAUT02"), apply.FindPrefix("REPLY APCENOPR")) << apply.Output();
  const std::vector<std::string> numbers = SavedNumbers(apply);
  ASSERT_EQ(numbers.size(), 2u) << apply.Output();

  // Another member's customer is refused the same way, and another member
  // sees none of the applications.
  kvtest::KvToolResult other = Send("K102001", "APCENOPR",
                                    "[SYCOMSRCX]\r\nUSECOD=AP19\r\n[APPAYSAVX]\r\nCLTNBR=K101 ;CCYNBR=10 ;TRSAMT=5.00 ;"
                                    "REVACC=6222020200112233 ;REVNAM=x\r\n");
  EXPECT_NE(other.out.find("SVAUT02"), std::string::npos) << other.out << other.err;
  kvtest::KvToolResult seen = Send("K101001", "APNETQRY", "[APNETQRYX]\r\nDATTYP=1\r\n");
  EXPECT_EQ(seen.status, 0) << seen.err;
  for (const std::string& number : numbers) EXPECT_EQ(seen.out.find(number), std::string::npos) << seen.out;
  // A member does not decide: only the head office does.
  kvtest::KvToolResult member = Send("K102001", "APNETREJ", "[APNETREJX]\r\nBUSNBR=" + numbers[0] + " ;CACRSN=x\r\n");
  EXPECT_NE(member.out.find("SVAUT02"), std::string::npos) << member.out;

  TRun accept = RunWithNumbers("tests/e2e/scripts/central-accept.kvs", numbers);
  ASSERT_EQ(accept.Status, 0) << accept.Errors << accept.Output();
  const std::string all = accept.Output();
  EXPECT_GE(accept.FindPrefix("LIST lvResult 2 rows"), 0) << all;
  const int passed = accept.FindPrefix("REPLY APNETCFM 0000000");
  ASSERT_GE(passed, 0) << all;
  const int noReason = accept.FindPrefix(Utf8(u8"MESSAGE [请输入否决原因]"), passed);
  ASSERT_GT(noReason, passed) << all;
  EXPECT_EQ(accept.CountPrefix("SEND APNETREJ", 0, noReason), 0) << all;
  const int refused = accept.FindPrefix("REPLY APNETREJ 0000000", noReason);
  ASSERT_GT(refused, noReason) << all;
  EXPECT_GT(accept.FindPrefix("LIST lvResult 0 rows", refused), refused) << all;

  // The refused one cannot be passed or refused again; the passed one
  // waits for the head office's approver.
  kvtest::KvToolResult pass = Send("K100001", "APNETCFM",
                                   "[APPAYSAVX]\r\nBUSNBR=" + numbers[1] + " ;CLTACC=021912345810101 ;OPRMOD=3\r\n");
  EXPECT_NE(pass.out.find("SVBUS04"), std::string::npos) << pass.out;
  kvtest::KvToolResult refuse = Send("K100001", "APNETREJ", "[APNETREJX]\r\nBUSNBR=" + numbers[1] + " ;CACRSN=x\r\n");
  EXPECT_NE(refuse.out.find("SVBUS04"), std::string::npos) << refuse.out;
  kvtest::KvToolResult waiting = Send("K100002", "APAUTQRY", "[APAUTQRYX]\r\nDATTYP=1\r\n");
  EXPECT_NE(waiting.out.find(numbers[0]), std::string::npos) << waiting.out;
  EXPECT_EQ(waiting.out.find(numbers[1]), std::string::npos) << waiting.out;
  kvtest::KvToolResult log = Send("K100001", "SYWKFLST", "[SYWKFLSTX]\r\nKEYVAL=" + numbers[1] + "\r\n");
  EXPECT_NE(log.out.find(Utf8(u8"总部否决：无预算")), std::string::npos) << log.out;
}

}  // namespace
