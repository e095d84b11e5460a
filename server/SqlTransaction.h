/*
 * Implements the StoreTransaction operations as SQL run through a Statement made on a borrowed
 * Connection, so one template serves different database libraries. Select, Count, Insert and
 * Update compose their text from the table schema through the SqlText helpers. The session, reply,
 * login-guard and counter operations use fixed texts. A Statement binds values in marker order, so
 * each method binds exactly in the order it wrote its "?" marks. Commit and Nested are left to a
 * derived class.
 */
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "server/SqlText.h"
#include "server/Store.h"

namespace kvt {

// The operations of a store transaction as SQL, over a connection type and
// a statement type of one database library. A statement is made from the
// connection and a text, takes its values in order (Bind), steps through
// its rows (Step, Text, Int, Blob, ColumnCount, ColumnName) and tells how
// many rows it changed (Changes). Beginning, committing and savepoints are
// the store's own.
template <class Connection, class Statement>
class SqlTransaction : public StoreTransaction {
 public:
  // Only a reference is held, so the connection must outlive the transaction.
  explicit SqlTransaction(Connection& c) : c_(c) {}

  Connection& Handle() { return c_; }

  Rows Select(Table table, const Filter& filter) override {
    const TableSchema& schema = SchemaOf(table);
    std::string columns;
    for (std::string_view c : schema.columns) {
      // pwdhash is left out of the column list so Select never returns a password hash; the other
      // columns follow schema order.
      if (c == "pwdhash") continue;
      if (!columns.empty()) columns += ", ";
      columns += c;
    }
    Where where = BuildWhere(schema, filter);
    // An empty orderBy falls back to the schema's default, and either one is checked column by
    // column.
    std::string order = CheckedOrder(schema, filter.orderBy.empty() ? schema.defaultOrder : filter.orderBy);
    std::string sql = "SELECT " + columns + " FROM " + std::string(schema.name) + where.sql;
    if (!order.empty()) sql += " ORDER BY " + order;
    sql += " LIMIT ? OFFSET ?";  // no limit: the largest one both dialects take
    Statement st(c_, sql);
    for (const std::string& v : where.values) st.Bind(v);
    // A negative limit means no limit and is sent as the largest int64. Limit and offset are bound
    // after the WHERE values because their markers come last.
    st.Bind(filter.limit < 0 ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(filter.limit))
        .Bind(static_cast<int64_t>(filter.offset));
    Rows rows;
    while (st.Step()) {
      Row& row = rows.emplace_back();
      // Result keys are upper-cased to match the packet keys of Row, and every value is read as
      // text.
      for (int i = 0; i < st.ColumnCount(); ++i) row[Upper(st.ColumnName(i))] = st.Text(i);
    }
    return rows;
  }

  int64_t Count(Table table, const Filter& filter) override {
    const TableSchema& schema = SchemaOf(table);
    Where where = BuildWhere(schema, filter);
    Statement st(c_, "SELECT count(*) FROM " + std::string(schema.name) + where.sql);
    for (const std::string& v : where.values) st.Bind(v);
    // count(*) always yields one row, so the result of Step is not checked.
    st.Step();
    return st.Int(0);
  }

  void Insert(Table table, const Row& row) override {
    const TableSchema& schema = SchemaOf(table);
    std::string columns, marks;
    // Columns and markers come from one pass over the row, and values are bound in a second pass
    // over the same row, so both follow its iteration order.
    for (const auto& [key, value] : row) {
      if (!columns.empty()) {
        columns += ", ";
        marks += ", ";
      }
      columns += CheckedColumn(schema, key);
      marks += "?";
    }
    Statement st(c_, "INSERT INTO " + std::string(schema.name) + " (" + columns + ") VALUES (" + marks + ")");
    for (const auto& [key, value] : row) st.Bind(value);
    st.Run();
  }

  int64_t Update(Table table, const Filter& filter, const Row& values) override {
    const TableSchema& schema = SchemaOf(table);
    // With nothing to set, zero changed rows is reported without touching the store.
    if (values.empty()) return 0;
    std::string sets;
    for (const auto& [key, value] : values) {
      if (!sets.empty()) sets += ", ";
      sets += CheckedColumn(schema, key) + " = ?";
    }
    Where where = BuildWhere(schema, filter);
    Statement st(c_, "UPDATE " + std::string(schema.name) + " SET " + sets + where.sql);
    // SET values are bound before the WHERE values because their markers come first in the text.
    for (const auto& [key, value] : values) st.Bind(value);
    for (const std::string& v : where.values) st.Bind(v);
    st.Run();
    return st.Changes();
  }

  std::optional<OperatorRecord> FindOperator(const std::string& usrnbr) override {
    Statement st(c_,
                 "SELECT usrnbr, usrnam, cltnbr, pwdhash, usrtyp, usrflg, lgnnam, iccnbr, stscod FROM operator "
                 "WHERE usrnbr = ?");
    st.Bind(usrnbr);
    if (!st.Step()) return std::nullopt;
    return OperatorRecord{st.Text(0), st.Text(1), st.Text(2), st.Text(3), st.Text(4),
                          st.Text(5), st.Text(6), st.Text(7), st.Text(8)};
  }

  void InsertSession(const std::string& tokenHash, const SessionRecord& s) override {
    Statement st(c_, "INSERT INTO session (token_hash, usrnbr, created_at, expires_at) VALUES (?, ?, ?, ?)");
    st.Bind(tokenHash).Bind(s.usrnbr).Bind(s.createdAt).Bind(s.expiresAt).Run();
  }

  std::optional<SessionRecord> FindSession(const std::string& tokenHash) override {
    // The left joins keep the session row even when its operator or customer is gone, and those
    // statuses then read as empty. The subquery reads the ACCESS counter that SessionCache
    // compares with a kept entry.
    Statement st(c_,
                 "SELECT s.usrnbr, s.created_at, s.expires_at, o.stscod, c.stscod, "
                 "(SELECT value FROM counter WHERE name = 'ACCESS') FROM session s "
                 "LEFT JOIN operator o ON o.usrnbr = s.usrnbr LEFT JOIN customer c ON c.cltnbr = o.cltnbr "
                 "WHERE s.token_hash = ?");
    st.Bind(tokenHash);
    if (!st.Step()) return std::nullopt;
    return SessionRecord{st.Text(0), st.Int(1), st.Int(2), st.Text(3), st.Text(4), st.Int(5)};
  }

  void DeleteSession(const std::string& tokenHash) override {
    Statement(c_, "DELETE FROM session WHERE token_hash = ?").Bind(tokenHash).Run();
  }

  void DeleteSessionsBefore(int64_t expiresAt) override {
    Statement(c_, "DELETE FROM session WHERE expires_at < ?").Bind(expiresAt).Run();
  }

  std::optional<StoredReply> FindReply(const std::string& usrnbr, const std::string& requestId) override {
    Statement st(c_,
                 "SELECT trscod, body_hash, reply, created_at FROM stored_reply WHERE usrnbr = ? AND reqid = ?");
    st.Bind(usrnbr).Bind(requestId);
    if (!st.Step()) return std::nullopt;
    return StoredReply{st.Text(0), st.Text(1), st.Blob(2), st.Int(3)};
  }

  void SaveReply(const std::string& usrnbr, const std::string& requestId, const StoredReply& r) override {
    Statement st(c_,
                 "INSERT INTO stored_reply (usrnbr, reqid, trscod, body_hash, reply, created_at) "
                 "VALUES (?, ?, ?, ?, ?, ?)");
    st.Bind(usrnbr).Bind(requestId).Bind(r.transaction).Bind(r.bodyHash).BindBlob(r.reply).Bind(r.createdAt).Run();
  }

  void DeleteRepliesBefore(int64_t createdAt) override {
    Statement(c_, "DELETE FROM stored_reply WHERE created_at < ?").Bind(createdAt).Run();
  }

  std::optional<LoginGuardRecord> FindLoginGuard(const std::string& key) override {
    Statement st(c_, "SELECT failures, last_failure, locked_until FROM login_guard WHERE grdkey = ?");
    st.Bind(key);
    if (!st.Step()) return std::nullopt;
    return LoginGuardRecord{st.Int(0), st.Int(1), st.Int(2)};
  }

  void SaveLoginGuard(const std::string& key, const LoginGuardRecord& r) override {
    Statement(c_,
              "INSERT INTO login_guard (grdkey, failures, last_failure, locked_until) VALUES (?, ?, ?, ?) "
              "ON CONFLICT(grdkey) DO UPDATE SET failures = excluded.failures, "
              "last_failure = excluded.last_failure, locked_until = excluded.locked_until")
        .Bind(key)
        .Bind(r.failures)
        .Bind(r.lastFailure)
        .Bind(r.lockedUntil)
        .Run();
  }

  bool DeleteLoginGuard(const std::string& key) override {
    Statement st(c_, "DELETE FROM login_guard WHERE grdkey = ?");
    st.Bind(key).Run();
    // Changes counts the rows deleted by this statement, so false means no record had the key.
    return st.Changes() > 0;
  }

  void DeleteLoginGuardsBefore(int64_t lastFailure, int64_t now) override {
    // A guard is removed only when it is both old and no longer locked.
    Statement(c_, "DELETE FROM login_guard WHERE last_failure < ? AND locked_until <= ?")
        .Bind(lastFailure)
        .Bind(now)
        .Run();
  }

  int64_t NextCounter(const std::string& name) override {
    // The upsert creates the counter at 1 or adds one to it, and RETURNING hands back the new
    // value on the first step.
    Statement st(c_,
                 "INSERT INTO counter (name, value) VALUES (?, 1) "
                 "ON CONFLICT(name) DO UPDATE SET value = counter.value + 1 RETURNING value");
    if (!st.Bind(name).Step()) throw std::runtime_error("counter " + name + " gave no value");
    const int64_t value = st.Int(0);
    // Run steps the statement to its end after the value has been copied out.
    st.Run();
    return value;
  }

 protected:
  Connection& c_;
};

}  // namespace kvt
