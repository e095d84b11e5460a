#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server/Store.h"

namespace kvt {

// SQL text of the generic operations, in the dialect that SQLite and
// PostgreSQL both read: "?" marks the values (numbered for PostgreSQL when
// prepared), names are checked against the schema, values are always bound.

std::string Lower(std::string_view s);
std::string Upper(std::string_view s);

// The column named (in any case) when the table has it; raises
// std::invalid_argument otherwise.
std::string CheckedColumn(const TableSchema& schema, std::string_view column);
// "a, b DESC" with every column checked against the table.
std::string CheckedOrder(const TableSchema& schema, std::string_view order);

// WHERE clause text and its bound values in order.
struct Where {
  std::string sql;
  std::vector<std::string> values;
};
Where BuildWhere(const TableSchema& schema, const Filter& filter);

}  // namespace kvt
