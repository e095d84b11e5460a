// Long lists come in pages; following the continuation record gathers every
// record exactly once.
#include "tests/server/ServerTestSupport.h"

namespace kvtest {
namespace {

class PagingTest : public ServerTest {};

// What the service call layer does: send, append, copy SYCONTRSY back.
std::vector<QLProperty> GatherPages(ServerTest& test, const std::string& transaction, QLIniPlus request,
                                    const std::string& section, int& exchanges,
                                    std::function<QLIniPlus(const std::string&, const QLIniPlus&)> call) {
  std::vector<QLProperty> records;
  exchanges = 0;
  // The loop ends on a reply without a SYCONTRSY record; past 100 exchanges it ends anyway, so a
  // continuation that never stops fails the count checks instead of hanging the test.
  while (true) {
    QLIniPlus page = call(transaction, request);
    ++exchanges;
    EXPECT_EQ(Errcod(page), "0000000");
    for (const QLProperty& r : page.GetSection(section)) records.push_back(r);
    QLProperty next;
    if (!page.GetRecord("SYCONTRSY", 0, next) || exchanges > 100) break;
    // The next request carries the reply's continuation record as its record 0; the rest of the
    // request stays as it was.
    request.SetRecord("SYCONTRSY", next, 0);
  }
  return records;
}

TEST_F(PagingTest, ListsArriveWholeThroughTheContinuationRecord) {
  struct Case {
    const char* transaction;
    const char* request;
    const char* section;
    const char* key;
    size_t total;
  } cases[] = {
      {"SYPAMPRJ", "[SYPAMNBRY]\nPAMROT=APBNKTYP\n", "SYPAMDTAY", "PAMSUB", 22},
      {"SYPAMPRJ", "[SYPAMNBRY]\nPAMROT=APINPSUM\n", "SYPAMDTAY", "PAMSUB", 1},
      {"SYCNRLST", "", "SYCNRDTAY", "CNRCOD", 29},
      {"SYCCYLST", "", "SYCCYDTAY", "CCYNBR", 12},
      {"ACQRYACT", "[ACQRYACTX]\nSTSCOD=A\n", "ACACTINFY", "ACTMNO", 16},  // active accounts of the group
  };
  // The lambda wraps the fixture's Call so that GatherPages takes its sender as a parameter.
  auto call = [this](const std::string& t, const QLIniPlus& p) { return Call(t, p); };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.transaction) + " " + c.request);
    int exchanges = 0;
    auto records = GatherPages(*this, c.transaction, Packet(c.request), c.section, exchanges, call);
    EXPECT_EQ(records.size(), c.total);
    // Five records a page gives ceil(total / 5) exchanges: 22 records take (22 + 4) / 5 = 5, 29
    // take 6, a single record takes 1.
    EXPECT_EQ(exchanges, static_cast<int>((c.total + 4) / 5));  // five records a page in these tests
    std::set<std::string> keys;
    for (const QLProperty& r : records) keys.insert(r.GetValue(c.key));
    // A set of the key field catches a record delivered on two pages even when the total happens
    // to match.
    EXPECT_EQ(keys.size(), c.total) << "a record came twice";
  }
}

TEST_F(PagingTest, AccountSearchPagesThroughItsOwnSection) {
  // This search pages through its own ACREASEQZ record, started with BACNBR=-1, and never through
  // SYCONTRSY.
  QLIniPlus request = Packet("[ACQRYACTX]\nEXAFLG=1 ;CLTNBR=K100\n[ACREASEQZ]\nBACNBR=-1\n[SYCOMSRCX]\nUSECOD=AP14\n");
  std::vector<std::string> accounts;
  int exchanges = 0;
  while (exchanges < 100) {
    QLIniPlus page = Call("ACQRYACT", request);
    ++exchanges;
    ASSERT_EQ(Errcod(page), "0000000");
    EXPECT_FALSE(page.HasSection("SYCONTRSY"));
    for (const QLProperty& r : page.GetSection("ACACTINFY"))
      accounts.push_back(r.GetValue("BACNBR") + "/" + r.GetValue("ACTSEQ"));
    QLProperty next;
    ASSERT_TRUE(page.GetRecord("ACREASEQZ", 0, next));
    // An empty BACNBR in the returned ACREASEQZ marks the last page; otherwise that record goes
    // back to resume.
    if (next.GetValue("BACNBR").empty()) break;
    request.SetRecord("ACREASEQZ", next, 0);
  }
  EXPECT_EQ(exchanges, 2);
  EXPECT_EQ(accounts.size(), 9u);
  // Nine accounts in two exchanges, and the set of BACNBR/ACTSEQ pairs shows none came twice.
  EXPECT_EQ(std::set<std::string>(accounts.begin(), accounts.end()).size(), 9u);
  // Both sequences of the multi-currency account, even across a page end.
  EXPECT_EQ(std::count(accounts.begin(), accounts.end(), "755912345620101/2"), 1);
}

TEST_F(PagingTest, ContinuationOutsideTheListGivesTheEnd) {
  // CONPOS=500 lies past the 22 records of APBNKTYP, so the reply is an empty page with no
  // continuation record.
  QLIniPlus request = Packet("[SYPAMNBRY]\nPAMROT=APBNKTYP\n[SYCONTRSY]\nCONPOS=500\n");
  QLIniPlus reply = Call("SYPAMPRJ", request);
  EXPECT_EQ(Errcod(reply), "0000000");
  EXPECT_EQ(reply.GetRecordCount("SYPAMDTAY"), 0);
  EXPECT_FALSE(reply.HasSection("SYCONTRSY"));
}

}  // namespace
}  // namespace kvtest
