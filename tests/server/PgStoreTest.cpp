// The server on PostgreSQL: the store's operations against a real server
// that the test starts itself, and two kvtreasury instances on one
// database with clients spread over both.
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "server/Amount.h"
#include "server/PgStore.h"
#include "tests/server/PgTestServer.h"
#include "tests/server/ServerTestSupport.h"

namespace kvtest {
namespace {

// A function-local static, so every test in the process shares one PgTestServer, created the first
// time it is asked for.
PgTestServer& Postgres() {
  static PgTestServer server;
  return server;
}

// A fresh database of the test's server per test.
std::string NewDatabase() {
  static int counter = 0;
  // The process id and a running counter keep names apart across test processes on the same server
  // and across tests in one process; the URI is empty when the database cannot be made.
  return Postgres().NewDatabase("kv" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
}

// A fresh database holding the demo data; empty, and the test failed, when
// it cannot be made.
std::string SeededDatabase() {
  const std::string uri = NewDatabase();
  // The failure is recorded here and the empty URI passed on, so callers only check for empty.
  if (uri.empty()) {
    ADD_FAILURE() << Postgres().Problem();
    return uri;
  }
  kvt::PgStore seed(uri, 1);
  // On a fresh database false means the demo data did not load; on one already seeded false is the
  // normal answer, as the schema test shows.
  if (!kvt::LoadSeed(seed, DemoDir(), kvt::PasswordCost::Minimal)) {
    ADD_FAILURE() << "the demo data did not load into " << uri;
    return std::string();
  }
  return uri;
}

// Skipped only where PostgreSQL is not installed; a server that is there
// but does not start is a failure.
#define KV_REQUIRE_POSTGRES()                                                                         \
  do {                                                                                                \
    if (!Postgres().Installed()) GTEST_SKIP() << "PostgreSQL is not installed: " << Postgres().Problem(); \
    ASSERT_TRUE(Postgres().Running()) << Postgres().Problem();                                        \
  } while (0)

// The page size defaults to 20 and can be lowered to force paging; the accounting date is fixed
// and the access log is off.
kvt::ServerConfig TestConfig(int pageSize = 20) {
  kvt::ServerConfig config;
  config.pageSize = pageSize;
  config.accountingDate = "20261214";
  config.passwordCost = kvt::PasswordCost::Minimal;
  config.accessLog = false;
  return config;
}

// One kvtreasury instance on the database `uri`.
struct Instance {
  // The store is declared before the server, so it is built first and destroyed after the server;
  // the server is bound with default listen options and started before Port() is read.
  explicit Instance(const std::string& uri, int pageSize = 20) : store(uri, 9), server(store, TestConfig(pageSize)) {
    server.Bind(kvt::ListenOptions{});
    server.Start();
  }
  // Stop runs in the destructor body, before the server and then the store are destroyed.
  ~Instance() { server.Stop(); }
  kvt::PgStore store;
  kvt::TreasuryServer server;
};

// Every payment has the same payer and payee, so only the amount and the request id tell two
// payments apart.
QLIniPlus PaymentPacket(const std::string& amount) {
  return Packet("[SYCOMSRCX]\nUSECOD=AP14\n[APPAYSAVX]\nCLTACC=755912345610101 ;REVACC=6222020200112233 ;TRSAMT=" +
                amount + "\n");
}

// An approval with PRCFLG=Y; the first one on a business answers 0000000, a second one SVBUS04.
QLIniPlus Decision(const std::string& busnbr) {
  return Packet("[APOPTCHKX]\nBUSNBR=" + busnbr + " ;OPRTYP=202 ;BUSTYP= ;CACRSN=OK ;PRCFLG=Y\n");
}

TEST(PgStore, SchemaOperationsAndTheServerWorkOnPostgresql) {
  KV_REQUIRE_POSTGRES();
  const std::string uri = NewDatabase();
  ASSERT_FALSE(uri.empty()) << Postgres().Problem();
  {
    kvt::PgStore store(uri, 2);
    // A new PostgreSQL database comes up at the schema version the SQLite store names as latest.
    EXPECT_EQ(store.SchemaVersion(), kvt::SqliteStore::LatestSchemaVersion());
    ASSERT_TRUE(kvt::LoadSeed(store, DemoDir(), kvt::PasswordCost::Minimal));
    auto tx = store.Begin(false);
    // Filters of every kind, as the handlers build them.
    kvt::Filter f;
    f.contains.emplace_back("CLTNAM", "\xe7\xa7\x91\xe7\xbb\xb4");  // "科维" in UTF-8
    f.prefix.emplace_back("CLTNBR", "K10");
    // Descending order with a limit of two puts K102 first among customers whose number starts
    // with K10 and whose name contains the given text.
    f.orderBy = "CLTNBR DESC";
    f.limit = 2;
    kvt::Rows rows = tx->Select(kvt::Table::Customer, f);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].GetValue("CLTNBR"), "K102");
    EXPECT_EQ(tx->Count(kvt::Table::Customer, kvt::Filter().Eq("CLTNBR", "nobody")), 0);
    kvt::Filter none;
    // An empty oneOf list matches no row, so the count is zero rather than every customer.
    none.oneOf.emplace_back("CLTNBR", std::vector<std::string>{});
    EXPECT_EQ(tx->Count(kvt::Table::Customer, none), 0);
    EXPECT_TRUE(tx->FindOperator("K100001"));
  }
  // Opened again: nothing to migrate, the seed is kept.
  kvt::PgStore again(uri, 1);
  // Reopened with the seed in place, LoadSeed loads nothing and returns false.
  EXPECT_FALSE(kvt::LoadSeed(again, DemoDir(), kvt::PasswordCost::Minimal));
  {
    // A reply with every byte value survives the round trip.
    std::string bytes;
    // bytes holds 0 through 255 in order, NUL and the high bytes included.
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    again.Write([&](kvt::StoreTransaction& tx) {
      tx.SaveReply("K100001", "bytes", kvt::StoredReply{"APPAYSAV", "h", bytes, 1});
      // The counter starts at 1 on a fresh database and rises by one per call, also within one
      // transaction.
      EXPECT_EQ(tx.NextCounter("BUSNBRX"), 1);
      EXPECT_EQ(tx.NextCounter("BUSNBRX"), 2);
    });
    // A new read transaction finds the reply the Write committed.
    EXPECT_EQ(again.Begin(false)->FindReply("K100001", "bytes")->reply, bytes);
  }

  Instance instance(uri);
  TreasuryClientForTest client(instance.server.Port());
  const std::string token = client.Login("K100001");
  ASSERT_FALSE(token.empty());
  // The request id pg-1 is reused below: the same packet returns the same business number, a
  // different amount under that id is refused with SVREQ04.
  QLIniPlus saved = client.Send("APPAYSAV", PaymentPacket("1234.56"), token, "pg-1");
  ASSERT_EQ(saved.GetValue("APPAYSAVZ", "ERRCOD"), "0000000") << saved.GetValue("SYCOMRETZ", "ERRDTL");
  const std::string busnbr = saved.GetValue("APPAYSAVZ", "BUSNBR");
  EXPECT_EQ(client.Send("APPAYSAV", PaymentPacket("1234.56"), token, "pg-1").GetValue("APPAYSAVZ", "BUSNBR"), busnbr);
  EXPECT_EQ(Errcod(client.Send("APPAYSAV", PaymentPacket("1.00"), token, "pg-1")), "SVREQ04");
  // The approval list filters amounts in cents.
  const std::string approver = client.Login("K100002");
  QLIniPlus list =
      client.Send("APAUTQRY", Packet("[APAUTQRYX]\nDATTYP=1 ;MINAMT=1234.56 ;MAXAMT=1234.56\n"), approver);
  EXPECT_EQ(Errcod(list), "0000000") << list.GetValue("SYCOMRETZ", "ERRDTL");
  // The raw body must contain the business number, which shows the exact bound of 1234.56 at both
  // ends includes the payment.
  EXPECT_NE(client.LastBody().find(busnbr), std::string::npos);
  QLIniPlus decided = client.Send("APOPTCHK", Decision(busnbr), approver);
  EXPECT_EQ(decided.GetValue("APOPTCHKZ", "ERRCOD"), "0000000") << decided.GetValue("SYCOMRETZ", "ERRDTL");
  EXPECT_EQ(client.Send("APOPTCHK", Decision(busnbr), approver).GetValue("APOPTCHKZ", "ERRCOD"), "SVBUS04");
  EXPECT_EQ(Errcod(client.Send("SYUSRLGF", QLIniPlus(), token)), "0000000");
  // After SYUSRLGF the token opens no session: SVSSN01.
  EXPECT_EQ(Errcod(client.Send("SYPAMPRJ", Packet("[SYPAMNBRY]\nPAMROT=APBNKTYP\n"), token)), "SVSSN01");
}

// Two instances, clients spread over both: unique business numbers, a
// retry sent to the other instance answered with the first reply, one
// decision per business, a logoff on one holding on the other.
TEST(PgStore, TwoInstancesOnOneDatabaseShareEverythingThatMustBeShared) {
  KV_REQUIRE_POSTGRES();
  const std::string uri = SeededDatabase();
  ASSERT_FALSE(uri.empty());
  // Both instances open their own store on the same database, so only what lives in the database
  // can be shared between them.
  Instance a(uri), b(uri);
  const int ports[2] = {a.server.Port(), b.server.Port()};
  // The token comes from instance a and is used on both.
  const std::string token = TreasuryClientForTest(ports[0]).Login("K100001");
  ASSERT_FALSE(token.empty());

  // Eight clients with fifteen payments each make 120 businesses when every send succeeds.
  constexpr int kClients = 8, kPayments = 15;
  std::mutex mutex;
  std::map<std::string, std::string> acknowledged;  // request id -> business number
  std::vector<std::string> problems;
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c)
    clients.emplace_back([&, c] {
      // Client c sends to instance c % 2 and retries on the other, so both instances answer first
      // sends and replay stored replies.
      TreasuryClientForTest here(ports[c % 2]), there(ports[(c + 1) % 2]);
      for (int n = 0; n < kPayments; ++n) {
        const std::string id = "two-" + std::to_string(c) + "-" + std::to_string(n);
        // Amounts repeat across clients, 10.00 to 24.00 for each, so only the request id tells
        // their payments apart.
        QLIniPlus first = here.Send("APPAYSAV", PaymentPacket(std::to_string(10 + n) + ".00"), token, id);
        const std::string busnbr = first.GetValue("APPAYSAVZ", "BUSNBR");
        // The retry goes to the other instance: the stored reply, byte for byte.
        QLIniPlus retry = there.Send("APPAYSAV", PaymentPacket(std::to_string(10 + n) + ".00"), token, id);
        // The lock covers the shared map and problem list and is taken after both sends, so the
        // sends of all clients run concurrently.
        std::lock_guard lock(mutex);
        if (Errcod(first) != "0000000" || busnbr.empty())
          problems.push_back(id + ": " + Errcod(first) + " " + std::string(first.GetValue("SYCOMRETZ", "ERRDTL")));
        else if (there.LastBody() != here.LastBody())
          problems.push_back(id + ": the retry got another reply");
        else
          acknowledged[id] = busnbr;
      }
    });
  for (std::thread& t : clients) t.join();
  // The message, and with it problems.front(), is only evaluated when the expectation fails, that
  // is when the list has an entry.
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems, first: " << problems.front();

  std::set<std::string> numbers;
  for (const auto& [id, busnbr] : acknowledged) numbers.insert(busnbr);
  // A business number given twice would collapse in the set and leave it smaller than the map.
  EXPECT_EQ(numbers.size(), acknowledged.size()) << "a business number was given twice";
  {
    auto tx = a.store.Begin(false);
    // One row per acknowledged payment: the retries stored nothing of their own.
    EXPECT_EQ(tx->Count(kvt::Table::Business, kvt::Filter()), static_cast<int64_t>(acknowledged.size()));
    for (const auto& [id, busnbr] : acknowledged) {
      // REQKEY joins the operator number and the request id, so each id must lead to exactly one
      // stored business.
      kvt::Rows rows = tx->Select(kvt::Table::Business, kvt::Filter().Eq("REQKEY", "K100001/" + id));
      ASSERT_EQ(rows.size(), 1u) << id;
      EXPECT_EQ(rows[0].GetValue("BUSNBR"), busnbr);
    }
  }

  // Two approvers, one on each instance, decide the same businesses at once.
  const std::string t2 = TreasuryClientForTest(ports[0]).Login("K100002");
  const std::string t3 = TreasuryClientForTest(ports[1]).Login("K100003");
  int round = 0;
  for (const auto& [id, busnbr] : acknowledged) {
    // Only the first six businesses in request-id order are raced.
    if (++round > 6) break;
    std::string codes[2];
    std::thread deciders[2];
    for (int i = 0; i < 2; ++i)
      deciders[i] = std::thread([&, i] {
        TreasuryClientForTest client(ports[i]);
        codes[i] = client.Send("APOPTCHK", Decision(busnbr), i == 0 ? t2 : t3).GetValue("APOPTCHKZ", "ERRCOD");
      });
    for (std::thread& t : deciders) t.join();
    // Whichever thread wins, one decision answers 0000000 and the other SVBUS04; the multiset
    // ignores which is which.
    EXPECT_EQ((std::multiset<std::string>{codes[0], codes[1]}), (std::multiset<std::string>{"0000000", "SVBUS04"}))
        << busnbr;
    auto tx = b.store.Begin(false);
    // Read through instance b's store, the database holds exactly one APPROVE event for the
    // business.
    EXPECT_EQ(tx->Count(kvt::Table::BusinessEvent, kvt::Filter().Eq("BUSNBR", busnbr).Eq("ACTION", "APPROVE")), 1);
  }

  // A session ended on one instance is ended on the other.
  QLIniPlus query = Packet("[SYPAMNBRY]\nPAMROT=APBNKTYP\n");
  TreasuryClientForTest onA(ports[0]), onB(ports[1]);
  // t2 was issued on instance a; instance b accepts it before the logoff on a and refuses it with
  // SVSSN01 after.
  EXPECT_EQ(Errcod(onB.Send("SYPAMPRJ", query, t2)), "0000000");
  EXPECT_EQ(Errcod(onA.Send("SYUSRLGF", QLIniPlus(), t2)), "0000000");
  EXPECT_EQ(Errcod(onB.Send("SYPAMPRJ", query, t2)), "SVSSN01");
}

// The business query, the account summary and cancel on PostgreSQL, with
// two instances: pages read on one instance hold what the other stored, and
// a cancel on one racing an approval on the other has one outcome.
TEST(PgStore, BusinessQueryAndCancelOnTwoInstances) {
  KV_REQUIRE_POSTGRES();
  const std::string uri = SeededDatabase();
  ASSERT_FALSE(uri.empty());
  // A page size of 3 makes the eight businesses below arrive in three pages.
  Instance a(uri, 3), b(uri, 3);
  TreasuryClientForTest ca(a.server.Port()), cb(b.server.Port());
  const std::string maker = ca.Login("K100001"), approver = cb.Login("K100002"), member = ca.Login("K101001");
  // Every entry goes through instance a; EXTTX2 is PGB- plus the amount's whole part, so 30.00
  // gives PGB-30.
  auto enter = [&](const std::string& token, const std::string& account, const std::string& amount) {
    QLIniPlus reply = ca.Send("APPAYSAV",
                              Packet("[SYCOMSRCX]\nUSECOD=AP14\n[APPAYSAVX]\nCLTACC=" + account +
                                     " ;REVACC=6222020200112233 ;REVNAM=Pearl River Ltd ;EXTTX2=PGB-" + amount.substr(0, amount.find('.')) +
                                     " ;TRSAMT=" + amount + "\n"),
                              token);
    EXPECT_EQ(reply.GetValue("APPAYSAVZ", "ERRCOD"), "0000000");
    return std::string(reply.GetValue("APPAYSAVZ", "BUSNBR"));
  };
  std::vector<std::string> entered;
  // Seven payments of 10.00 to 70.00 by the maker, then one of 80.00 by the member on its own
  // account; entered keeps their numbers in entry order.
  for (int i = 1; i <= 7; ++i) entered.push_back(enter(maker, "10290000123456789", std::to_string(i) + "0.00"));
  entered.push_back(enter(member, "755912345710101", "80.00"));
  // Queries go to instance b and follow APCONTRSY, this query's own continuation section, for at
  // most 20 pages.
  auto query = [&](const std::string& criteria, const std::string& token) {
    std::vector<std::string> seen;
    QLIniPlus request = Packet("[APPAYQRYX]\nBEGDAT=20261214 ;ENDDAT=20261214 ;DATTYP=1 ;" + criteria + "\n");
    for (int page = 0; page < 20; ++page) {
      QLIniPlus reply = cb.Send("APPAYQR1", request, token);
      EXPECT_EQ(Errcod(reply), "0000000") << reply.GetValue("SYCOMRETZ", "ERRDTL");
      for (const QLProperty& r : reply.GetSection("APPAYINFZ")) seen.push_back(r.GetValue("BUSNBR"));
      QLProperty next;
      if (!reply.GetRecord("APCONTRSY", 0, next)) break;
      request.SetRecord("APCONTRSY", next, 0);
    }
    return seen;
  };
  const std::string viewer = cb.Login("K100001");
  // The head office sees all eight in entry order across the pages.
  EXPECT_EQ(query("", viewer), entered);
  EXPECT_EQ(query("", cb.Login("K101001")), std::vector<std::string>{entered[7]});
  // The pattern alone would also match PGB-10 and PGB-40 to PGB-70; the range from 20 to 30.00,
  // both ends included, leaves the second and third payment, and the lowercase pattern still
  // matches the uppercase PGB.
  EXPECT_EQ(query("MINAMT=20 ;MAXAMT=30.00 ;REVNAM=River ;EXTTX2=pgb-*0", viewer),
            (std::vector<std::string>{entered[1], entered[2]}));
  // An operator of another customer gets an empty list, not an error.
  EXPECT_TRUE(query("", cb.Login("K200001")).empty());

  // Each of the first four businesses is cancelled through instance a while it is approved through
  // instance b.
  for (size_t round = 0; round < 4; ++round) {
    const std::string& busnbr = entered[round];
    std::string cancelled, approved;
    std::thread t1([&] {
      TreasuryClientForTest c(a.server.Port());
      cancelled = Errcod(c.Send("APOPTCAN",
                                Packet("[SYCOMSRCX]\nUSECOD=AP14\n[APOPTCANX]\nBUSNBR=" + busnbr + " ;CACRSN=x\n"),
                                maker));
    });
    std::thread t2([&] {
      TreasuryClientForTest c(b.server.Port());
      approved = c.Send("APOPTCHK", Decision(busnbr), approver).GetValue("APOPTCHKZ", "ERRCOD");
    });
    t1.join();
    t2.join();
    EXPECT_EQ(std::multiset<std::string>({cancelled, approved}), (std::multiset<std::string>{"0000000", "SVBUS04"}));
    auto tx = a.store.Begin(false);
    kvt::Rows rows = tx->Select(kvt::Table::Business, kvt::Filter().Eq("BUSNBR", busnbr));
    // The stored state follows whichever action succeeded.
    EXPECT_EQ(rows.at(0).GetValue("BUSSTA"), cancelled == "0000000" ? "CANCELLED" : "APPROVED");
    // The business holds two events whichever action won.
    EXPECT_EQ(tx->Count(kvt::Table::BusinessEvent, kvt::Filter().Eq("BUSNBR", busnbr)), 2);
  }
  QLIniPlus summary = cb.Send("APMNYQRY", Packet("[APMNYQRYX]\nACTNBR=10290000123456789\n"), viewer);
  ASSERT_EQ(Errcod(summary), "0000000") << summary.GetValue("SYCOMRETZ", "ERRDTL");
  int64_t cents = 0, count = 0;
  for (const QLProperty& r : summary.GetSection("APPAYINFZ")) {
    // ParseAmount gives cents; the seven maker payments sum to 10 + 20 + ... + 70 = 280.00, that
    // is 28000 cents, whichever way the races went.
    cents += kvt::ParseAmount(r.GetValue("TRSAMT")).value_or(0);
    count += QLString(r.GetValue("TRSCNT")).ToIntDef(0);
  }
  EXPECT_EQ(count, 7);
  EXPECT_EQ(cents, 28000);
}

// Centralised applications on PostgreSQL with two instances: an entry
// retried under its request id stays one application, and a pass on one
// instance racing a refusal on the other has one outcome.
TEST(PgStore, CentralApplicationsAreDecidedOnceAcrossInstances) {
  KV_REQUIRE_POSTGRES();
  const std::string uri = SeededDatabase();
  ASSERT_FALSE(uri.empty());
  Instance a(uri), b(uri);
  const int ports[2] = {a.server.Port(), b.server.Port()};
  const std::string token = TreasuryClientForTest(ports[0]).Login("K100001");
  ASSERT_FALSE(token.empty());
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    // An AP19 entry names the customer K101 and a currency instead of a payer account; the amount
    // differs each round.
    const QLIniPlus entry = Packet("[SYCOMSRCX]\nUSECOD=AP19\n[APPAYSAVX]\nCLTNBR=K101 ;CCYNBR=10 ;TRSAMT=" +
                                   std::to_string(10 + round) + ".00 ;REVACC=6222020200112233 ;REVNAM=x\n");
    const std::string id = "central-" + std::to_string(round);
    QLIniPlus first = TreasuryClientForTest(ports[0]).Send("APCENOPR", entry, token, id);
    ASSERT_EQ(first.GetValue("APPAYSAVZ", "ERRCOD"), "0000000") << first.GetValue("SYCOMRETZ", "ERRDTL");
    const std::string busnbr = first.GetValue("APPAYSAVZ", "BUSNBR");
    // The retry under the same id on instance b returns the business number of the first entry.
    EXPECT_EQ(TreasuryClientForTest(ports[1]).Send("APCENOPR", entry, token, id).GetValue("APPAYSAVZ", "BUSNBR"),
              busnbr);
    std::string codes[2];
    std::thread deciders[2];
    for (int i = 0; i < 2; ++i)
      deciders[i] = std::thread([&, i] {
        TreasuryClientForTest client(ports[i]);
        // Thread 0 passes the application with APNETCFM on instance a, thread 1 refuses it with
        // APNETREJ on instance b; the pass is read from APPAYSAVZ, the refusal with Errcod.
        if (i == 0)
          codes[i] = client
                         .Send("APNETCFM",
                               Packet("[APPAYSAVX]\nBUSNBR=" + busnbr + " ;CLTACC=755912345610101 ;OPRMOD=3\n"), token)
                         .GetValue("APPAYSAVZ", "ERRCOD");
        else
          codes[i] = Errcod(client.Send("APNETREJ", Packet("[APNETREJX]\nBUSNBR=" + busnbr + " ;CACRSN=x\n"), token));
      });
    for (std::thread& t : deciders) t.join();
    EXPECT_EQ((std::multiset<std::string>{codes[0], codes[1]}), (std::multiset<std::string>{"0000000", "SVBUS04"}));
  }
  auto tx = a.store.Begin(false);
  // Four rounds leave four businesses: the retries added none.
  EXPECT_EQ(tx->Count(kvt::Table::Business, kvt::Filter()), 4);
  // No application is left in APPLIED after its race.
  EXPECT_EQ(tx->Count(kvt::Table::Business, kvt::Filter().Eq("BUSSTA", "APPLIED")), 0);
}

// A re-send decided at once by two approvers on two instances: one
// decision, one second sending, settled by the demo bank.
TEST(PgStore, AResendDecidedOnTwoInstancesAtOnceIsSentOnce) {
  KV_REQUIRE_POSTGRES();
  const std::string uri = SeededDatabase();
  ASSERT_FALSE(uri.empty());
  Instance a(uri), b(uri);
  TreasuryClientForTest ca(a.server.Port()), cb(b.server.Port());
  const std::string maker = ca.Login("K100001"), first = ca.Login("K100002"), second = cb.Login("K100003");
  for (int round = 0; round < 3; ++round) {
    QLIniPlus saved = ca.Send("APPAYSAV",
                              Packet("[SYCOMSRCX]\nUSECOD=AP14\n[APPAYSAVX]\nCLTACC=755912345610101 ;REVACC=6222020200445566"
                                     " ;REVNAM=Coast Electronics ;TRSAMT=" + std::to_string(100 + round) + ".00\n"),
                              maker);
    const std::string busnbr = saved.GetValue("APPAYSAVZ", "BUSNBR");
    ASSERT_FALSE(busnbr.empty());
    // Each business is approved and then put up for re-send with APRSDOPR before the race.
    ASSERT_EQ(ca.Send("APOPTCHK", Decision(busnbr), first).GetValue("APOPTCHKZ", "ERRCOD"), "0000000");
    ASSERT_EQ(ca.Send("APRSDOPR", Packet("[APRSDOPRX]\nBUSNBR=" + busnbr + " ;CACRSN=again\n"), maker)
                  .GetValue("APRSDOPRZ", "ERRCOD"),
              "0000000");
    std::string codes[2];
    std::thread threads[2];
    for (int i = 0; i < 2; ++i)
      threads[i] = std::thread([&, i] {
        TreasuryClientForTest c(i == 0 ? a.server.Port() : b.server.Port());
        // Both approvers decide the re-send at once, one per instance.
        codes[i] = c.Send("APRSDCHK", Packet("[APRSDCHKX]\nBUSNBR=" + busnbr + " ;CACRSN=ok ;PRCFLG=Y\n"),
                          i == 0 ? first : second)
                       .GetValue("APRSDCHKZ", "ERRCOD");
      });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(std::multiset<std::string>({codes[0], codes[1]}), (std::multiset<std::string>{"0000000", "SVBUS04"}));
    auto tx = a.store.Begin(false);
    kvt::Rows rows = tx->Select(kvt::Table::Business, kvt::Filter().Eq("BUSNBR", busnbr));
    // After the race the demo bank has settled the business: SUCCEEDED, sent twice.
    EXPECT_EQ(rows.at(0).GetValue("BUSSTA"), "SUCCEEDED");
    EXPECT_EQ(rows.at(0).GetValue("SNDCNT"), "2");
    // Two SEND events, one per sending, whichever approver won.
    EXPECT_EQ(tx->Count(kvt::Table::BusinessEvent, kvt::Filter().Eq("BUSNBR", busnbr).Eq("ACTION", "SEND")), 2);
    // The count of direct-link changes for the business stays at 8 however the race went.
    EXPECT_EQ(tx->Count(kvt::Table::DirectLinkChange, kvt::Filter().Eq("BUSREF", busnbr)), 8);
  }
}

}  // namespace
}  // namespace kvtest
