#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/Store.h"

struct sqlite3;

namespace kvt {

// The embedded store: one SQLite file in WAL mode (or ":memory:"), schema
// brought up to date by numbered migrations when opened. Connections are
// pooled; a writing transaction starts with BEGIN IMMEDIATE so writers wait
// for each other (busy timeout) rather than fail half-way.
class SqliteStore : public TreasuryStore {
 public:
  // Raises std::runtime_error when the file cannot be opened or migrated.
  explicit SqliteStore(const std::string& path, int connections = 4);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  std::unique_ptr<StoreTransaction> Begin(bool write) override;
  int SchemaVersion() override;

  // The version the migrations of this build lead to.
  static int LatestSchemaVersion();

 private:
  friend class SqliteTransaction;
  sqlite3* Acquire();
  void Release(sqlite3* db);
  sqlite3* OpenConnection();
  void Migrate(sqlite3* db);

  std::string path_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<sqlite3*> idle_;
  std::vector<sqlite3*> all_;
};

}  // namespace kvt
