#include "server/SqliteStore.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "server/SqlTransaction.h"
#include "server/StoreMigrations.h"

namespace kvt {
namespace {

// A null handle has no error message to read, so out of memory is reported instead.
[[noreturn]] void Fail(sqlite3* db, std::string_view what) {
  throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// Runs SQL text without bound values, possibly several statements at once, as migrations need. The
// error text from sqlite3 must be released with sqlite3_free.
void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string text = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error(std::string("SQL failed: ") + text);
  }
}

}  // namespace

// One connection and the statements prepared on it. Preparing costs more
// than running most of the statements of a request, and the texts repeat
// (they are built from the schema), so each is prepared once per connection.
struct SqliteConnection {
  // inUse marks a statement held by a live Statement object, so the same text used twice at once
  // does not share one sqlite3_stmt.
  struct Cached {
    sqlite3_stmt* stmt = nullptr;
    bool inUse = false;
  };
  // Generic queries over many IN values could make texts without end; past
  // this many the cache starts afresh.
  static constexpr size_t kMaxStatements = 512;

  sqlite3* db = nullptr;
  std::unordered_map<std::string, Cached> statements;

  // Every cached statement is finalized first, because sqlite3_close fails while prepared
  // statements remain.
  ~SqliteConnection() {
    for (auto& [sql, cached] : statements) sqlite3_finalize(cached.stmt);
    sqlite3_close(db);
  }
};

namespace {

// A statement taken from the connection's cache (or prepared for this use
// alone when the cached one is busy), reset and unbound when done; values
// are bound by position.
class Statement {
 public:
  Statement(SqliteConnection& c, std::string_view sql) : db_(c.db) {
    // There are three cases. An idle cached statement is borrowed. A new text is prepared and
    // cached. A busy cached text is prepared for this use alone and finalized at the end.
    auto it = c.statements.find(std::string(sql));
    if (it != c.statements.end() && !it->second.inUse) {
      cached_ = &it->second;
    } else if (it == c.statements.end()) {
      // DropIdle keeps the busy entries, and unordered_map erasure leaves other elements in place,
      // so pointers held by live Statements stay valid.
      if (c.statements.size() >= SqliteConnection::kMaxStatements) DropIdle(c);
      sqlite3_stmt* stmt = Prepare(sql);
      cached_ = &c.statements.emplace(std::string(sql), SqliteConnection::Cached{stmt, false}).first->second;
    }
    if (cached_) {
      cached_->inUse = true;
      stmt_ = cached_->stmt;
    } else {
      stmt_ = Prepare(sql);
    }
  }
  ~Statement() {
    if (cached_) {
      // Resetting and clearing the bindings returns the cached statement to a fresh state for its
      // next borrower.
      sqlite3_reset(stmt_);
      sqlite3_clear_bindings(stmt_);
      cached_->inUse = false;
    } else {
      sqlite3_finalize(stmt_);
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(std::string_view text) {
    // Positions start at 1 and advance with each Bind. SQLITE_TRANSIENT makes SQLite copy the
    // bytes, so the caller's text may go away right after.
    if (sqlite3_bind_text(stmt_, ++index_, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
      Fail(db_, "bind");
    return *this;
  }
  Statement& BindBlob(std::string_view bytes) {
    if (sqlite3_bind_blob(stmt_, ++index_, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT) != SQLITE_OK)
      Fail(db_, "bind");
    return *this;
  }
  Statement& Bind(int64_t value) {
    if (sqlite3_bind_int64(stmt_, ++index_, value) != SQLITE_OK) Fail(db_, "bind");
    return *this;
  }
  // True while a row is available.
  bool Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Any other result code, including busy after the timeout, raises through Fail.
    Fail(db_, "step");
  }
  void Run() {
    while (Step()) {
    }
  }
  std::string Text(int column) const {
    const unsigned char* p = sqlite3_column_text(stmt_, column);
    int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
  }
  std::string Blob(int column) const {
    const void* p = sqlite3_column_blob(stmt_, column);
    int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
  }
  int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  int64_t Changes() const { return sqlite3_changes64(db_); }
  int ColumnCount() const { return sqlite3_column_count(stmt_); }
  std::string ColumnName(int column) const { return sqlite3_column_name(stmt_, column); }

 private:
  sqlite3_stmt* Prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK)
      Fail(db_, "prepare");
    return stmt;
  }
  static void DropIdle(SqliteConnection& c) {
    for (auto it = c.statements.begin(); it != c.statements.end();) {
      if (it->second.inUse) {
        ++it;
        continue;
      }
      sqlite3_finalize(it->second.stmt);
      it = c.statements.erase(it);
    }
  }

  sqlite3* db_;
  SqliteConnection::Cached* cached_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  int index_ = 0;
};

}  // namespace

class SqliteTransaction : public SqlTransaction<SqliteConnection, Statement> {
 public:
  SqliteTransaction(SqliteStore& store, SqliteConnection* c, bool write)
      : SqlTransaction(*c), store_(store), db_(c->db) {
    try {
      // If BEGIN fails the destructor never runs, so the connection goes back to the pool here
      // before rethrowing.
      Statement(c_, write ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED").Run();
    } catch (...) {
      store_.pool_.Release(c);
      throw;
    }
  }
  ~SqliteTransaction() override {
    // Every query ends here: the prepared ROLLBACK spares a compile each time.
    if (!done_ && !sqlite3_get_autocommit(db_)) {
      try {
        Statement(c_, "ROLLBACK").Run();
      } catch (const std::exception&) {
        // Falls back to an unprepared ROLLBACK and ignores its result, since a destructor must not
        // throw.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      }
    }
    store_.pool_.Release(&c_);
  }

  void Commit() override {
    Statement(c_, "COMMIT").Run();
    done_ = true;
  }

  void Nested(const std::function<void()>& work) override {
    // Savepoint names are numbered by depth, so nested calls get distinct names such as step1 and
    // step2.
    const std::string name = "step" + std::to_string(++depth_);
    Statement(c_, "SAVEPOINT " + name).Run();
    try {
      work();
    } catch (...) {
      --depth_;
      // An I/O error or a full disk may have ended the whole transaction;
      // then there is nothing to roll back to, and Lost() tells.
      if (!sqlite3_get_autocommit(db_)) {
        // ROLLBACK TO undoes the work but keeps the savepoint, so RELEASE then removes it and the
        // outer transaction stays open.
        sqlite3_exec(db_, ("ROLLBACK TO " + name).c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db_, ("RELEASE " + name).c_str(), nullptr, nullptr, nullptr);
      }
      throw;
    }
    --depth_;
    Statement(c_, "RELEASE " + name).Run();
  }

  // SQLite rolls back the whole transaction on some errors.
  bool Lost() const override { return sqlite3_get_autocommit(db_) != 0; }

 private:
  SqliteStore& store_;
  sqlite3* db_;
  bool done_ = false;
  int depth_ = 0;
};

SqliteStore::SqliteStore(const std::string& path, int connections) : path_(path) {
  if (path_ == ":memory:" || path_.empty()) {
    path_ = ":memory:";
    connections = 1;  // every in-memory connection would be a database of its own
  }
  if (connections < 1) connections = 1;
  pool_.Add(OpenConnection());
  Migrate(pool_.First());
  for (int i = 1; i < connections; ++i) pool_.Add(OpenConnection());
}

SqliteStore::~SqliteStore() = default;

std::unique_ptr<SqliteConnection> SqliteStore::OpenConnection() {
  auto c = std::make_unique<SqliteConnection>();
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path_.c_str(), &c->db, flags, nullptr) != SQLITE_OK)
    throw std::runtime_error("cannot open " + path_ + ": " + (c->db ? sqlite3_errmsg(c->db) : "out of memory"));
  sqlite3* db = c->db;
  // Waits up to ten seconds for a lock held by another connection before a statement reports busy.
  sqlite3_busy_timeout(db, 10000);
  sqlite3_extended_result_codes(db, 1);
  // WAL does not apply to an in-memory database, so it is set only for files.
  if (path_ != ":memory:") Exec(db, "PRAGMA journal_mode=WAL");
  // FULL: a committed request survives a power loss, not only a crash.
  Exec(db, "PRAGMA synchronous=FULL");
  Exec(db, "PRAGMA foreign_keys=ON");
  return c;
}

void SqliteStore::Migrate(SqliteConnection& c) {
  sqlite3* db = c.db;
  // The whole migration runs in one immediate transaction, so a failure leaves the schema at its
  // previous version.
  Exec(db, "BEGIN IMMEDIATE");
  try {
    Exec(db, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    int current = 0;
    {
      Statement st(c, "SELECT max(version) FROM schema_version");
      // The max of an empty table is NULL, which reads as 0, so a new file starts with migration
      // 0.
      if (st.Step()) current = static_cast<int>(st.Int(0));
    }
    int latest = LatestSchemaVersion();
    if (current > latest)
      throw std::runtime_error("the store has schema version " + std::to_string(current) +
                               ", newer than this server knows (" + std::to_string(latest) + ")");
    // Migration v leads from version v to v+1 and is recorded in the same transaction. Starting
    // from 2 with latest 4, migrations 2 and 3 run.
    for (int v = current; v < latest; ++v) {
      Exec(db, MigrationSql(v, SqlDialect::Sqlite).c_str());
      Statement(c, "INSERT INTO schema_version (version) VALUES (?)").Bind(static_cast<int64_t>(v + 1)).Run();
    }
    Exec(db, "COMMIT");
  } catch (...) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

int SqliteStore::LatestSchemaVersion() { return LatestMigration(); }

int SqliteStore::SchemaVersion() {
  auto tx = Begin(false);
  // st is declared after tx, so it is destroyed first: the statement goes back to the cache before
  // the transaction rolls back and releases the connection.
  Statement st(static_cast<SqliteTransaction&>(*tx).Handle(), "SELECT max(version) FROM schema_version");
  return st.Step() ? static_cast<int>(st.Int(0)) : 0;
}

std::unique_ptr<StoreTransaction> SqliteStore::Begin(bool write) {
  return std::make_unique<SqliteTransaction>(*this, pool_.Acquire(), write);
}

void SqliteStore::Write(const std::function<void(StoreTransaction&)>& work) {
  groups_.Write(work, [this] { return Begin(true); });
}

}  // namespace kvt
