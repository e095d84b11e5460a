/*
 * Tests the paged query helpers (CommQuery, CommQuerySection, CommQueryRecord and CommQueryAll).
 * While a reply holds a SYCONTRSY continuation record they keep exchanging, and each later request
 * carries that record back. The replies of all pages are merged into one packet. Page builds the
 * scripted replies and Names builds the expected records. The fake takes queued answers front
 * first, so the order of the Answer calls is the page order.
 */
#include <gtest/gtest.h>

#include "comm/PagedQuery.h"
#include "core/TException.h"
#include "tests/comm/CommTestSupport.h"

namespace {

// One page of a payee list: `rows` payee records and, unless it is the last
// page, the continuation record the server wants back.
std::string Page(std::initializer_list<const char*> payees, const char* next) {
  QLIniPlus page;
  page.SetValue("SYCOMRETZ", "ERRCOD", "0000000", 0);
  // The empty section is set first so that a page with no payees still has an APPAYEEZ section.
  page.SetSection("APPAYEEZ", QLPropertyVector());
  int i = 0;
  // Payees become records 0, 1, … of APPAYEEZ in the order given.
  for (const char* name : payees) page.SetValue("APPAYEEZ", "PAYNAM", name, i++);
  // A null next marks the last page: without SYCONTRSY the query stops after this exchange.
  if (next != nullptr) {
    page.SetValue("SYCONTRSY", "NXTKEY", next, 0);
    page.SetValue("SYCONTRSY", "PAGSIZ", "2", 0);
  }
  return page.ToXml();
}

QLPropertyVector Names(std::initializer_list<const char*> names) {
  QLPropertyVector v;
  for (const char* n : names) v.push_back(QLProperty{{"PAYNAM", n}});
  return v;
}

}  // namespace

TEST_F(CommTest, ThreePagesAreGatheredInPageOrder) {
  auto com = MakeCom();
  // The first two pages end with continuation keys K2 and K4, and the third has none, so exactly
  // three exchanges are expected.
  Answer(Page({"甲公司", "乙公司"}, "K2"));
  Answer(Page({"丙公司", "丁公司"}, "K4"));
  Answer(Page({"戊公司"}, nullptr));

  QLProperty query{{"CLTNBR", "C001"}};
  QLIniPlus reply;
  CommQuery(*com, "APPAYEEQ", "APPAYEEX", query, reply);

  ASSERT_EQ(fake_->calls.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("request " + std::to_string(i + 1));
    EXPECT_EQ(fake_->calls[i].code, "APPAYEEQ");
    EXPECT_EQ(Sent(i).GetSection("APPAYEEX"), (QLPropertyVector{query}));
  }
  // The first request goes out without a continuation record; only replies supply one.
  EXPECT_FALSE(Sent(0).HasSection("SYCONTRSY"));
  // Each later request carries the continuation record of the page before.
  EXPECT_EQ(Sent(1).GetSection("SYCONTRSY"), (QLPropertyVector{{{"NXTKEY", "K2"}, {"PAGSIZ", "2"}}}));
  EXPECT_EQ(Sent(2).GetSection("SYCONTRSY"), (QLPropertyVector{{{"NXTKEY", "K4"}, {"PAGSIZ", "2"}}}));

  // The merged reply appends sections page by page: 2+2+1 payees give five APPAYEEZ records, three
  // pages give three SYCOMRETZ records, and only the two continued pages give SYCONTRSY records.
  EXPECT_EQ(reply.GetSection("APPAYEEZ"), Names({"甲公司", "乙公司", "丙公司", "丁公司", "戊公司"}));
  EXPECT_EQ(reply.GetRecordCount("SYCOMRETZ"), 3);
  EXPECT_EQ(reply.GetRecordCount("SYCONTRSY"), 2);
}

TEST_F(CommTest, AReplyWithoutContinuationIsOneExchange) {
  auto com = MakeCom();
  QLIniPlus reply;
  // The stale OLD section shows that CommQuery replaces the reply rather than adding to it.
  reply.SetValue("OLD", "X", "1", 0);  // CommQuery starts from an empty packet
  Answer(Page({"甲公司"}, nullptr));
  CommQuery(*com, "APPAYEEQ", "", QLProperty(), reply);
  EXPECT_EQ(fake_->calls.size(), 1u);
  EXPECT_FALSE(reply.HasSection("OLD"));
  // An empty section name sends no business section at all.
  EXPECT_EQ(Sent(0).GetSectionNames(), QLStringVector{"SYCOMREQX"});
}

TEST_F(CommTest, SectionAndRecordQueriesPickFromAllPages) {
  auto com = MakeCom();
  // The stale record shows that the output vector is overwritten, not appended to.
  QLPropertyVector records{QLProperty{{"STALE", "1"}}};
  Answer(Page({"甲公司"}, "K1"));
  Answer(Page({"乙公司"}, nullptr));
  CommQuerySection(*com, "APPAYEEQ", "APPAYEEX", "APPAYEEZ", QLProperty{{"CLTNBR", "C001"}}, records);
  EXPECT_EQ(records, Names({"甲公司", "乙公司"}));

  Answer(Page({"甲公司"}, nullptr));
  // A reply section that is absent yields an empty vector, not the earlier contents.
  CommQuerySection(*com, "APPAYEEQ", "APPAYEEX", "NOSUCHZ", QLProperty(), records);
  EXPECT_TRUE(records.empty());

  QLProperty record{{"STALE", "1"}};
  Answer(Page({"丙公司", "丁公司"}, nullptr));
  // CommQueryRecord takes the first record of the section, so 丙公司 is picked and 丁公司 is dropped.
  CommQueryRecord(*com, "APPAYEEQ", "APPAYEEX", "APPAYEEZ", QLProperty(), record);
  EXPECT_EQ(record, (QLProperty{{"PAYNAM", "丙公司"}}));

  // Without a reply-section name nothing is taken, though the server answered.
  Answer(Page({"丙公司"}, nullptr));
  CommQueryRecord(*com, "APPAYEEQ", "APPAYEEX", "", QLProperty(), record);
  EXPECT_TRUE(record.empty());
  // That makes five exchanges: two for the continued query and one each for the other three,
  // including the one with no reply-section name.
  EXPECT_EQ(fake_->calls.size(), 5u);
}

// The second page fails after the first page succeeded.
TEST_F(CommTest, AFailingPageKeepsTheEarlierPages) {
  auto com = MakeCom();
  Answer(Page({"甲公司"}, "K1"));
  QLIniPlus failure;
  failure.SetValue("SYCOMRETZ", "ERRMSG", "查询超时", 0);
  Answer(Reply("SVSYS01", failure));
  QLIniPlus request;
  request.SetValue("APPAYEEX", "CLTNBR", "C001", 0);
  QLIniPlus reply;
  try {
    CommQueryAll(*com, "APPAYEEQ", request, reply, "SYCONTRSY");
    FAIL() << "no TException";
  } catch (const TException& e) {
    // The raised text is "%SERVER%", the code, ERRMSG and ERRDTL, each ended by CRLF; there is no
    // ERRDTL here, so the message ends with an empty line.
    EXPECT_EQ(e.Message, "%SERVER%\r\nSVSYS01\r\n查询超时\r\n");
  }
  // Records from the page that succeeded stay in the reply even though the query raised.
  EXPECT_EQ(reply.GetSection("APPAYEEZ"), Names({"甲公司"}));
  // The caller's request is its own: the loop worked on a copy.
  EXPECT_FALSE(request.HasSection("SYCONTRSY"));
}

// The forms without a communication argument use Globals().QLCom; while it is unset they raise
// BLCOM01.
TEST_F(CommTest, ModuleFormsNeedTheModuleCommunicationObject) {
  QLIniPlus reply;
  try {
    CommQuery("APPAYEEQ", "APPAYEEX", QLProperty(), reply);
    FAIL() << "no TException";
  } catch (const TException& e) {
    EXPECT_EQ(e.Message, "BLCOM01");
  }
  auto com = MakeCom();
  Globals().QLCom = com.get();
  Answer(Page({"甲公司"}, nullptr));
  QLProperty record;
  CommQueryRecord("APPAYEEQ", "APPAYEEX", "APPAYEEZ", QLProperty(), record);
  EXPECT_EQ(record, (QLProperty{{"PAYNAM", "甲公司"}}));
}
