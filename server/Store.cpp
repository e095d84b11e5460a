/*
 * Provides the default Write, which runs each caller's work in a transaction of its own, and the
 * escaped "KEY=value" line format for records kept in one column.
 */
#include "server/Store.h"

namespace kvt {

void TreasuryStore::Write(const std::function<void(StoreTransaction&)>& work) {
  // Should work throw, Commit is skipped and the transaction rolls back when tx is destroyed.
  std::unique_ptr<StoreTransaction> tx = Begin(true);
  work(*tx);
  tx->Commit();
}

std::string EncodeRecord(const Row& row) {
  std::string out;
  for (const auto& [key, value] : row) {
    out += key;
    out += '=';
    for (char c : value) {
      switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
      }
    }
    out += '\n';
  }
  return out;
}

Row DecodeRecord(std::string_view text) {
  Row row;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    size_t eq = line.find('=');
    // Lines without '=' or with an empty key are skipped.
    if (eq != std::string_view::npos && eq > 0) {
      std::string value;
      for (size_t i = eq + 1; i < line.size(); ++i) {
        char c = line[i];
        // A backslash at the end of a line stays as it is. Otherwise n and r map back to LF and
        // CR, and any other escaped character stands for itself.
        if (c == '\\' && i + 1 < line.size()) {
          char n = line[++i];
          value += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
          value += c;
        }
      }
      row[std::string(line.substr(0, eq))] = std::move(value);
    }
    start = end + 1;
  }
  return row;
}

}  // namespace kvt
