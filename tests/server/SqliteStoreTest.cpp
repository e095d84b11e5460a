// The embedded store: migrations, persistence, parameterised access,
// transactions and the schema's guard on column names.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "server/SqliteStore.h"
#include "server/StoreMigrations.h"

namespace {

using kvt::Filter;
using kvt::Row;
using kvt::Table;

// Owns a temporary database path for one test. The destructor removes the file together with its
// -wal and -shm companions.
class TempDb {
 public:
  // The path combines the process id with a per-process counter. Each TempDb in one run therefore
  // gets its own file.
  TempDb() {
    path_ = std::filesystem::temp_directory_path() /
            ("kvstore-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++) + ".db");
  }
  ~TempDb() {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_.string() + suffix);
  }
  std::string Path() const { return path_.string(); }

 private:
  // Increased on each construction and starts at 0 in every process.
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

// Builds a customer row; callers pass the same text for several fields where they do not care
// about the difference.
Row Customer(const std::string& cltnbr, const std::string& name, const std::string& group) {
  return Row{{"CLTNBR", cltnbr}, {"CLTNAM", name}, {"GRPNBR", group}};
}

TEST(SqliteStore, CreatesTheSchemaOnceAndKeepsDataAcrossOpenings) {
  TempDb db;
  {
    kvt::SqliteStore store(db.Path());
    EXPECT_EQ(store.SchemaVersion(), kvt::SqliteStore::LatestSchemaVersion());
    auto tx = store.Begin(true);
    tx->Insert(Table::Customer, Customer("A001", "Alpha", "A001"));
    tx->Commit();
  }
  kvt::SqliteStore reopened(db.Path());
  EXPECT_EQ(reopened.SchemaVersion(), kvt::SqliteStore::LatestSchemaVersion());
  auto tx = reopened.Begin(false);
  EXPECT_EQ(tx->Count(Table::Customer, Filter()), 1);

  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(db.Path().c_str(), &raw), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
  sqlite3_finalize(st);
  sqlite3_close(raw);
}

// The first opening creates the schema. A raw connection then records version 999 in
// schema_version, and opening the file again must throw runtime_error.
TEST(SqliteStore, RefusesAStoreFromANewerServer) {
  TempDb db;
  { kvt::SqliteStore store(db.Path()); }
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(db.Path().c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "INSERT INTO schema_version (version) VALUES (999)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
  EXPECT_THROW(kvt::SqliteStore again(db.Path()), std::runtime_error);
}

// Businesses stored before the query's columns existed are found by them
// once the store is migrated.
TEST(SqliteStore, QueryColumnsAreFilledForBusinessesAlreadyStored) {
  // Builds a store by hand: MigrationSql runs for versions 0 to 4 in the SQLite dialect, and each
  // step records v + 1, leaving version 5 in schema_version before SqliteStore opens the file.
  TempDb db;
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(db.Path().c_str(), &raw), SQLITE_OK);
  std::string sql = "CREATE TABLE schema_version (version INTEGER NOT NULL);";
  for (int v = 0; v < 5; ++v)
    sql += kvt::MigrationSql(v, kvt::SqlDialect::Sqlite) + ";INSERT INTO schema_version VALUES (" +
           std::to_string(v + 1) + ");";
  // The first business keeps its fields as an encoded record with a padded TRSUSE and a dashed
  // EXPFD1; the second has plain text. After opening, TRSUSE is trimmed and the date loses its
  // dashes. PAYTYP is empty, and PAYDAT equals the evtdat of the business_event row.
  Row fields{{"TRSUSE", " rent\\May "}, {"OPRMOD", "3"}, {"IPUTYP", "0"}, {"EXPFD1", "2026-12-01"}};
  sql += "INSERT INTO customer (cltnbr) VALUES ('A001');"
         "INSERT INTO business (busnbr, cltnbr, usrnbr, bussta, reqdat, reqtim, fields) VALUES "
         "('261214000001', 'A001', 'U1', 'SUCCEEDED', '20261214', '090000', '" + kvt::EncodeRecord(fields) + "'),"
         "('261214000002', 'A001', 'U1', 'AWAITING', '20261214', '090000', 'REVNAM=x\n');"
         "INSERT INTO business_event (busnbr, evtseq, usrnbr, action, tosta, evtdat, evttim) VALUES "
         "('261214000001', 1, 'BANK', 'SEND', 'SENT', '20261215', '100000');";
  ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
  sqlite3_close(raw);

  kvt::SqliteStore store(db.Path());
  auto tx = store.Begin(false);
  kvt::Rows rows = tx->Select(Table::Business, Filter());
  ASSERT_EQ(rows.size(), 2u);
  // In the source, " rent\\May " is text with one backslash and a space at each end; it comes back
  // without the spaces.
  EXPECT_EQ(rows[0].GetValue("TRSUSE"), "rent\\May");
  EXPECT_EQ(rows[0].GetValue("OPRMOD"), "3");
  EXPECT_EQ(rows[0].GetValue("IPUTYP"), "0");
  EXPECT_EQ(rows[0].GetValue("EXPFD1"), "20261201");
  EXPECT_EQ(rows[0].GetValue("PAYTYP"), "");
  EXPECT_EQ(rows[0].GetValue("PAYDAT"), "20261215");
  // The second business has no event row and no TRSUSE, so both columns read empty.
  EXPECT_EQ(rows[1].GetValue("TRSUSE"), "");
  EXPECT_EQ(rows[1].GetValue("PAYDAT"), "");
}

// Stores one name made of SQL text and another holding quotes and the LIKE wildcards % and _. The
// first must be found by exact equality, and the table must still hold both rows.
TEST(SqliteStore, ValuesAreDataNeverStatementText) {
  kvt::SqliteStore store(":memory:");
  const std::string hostile = "x'); DROP TABLE customer; --";
  {
    auto tx = store.Begin(true);
    tx->Insert(Table::Customer, Customer("A001", hostile, "A001"));
    tx->Insert(Table::Customer, Customer("B001", "O'Brien \"quoted\" %_", "B001"));
    tx->Commit();
  }
  auto tx = store.Begin(false);
  EXPECT_EQ(tx->Select(Table::Customer, Filter().Eq("CLTNAM", hostile)).size(), 1u);
  // Pattern characters in a search text match only themselves.
  Filter partial;
  // ContainsIf with "%_" finds only the name that literally contains "%_", not every row.
  partial.ContainsIf("CLTNAM", "%_");
  EXPECT_EQ(tx->Select(Table::Customer, partial).size(), 1u);
  // Both conditions must hold. "%" matches only the row that literally contains a percent sign,
  // and that row lacks "Alpha", so nothing is returned.
  Filter none;
  none.ContainsIf("CLTNAM", "%");
  none.ContainsIf("CLTNAM", "Alpha");
  EXPECT_TRUE(tx->Select(Table::Customer, none).empty());
  EXPECT_EQ(tx->Count(Table::Customer, Filter()), 2);
}

// Each case puts text that is not a column of the table where a column name goes: a condition,
// orderBy, an insert column or an update column. One case sets a customer scope on Currency. Every
// call must throw invalid_argument.
TEST(SqliteStore, ColumnNamesMustBelongToTheTable) {
  kvt::SqliteStore store(":memory:");
  auto tx = store.Begin(true);
  struct Case {
    const char* name;
    // std::function lets each case hold a lambda of its own shape; each lambda captures tx by
    // reference.
    std::function<void()> call;
  } cases[] = {
      {"condition", [&] { tx->Select(Table::Customer, Filter().Eq("CLTNAM = '' OR 1=1 --", "x")); }},
      {"order", [&] {
         Filter f;
         f.orderBy = "cltnbr; DROP TABLE customer";
         tx->Select(Table::Customer, f);
       }},
      {"insert", [&] { tx->Insert(Table::Customer, Row{{"CLTNBR", "A"}, {"NOSUCH", "x"}}); }},
      {"update", [&] { tx->Update(Table::Customer, Filter(), Row{{"CLTNBR) --", "x"}}); }},
      {"scope on a shared table", [&] {
         Filter f;
         f.scope = std::vector<std::string>{"A001"};
         tx->Select(Table::Currency, f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(c.call(), std::invalid_argument);
  }
}

// scope lists the customer numbers the rows must belong to. {A001, A002} gives 2 of the 3 rows,
// and an empty list gives no rows rather than no limit.
TEST(SqliteStore, ScopeLimitsRowsToTheGivenCustomers) {
  kvt::SqliteStore store(":memory:");
  auto tx = store.Begin(true);
  for (const char* c : {"A001", "A002", "B001"}) tx->Insert(Table::Customer, Customer(c, c, c));
  Filter f;
  f.scope = std::vector<std::string>{"A001", "A002"};
  EXPECT_EQ(tx->Select(Table::Customer, f).size(), 2u);
  f.scope = std::vector<std::string>{};
  EXPECT_TRUE(tx->Select(Table::Customer, f).empty());
}

// The first write transaction ends without Commit, so its insert and its counter step are both
// undone. A new transaction counts 0 customers, and "N" starts again at 1. Counters are kept per
// name, so "M" also starts at 1.
TEST(SqliteStore, UncommittedWorkIsRolledBack) {
  kvt::SqliteStore store(":memory:");
  {
    auto tx = store.Begin(true);
    tx->Insert(Table::Customer, Customer("A001", "Alpha", "A001"));
    EXPECT_EQ(tx->NextCounter("N"), 1);
  }
  auto tx = store.Begin(true);
  EXPECT_EQ(tx->Count(Table::Customer, Filter()), 0);
  EXPECT_EQ(tx->NextCounter("N"), 1);
  EXPECT_EQ(tx->NextCounter("N"), 2);
  EXPECT_EQ(tx->NextCounter("M"), 1);
}

// Four threads each commit 50 write transactions that step one counter in a file store. After the
// join the next value must be 4 * 50 + 1 = 201, so no step was lost or failed.
TEST(SqliteStore, ConcurrentWritersOnAFileAllSucceed) {
  TempDb db;
  kvt::SqliteStore store(db.Path());
  constexpr int kThreads = 4, kEach = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        auto tx = store.Begin(true);
        tx->NextCounter("shared");
        tx->Commit();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  auto tx = store.Begin(true);
  EXPECT_EQ(tx->NextCounter("shared"), kThreads * kEach + 1);
}

// Round-trips a row through EncodeRecord and DecodeRecord. The row holds newlines, CR LF, a
// backslash, an equals sign, an empty value and a literal backslash-n, and must come back equal.
TEST(StoredRecord, AnyTextSurvivesEncoding) {
  Row row{{"A", "line\nnext\r\nback\\slash=eq"}, {"B", ""}, {"C", "\\n literally"}};
  EXPECT_EQ(kvt::DecodeRecord(kvt::EncodeRecord(row)), row);
}

}  // namespace
