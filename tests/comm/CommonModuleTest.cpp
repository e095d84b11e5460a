/*
 * Tests the common-module call, and the account query built on it, against the fake services
 * library. That library's CallFunc records each request and answers with fake_->commonReply.
 * CallCommon rewrites the request's COMMAND record, sends the packet and parses the reply.
 * GetAccountInfo builds an account request from TAccountQueryOptions and turns each failing reply
 * into a TException carrying either the server's message or "BLAPI06".
 */
#include <gtest/gtest.h>

#include "comm/CommonModule.h"
#include "core/TException.h"
#include "tests/comm/CommTestSupport.h"

namespace {

// Parses the newest packet CallFunc received; at least one call must have happened, since back()
// on an empty list is undefined.
QLIniPlus LastCommonRequest(const FakeServicesState& fake) {
  QLIniPlus packet;
  packet.FromXml(fake.commonRequests.back());
  return packet;
}

}  // namespace

TEST_F(CommTest, CallCommonSendsTheCommandAndTakesTheReply) {
  QLIniPlus request;
  request.SetRecord("COMMAND", QLProperty{{"COMMAND", "3"}, {"OLD", "x"}}, 0);
  request.SetValue("ACQRYACTX", "BACNBR", "755912345610001", 0);
  QLIniPlus answer;
  answer.SetValue("RETURN", "RESULT", "TRUE", 0);
  fake_->commonReply = answer.ToXml();
  QLIniPlus reply;

  // 17 becomes the command number, and 0 is expected on success.
  EXPECT_EQ(CallCommon(handle_, 17, request, reply), 0);
  // The command record is replaced whole, in the caller's packet too.
  EXPECT_EQ(request.GetSection("COMMAND"), (QLPropertyVector{QLProperty{{"COMMAND", "17"}}}));
  EXPECT_EQ(LastCommonRequest(*fake_).GetSection("COMMAND"), request.GetSection("COMMAND"));
  EXPECT_EQ(LastCommonRequest(*fake_).GetValue("ACQRYACTX", "BACNBR"), "755912345610001");
  EXPECT_EQ(reply.GetValue("RETURN", "RESULT"), "TRUE");

  // A reply that is not a packet makes CallCommon throw TException.
  fake_->commonReply = "not a packet";
  EXPECT_THROW(CallCommon(handle_, 17, request, reply), TException);
}

TEST_F(CommTest, CallCommonWithoutTheModuleDoesNothing) {
  QLIniPlus request;
  request.SetValue("ACQRYACTX", "BACNBR", "1", 0);
  const QLIniPlus before = request;
  QLIniPlus reply;
  // With a null module handle the call returns -1 and leaves both packets as they were.
  EXPECT_EQ(CallCommon(nullptr, 17, request, reply), -1);
  EXPECT_EQ(request.ToString(), before.ToString());
  EXPECT_TRUE(reply.empty());
  // Before the module has its system command library there is no lookup.
  EXPECT_EQ(CallCommon(17, request, reply), -1);
}

TEST_F(CommTest, AccountQueryBuildsItsRequestFromTheOptions) {
  QLIniPlus answer;
  answer.SetValue("RETURN", "RESULT", "TRUE", 0);
  answer.SetRecord("ACACTINFY", QLProperty{{"ACTNAM", "深圳甲公司"}, {"BACNBR", "755912345610001"}, {"CCYNBR", "10"}}, 0);
  fake_->commonReply = answer.ToXml();

  struct Row {
    const char* label;
    TAccountQueryOptions options;
    QLIniPlus expected;
  } rows[] = {
      {"defaults", TAccountQueryOptions{}, {}},
      {"status, multiple, sequence and use", TAccountQueryOptions{"A", 1, "0002", "APPAY"}, {}},
  };
  // The defaults yield only the account number and SHOWMUTIL N. The second row adds status,
  // sequence and use code, and its multiple of 1 turns SHOWMUTIL to Y.
  rows[0].expected.SetValue("ACQRYACTX", "BACNBR", "755912345610001", 0);
  rows[0].expected.SetValue("ACINFO", "SHOWMUTIL", "N", 0);
  rows[1].expected.SetValue("ACQRYACTX", "BACNBR", "755912345610001", 0);
  rows[1].expected.SetValue("ACQRYACTX", "STSCOD", "A", 0);
  rows[1].expected.SetValue("ACQRYACTX", "ACTSEQ", "0002", 0);
  rows[1].expected.SetValue("ACINFO", "SHOWMUTIL", "Y", 0);
  rows[1].expected.SetValue("SYCOMSRCX", "USECOD", "APPAY", 0);
  for (Row& row : rows) {
    SCOPED_TRACE(row.label);
    QLProperty account = GetAccountInfo(handle_, "755912345610001", row.options);
    EXPECT_EQ(account.GetValue("ACTNAM"), "深圳甲公司");
    EXPECT_EQ(account.GetValue("CCYNBR"), "10");
    // Whole strings are compared, so the request must hold exactly these fields plus command 17.
    row.expected.SetValue("COMMAND", "COMMAND", "17", 0);
    EXPECT_EQ(LastCommonRequest(*fake_).ToString(), row.expected.ToString());
  }
}

TEST_F(CommTest, AccountQueryFailures) {
  auto packet = [](const char* result, const char* errmsg, const char* actnam) {
    QLIniPlus p;
    if (result) p.SetValue("RETURN", "RESULT", result, 0);
    if (errmsg) p.SetValue("RETURN", "ERRMSG", errmsg, 0);
    if (actnam) p.SetValue("ACACTINFY", "ACTNAM", actnam, 0);
    return p.ToXml();
  };
  // Only SYSERR passes the server's ERRMSG through. Every other failure raises "BLAPI06": a
  // refusal, an empty or missing ACTNAM, no reply at all (commonReply empty, so putReply is never
  // called) and a null module.
  struct Row {
    const char* label;
    std::optional<std::string> reply;
    bool withModule;
    QLString raised;
  } rows[] = {
      {"system error", packet("SYSERR", "数据库不可用", "深圳甲公司"), true, "数据库不可用"},
      {"refused", packet("FALSE", nullptr, "深圳甲公司"), true, "BLAPI06"},
      {"known account without a name", packet("TRUE", nullptr, ""), true, "BLAPI06"},
      {"no account record", packet("TRUE", nullptr, nullptr), true, "BLAPI06"},
      {"no reply at all", std::nullopt, true, "BLAPI06"},
      {"no common module", packet("TRUE", nullptr, "深圳甲公司"), false, "BLAPI06"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    fake_->commonReply = row.reply;
    try {
      GetAccountInfo(row.withModule ? handle_ : nullptr, "755912345610001", TAccountQueryOptions{});
      // Reached only when GetAccountInfo returned normally.
      ADD_FAILURE() << "no TException";
    } catch (const TException& e) {
      EXPECT_EQ(e.Message, row.raised);
    }
  }
}
