/*
 * Builds SQL fragments from a table schema and a Filter. Column names are lowercased and checked
 * against the schema before they enter the text, and every value goes into a parallel list of
 * bound parameters. CheckedOrder and BuildWhere both go through CheckedColumn, so an unknown name
 * raises std::invalid_argument before any statement is made.
 */
#include "server/SqlText.h"

#include <stdexcept>

namespace kvt {

// Case mapping covers ASCII letters only; every other byte, including UTF-8 sequences, passes
// through unchanged.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string CheckedColumn(const TableSchema& schema, std::string_view column) {
  std::string name = Lower(column);
  if (!HasColumn(schema, name))
    throw std::invalid_argument("unknown column " + std::string(column) + " of " + std::string(schema.name));
  return name;
}

std::string CheckedOrder(const TableSchema& schema, std::string_view order) {
  std::string out;
  size_t start = 0;
  // The <= also handles the piece after the last comma, and empty pieces from doubled or trailing
  // commas are skipped. For example, "a , b desc" gives "a, b DESC".
  while (start <= order.size()) {
    size_t end = order.find(',', start);
    if (end == std::string_view::npos) end = order.size();
    std::string_view part = order.substr(start, end - start);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    bool desc = false;
    // Only " DESC" or " desc" after a space is recognised, and the size check keeps at least one
    // character in front of it.
    if (part.size() > 5 && (part.substr(part.size() - 5) == " DESC" || part.substr(part.size() - 5) == " desc")) {
      desc = true;
      part.remove_suffix(5);
    }
    if (!part.empty()) {
      if (!out.empty()) out += ", ";
      out += CheckedColumn(schema, part);
      if (desc) out += " DESC";
    }
    start = end + 1;
  }
  return out;
}

Where BuildWhere(const TableSchema& schema, const Filter& filter) {
  Where w;
  // The first clause opens with WHERE and each later one is joined by AND; values are pushed in
  // the same order as their markers.
  auto add = [&](const std::string& clause) { w.sql += (w.sql.empty() ? " WHERE " : " AND ") + clause; };
  for (const auto& [column, value] : filter.equal) {
    add(CheckedColumn(schema, column) + " = ?");
    w.values.push_back(value);
  }
  for (const auto& [column, value] : filter.contains) {
    add("instr(" + CheckedColumn(schema, column) + ", ?) > 0");
    w.values.push_back(value);
  }
  for (const auto& [column, value] : filter.prefix) {
    // The value is bound twice, once for its length and once for the comparison, so two entries
    // are pushed.
    add("substr(" + CheckedColumn(schema, column) + ", 1, length(CAST(? AS TEXT))) = ?");
    w.values.push_back(value);
    w.values.push_back(value);
  }
  auto compare = [&](const std::vector<std::pair<std::string, std::string>>& pairs, const char* op) {
    for (const auto& [column, value] : pairs) {
      add(CheckedColumn(schema, column) + op + "?");
      w.values.push_back(value);
    }
  };
  compare(filter.greater, " > ");
  compare(filter.notEqual, " <> ");
  compare(filter.atLeast, " >= ");
  compare(filter.atMost, " <= ");
  for (const auto& [column, value] : filter.notContains) {
    add("instr(" + CheckedColumn(schema, column) + ", ?) = 0");
    w.values.push_back(value);
  }
  auto cents = [&](const std::vector<std::pair<std::string, int64_t>>& pairs, const char* op) {
    for (const auto& [column, value] : pairs) {
      // Amounts are compared as integer cents: a stored "1234.50" becomes 123450 and is compared
      // with the bound number.
      add("CAST(round(CAST(" + CheckedColumn(schema, column) + " AS NUMERIC) * 100) AS BIGINT)" + op +
          "CAST(? AS BIGINT)");
      w.values.push_back(std::to_string(value));
    }
  };
  cents(filter.amountAtLeast, " >= ");
  cents(filter.amountAtMost, " <= ");
  for (const auto& [column, values] : filter.oneOf) {
    if (values.empty()) {
      // An empty list matches no row instead of producing an "IN ()" with nothing inside.
      add("1 = 0");
      continue;
    }
    std::string in = CheckedColumn(schema, column) + " IN (";
    for (size_t i = 0; i < values.size(); ++i) {
      in += i ? ", ?" : "?";
      w.values.push_back(values[i]);
    }
    add(in + ")");
  }
  for (const auto& [column, pattern] : filter.matches) {
    std::string like;
    for (char c : pattern) {
      // LIKE wildcards and the escape character are escaped with '!', so only '*' acts as a
      // wildcard: "a_b*" becomes "a!_b%".
      if (c == '%' || c == '_' || c == '!') like += '!';
      like += c == '*' ? '%' : c;
    }
    add("upper(" + CheckedColumn(schema, column) + ") LIKE upper(?) ESCAPE '!'");
    w.values.push_back(like);
  }
  if (filter.scope) {
    if (schema.ownerColumn.empty())
      throw std::invalid_argument("table " + std::string(schema.name) + " has no owner column");
    if (filter.scope->empty()) {
      add("1 = 0");
    } else {
      // The owner column comes from the schema rather than from the caller, so it goes into the
      // text without CheckedColumn.
      std::string in = std::string(schema.ownerColumn) + " IN (";
      for (size_t i = 0; i < filter.scope->size(); ++i) {
        in += i ? ", ?" : "?";
        w.values.push_back((*filter.scope)[i]);
      }
      add(in + ")");
    }
  }
  return w;
}


}  // namespace kvt
