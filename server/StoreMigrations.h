#pragma once

#include <string>

namespace kvt {

enum class SqlDialect { Sqlite, Postgres };

// The store's schema as numbered migrations: entry `index` (0-based) takes
// it from version `index` to `index + 1`, in the dialect of one database.
// Entries are never edited once released; changes add entries.
int LatestMigration();
std::string MigrationSql(int index, SqlDialect dialect);

}  // namespace kvt
