#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/QLProperty.h"
#include "server/StoreSchema.h"

namespace kvt {

// A row or a record: column (upper-case packet key) to value. Texts in the
// store are UTF-8; the HTTP edge converts to and from GBK.
using Row = QLProperty;
using Rows = std::vector<Row>;

// Conditions of a generic query. Column names must belong to the table;
// values always travel as bound parameters.
struct Filter {
  std::vector<std::pair<std::string, std::string>> equal;     // column = value
  std::vector<std::pair<std::string, std::string>> contains;  // value occurs in column
  std::vector<std::pair<std::string, std::string>> prefix;    // column starts with value
  std::vector<std::pair<std::string, std::string>> greater;   // column > value (text order)
  std::vector<std::pair<std::string, std::string>> notEqual;     // column <> value
  std::vector<std::pair<std::string, std::string>> notContains;  // value does not occur in column
  std::vector<std::pair<std::string, std::string>> atLeast;      // column >= value (text order: dates)
  std::vector<std::pair<std::string, std::string>> atMost;       // column <= value (text order: dates)
  // Amount columns (currency form "1234.50") compared in cents.
  std::vector<std::pair<std::string, int64_t>> amountAtLeast, amountAtMost;
  std::vector<std::pair<std::string, std::vector<std::string>>> oneOf;  // column IN (values); none: no row
  // Column matches a pattern in which "*" stands for any run of characters;
  // letters compare without case.
  std::vector<std::pair<std::string, std::string>> matches;
  // Customer numbers whose rows may be returned (on the table's owner
  // column); unset means no scope condition. An empty list returns nothing.
  std::optional<std::vector<std::string>> scope;
  std::string orderBy;  // comma-separated columns; empty: the table's default
  int limit = -1;
  int offset = 0;

  Filter& Eq(std::string column, std::string value) {
    equal.emplace_back(std::move(column), std::move(value));
    return *this;
  }
  // Adds the condition only when `value` is not empty: how optional
  // criteria of a request are applied.
  Filter& EqIf(std::string column, std::string value) {
    if (!value.empty()) equal.emplace_back(std::move(column), std::move(value));
    return *this;
  }
  Filter& AtLeastIf(std::string column, std::string value) {
    if (!value.empty()) atLeast.emplace_back(std::move(column), std::move(value));
    return *this;
  }
  Filter& AtMostIf(std::string column, std::string value) {
    if (!value.empty()) atMost.emplace_back(std::move(column), std::move(value));
    return *this;
  }
  Filter& ContainsIf(std::string column, std::string value) {
    if (!value.empty()) contains.emplace_back(std::move(column), std::move(value));
    return *this;
  }
};

struct OperatorRecord {
  std::string usrnbr, usrnam, cltnbr, pwdhash, usrtyp, usrflg, lgnnam, iccnbr, stscod;
};

struct SessionRecord {
  std::string usrnbr;
  int64_t createdAt = 0;
  int64_t expiresAt = 0;
  // Status codes of the operator and his customer as they are now (empty
  // when the row is gone), read with the session so that a request learns
  // of a disabled operator without loading him anew.
  std::string operatorStatus, customerStatus;
  // Counts every change of operators, customers and rights in the store:
  // what was loaded of the operator under another count may be stale.
  int64_t accessVersion = 0;
};

struct StoredReply {
  std::string transaction;
  std::string bodyHash;
  std::string reply;
  int64_t createdAt = 0;
};

// Wrong passwords kept for a user number or a client address.
struct LoginGuardRecord {
  int64_t failures = 0;     // since the last success (or the last lift)
  int64_t lastFailure = 0;  // seconds since the epoch
  int64_t lockedUntil = 0;  // no attempt is checked before this moment
};

// One unit of work. Everything a request reads and writes goes through one
// transaction; it is rolled back unless Commit() is called. A transaction
// belongs to one thread.
class StoreTransaction {
 public:
  virtual ~StoreTransaction() = default;
  virtual void Commit() = 0;

  // Runs `work`; should it throw, nothing it wrote stays while the rest of
  // the transaction does, and the exception passes on.
  virtual void Nested(const std::function<void()>& work) = 0;
  // True when the transaction ended on its own (a store may roll back the
  // whole of it on some errors): what was done in it is gone.
  virtual bool Lost() const { return false; }

  // Generic reads and the seed's inserts over the tables of StoreSchema.h.
  // Select never returns the password hash of an operator.
  virtual Rows Select(Table table, const Filter& filter) = 0;
  virtual int64_t Count(Table table, const Filter& filter) = 0;
  virtual void Insert(Table table, const Row& row) = 0;
  // Sets `values` on the rows matching `filter`; returns how many changed.
  virtual int64_t Update(Table table, const Filter& filter, const Row& values) = 0;

  virtual std::optional<OperatorRecord> FindOperator(const std::string& usrnbr) = 0;

  // Sessions are kept by a hash of their token, never by the token itself.
  virtual void InsertSession(const std::string& tokenHash, const SessionRecord& session) = 0;
  virtual std::optional<SessionRecord> FindSession(const std::string& tokenHash) = 0;
  virtual void DeleteSession(const std::string& tokenHash) = 0;
  virtual void DeleteSessionsBefore(int64_t expiresAt) = 0;

  // Replies kept for idempotent retries, per operator and request id.
  virtual std::optional<StoredReply> FindReply(const std::string& usrnbr, const std::string& requestId) = 0;
  virtual void SaveReply(const std::string& usrnbr, const std::string& requestId, const StoredReply& reply) = 0;
  virtual void DeleteRepliesBefore(int64_t createdAt) = 0;

  // Login guard records by key ("U:<user number>", "A:<address>").
  virtual std::optional<LoginGuardRecord> FindLoginGuard(const std::string& key) = 0;
  virtual void SaveLoginGuard(const std::string& key, const LoginGuardRecord& record) = 0;
  // False when no record was kept under the key.
  virtual bool DeleteLoginGuard(const std::string& key) = 0;
  // Drops the records whose last failure is older than `lastFailure` and
  // whose lock has ended by `now`.
  virtual void DeleteLoginGuardsBefore(int64_t lastFailure, int64_t now) = 0;

  // Next value of a named counter, starting at 1; the increment is part of
  // this transaction.
  virtual int64_t NextCounter(const std::string& name) = 0;
};

class TreasuryStore {
 public:
  virtual ~TreasuryStore() = default;
  // `write` announces that the transaction may write, so that writers queue
  // up front instead of failing when they upgrade.
  virtual std::unique_ptr<StoreTransaction> Begin(bool write) = 0;
  virtual int SchemaVersion() = 0;

  // Runs `work` in a writing transaction and returns once what it wrote is
  // durable; should it throw, nothing of it stays and the exception passes
  // on. A store may run the work of concurrent callers in one transaction
  // with one sync (each in a Nested step of its own, on the thread that
  // commits), so `work` must not call Commit() nor wait for another
  // caller. The caller must hold no transaction of this store meanwhile.
  virtual void Write(const std::function<void(StoreTransaction&)>& work);
};

// Field records kept in one text column: "KEY=value" lines, with "\\",
// CR and LF escaped, so that any value survives.
std::string EncodeRecord(const Row& row);
Row DecodeRecord(std::string_view text);

}  // namespace kvt
