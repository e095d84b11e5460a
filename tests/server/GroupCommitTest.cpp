// Writes committed in groups: many payments at once, each answered only once
// it is durable, and the work of one request never taking another's along
// when it fails.
#include <sqlite3.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>

#include "tests/server/ServerTestSupport.h"

namespace kvtest {
namespace {

std::string TempPath(const char* what) {
  static int counter = 0;
  return (std::filesystem::temp_directory_path() /
          (std::string("kvgroup-") + what + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".db"))
      .string();
}

// Deletes the database together with any -wal and -shm files next to it. A file that is absent is
// skipped.
void RemoveDb(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

// A count read through a connection of its own, as another process would.
int64_t CountFromNewConnection(const std::string& path, const char* sql, const std::vector<std::string>& values) {
  // -1 means the open, the prepare or the step failed, which keeps a failure apart from a true
  // count of 0. sqlite3_finalize and sqlite3_close accept a null handle, so the cleanup runs on
  // every path.
  sqlite3* db = nullptr;
  int64_t count = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
      // Values bind in order to the first, second, … parameter. SQLITE_TRANSIENT makes SQLite copy
      // each string before the call returns.
      for (size_t i = 0; i < values.size(); ++i)
        sqlite3_bind_text(st, static_cast<int>(i + 1), values[i].c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW) count = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return count;
}

class GroupCommitTest : public ServerTest {
 protected:
  // A file path instead of the default lets a separate connection open the same database.
  std::string DbPath() override { return path_; }
  // The base teardown runs first, then the server and the store are released, so the files are
  // deleted only after both are gone.
  void TearDown() override {
    ServerTest::TearDown();
    server_.reset();
    store_.reset();
    RemoveDb(path_);
  }
  kvt::ListenOptions Listen() override {
    kvt::ListenOptions options;
    // Sixteen worker threads, one for each client below.
    options.threads = 16;
    return options;
  }

  std::string path_ = TempPath("server");
};

TEST_F(GroupCommitTest, EveryPaymentIsReadableFromANewConnectionWhenItsReplyArrives) {
  // 16 clients × 20 payments = 320 businesses expected.
  constexpr int kClients = 16, kPayments = 20;
  const std::string token = Token("K100001");
  std::mutex mutex;
  std::vector<std::string> problems;
  std::set<std::string> numbers;
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c)
    clients.emplace_back([&, c] {
      TreasuryClientForTest client(server_->Port());
      for (int n = 0; n < kPayments; ++n) {
        const std::string id = "g" + std::to_string(c) + "-" + std::to_string(n);
        QLIniPlus request = Packet(
            "[SYCOMSRCX]\nUSECOD=AP14\n[APPAYSAVX]\nCLTACC=755912345610101 ;REVACC=6222020200112233 ;TRSAMT=" +
            std::to_string(1 + n) + ".00\n");
        // `id` is sent as the request id. The checks below expect it as reqid in stored_reply and
        // as "K100001/" + id in business.reqkey.
        QLIniPlus reply = client.Send("APPAYSAV", request, token, id);
        const std::string busnbr = reply.GetValue("APPAYSAVZ", "BUSNBR");
        // One lock guards both shared containers and the read-back checks.
        std::lock_guard lock(mutex);
        if (Errcod(reply) != "0000000" || busnbr.empty()) {
          problems.push_back(id + " not acknowledged: " + Errcod(reply));
          continue;
        }
        numbers.insert(busnbr);
        // The reply may only leave once the business, its event and the
        // stored reply are committed; another connection sees them all.
        if (CountFromNewConnection(path_, "SELECT count(*) FROM business WHERE busnbr = ? AND reqkey = ?",
                                   {busnbr, "K100001/" + id}) != 1 ||
            CountFromNewConnection(path_, "SELECT count(*) FROM business_event WHERE busnbr = ?", {busnbr}) != 1 ||
            CountFromNewConnection(path_, "SELECT count(*) FROM stored_reply WHERE usrnbr = 'K100001' AND reqid = ?",
                                   {id}) != 1)
          problems.push_back(id + " answered before it was readable");
      }
    });
  for (std::thread& t : clients) t.join();
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems, first: " << problems.front();
  // 320 distinct numbers means no two payments shared a business number.
  EXPECT_EQ(numbers.size(), static_cast<size_t>(kClients * kPayments));
  EXPECT_EQ(CountFromNewConnection(path_, "SELECT count(*) FROM business", {}), kClients * kPayments);
}

// The store's grouping itself: works that fail leave nothing, and neither
// take the others with them nor get another's outcome.
TEST(GroupCommit, AFailingWorkLeavesNothingAndTheOthersOfItsGroupStay) {
  const std::string path = TempPath("store");
  {
    kvt::SqliteStore store(path, 4);
    {
      // C0 is committed first, so a later insert of C0 breaks the table's unique key.
      auto tx = store.Begin(true);
      tx->Insert(kvt::Table::Customer, kvt::Row{{"CLTNBR", "C0"}});
      tx->Commit();
    }
    constexpr int kWriters = 24;
    std::vector<std::string> outcomes(kWriters);
    std::vector<std::thread> writers;
    // Set by writer 0 inside its work, so the others call Write while that work is still running.
    std::atomic<bool> firstRunning{false};
    for (int i = 0; i < kWriters; ++i)
      writers.emplace_back([&, i] {
        // The others arrive while the first one's work runs, and queue up
        // for one group.
        if (i > 0)
          while (!firstRunning) std::this_thread::yield();
        try {
          store.Write([&](kvt::StoreTransaction& tx) {
            if (i == 0) {
              // The 200 ms sleep holds writer 0's work open long enough for the other 23 to queue
              // up.
              firstRunning = true;
              std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            const std::string cltnbr = "C" + std::to_string(i + 1);
            tx.Insert(kvt::Table::Customer, kvt::Row{{"CLTNBR", cltnbr}});
            tx.Insert(kvt::Table::Customer, kvt::Row{{"CLTNBR", cltnbr + "b"}});
            // Writers 1, 4, 7, … throw their own error. Writers 2, 8, 14 and 20 (i%3==2 and even)
            // insert C0 and fail in the store. All others store both rows.
            if (i % 3 == 1) throw std::runtime_error("refused " + std::to_string(i));
            // A work whose statement fails in the store (a taken key).
            if (i % 3 == 2 && i % 2 == 0) tx.Insert(kvt::Table::Customer, kvt::Row{{"CLTNBR", "C0"}});
          });
          outcomes[i] = "stored";
        } catch (const std::runtime_error& e) {
          outcomes[i] = e.what();
        }
      });
    for (std::thread& t : writers) t.join();
    for (int i = 0; i < kWriters; ++i) {
      SCOPED_TRACE(i);
      const std::string cltnbr = "C" + std::to_string(i + 1);
      const int64_t rows = CountFromNewConnection(path, "SELECT count(*) FROM customer WHERE cltnbr IN (?, ?)",
                                                  {cltnbr, cltnbr + "b"});
      // Each writer is checked against its own rule. A failed one leaves neither of its two rows,
      // and a stored one keeps both, whatever the rest of its group did.
      if (i % 3 == 1) {
        EXPECT_EQ(outcomes[i], "refused " + std::to_string(i));
        EXPECT_EQ(rows, 0);
      } else if (i % 3 == 2 && i % 2 == 0) {
        EXPECT_NE(outcomes[i].find("UNIQUE"), std::string::npos) << outcomes[i];
        EXPECT_EQ(rows, 0);
      } else {
        EXPECT_EQ(outcomes[i], "stored");
        EXPECT_EQ(rows, 2);
      }
    }
  }
  // Runs after the store's scope ends, so no connection still holds the files.
  RemoveDb(path);
}

}  // namespace
}  // namespace kvtest
