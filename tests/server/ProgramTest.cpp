// The kvtreasury program as scripts and the end-to-end tests run it, and
// what a hard kill in the middle of a large write leaves behind.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

#include "tests/server/ServerTestSupport.h"
#include "tests/support/ChildProcess.h"

namespace kvtest {
namespace {

// kvtreasury as a child process; stdout is read for the address line,
// stderr goes to a file.
class Child : public ChildProcess {
 public:
  Child(const std::vector<std::string>& args, const std::string& errFile)
      : ChildProcess(BuildProgram("kvtreasury"), args, errFile) {}
};

// Gives -1 unless the line starts with the exact prefix, since rfind at position 0 only matches
// there; an empty first line also gives -1. stoi reads the leading digits, so "…:8123/" gives
// 8123; it throws std::invalid_argument if no digit follows the prefix.
int PortOf(const std::string& line) {
  const std::string prefix = "kvtreasury listening on http://127.0.0.1:";
  if (line.rfind(prefix, 0) != 0) return -1;
  return std::stoi(line.substr(prefix.size()));
}

// Every test works in one temporary folder named by the process id; SetUp creates it and TearDown
// removes it with all its files.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("kvprogram-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  std::string ErrText() const {
    std::ifstream in(Path("stderr.txt"));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path dir_;
};

// Port 0 leaves the choice of port to the program, and the test reads it back from the first line
// on stdout. Without a token the call is refused with SVSSN01, and the same call with the login
// token answers 0000000. SIGTERM must end the program with exit status 0.
TEST_F(ProgramTest, PrintsItsAddressAndAnswersUntilTerminated) {
  Child child({"--port", "0", "--db", ":memory:", "--seed", "demo", "--quiet"}, Path("stderr.txt"));
  int port = PortOf(child.FirstLine());
  ASSERT_GT(port, 0) << ErrText();
  TreasuryClientForTest client(port);
  EXPECT_EQ(Errcod(client.Send("SYPAMPRJ", Packet("[SYPAMNBRY]\nPAMROT=APBNKTYP\n"))), "SVSSN01");
  std::string token = client.Login("K100001");
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(Errcod(client.Send("SYPAMPRJ", Packet("[SYPAMNBRY]\nPAMROT=APBNKTYP\n"), token)), "0000000");
  int status = child.Stop(SIGTERM);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Each case must print no address line, end with its own exit code, and write its message into
// stderr.txt; SCOPED_TRACE names the failing case.
TEST_F(ProgramTest, RefusesToStartOnAnotherAddressWithoutTls) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* says;
  } cases[] = {
      {{"--host", "0.0.0.0", "--port", "0", "--db", ":memory:"}, 1, "refusing to listen on 0.0.0.0"},
      {{"--port", "many"}, 2, "--port needs a number"},
      {{"--colour"}, 2, "unknown option --colour"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    Child child(c.args, Path("stderr.txt"));
    EXPECT_EQ(child.FirstLine(), "");
    int status = child.Stop(0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitCode);
    EXPECT_NE(ErrText().find(c.says), std::string::npos) << ErrText();
  }
}

// The inner scope destroys the store, so the file is closed before the child opens it.
TEST_F(ProgramTest, UnlockLiftsALoginLockInTheStore) {
  const std::string db = Path("treasury.db");
  {
    kvt::SqliteStore store(db);
    auto tx = store.Begin(true);
    tx->SaveLoginGuard("U:K100001", kvt::LoginGuardRecord{10, 1797235200, 1797237000});
    tx->Commit();
  }
  struct Case {
    int exitCode;
    const char* says;
  } cases[] = {{0, "login lock of K100001 lifted"}, {1, "nothing was kept for K100001"}};
  // The order of the cases matters: the first run lifts the kept lock and exits 0, and the second
  // finds nothing left and exits 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    Child child({"--db", db, "--unlock", "K100001"}, Path("stderr.txt"));
    EXPECT_NE(child.FirstLine().find(c.says), std::string::npos);
    int status = child.Stop(0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitCode);
  }
  kvt::SqliteStore store(db);
  EXPECT_FALSE(store.Begin(false)->FindLoginGuard("U:K100001"));
}

// Gives the first column of the first row, or -1 when opening, preparing or the first step fails.
// The handle is closed even after a failed open, because sqlite3_open_v2 can still allocate one on
// error.
int64_t CountRows(const std::string& db, const char* sql) {
  sqlite3* raw = nullptr;
  int64_t n = -1;
  if (sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(raw, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(raw);
  return n;
}

// True while some connection holds the store's write lock.
bool WriterActive(const std::string& db) {
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(raw);
    return false;
  }
  // BEGIN IMMEDIATE asks for the write lock at once. No busy timeout is set, so it returns
  // SQLITE_BUSY right away while another connection writes. A successful probe is rolled back at
  // once, so it never holds up the server. A file that cannot be opened counts as no writer.
  bool busy = sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_BUSY;
  if (!busy) sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(raw);
  return busy;
}

// One APPAYSAV call carries 9999 records. At 500 µs per row the write takes about five seconds, so
// a kill that lands mid-write must leave either every row of the request or none.
TEST_F(ProgramTest, KilledDuringABatchTheBatchIsWhollyStoredOrNotAtAll) {
  const std::string db = Path("treasury.db");
  QLIniPlus batch;
  batch.SetValue("SYCOMSRCX", "USECOD", "AP14");
  // Records are indexed 0 to 9998, while RECNUM counts them from 1.
  for (int i = 0; i < 9999; ++i) {
    QLProperty r{{"CLTACC", "755912345610101"}, {"TRSAMT", "2.00"}, {"REVACC", "6222020200112233"},
                 {"RECNUM", std::to_string(i + 1)}};
    batch.SetRecord("APPAYSAVX", r, i);
  }
  {
    // Each stored row waits a little, so that the kill lands inside the write.
    Child child({"--port", "0", "--db", db, "--seed", "demo", "--quiet", "--debug-row-delay-us", "500"},
                Path("stderr.txt"));
    int port = PortOf(child.FirstLine());
    ASSERT_GT(port, 0) << ErrText();
    TreasuryClientForTest client(port);
    std::string token = client.Login("K100001");
    ASSERT_FALSE(token.empty());
    // The post runs on its own thread because it blocks until the server dies. The thread is
    // joined only after the kill.
    std::thread submit([&] {
      httplib::Headers headers{{"Authorization", "Bearer " + token}, {"X-KV-Request-Id", "batch-1"}};
      client.Post("/tx/APPAYSAV", batch.ToXml(), headers);  // the connection dies with the server
    });
    // Without a write under way the kill would prove nothing.
    bool writing = false;
    // Polls every 20 ms for up to 3000 rounds, about a minute, until the write lock is seen.
    for (int i = 0; i < 3000 && !writing; ++i) {
      writing = WriterActive(db);
      if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(writing) << "the server never began to write the batch";
    // At 500 µs per row, half a second covers roughly a thousand rows, far short of all 9999. The
    // second probe then shows the transaction is still open when SIGKILL comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // some rows are written by now
    EXPECT_TRUE(WriterActive(db)) << "the batch was no longer being written when the kill came";
    int status = child.Stop(SIGKILL);
    EXPECT_TRUE(WIFSIGNALED(status));
    submit.join();
  }

  int64_t afterCrash = 0;
  {
    kvt::SqliteStore store(db);
    auto tx = store.Begin(false);
    // REQKEY joins the user number and the request id with a slash, as the split on '/' further
    // down also relies on.
    afterCrash = tx->Count(kvt::Table::Business, kvt::Filter().Eq("REQKEY", "K100001/batch-1"));
    EXPECT_TRUE(afterCrash == 0 || afterCrash == 9999) << afterCrash << " of 9999 rows survived";
    EXPECT_EQ(tx->Count(kvt::Table::Business, kvt::Filter()), afterCrash);
    // The stored reply for the request must exist exactly when the whole batch does.
    EXPECT_EQ(tx->FindReply("K100001", "batch-1").has_value(), afterCrash == 9999);
  }
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // integrity_check answers a single row "ok" when the file has no damage.
    sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
    sqlite3_finalize(st);
    sqlite3_close(raw);
  }

  // Restarted on the same file, the client's retry with the same id ends
  // with the batch stored exactly once.
  Child again({"--port", "0", "--db", db, "--seed", "demo", "--quiet"}, Path("stderr.txt"));
  int port = PortOf(again.FirstLine());
  ASSERT_GT(port, 0) << ErrText();
  TreasuryClientForTest client(port);
  std::string token = client.Login("K100001");
  QLIniPlus reply = client.Send("APPAYSAV", batch, token, "batch-1");
  ASSERT_EQ(Errcod(reply), "0000000");
  EXPECT_EQ(reply.GetRecordCount("APPAYSAVZ"), 9999);
  // The reply of the second send is not checked. The row count below, still 9999, shows the
  // repeated id stored nothing more.
  client.Send("APPAYSAV", batch, token, "batch-1");
  again.Stop(SIGTERM);
  kvt::SqliteStore store(db);
  auto tx = store.Begin(false);
  EXPECT_EQ(tx->Count(kvt::Table::Business, kvt::Filter()), 9999);
  std::cout << "[          ] the kill left " << afterCrash << " of 9999 rows\n";
}

// Twelve clients keep posting single payments, each with its own request id "k<client>-<n>", until
// the server is killed. Every payment answered 0000000 is recorded, and afterwards each one must
// be stored exactly once.
TEST_F(ProgramTest, KilledWhileGroupsCommitEveryAcknowledgedPaymentStaysWhole) {
  const std::string db = Path("treasury.db");
  constexpr int kClients = 12;
  std::mutex mutex;
  std::map<std::string, std::string> acknowledged;  // request id -> business number
  {
    // Each stored row waits a little, so that groups take long enough for
    // the kill to land inside one.
    Child child({"--port", "0", "--db", db, "--seed", "demo", "--quiet", "--debug-row-delay-us", "3000"},
                Path("stderr.txt"));
    int port = PortOf(child.FirstLine());
    ASSERT_GT(port, 0) << ErrText();
    std::string token = TreasuryClientForTest(port).Login("K100001");
    ASSERT_FALSE(token.empty());
    std::atomic<bool> killed{false};
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
      clients.emplace_back([&, c] {
        httplib::Client http("127.0.0.1", port);
        http.set_keep_alive(true);
        http.set_tcp_nodelay(true);
        const std::string body =
            Packet("[SYCOMSRCX]\nUSECOD=AP14\n[APPAYSAVX]\nCLTACC=755912345610101 ;REVACC=6222020200112233 ;TRSAMT=3.00\n")
                .ToXml();
        // A client stops when killed is set or when a post gets no response. killed is set only
        // after Stop returns, so a post in flight usually ends through the break.
        for (int n = 0; !killed; ++n) {
          const std::string id = "k" + std::to_string(c) + "-" + std::to_string(n);
          httplib::Headers headers{{"Authorization", "Bearer " + token}, {"X-KV-Request-Id", id}};
          auto res = http.Post("/tx/APPAYSAV", headers, body, "text/xml");
          if (!res) break;  // the server is gone
          QLIniPlus reply;
          reply.FromXml(res->body);
          // Refused replies are not recorded, so only acknowledged payments are held to the checks
          // below.
          if (Errcod(reply) != "0000000") continue;
          std::lock_guard lock(mutex);
          acknowledged[id] = reply.GetValue("APPAYSAVZ", "BUSNBR");
          ++answered;
        }
      });
    // Waits until 36 payments are answered, three per client, or about 15 seconds have passed.
    for (int i = 0; i < 3000 && answered < 3 * kClients; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(37));  // somewhere inside a group
    int status = child.Stop(SIGKILL);
    killed = true;
    EXPECT_TRUE(WIFSIGNALED(status));
    for (std::thread& t : clients) t.join();
  }
  ASSERT_GT(acknowledged.size(), 0u);

  kvt::SqliteStore store(db);
  auto tx = store.Begin(false);
  // Every acknowledged payment is there, once, under its request.
  for (const auto& [id, busnbr] : acknowledged) {
    SCOPED_TRACE(id);
    kvt::Rows rows = tx->Select(kvt::Table::Business, kvt::Filter().Eq("REQKEY", "K100001/" + id));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].GetValue("BUSNBR"), busnbr);
  }
  // Whatever else survived is whole: each business with its event and its
  // stored reply, each stored reply with its business; numbers unique.
  std::set<std::string> numbers;
  const kvt::Rows businesses = tx->Select(kvt::Table::Business, kvt::Filter());
  for (const kvt::Row& b : businesses) {
    const std::string busnbr = b.GetValue("BUSNBR");
    const std::string reqkey = b.GetValue("REQKEY");
    SCOPED_TRACE(reqkey);
    numbers.insert(busnbr);
    EXPECT_EQ(tx->Count(kvt::Table::BusinessEvent, kvt::Filter().Eq("BUSNBR", busnbr)), 1);
    // For "K100001/k3-7" the substring is "k3-7". Without a slash, find gives npos, npos + 1 wraps
    // to 0, and the whole key is used.
    std::optional<kvt::StoredReply> stored = tx->FindReply("K100001", reqkey.substr(reqkey.find('/') + 1));
    ASSERT_TRUE(stored);
    EXPECT_NE(stored->reply.find(busnbr), std::string::npos);
  }
  EXPECT_EQ(numbers.size(), businesses.size());
  // A raw count of the stored_reply table must equal the number of businesses, so no reply
  // survives without its business.
  EXPECT_EQ(CountRows(db, "SELECT count(*) FROM stored_reply"), static_cast<int64_t>(businesses.size()));
  std::cout << "[          ] " << acknowledged.size() << " acknowledged, " << businesses.size()
            << " stored when killed\n";
}

}  // namespace
}  // namespace kvtest
