// A submission is done at most once: after a reply that never came, the
// unchanged request goes again under its first request id; anything else
// goes under a new one.
#include <gtest/gtest.h>

#include "comm/OnceSubmission.h"
#include "comm/TQLCom.h"
#include "core/TException.h"
#include "tests/comm/CommTestSupport.h"
#include "tests/support/TestHelpers.h"

namespace {

using kvtest::RaisedBy;

QLIniPlus Payment(const char* amount) {
  QLIniPlus p;
  p.SetValue("APPAYSAVX", "TRSAMT", amount, 0);
  p.SetValue("SYCOMSRCX", "USECOD", "AP14", 0);
  return p;
}

constexpr const char* kTimedOut = "The treasury server http://127.0.0.1:1 did not answer APPAYSAV within 300 ms.";

class OnceSubmissionTest : public CommTest {
 protected:
  void NoReply() { fake_->answers.push_back(FakeComAnswer{false, "", kTimedOut}); }
  // The id each exchange so far went under.
  std::vector<std::string> Ids() const {
    std::vector<std::string> ids;
    for (const FakeComCall& call : fake_->calls) ids.push_back(call.requestId);
    return ids;
  }
};

TEST_F(OnceSubmissionTest, AnUnknownOutcomeKeepsTheIdForTheUnchangedRequestOnly) {
  auto com = MakeCom();
  TOnceSubmission submission;

  NoReply();
  EXPECT_EQ(RaisedBy([&] { submission.Send(*com, "APPAYSAV", Payment("100.00")); }),
            std::string("APSUB01  ;") + kTimedOut);
  EXPECT_TRUE(submission.Pending());
  // Pressed again, unchanged: the first id, and the reply ends it.
  Answer(Reply("0000000"));
  submission.Send(*com, "APPAYSAV", Payment("100.00"));
  EXPECT_FALSE(submission.Pending());
  // The next payment, even an equal one, is a new submission.
  AnswerOk("APPAYSAV");
  submission.Send(*com, "APPAYSAV", Payment("100.00"));
  std::vector<std::string> ids = Ids();
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids[0].size(), 32u);
  EXPECT_EQ(ids[1], ids[0]);
  EXPECT_NE(ids[2], ids[0]);

  // A request changed after an unknown outcome is a new submission.
  NoReply();
  EXPECT_THROW(submission.Send(*com, "APPAYSAV", Payment("200.00")), TException);
  AnswerOk("APPAYSAV");
  submission.Send(*com, "APPAYSAV", Payment("200.01"));
  ids = Ids();
  EXPECT_NE(ids[4], ids[3]);
}

TEST_F(OnceSubmissionTest, ARefusalIsAnOutcomeAndAnUnreadableReplyIsNot) {
  auto com = MakeCom();
  TOnceSubmission submission;

  // The server refused: known, so the same request again is a new try.
  Answer(Reply("APPSA20"));
  EXPECT_THROW(submission.Send(*com, "APPAYSAV", Payment("100.00")), TException);
  EXPECT_FALSE(submission.Pending());
  AnswerOk("APPAYSAV");
  submission.Send(*com, "APPAYSAV", Payment("100.00"));
  // A reply that cannot be read says nothing of the outcome.
  Answer("<not a packet");
  EXPECT_THROW(submission.Send(*com, "APPAYSAV", Payment("300.00")), TException);
  EXPECT_TRUE(submission.Pending());
  AnswerOk("APPAYSAV");
  submission.Send(*com, "APPAYSAV", Payment("300.00"));
  const std::vector<std::string> ids = Ids();
  ASSERT_EQ(ids.size(), 4u);
  EXPECT_NE(ids[1], ids[0]);
  EXPECT_EQ(ids[3], ids[2]);
}

}  // namespace
