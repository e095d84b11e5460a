// What the server does with the body and the headers of a request:
// unreadable and oversized bodies, limits, paths, usage codes and
// idempotent retries.
#include "tests/server/ServerTestSupport.h"

namespace kvtest {
namespace {

class ProtocolTest : public ServerTest {
 protected:
  // Counts the Business rows with an empty `kvt::Filter()` in a read-only transaction
  // (`Begin(false)`). The tests read it as the number of businesses the server has stored so far.
  int64_t Businesses() {
    auto tx = store_->Begin(false);
    return tx->Count(kvt::Table::Business, kvt::Filter());
  }

  // Builds a one-record payment under usage code AP14 that the server accepts as it stands. Tests
  // that need another right, account or key overwrite single values after the call.
  static QLIniPlus Payment(const std::string& amount, const std::string& revacc = "6222020200112233") {
    QLIniPlus p;
    p.SetValue("SYCOMSRCX", "USECOD", "AP14");
    p.SetValue("APPAYSAVX", "CLTACC", "755912345610101");
    p.SetValue("APPAYSAVX", "TRSAMT", amount);
    p.SetValue("APPAYSAVX", "REVACC", revacc);
    p.SetValue("APPAYSAVX", "REVNAM", "深圳市华南贸易有限公司");
    p.SetValue("APPAYSAVX", "TRSUSE", "货款");
    return p;
  }
};

// Nested(n) gives n+1 element levels: the root plus n Section elements. So Nested(1) has two
// levels, which fit within the four of root, Section, elXmlProperty and Attribute. Nested(4) has
// five, one level more than that form.
std::string Nested(int depth) {
  std::string xml = "<elXmlIniPlus>";
  for (int i = 0; i < depth; ++i) xml += "<Section SectionName=\"S\">";
  for (int i = 0; i < depth; ++i) xml += "</Section>";
  return xml + "</elXmlIniPlus>";
}

// Each body goes to the server unparsed through SendRaw. Bodies that cannot be read as the packet
// form get SVREQ01. A DOCTYPE, or nesting deeper than the packet form, gets SVREQ02 instead.
TEST_F(ProtocolTest, UnreadableBodiesGetAFailureReply) {
  std::string token = Token("K100001");
  struct Case {
    const char* name;
    std::string body;
    const char* errcod;
  } cases[] = {
      {"empty body", "", "SVREQ01"},
      {"not XML", "PAMROT=APBNKTYP", "SVREQ01"},
      {"unclosed element", "<elXmlIniPlus><Section SectionName=\"A\">", "SVREQ01"},
      {"wrong root", "<root/>", "SVREQ01"},
      {"section without name", "<elXmlIniPlus><Section/></elXmlIniPlus>", "SVREQ01"},
      {"attribute without value", "<elXmlIniPlus><Section SectionName=\"S\"><elXmlProperty><Attribute key=\"K\"/>"
                                  "</elXmlProperty></Section></elXmlIniPlus>", "SVREQ01"},
      {"bytes that are not GBK", "<elXmlIniPlus><Section SectionName=\"\x80\xff\"/></elXmlIniPlus>", "SVREQ01"},
      {"document type declaration",
       "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><elXmlIniPlus/>", "SVREQ02"},
      {"five levels of elements", Nested(4), "SVREQ02"},
      {"a hundred thousand levels", Nested(100000), "SVREQ02"},
      {"four levels are the packet form", Nested(1), "0000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SYCNRLST needs no business section, so a readable body succeeds.
    QLIniPlus reply = Client().SendRaw("SYCNRLST", c.body, token);
    EXPECT_EQ(Errcod(reply), c.errcod);
    // A failure reply must explain itself in ERRMSG. The success case is skipped because it
    // carries no message to check.
    if (std::string(c.errcod) != "0000000") EXPECT_FALSE(reply.GetValue("SYCOMRETZ", "ERRMSG").empty());
  }
  // The server still answers.
  EXPECT_EQ(Errcod(Client().Send("SYCNRLST", QLIniPlus(), token)), "0000000");
}

// These failures are refused at the HTTP layer, so the answer is a status code, not a packet. Post
// sends the body as raw bytes with the bearer header.
TEST_F(ProtocolTest, TransportProblemsAreHttpStatuses) {
  std::string token = Token("K100001");
  httplib::Headers auth{{"Authorization", "Bearer " + token}};
  struct Case {
    const char* name;
    std::string path;
    std::string body;
    int status;
  } cases[] = {
      {"unknown path", "/nothing", "x", 404},
      {"transaction code in small letters", "/tx/sypamprj", "x", 404},
      {"transaction code too long", "/tx/ABCDEFGHIJKLMNOPQ", "x", 404},
      {"body above 32 MB", "/tx/SYCNRLST", std::string(32u * 1024 * 1024 + 1, ' '), 413},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ASSERT_TRUE(res) requires that an HTTP response came back at all. The oversized case is
    // 32*1024*1024+1 = 33,554,433 bytes, one byte past 32 MB.
    auto res = Client().Post(c.path, c.body, auth);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
  }
  // /health is requested without the Authorization header and still answers 200.
  auto health = Client().Http().Get("/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  // NOSUCHTX is eight capital letters, so the route accepts it. The refusal then comes inside a
  // packet as SVTRS01, not as a 404.
  EXPECT_EQ(Errcod(Client().Send("NOSUCHTX", QLIniPlus(), token)), "SVTRS01");
}

TEST_F(ProtocolTest, BatchOfTheLargestSizeIsAcceptedAndOneRecordMoreIsNot) {
  std::string token = Token("K100001");
  QLIniPlus batch;
  batch.SetValue("SYCOMSRCX", "USECOD", "AP14");
  // Records are indexed from 0 to 9998 in APPAYSAVX, and RECNUM runs from 1 to 9999.
  for (int i = 0; i < 9999; ++i) {
    QLProperty r;
    r["CLTACC"] = "755912345610101";
    r["TRSAMT"] = "1.00";
    r["REVACC"] = "6222020200112233";
    r["REVNAM"] = "深圳市华南贸易有限公司";
    r["RECNUM"] = std::to_string(i + 1);
    batch.SetRecord("APPAYSAVX", r, i);
  }
  QLIniPlus reply = Client().Send("APPAYSAV", batch, token);
  ASSERT_EQ(Errcod(reply), "0000000");
  // The reply holds one APPAYSAVZ record for each record sent, and each of them was stored.
  EXPECT_EQ(reply.GetRecordCount("APPAYSAVZ"), 9999);
  EXPECT_EQ(Businesses(), 9999);

  // 20,001 records in all are past the limit; nothing is stored.
  for (int i = 9999; i < 20001; ++i) batch.SetRecord("APPAYSAVX", QLProperty{{"RECNUM", std::to_string(i + 1)}}, i);
  // The whole packet is refused as SVREQ02. The count stays at 9999, so the 9999 valid records
  // sent again with it are not stored either.
  EXPECT_EQ(Errcod(Client().Send("APPAYSAV", batch, token)), "SVREQ02");
  EXPECT_EQ(Businesses(), 9999);
}

// The usage code in SYCOMSRCX is checked against the calling operator's rights before the
// transaction answers. An unknown code fails the same way as a code that is not held.
TEST_F(ProtocolTest, UsageCodeMustBeAmongTheOperatorsRights) {
  struct Case {
    const char* name;
    const char* usrnbr;
    const char* usecod;
    const char* errcod;
  } cases[] = {
      {"head office, centralised right", "K100001", "AP19", "0000000"},
      {"member, centralised right", "K101001", "AP19", "SVAUT01"},
      {"member, ordinary right", "K101001", "AP14", "0000000"},
      {"unknown code", "K100001", "ZZ99", "SVAUT01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QLIniPlus q;
    q.SetValue("CICLTLSTX", "CLTNBR", "");
    q.SetValue("SYCOMSRCX", "USECOD", c.usecod);
    EXPECT_EQ(Errcod(Call("CICLTLST", q, c.usrnbr)), c.errcod);
  }
}

TEST_F(ProtocolTest, WritingTransactionsCheckTheRightTheyNeed) {
  // A head-office payment from a member's account under a centralised
  // right: the member sees it, but does not hold that right.
  QLIniPlus central = Payment("10.00");
  central.SetValue("SYCOMSRCX", "USECOD", "AP19");
  central.SetValue("APPAYSAVX", "CLTACC", "755912345710101");
  // The central payment must be stored and return a business number. It is the only business this
  // test creates, which is why Businesses() is 1 at the end.
  const std::string busnbr = Call("APPAYSAV", central, "K100001").GetValue("APPAYSAVZ", "BUSNBR");
  ASSERT_FALSE(busnbr.empty());
  QLIniPlus noSource = Payment("10.00");
  // Erasing the whole SYCOMSRCX section leaves no USECOD key at all.
  noSource.erase(QLString("SYCOMSRCX"));
  QLIniPlus emptyUsage = Payment("10.00");
  // A single blank is refused like a missing code.
  emptyUsage.SetValue("SYCOMSRCX", "USECOD", " ");
  QLIniPlus print;
  print.SetValue("APFRNPRTI", "BUSNBR", busnbr);
  print.SetValue("APFRNPRTI", "TKTTYP", "1");
  struct Case {
    const char* name;
    const char* usrnbr;
    const char* transaction;
    QLIniPlus request;
    const char* errcod;
  } cases[] = {
      {"payment without SYCOMSRCX", "K100001", "APPAYSAV", noSource, "SVAUT01"},
      {"payment with an empty usage code", "K100001", "APPAYSAV", emptyUsage, "SVAUT01"},
      {"voucher of a business under a right not held", "K101001", "APFRNPRT", print, "SVAUT01"},
      {"voucher of a business under a right held", "K100002", "APFRNPRT", print, "0000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Errcod(Call(c.transaction, c.request, c.usrnbr)), c.errcod);
  }
  // None of the four cases stores anything. The only business is the central payment entered
  // first.
  EXPECT_EQ(Businesses(), 1);
  // A writing transaction cannot be added without naming its right.
  kvt::TxRegistry registry;
  // The check runs inside Add, so a registry that leaves a writing transaction without its right
  // throws when it is built, not when a request arrives.
  EXPECT_THROW(registry.Add("XXNEWTX", kvt::TxSpec{[](kvt::TxContext&) {}, true, true}), std::logic_error);
}

// Key problems are reported per record. The packet's own errcod is 0000000, and each record's
// verdict is in the APPAYSAVZ ERRCOD.
TEST_F(ProtocolTest, KeptPaymentKeysAreCheckedForLengthAndForm) {
  const std::string hundredKb(100 * 1024, '7');
  std::string name200, name202;  // GBK bytes, as the window counts them
  // Each character here counts as two GBK bytes. 100 characters make 200 bytes, which the last
  // cases accept; one more makes 202 bytes, which is refused.
  for (int i = 0; i < 100; ++i) name200 += "华";
  name202 = name200 + "华";
  struct Case {
    const char* name;
    const char* key;
    std::string value;
    const char* errcod;
  } cases[] = {
      {"payee account of 100 KB", "REVACC", hundredKb, "SVREQ06"},
      {"payee account with markup", "REVACC", "6222<b>", "SVREQ06"},
      {"payee name of 100 KB", "REVNAM", std::string(100 * 1024, 'N'), "SVREQ06"},
      {"payee name of 202 bytes", "REVNAM", name202, "SVREQ06"},
      {"operation type of 100 KB", "OPRTYP", hundredKb, "SVREQ06"},
      {"another key of 100 KB", "RMKINF", std::string(100 * 1024, 'r'), "SVREQ06"},
      {"a line break in a value", "TRSUSE", "货款\r\nX=1", "SVREQ06"},
      {"a key that is no packet key", "BAD KEY", "1", "SVREQ06"},
      {"payee name of 200 bytes", "REVNAM", name200, "0000000"},
      {"operation type", "OPRTYP", "202", "0000000"},
  };
  // `stored` is the expected count after each case. A refused record must leave Businesses()
  // unchanged, and an accepted one raises it by one.
  int64_t stored = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QLIniPlus p = Payment("12.00");
    p.SetValue("APPAYSAVX", c.key, c.value);
    QLIniPlus reply = Call("APPAYSAV", p);
    ASSERT_EQ(Errcod(reply), "0000000");
    EXPECT_EQ(reply.GetValue("APPAYSAVZ", "ERRCOD"), c.errcod);
    if (std::string(c.errcod) == "0000000") ++stored;
    EXPECT_EQ(Businesses(), stored);
  }
  QLIniPlus print;
  print.SetValue("APFRNPRTI", "BUSNBR", "000000000000");
  // The same key checks apply to other transactions. An oversized TKTTYP in APFRNPRT is refused as
  // SVREQ06 in the packet's own errcod.
  print.SetValue("APFRNPRTI", "TKTTYP", std::string(100 * 1024, '1'));
  EXPECT_EQ(Errcod(Call("APFRNPRT", print)), "SVREQ06");
}

TEST_F(ProtocolTest, RetriedRequestGetsTheStoredReplyAndCreatesNothing) {
  std::string token = Token("K100001");
  // The fourth argument is the request id, under which the server keeps the reply.
  QLIniPlus first = Client().Send("APPAYSAV", Payment("100.00"), token, "req-1");
  ASSERT_EQ(Errcod(first), "0000000");
  const std::string firstBody = Client().LastBody();
  ASSERT_EQ(Businesses(), 1);

  QLIniPlus again = Client().Send("APPAYSAV", Payment("100.00"), token, "req-1");
  // Comparing the raw bodies byte for byte shows the first reply is replayed as stored, not
  // computed again.
  EXPECT_EQ(Client().LastBody(), firstBody);
  EXPECT_EQ(again.GetValue("APPAYSAVZ", "BUSNBR"), first.GetValue("APPAYSAVZ", "BUSNBR"));
  EXPECT_EQ(Businesses(), 1);

  // A later day, or after the operator logged in again, the id still holds.
  now_ += 23 * 3600;
  // A new token 23 hours later is still within the 48-hour retention. The stored reply follows the
  // operator and the id, not the token.
  token = Token("K100001");
  Client().Send("APPAYSAV", Payment("100.00"), token, "req-1");
  EXPECT_EQ(Client().LastBody(), firstBody);
  EXPECT_EQ(Businesses(), 1);

  // The same id with another body is refused and creates nothing.
  QLIniPlus other = Client().Send("APPAYSAV", Payment("200.00"), token, "req-1");
  // SVREQ04 answers an id reused with a different body, and the second payment is not stored.
  EXPECT_EQ(Errcod(other), "SVREQ04");
  EXPECT_EQ(Businesses(), 1);

  // A new id is a new business.
  EXPECT_EQ(Errcod(Client().Send("APPAYSAV", Payment("100.00"), token, "req-2")), "0000000");
  EXPECT_EQ(Businesses(), 2);
}

TEST_F(ProtocolTest, RequestIdsBelongToTheOperator) {
  // Another operator's use of the same id is his own request.
  QLIniPlus a = Client().Send("APPAYSAV", Payment("10.00"), Token("K100001"), "shared-id");
  // K100002 reuses K100001's id and gets a business of its own, because stored replies are kept
  // per operator.
  QLIniPlus b = Client().Send("APPAYSAV", Payment("10.00"), Token("K100002"), "shared-id");
  EXPECT_EQ(Errcod(a), "0000000");
  EXPECT_EQ(Errcod(b), "0000000");
  EXPECT_NE(a.GetValue("APPAYSAVZ", "BUSNBR"), b.GetValue("APPAYSAVZ", "BUSNBR"));
  EXPECT_EQ(Businesses(), 2);
}

// A refusal (SVREQ03 here) is stored like a success. A retry gets the same bytes, and a valid
// payment sent later under that id is a conflict (SVREQ04), not a new attempt.
TEST_F(ProtocolTest, FailedRequestReplaysItsFailure) {
  std::string token = Token("K100001");
  QLIniPlus empty;
  empty.SetValue("SYCOMSRCX", "USECOD", "AP14");
  QLIniPlus first = Client().Send("APPAYSAV", empty, token, "req-f");
  EXPECT_EQ(Errcod(first), "SVREQ03");
  const std::string body = Client().LastBody();
  Client().Send("APPAYSAV", empty, token, "req-f");
  EXPECT_EQ(Client().LastBody(), body);
  EXPECT_EQ(Errcod(Client().Send("APPAYSAV", Payment("1.00"), token, "req-f")), "SVREQ04");
  EXPECT_EQ(Businesses(), 0);
}

TEST_F(ProtocolTest, UnacceptableRequestIdIsRefused) {
  std::string token = Token("K100001");
  // Refused ids: one of 129 characters, one with blanks and one with a slash. None of the three
  // payments is stored.
  for (const std::string id : {std::string(129, 'a'), std::string("id with blanks"), std::string("id/slash")}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Errcod(Client().Send("APPAYSAV", Payment("1.00"), token, id)), "SVREQ05");
  }
  EXPECT_EQ(Businesses(), 0);
}

// Each thread has its own client connection and writes only numbers[i], so the threads share no
// mutable state. `token` is only read.
TEST_F(ProtocolTest, ConcurrentRetriesOfOneRequestCreateOneBusiness) {
  std::string token = Token("K100001");
  constexpr int kClients = 6;
  std::vector<std::string> numbers(kClients);
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; ++i) {
    threads.emplace_back([&, i] {
      TreasuryClientForTest client(server_->Port());
      numbers[i] = client.Send("APPAYSAV", Payment("55.00"), token, "same-for-all").GetValue("APPAYSAVZ", "BUSNBR");
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(Businesses(), 1);
  // Every thread gets the same business number, so the retries that lost the race were given the
  // one stored reply.
  for (const std::string& n : numbers) EXPECT_EQ(n, numbers[0]);
}

// Queries keep no reply. The same id with another body is answered afresh rather than refused as
// SVREQ04, and PAMSUB=SUM shows the second reply belongs to the second body.
TEST_F(ProtocolTest, QueriesAreAnsweredAnewWhateverTheirRequestId) {
  std::string token = Token("K100001");
  QLIniPlus banks = Packet("[SYPAMNBRY]\nPAMROT=APBNKTYP\n");
  QLIniPlus limits = Packet("[SYPAMNBRY]\nPAMROT=APINPSUM\n");
  EXPECT_EQ(Errcod(Client().Send("SYPAMPRJ", banks, token, "q-1")), "0000000");
  QLIniPlus other = Client().Send("SYPAMPRJ", limits, token, "q-1");
  EXPECT_EQ(Errcod(other), "0000000");
  EXPECT_EQ(other.GetValue("SYPAMDTAY", "PAMSUB"), "SUM");
  auto tx = store_->Begin(false);
  EXPECT_FALSE(tx->FindReply("K100001", "q-1"));
}

TEST_F(ProtocolTest, StoredRepliesAreDroppedAfterTheirRetention) {
  std::string token = Token("K100001");
  ASSERT_EQ(Errcod(Client().Send("APPAYSAV", Payment("1.00"), token, "old")), "0000000");
  // A separate Dispatcher on the same store and config lets the test run Housekeeping directly, at
  // moments set through now_.
  kvt::Dispatcher dispatcher(*store_, kvt::BuildTreasuryRegistry(), server_->Config());
  // 48*3600-1 = 172,799 s is still within the retention, so the reply stays. Two seconds more
  // makes 172,801 s, past 48 hours, and the next Housekeeping drops it.
  now_ += 48 * 3600 - 1;
  dispatcher.Housekeeping();
  {
    // The braces end this read transaction before the second Housekeeping runs.
    auto tx = store_->Begin(false);
    EXPECT_TRUE(tx->FindReply("K100001", "old"));
  }
  now_ += 2;
  dispatcher.Housekeeping();
  auto tx = store_->Begin(false);
  EXPECT_FALSE(tx->FindReply("K100001", "old"));
}

}  // namespace
}  // namespace kvtest
