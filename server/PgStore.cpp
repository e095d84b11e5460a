#include "server/PgStore.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "server/SqlTransaction.h"
#include "server/StoreMigrations.h"

namespace kvt {

// One connection and the statements prepared on it, by text.
struct PgConnection {
  // Generic queries over many IN values could make texts without end; past
  // this many the prepared statements start afresh.
  static constexpr size_t kMaxStatements = 512;

  PGconn* conn = nullptr;
  std::unordered_map<std::string, std::string> prepared;  // text -> statement name
  int named = 0;

  ~PgConnection() { PQfinish(conn); }
};

namespace {

// Keys of the advisory locks: the schema migration, and the one writer.
constexpr long long kMigrationLock = 0x4b56540001;
constexpr long long kWriterLock = 0x4b56540002;

std::string ErrorOf(PGconn* conn, const PGresult* result = nullptr) {
  std::string text = result ? PQresultErrorMessage(result) : "";
  if (text.empty()) text = PQerrorMessage(conn);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Runs a statement without values (transaction control, migrations);
// raises on failure. `expected` is the command tag it must end with, when
// given: a COMMIT of a transaction that failed answers "ROLLBACK".
void Exec(PGconn* conn, const std::string& sql, const char* expected = nullptr) {
  PGresult* result = PQexec(conn, sql.c_str());
  const ExecStatusType status = PQresultStatus(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    std::string text = ErrorOf(conn, result);
    PQclear(result);
    throw std::runtime_error("SQL failed: " + text);
  }
  if (expected && std::string_view(PQcmdStatus(result)) != expected) {
    std::string tag = PQcmdStatus(result);
    PQclear(result);
    throw std::runtime_error("SQL " + sql + " ended as " + tag);
  }
  PQclear(result);
}

// "?" marks numbered "$1", "$2" ... outside quoted text.
std::string Numbered(std::string_view sql) {
  std::string out;
  out.reserve(sql.size() + 16);
  int n = 0;
  bool quoted = false;
  for (char c : sql) {
    if (c == '\'') quoted = !quoted;
    if (c == '?' && !quoted) {
      out += '$';
      out += std::to_string(++n);
    } else {
      out += c;
    }
  }
  return out;
}

// A prepared statement of the connection: values are bound in order and
// sent with it (blobs in binary form, everything else as text that the
// server reads by the column's type); rows come back as text.
class PgStatement {
 public:
  PgStatement(PgConnection& c, std::string_view sql) : c_(c) {
    auto it = c.prepared.find(std::string(sql));
    if (it == c.prepared.end()) {
      if (c.prepared.size() >= PgConnection::kMaxStatements) {
        Exec(c.conn, "DEALLOCATE ALL");
        c.prepared.clear();
      }
      const std::string name = "kv" + std::to_string(++c.named);
      PGresult* result = PQprepare(c.conn, name.c_str(), Numbered(sql).c_str(), 0, nullptr);
      if (PQresultStatus(result) != PGRES_COMMAND_OK) {
        std::string text = ErrorOf(c.conn, result);
        PQclear(result);
        throw std::runtime_error("prepare: " + text);
      }
      PQclear(result);
      it = c.prepared.emplace(std::string(sql), name).first;
    }
    name_ = it->second;
  }
  ~PgStatement() { PQclear(result_); }
  PgStatement(const PgStatement&) = delete;
  PgStatement& operator=(const PgStatement&) = delete;

  PgStatement& Bind(std::string_view text) {
    values_.emplace_back(text);
    binary_.push_back(0);
    return *this;
  }
  PgStatement& BindBlob(std::string_view bytes) {
    values_.emplace_back(bytes);
    binary_.push_back(1);
    return *this;
  }
  PgStatement& Bind(int64_t value) { return Bind(std::to_string(value)); }

  // True while a row is available.
  bool Step() {
    if (!result_) Execute();
    return ++row_ < PQntuples(result_);
  }
  void Run() {
    if (!result_) Execute();
  }
  std::string Text(int column) const {
    return std::string(PQgetvalue(result_, row_, column), static_cast<size_t>(PQgetlength(result_, row_, column)));
  }
  std::string Blob(int column) const {
    size_t length = 0;
    unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(result_, row_, column)),
                                           &length);
    if (!bytes) throw std::runtime_error("out of memory");
    std::string out(reinterpret_cast<const char*>(bytes), length);
    PQfreemem(bytes);
    return out;
  }
  int64_t Int(int column) const { return std::strtoll(PQgetvalue(result_, row_, column), nullptr, 10); }
  int ColumnCount() const { return PQnfields(result_); }
  std::string ColumnName(int column) const { return PQfname(result_, column); }
  int64_t Changes() const { return std::strtoll(PQcmdTuples(result_), nullptr, 10); }

 private:
  void Execute() {
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const std::string& v : values_) {
      values.push_back(v.data());
      lengths.push_back(static_cast<int>(v.size()));
    }
    result_ = PQexecPrepared(c_.conn, name_.c_str(), static_cast<int>(values.size()), values.data(), lengths.data(),
                             binary_.data(), 0);
    const ExecStatusType status = PQresultStatus(result_);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw std::runtime_error("step: " + ErrorOf(c_.conn, result_));
  }

  PgConnection& c_;
  std::string name_;
  std::vector<std::string> values_;
  std::vector<int> binary_;
  PGresult* result_ = nullptr;
  int row_ = -1;
};

}  // namespace

class PgTransaction : public SqlTransaction<PgConnection, PgStatement> {
 public:
  PgTransaction(PgStore& store, PgConnection* c, bool write) : SqlTransaction(*c), store_(store) {
    try {
      if (write) {
        Exec(c_.conn, "BEGIN ISOLATION LEVEL READ COMMITTED");
        // Writers of every instance follow each other (see PgStore.h).
        Exec(c_.conn, "SELECT pg_advisory_xact_lock(" + std::to_string(kWriterLock) + ")");
      } else {
        Exec(c_.conn, "BEGIN ISOLATION LEVEL REPEATABLE READ");
      }
    } catch (...) {
      End();
      throw;
    }
  }
  ~PgTransaction() override { End(); }

  void Commit() override {
    Exec(c_.conn, "COMMIT", "COMMIT");
    done_ = true;
  }

  void Nested(const std::function<void()>& work) override {
    const std::string name = "step" + std::to_string(++depth_);
    Exec(c_.conn, "SAVEPOINT " + name);
    try {
      work();
    } catch (...) {
      --depth_;
      // A failed statement leaves the transaction waiting for this.
      const PGTransactionStatusType status = PQtransactionStatus(c_.conn);
      if (status == PQTRANS_INTRANS || status == PQTRANS_INERROR) {
        PGresult* r = PQexec(c_.conn, ("ROLLBACK TO SAVEPOINT " + name).c_str());
        PQclear(r);
        r = PQexec(c_.conn, ("RELEASE SAVEPOINT " + name).c_str());
        PQclear(r);
      }
      throw;
    }
    --depth_;
    Exec(c_.conn, "RELEASE SAVEPOINT " + name);
  }

  // A lost connection, or a transaction no savepoint brought back.
  bool Lost() const override {
    const PGTransactionStatusType status = PQtransactionStatus(c_.conn);
    return status != PQTRANS_INTRANS && status != PQTRANS_ACTIVE;
  }

 private:
  void End() {
    if (!done_ && PQtransactionStatus(c_.conn) != PQTRANS_IDLE) PQclear(PQexec(c_.conn, "ROLLBACK"));
    // A connection the server dropped is opened anew before its next use.
    if (PQstatus(c_.conn) != CONNECTION_OK) {
      PQreset(c_.conn);
      c_.prepared.clear();
    }
    store_.pool_.Release(&c_);
  }

  PgStore& store_;
  bool done_ = false;
  int depth_ = 0;
};

bool PgStore::IsUri(const std::string& db) {
  return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

PgStore::PgStore(const std::string& conninfo, int connections) : conninfo_(conninfo) {
  if (connections < 1) connections = 1;
  pool_.Add(Connect());
  Migrate(pool_.First());
  for (int i = 1; i < connections; ++i) pool_.Add(Connect());
}

PgStore::~PgStore() = default;

std::unique_ptr<PgConnection> PgStore::Connect() {
  auto c = std::make_unique<PgConnection>();
  c->conn = PQconnectdb(conninfo_.c_str());
  if (!c->conn || PQstatus(c->conn) != CONNECTION_OK)
    // The error text of libpq names host and user, never the password.
    throw std::runtime_error("cannot connect to the database: " + (c->conn ? ErrorOf(c->conn) : "out of memory"));
  Exec(c->conn, "SET client_encoding = 'UTF8'");
  // A commit is acknowledged once it is flushed to the WAL on disk.
  Exec(c->conn, "SET synchronous_commit = on");
  Exec(c->conn, "SET client_min_messages = warning");
  return c;
}

void PgStore::Migrate(PgConnection& c) {
  Exec(c.conn, "SELECT pg_advisory_lock(" + std::to_string(kMigrationLock) + ")");
  try {
    Exec(c.conn, "BEGIN");
    Exec(c.conn, "CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)");
    int current = 0;
    {
      PgStatement st(c, "SELECT coalesce(max(version), 0) FROM schema_version");
      if (st.Step()) current = static_cast<int>(st.Int(0));
    }
    const int latest = LatestMigration();
    if (current > latest)
      throw std::runtime_error("the store has schema version " + std::to_string(current) +
                               ", newer than this server knows (" + std::to_string(latest) + ")");
    for (int v = current; v < latest; ++v) {
      Exec(c.conn, MigrationSql(v, SqlDialect::Postgres));
      PgStatement(c, "INSERT INTO schema_version (version) VALUES (?)").Bind(static_cast<int64_t>(v + 1)).Run();
    }
    Exec(c.conn, "COMMIT", "COMMIT");
  } catch (...) {
    PQclear(PQexec(c.conn, "ROLLBACK"));
    PQclear(PQexec(c.conn, ("SELECT pg_advisory_unlock(" + std::to_string(kMigrationLock) + ")").c_str()));
    throw;
  }
  Exec(c.conn, "SELECT pg_advisory_unlock(" + std::to_string(kMigrationLock) + ")");
}

int PgStore::SchemaVersion() {
  auto tx = Begin(false);
  PgStatement st(static_cast<PgTransaction&>(*tx).Handle(),
                 "SELECT coalesce(max(version), 0) FROM schema_version");
  return st.Step() ? static_cast<int>(st.Int(0)) : 0;
}

std::unique_ptr<StoreTransaction> PgStore::Begin(bool write) {
  return std::make_unique<PgTransaction>(*this, pool_.Acquire(), write);
}

void PgStore::Write(const std::function<void(StoreTransaction&)>& work) {
  groups_.Write(work, [this] { return Begin(true); });
}

}  // namespace kvt
