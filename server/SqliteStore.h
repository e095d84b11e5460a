#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/ConnectionPool.h"
#include "server/Store.h"
#include "server/WriteGroups.h"

struct sqlite3;

namespace kvt {

struct SqliteConnection;

// The embedded store: one SQLite file in WAL mode (or ":memory:"), schema
// brought up to date by numbered migrations when opened. Connections are
// pooled, each with its prepared statements kept for reuse; a writing
// transaction starts with BEGIN IMMEDIATE so writers wait for each other
// (busy timeout) rather than fail half-way.
//
// Write() commits in groups (WriteGroups): the work of callers that arrive
// while a commit is under way is run by the next committer, each in a
// savepoint of its own, in one transaction with one synced commit. No
// caller returns before the commit that holds its work is on disk
// (synchronous=FULL), so grouping changes the number of syncs, not what a
// reply promises.
class SqliteStore : public TreasuryStore {
 public:
  // Raises std::runtime_error when the file cannot be opened or migrated.
  explicit SqliteStore(const std::string& path, int connections = 4);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  std::unique_ptr<StoreTransaction> Begin(bool write) override;
  int SchemaVersion() override;
  void Write(const std::function<void(StoreTransaction&)>& work) override;

  // The version the migrations of this build lead to.
  static int LatestSchemaVersion();

 private:
  friend class SqliteTransaction;
  std::unique_ptr<SqliteConnection> OpenConnection();
  void Migrate(SqliteConnection& connection);

  std::string path_;
  ConnectionPool<SqliteConnection> pool_;
  WriteGroups groups_;
};

}  // namespace kvt
