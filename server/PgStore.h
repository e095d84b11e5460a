#pragma once

#include <functional>
#include <memory>
#include <string>

#include "server/ConnectionPool.h"
#include "server/Store.h"
#include "server/WriteGroups.h"

namespace kvt {

struct PgConnection;

// The store on a PostgreSQL server (libpq), for several instances sharing
// one database: everything that must be shared — sessions, stored replies,
// business numbers, decisions — lives in the database. Same schema and
// numbered migrations as the embedded store (run under an advisory lock,
// so instances starting together migrate once); every statement is
// parameterised and prepared once per connection.
//
// Writing transactions of all instances take one transaction-level
// advisory lock first, so they follow each other as on the embedded store:
// a handler that reads a state and then changes it (a decision, a business
// number from its counter, a request id looked up and then stored) never
// races a writer of another instance. Within an instance writes are
// committed in groups (WriteGroups), one WAL flush for many requests.
// Readers take a snapshot (REPEATABLE READ) and never wait.
//
// The database should use the C collation (initdb --locale=C): lists are
// ordered and paged by text, as bytes compare.
class PgStore : public TreasuryStore {
 public:
  // `conninfo`: a libpq URI ("postgresql://user@host:port/db") or key=value
  // text. Raises std::runtime_error when the server cannot be reached or
  // the schema cannot be migrated.
  explicit PgStore(const std::string& conninfo, int connections = 4);
  ~PgStore() override;
  PgStore(const PgStore&) = delete;
  PgStore& operator=(const PgStore&) = delete;

  std::unique_ptr<StoreTransaction> Begin(bool write) override;
  int SchemaVersion() override;
  void Write(const std::function<void(StoreTransaction&)>& work) override;

  // True for the --db values this store takes.
  static bool IsUri(const std::string& db);

 private:
  friend class PgTransaction;
  std::unique_ptr<PgConnection> Connect();
  void Migrate(PgConnection& connection);

  std::string conninfo_;
  ConnectionPool<PgConnection> pool_;
  WriteGroups groups_;
};

}  // namespace kvt
