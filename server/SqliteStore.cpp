#include "server/SqliteStore.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace kvt {
namespace {

// Each entry takes the schema from the version before it to its own number
// (index + 1). Entries are never edited once released; changes add entries.
const char* const kMigrations[] = {
    R"sql(
CREATE TABLE customer (cltnbr TEXT PRIMARY KEY, cltnam TEXT NOT NULL DEFAULT '', cltbnm TEXT NOT NULL DEFAULT '',
  clttyp TEXT NOT NULL DEFAULT '', grpnbr TEXT NOT NULL DEFAULT '', hedflg TEXT NOT NULL DEFAULT 'N',
  relnbr TEXT NOT NULL DEFAULT '', grprln TEXT NOT NULL DEFAULT '', brnnbr TEXT NOT NULL DEFAULT '',
  stscod TEXT NOT NULL DEFAULT 'A');
CREATE TABLE operator (usrnbr TEXT PRIMARY KEY, usrnam TEXT NOT NULL DEFAULT '',
  cltnbr TEXT NOT NULL REFERENCES customer(cltnbr), pwdhash TEXT NOT NULL, usrtyp TEXT NOT NULL DEFAULT '',
  usrflg TEXT NOT NULL DEFAULT '', lgnnam TEXT NOT NULL DEFAULT '', iccnbr TEXT NOT NULL DEFAULT '',
  stscod TEXT NOT NULL DEFAULT 'A');
CREATE TABLE operator_right (usrnbr TEXT NOT NULL REFERENCES operator(usrnbr), usecod TEXT NOT NULL,
  PRIMARY KEY (usrnbr, usecod));
CREATE TABLE account (bacnbr TEXT NOT NULL, actseq TEXT NOT NULL DEFAULT '1', actmno TEXT NOT NULL DEFAULT '',
  actnam TEXT NOT NULL DEFAULT '', cltnbr TEXT NOT NULL REFERENCES customer(cltnbr), ccynbr TEXT NOT NULL DEFAULT '10',
  avlbal TEXT NOT NULL DEFAULT '0.00', blgbnk TEXT NOT NULL DEFAULT '', bactyp TEXT NOT NULL DEFAULT '',
  stscod TEXT NOT NULL DEFAULT 'A', opnbnk TEXT NOT NULL DEFAULT '', brnnbr TEXT NOT NULL DEFAULT '',
  verson TEXT NOT NULL DEFAULT '', bcpflg TEXT NOT NULL DEFAULT '', rcdbrd TEXT NOT NULL DEFAULT '',
  supbac TEXT NOT NULL DEFAULT '', lupdat TEXT NOT NULL DEFAULT '', luptim TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (bacnbr, actseq));
CREATE INDEX account_actmno ON account(actmno);
CREATE INDEX account_cltnbr ON account(cltnbr);
CREATE TABLE inner_account (actnbr TEXT PRIMARY KEY, actnam TEXT NOT NULL DEFAULT '',
  cltnbr TEXT NOT NULL REFERENCES customer(cltnbr), ccynbr TEXT NOT NULL DEFAULT '10',
  avlbal TEXT NOT NULL DEFAULT '0.00', stscod TEXT NOT NULL DEFAULT 'A', bacnbr TEXT NOT NULL DEFAULT '');
CREATE TABLE payee (othclt TEXT NOT NULL REFERENCES customer(cltnbr), othacc TEXT NOT NULL,
  othnam TEXT NOT NULL DEFAULT '', othbnk TEXT NOT NULL DEFAULT '', bnktyp TEXT NOT NULL DEFAULT '',
  othpvc TEXT NOT NULL DEFAULT '', othcty TEXT NOT NULL DEFAULT '', bnknbr TEXT NOT NULL DEFAULT '',
  brdnbr TEXT NOT NULL DEFAULT '', copflg TEXT NOT NULL DEFAULT '', otheml TEXT NOT NULL DEFAULT '',
  othphn TEXT NOT NULL DEFAULT '', rmkinf TEXT NOT NULL DEFAULT '', actseq TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (othclt, othacc));
CREATE INDEX payee_othacc ON payee(othacc);
CREATE TABLE branch (brdnbr TEXT PRIMARY KEY CHECK (length(brdnbr) = 12), bnknbr TEXT NOT NULL DEFAULT '',
  whlnam TEXT NOT NULL DEFAULT '', sybrdbnk TEXT NOT NULL DEFAULT '', pvccod TEXT NOT NULL DEFAULT '',
  ctycod TEXT NOT NULL DEFAULT '');
CREATE TABLE bank_param (bnktyp TEXT NOT NULL, revprv TEXT NOT NULL, revcit TEXT NOT NULL, prmnam TEXT NOT NULL,
  bnkprm TEXT NOT NULL, PRIMARY KEY (bnktyp, revprv, revcit, bnkprm));
CREATE TABLE country (cnrcod TEXT PRIMARY KEY, cnrcd2 TEXT NOT NULL DEFAULT '', cnrnam TEXT NOT NULL DEFAULT '',
  engnam TEXT NOT NULL DEFAULT '');
CREATE TABLE province (pvccod TEXT PRIMARY KEY, pvcnam TEXT NOT NULL DEFAULT '', cnrcod TEXT NOT NULL DEFAULT '');
CREATE TABLE city (ctycod TEXT PRIMARY KEY, ctynam TEXT NOT NULL DEFAULT '', pvccod TEXT NOT NULL DEFAULT '',
  djscod TEXT NOT NULL DEFAULT '');
CREATE TABLE currency (ccynbr TEXT PRIMARY KEY, ccycod TEXT NOT NULL DEFAULT '', ccynam TEXT NOT NULL DEFAULT '',
  sgncod TEXT NOT NULL DEFAULT '', dgtcod TEXT NOT NULL DEFAULT '', stscod TEXT NOT NULL DEFAULT 'A');
CREATE TABLE sys_param (pamrot TEXT NOT NULL, pamsub TEXT NOT NULL, pamfat TEXT NOT NULL DEFAULT '',
  pamnam TEXT NOT NULL DEFAULT '', pamext TEXT NOT NULL DEFAULT '', pamrmk TEXT NOT NULL DEFAULT '',
  pamtag TEXT NOT NULL DEFAULT '', pampre TEXT NOT NULL DEFAULT '', pamseq INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (pamrot, pamsub));
CREATE TABLE text_entry (txttyp TEXT NOT NULL, txtcod TEXT NOT NULL, txtbrn TEXT NOT NULL DEFAULT '',
  txtdsp TEXT NOT NULL DEFAULT '', txtseq INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (txttyp, txtcod, txtbrn));
CREATE TABLE holiday (clddat TEXT PRIMARY KEY CHECK (length(clddat) = 8), wrkflg TEXT NOT NULL DEFAULT 'N',
  cldrmk TEXT NOT NULL DEFAULT '');
CREATE TABLE workflow (wkfnbr TEXT PRIMARY KEY, wkfnam TEXT NOT NULL DEFAULT '',
  cltnbr TEXT NOT NULL REFERENCES customer(cltnbr), oprtyp TEXT NOT NULL DEFAULT '', stpcnt TEXT NOT NULL DEFAULT '1');
CREATE TABLE plan (plnnbr TEXT PRIMARY KEY, plnnam TEXT NOT NULL DEFAULT '', cltnbr TEXT NOT NULL REFERENCES customer(cltnbr),
  plntyp TEXT NOT NULL DEFAULT '', tmptyp TEXT NOT NULL DEFAULT '', begdat TEXT NOT NULL DEFAULT '',
  enddat TEXT NOT NULL DEFAULT '', stscod TEXT NOT NULL DEFAULT 'A');
CREATE TABLE plan_item (plnnbr TEXT NOT NULL REFERENCES plan(plnnbr), itmnbr TEXT NOT NULL,
  itmnam TEXT NOT NULL DEFAULT '', itmdir TEXT NOT NULL DEFAULT '1', fatitm TEXT NOT NULL DEFAULT '',
  lstlev TEXT NOT NULL DEFAULT 'Y', qualit TEXT NOT NULL DEFAULT 'Y', plnamt TEXT NOT NULL DEFAULT '0.00',
  cltnbr TEXT NOT NULL, PRIMARY KEY (plnnbr, itmnbr));
CREATE TABLE agreement (cnvnbr TEXT PRIMARY KEY, accnbr TEXT NOT NULL, bnktyp TEXT NOT NULL DEFAULT '',
  onelmt TEXT NOT NULL DEFAULT '', acrtyp TEXT NOT NULL DEFAULT '', ptctyp TEXT NOT NULL DEFAULT '',
  stscod TEXT NOT NULL DEFAULT 'A', lmtccy TEXT NOT NULL DEFAULT '10', cltnbr TEXT NOT NULL REFERENCES customer(cltnbr));
CREATE TABLE account_type (typcod TEXT PRIMARY KEY, typnam TEXT NOT NULL DEFAULT '', stscod TEXT NOT NULL DEFAULT 'A');
CREATE TABLE control_record (ctlseq INTEGER PRIMARY KEY, trscod TEXT NOT NULL, section TEXT NOT NULL,
  bnknbr TEXT NOT NULL DEFAULT '*', oprtyp TEXT NOT NULL DEFAULT '*', fields TEXT NOT NULL DEFAULT '');
CREATE INDEX control_record_lookup ON control_record(trscod, bnknbr, oprtyp);
CREATE TABLE business (busnbr TEXT PRIMARY KEY, cltnbr TEXT NOT NULL REFERENCES customer(cltnbr),
  usrnbr TEXT NOT NULL, oprtyp TEXT NOT NULL DEFAULT '', usecod TEXT NOT NULL DEFAULT '',
  bussta TEXT NOT NULL, reqdat TEXT NOT NULL, reqtim TEXT NOT NULL, trsamt TEXT NOT NULL DEFAULT '0.00',
  ccynbr TEXT NOT NULL DEFAULT '10', cltacc TEXT NOT NULL DEFAULT '', revacc TEXT NOT NULL DEFAULT '',
  revnam TEXT NOT NULL DEFAULT '', refnbr TEXT NOT NULL DEFAULT '', dupkey TEXT NOT NULL DEFAULT '',
  reqkey TEXT NOT NULL DEFAULT '', chkusr TEXT NOT NULL DEFAULT '', chkdat TEXT NOT NULL DEFAULT '',
  fields TEXT NOT NULL DEFAULT '');
CREATE INDEX business_dupkey ON business(dupkey);
CREATE INDEX business_cltnbr ON business(cltnbr, reqdat);
CREATE INDEX business_reqkey ON business(reqkey);
CREATE TABLE business_event (busnbr TEXT NOT NULL REFERENCES business(busnbr), evtseq INTEGER NOT NULL,
  usrnbr TEXT NOT NULL, action TEXT NOT NULL, frmsta TEXT NOT NULL DEFAULT '', tosta TEXT NOT NULL,
  evtdat TEXT NOT NULL, evttim TEXT NOT NULL, note TEXT NOT NULL DEFAULT '', PRIMARY KEY (busnbr, evtseq));
CREATE TABLE print_log (busnbr TEXT NOT NULL REFERENCES business(busnbr), tkttyp TEXT NOT NULL,
  prtcnt INTEGER NOT NULL DEFAULT 0, prtdat TEXT NOT NULL DEFAULT '', prttim TEXT NOT NULL DEFAULT '',
  usrnbr TEXT NOT NULL DEFAULT '', PRIMARY KEY (busnbr, tkttyp));
CREATE TABLE session (token_hash TEXT PRIMARY KEY, usrnbr TEXT NOT NULL, created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL);
CREATE INDEX session_expires ON session(expires_at);
CREATE TABLE stored_reply (usrnbr TEXT NOT NULL, reqid TEXT NOT NULL, trscod TEXT NOT NULL,
  body_hash TEXT NOT NULL, reply BLOB NOT NULL, created_at INTEGER NOT NULL, PRIMARY KEY (usrnbr, reqid));
CREATE INDEX stored_reply_created ON stored_reply(created_at);
CREATE TABLE counter (name TEXT PRIMARY KEY, value INTEGER NOT NULL);
)sql",
    R"sql(
CREATE TABLE account_config (actnbr TEXT NOT NULL, actseq TEXT NOT NULL DEFAULT '', parcod TEXT NOT NULL,
  bnkinf TEXT NOT NULL DEFAULT '', parnam TEXT NOT NULL DEFAULT '', PRIMARY KEY (actnbr, actseq, parcod));
)sql",
    R"sql(
CREATE TABLE login_guard (grdkey TEXT PRIMARY KEY, failures INTEGER NOT NULL, last_failure INTEGER NOT NULL,
  locked_until INTEGER NOT NULL);
)sql",
    R"sql(
ALTER TABLE workflow ADD COLUMN amtlmt TEXT NOT NULL DEFAULT '';
ALTER TABLE business ADD COLUMN wkfnbr TEXT NOT NULL DEFAULT '';
ALTER TABLE business ADD COLUMN stpcnt INTEGER NOT NULL DEFAULT 1;
ALTER TABLE business ADD COLUMN stpdon INTEGER NOT NULL DEFAULT 0;
ALTER TABLE business ADD COLUMN aprusr TEXT NOT NULL DEFAULT '';
ALTER TABLE business ADD COLUMN stacod TEXT NOT NULL DEFAULT '';
ALTER TABLE business ADD COLUMN bnkdue INTEGER NOT NULL DEFAULT 0;
ALTER TABLE business ADD COLUMN bnkerr TEXT NOT NULL DEFAULT '';
ALTER TABLE business ADD COLUMN bnktyp TEXT NOT NULL DEFAULT '';
ALTER TABLE business ADD COLUMN exttx2 TEXT NOT NULL DEFAULT '';
ALTER TABLE business ADD COLUMN innacc TEXT NOT NULL DEFAULT '';
ALTER TABLE business ADD COLUMN eptdat TEXT NOT NULL DEFAULT '';
ALTER TABLE business ADD COLUMN erpcm1 TEXT NOT NULL DEFAULT '';
CREATE INDEX business_state ON business(bussta, busnbr);
CREATE TABLE attachment (athnbr TEXT PRIMARY KEY, athnam TEXT NOT NULL, athsiz INTEGER NOT NULL,
  athdta TEXT NOT NULL, busnbr TEXT NOT NULL DEFAULT '', cltnbr TEXT NOT NULL REFERENCES customer(cltnbr),
  usrnbr TEXT NOT NULL, upldat TEXT NOT NULL DEFAULT '');
CREATE INDEX attachment_busnbr ON attachment(busnbr);
CREATE TABLE bank_rule (revacc TEXT PRIMARY KEY, stacod TEXT NOT NULL, errcod TEXT NOT NULL DEFAULT '',
  txtdsp TEXT NOT NULL DEFAULT '');
CREATE TABLE direct_link_change (busref TEXT NOT NULL REFERENCES business(busnbr), chgseq INTEGER NOT NULL,
  dcsseq TEXT NOT NULL DEFAULT '', chgtyp TEXT NOT NULL DEFAULT '1', stacod TEXT NOT NULL,
  oldcod TEXT NOT NULL DEFAULT '', opttim TEXT NOT NULL, optusr TEXT NOT NULL DEFAULT '',
  txtdsp TEXT NOT NULL DEFAULT '', PRIMARY KEY (busref, chgseq));
)sql",
    // Every change of operators, customers and rights counts up ACCESS, so
    // that an instance keeping a session's operator learns with one read
    // that it must load him anew.
    R"sql(
INSERT INTO counter (name, value) VALUES ('ACCESS', 0) ON CONFLICT(name) DO NOTHING;
CREATE TRIGGER operator_insert_access AFTER INSERT ON operator BEGIN
  UPDATE counter SET value = value + 1 WHERE name = 'ACCESS';
END;
CREATE TRIGGER operator_update_access AFTER UPDATE ON operator BEGIN
  UPDATE counter SET value = value + 1 WHERE name = 'ACCESS';
END;
CREATE TRIGGER operator_delete_access AFTER DELETE ON operator BEGIN
  UPDATE counter SET value = value + 1 WHERE name = 'ACCESS';
END;
CREATE TRIGGER customer_insert_access AFTER INSERT ON customer BEGIN
  UPDATE counter SET value = value + 1 WHERE name = 'ACCESS';
END;
CREATE TRIGGER customer_update_access AFTER UPDATE ON customer BEGIN
  UPDATE counter SET value = value + 1 WHERE name = 'ACCESS';
END;
CREATE TRIGGER customer_delete_access AFTER DELETE ON customer BEGIN
  UPDATE counter SET value = value + 1 WHERE name = 'ACCESS';
END;
CREATE TRIGGER operator_right_insert_access AFTER INSERT ON operator_right BEGIN
  UPDATE counter SET value = value + 1 WHERE name = 'ACCESS';
END;
CREATE TRIGGER operator_right_update_access AFTER UPDATE ON operator_right BEGIN
  UPDATE counter SET value = value + 1 WHERE name = 'ACCESS';
END;
CREATE TRIGGER operator_right_delete_access AFTER DELETE ON operator_right BEGIN
  UPDATE counter SET value = value + 1 WHERE name = 'ACCESS';
END;
)sql",
};

[[noreturn]] void Fail(sqlite3* db, std::string_view what) {
  throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string text = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error(std::string("SQL failed: ") + text);
  }
}

}  // namespace

// One connection and the statements prepared on it. Preparing costs more
// than running most of the statements of a request, and the texts repeat
// (they are built from the schema), so each is prepared once per connection.
struct SqliteConnection {
  struct Cached {
    sqlite3_stmt* stmt = nullptr;
    bool inUse = false;
  };
  // Generic queries over many IN values could make texts without end; past
  // this many the cache starts afresh.
  static constexpr size_t kMaxStatements = 512;

  sqlite3* db = nullptr;
  std::unordered_map<std::string, Cached> statements;

  ~SqliteConnection() {
    for (auto& [sql, cached] : statements) sqlite3_finalize(cached.stmt);
    sqlite3_close(db);
  }
};

namespace {

// A statement taken from the connection's cache (or prepared for this use
// alone when the cached one is busy), reset and unbound when done; values
// are bound by position.
class Statement {
 public:
  Statement(SqliteConnection& c, std::string_view sql) : db_(c.db) {
    auto it = c.statements.find(std::string(sql));
    if (it != c.statements.end() && !it->second.inUse) {
      cached_ = &it->second;
    } else if (it == c.statements.end()) {
      if (c.statements.size() >= SqliteConnection::kMaxStatements) DropIdle(c);
      sqlite3_stmt* stmt = Prepare(sql);
      cached_ = &c.statements.emplace(std::string(sql), SqliteConnection::Cached{stmt, false}).first->second;
    }
    if (cached_) {
      cached_->inUse = true;
      stmt_ = cached_->stmt;
    } else {
      stmt_ = Prepare(sql);
    }
  }
  ~Statement() {
    if (cached_) {
      sqlite3_reset(stmt_);
      sqlite3_clear_bindings(stmt_);
      cached_->inUse = false;
    } else {
      sqlite3_finalize(stmt_);
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(std::string_view text) {
    if (sqlite3_bind_text(stmt_, ++index_, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
      Fail(db_, "bind");
    return *this;
  }
  Statement& BindBlob(std::string_view bytes) {
    if (sqlite3_bind_blob(stmt_, ++index_, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT) != SQLITE_OK)
      Fail(db_, "bind");
    return *this;
  }
  Statement& Bind(int64_t value) {
    if (sqlite3_bind_int64(stmt_, ++index_, value) != SQLITE_OK) Fail(db_, "bind");
    return *this;
  }
  // True while a row is available.
  bool Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(db_, "step");
  }
  void Run() {
    while (Step()) {
    }
  }
  std::string Text(int column) const {
    const unsigned char* p = sqlite3_column_text(stmt_, column);
    int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
  }
  std::string Blob(int column) const {
    const void* p = sqlite3_column_blob(stmt_, column);
    int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
  }
  int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  int ColumnCount() const { return sqlite3_column_count(stmt_); }
  std::string ColumnName(int column) const { return sqlite3_column_name(stmt_, column); }

 private:
  sqlite3_stmt* Prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK)
      Fail(db_, "prepare");
    return stmt;
  }
  static void DropIdle(SqliteConnection& c) {
    for (auto it = c.statements.begin(); it != c.statements.end();) {
      if (it->second.inUse) {
        ++it;
        continue;
      }
      sqlite3_finalize(it->second.stmt);
      it = c.statements.erase(it);
    }
  }

  sqlite3* db_;
  SqliteConnection::Cached* cached_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  int index_ = 0;
};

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

// "a, b DESC" with every column checked against the table.
std::string CheckedOrder(const TableSchema& schema, std::string_view order) {
  std::string out;
  size_t start = 0;
  while (start <= order.size()) {
    size_t end = order.find(',', start);
    if (end == std::string_view::npos) end = order.size();
    std::string_view part = order.substr(start, end - start);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    bool desc = false;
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

// WHERE clause text and its bound values in order.
struct Where {
  std::string sql;
  std::vector<std::string> values;
};

Where BuildWhere(const TableSchema& schema, const Filter& filter) {
  Where w;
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
    add("substr(" + CheckedColumn(schema, column) + ", 1, length(?)) = ?");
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
      add("CAST(round(CAST(" + CheckedColumn(schema, column) + " AS REAL) * 100) AS INTEGER)" + op +
          "CAST(? AS INTEGER)");
      w.values.push_back(std::to_string(value));
    }
  };
  cents(filter.amountAtLeast, " >= ");
  cents(filter.amountAtMost, " <= ");
  for (const auto& [column, values] : filter.oneOf) {
    if (values.empty()) {
      add("0");
      continue;
    }
    std::string in = CheckedColumn(schema, column) + " IN (";
    for (size_t i = 0; i < values.size(); ++i) {
      in += i ? ", ?" : "?";
      w.values.push_back(values[i]);
    }
    add(in + ")");
  }
  if (filter.scope) {
    if (schema.ownerColumn.empty())
      throw std::invalid_argument("table " + std::string(schema.name) + " has no owner column");
    if (filter.scope->empty()) {
      add("0");
    } else {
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

}  // namespace

class SqliteTransaction : public StoreTransaction {
 public:
  SqliteTransaction(SqliteStore& store, SqliteConnection* c, bool write) : store_(store), c_(*c), db_(c->db) {
    try {
      Statement(c_, write ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED").Run();
    } catch (...) {
      store_.Release(c);
      throw;
    }
  }
  ~SqliteTransaction() override {
    if (!done_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    store_.Release(&c_);
  }

  void Commit() override {
    Statement(c_, "COMMIT").Run();
    done_ = true;
  }

  void Nested(const std::function<void()>& work) override {
    const std::string name = "step" + std::to_string(++depth_);
    Statement(c_, "SAVEPOINT " + name).Run();
    try {
      work();
    } catch (...) {
      --depth_;
      // An I/O error or a full disk may have ended the whole transaction;
      // then there is nothing to roll back to, and Lost() tells.
      if (!sqlite3_get_autocommit(db_)) {
        sqlite3_exec(db_, ("ROLLBACK TO " + name).c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db_, ("RELEASE " + name).c_str(), nullptr, nullptr, nullptr);
      }
      throw;
    }
    --depth_;
    Statement(c_, "RELEASE " + name).Run();
  }

  // True when the transaction ended on its own (SQLite rolls back the whole
  // of it on some errors): what was done in it is gone.
  bool Lost() const { return sqlite3_get_autocommit(db_) != 0; }

  Rows Select(Table table, const Filter& filter) override {
    const TableSchema& schema = SchemaOf(table);
    std::string columns;
    for (std::string_view c : schema.columns) {
      if (c == "pwdhash") continue;
      if (!columns.empty()) columns += ", ";
      columns += c;
    }
    Where where = BuildWhere(schema, filter);
    std::string order = CheckedOrder(schema, filter.orderBy.empty() ? schema.defaultOrder : filter.orderBy);
    std::string sql = "SELECT " + columns + " FROM " + std::string(schema.name) + where.sql;
    if (!order.empty()) sql += " ORDER BY " + order;
    sql += " LIMIT ? OFFSET ?";
    Statement st(c_, sql);
    for (const std::string& v : where.values) st.Bind(v);
    st.Bind(static_cast<int64_t>(filter.limit)).Bind(static_cast<int64_t>(filter.offset));
    Rows rows;
    while (st.Step()) {
      Row& row = rows.emplace_back();
      for (int i = 0; i < st.ColumnCount(); ++i) row[Upper(st.ColumnName(i))] = st.Text(i);
    }
    return rows;
  }

  int64_t Count(Table table, const Filter& filter) override {
    const TableSchema& schema = SchemaOf(table);
    Where where = BuildWhere(schema, filter);
    Statement st(c_, "SELECT count(*) FROM " + std::string(schema.name) + where.sql);
    for (const std::string& v : where.values) st.Bind(v);
    st.Step();
    return st.Int(0);
  }

  void Insert(Table table, const Row& row) override {
    const TableSchema& schema = SchemaOf(table);
    std::string columns, marks;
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
    if (values.empty()) return 0;
    std::string sets;
    for (const auto& [key, value] : values) {
      if (!sets.empty()) sets += ", ";
      sets += CheckedColumn(schema, key) + " = ?";
    }
    Where where = BuildWhere(schema, filter);
    Statement st(c_, "UPDATE " + std::string(schema.name) + " SET " + sets + where.sql);
    for (const auto& [key, value] : values) st.Bind(value);
    for (const std::string& v : where.values) st.Bind(v);
    st.Run();
    return sqlite3_changes64(db_);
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
    Statement(c_, "DELETE FROM login_guard WHERE grdkey = ?").Bind(key).Run();
    return sqlite3_changes64(db_) > 0;
  }

  void DeleteLoginGuardsBefore(int64_t lastFailure, int64_t now) override {
    Statement(c_, "DELETE FROM login_guard WHERE last_failure < ? AND locked_until <= ?")
        .Bind(lastFailure)
        .Bind(now)
        .Run();
  }

  int64_t NextCounter(const std::string& name) override {
    Statement st(c_,
                 "INSERT INTO counter (name, value) VALUES (?, 1) "
                 "ON CONFLICT(name) DO UPDATE SET value = value + 1 RETURNING value");
    if (!st.Bind(name).Step()) throw std::runtime_error("counter " + name + " gave no value");
    const int64_t value = st.Int(0);
    st.Run();
    return value;
  }

 private:
  SqliteStore& store_;
  SqliteConnection& c_;
  sqlite3* db_;
  bool done_ = false;
  int depth_ = 0;
};

SqliteStore::SqliteStore(const std::string& path, int connections) : path_(path) {
  if (path_ == ":memory:" || path_.empty()) {
    path_ = ":memory:";
    connections = 1;  // every in-memory connection would be a database of its own
  }
  if (connections < 1) connections = 1;
  all_.push_back(OpenConnection());
  Migrate(*all_.front());
  for (int i = 1; i < connections; ++i) all_.push_back(OpenConnection());
  for (auto& c : all_) idle_.push_back(c.get());
}

SqliteStore::~SqliteStore() = default;

std::unique_ptr<SqliteConnection> SqliteStore::OpenConnection() {
  auto c = std::make_unique<SqliteConnection>();
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path_.c_str(), &c->db, flags, nullptr) != SQLITE_OK)
    throw std::runtime_error("cannot open " + path_ + ": " + (c->db ? sqlite3_errmsg(c->db) : "out of memory"));
  sqlite3* db = c->db;
  sqlite3_busy_timeout(db, 10000);
  sqlite3_extended_result_codes(db, 1);
  if (path_ != ":memory:") Exec(db, "PRAGMA journal_mode=WAL");
  // FULL: a committed request survives a power loss, not only a crash.
  Exec(db, "PRAGMA synchronous=FULL");
  Exec(db, "PRAGMA foreign_keys=ON");
  return c;
}

void SqliteStore::Migrate(SqliteConnection& c) {
  sqlite3* db = c.db;
  Exec(db, "BEGIN IMMEDIATE");
  try {
    Exec(db, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    int current = 0;
    {
      Statement st(c, "SELECT max(version) FROM schema_version");
      if (st.Step()) current = static_cast<int>(st.Int(0));
    }
    int latest = LatestSchemaVersion();
    if (current > latest)
      throw std::runtime_error("the store has schema version " + std::to_string(current) +
                               ", newer than this server knows (" + std::to_string(latest) + ")");
    for (int v = current; v < latest; ++v) {
      Exec(db, kMigrations[v]);
      Statement(c, "INSERT INTO schema_version (version) VALUES (?)").Bind(static_cast<int64_t>(v + 1)).Run();
    }
    Exec(db, "COMMIT");
  } catch (...) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

int SqliteStore::LatestSchemaVersion() { return static_cast<int>(std::size(kMigrations)); }

int SqliteStore::SchemaVersion() {
  SqliteConnection* c = Acquire();
  int version = 0;
  try {
    Statement st(*c, "SELECT max(version) FROM schema_version");
    if (st.Step()) version = static_cast<int>(st.Int(0));
  } catch (...) {
    Release(c);
    throw;
  }
  Release(c);
  return version;
}

SqliteConnection* SqliteStore::Acquire() {
  std::unique_lock lock(mutex_);
  available_.wait(lock, [this] { return !idle_.empty(); });
  SqliteConnection* c = idle_.back();
  idle_.pop_back();
  return c;
}

void SqliteStore::Release(SqliteConnection* c) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(c);
  }
  available_.notify_one();
}

std::unique_ptr<StoreTransaction> SqliteStore::Begin(bool write) {
  return std::make_unique<SqliteTransaction>(*this, Acquire(), write);
}

struct SqliteStore::PendingWrite {
  const std::function<void(StoreTransaction&)>* work;
  std::exception_ptr error;
  bool done = false;
};

void SqliteStore::Write(const std::function<void(StoreTransaction&)>& work) {
  PendingWrite mine{&work, nullptr};
  std::unique_lock lock(groupMutex_);
  queue_.push_back(&mine);
  // Either a committer takes this work into its group, or, once no one
  // commits, this caller commits everything that has queued up meanwhile.
  groupDone_.wait(lock, [&] { return mine.done || !committing_; });
  if (!mine.done) {
    committing_ = true;
    std::vector<PendingWrite*> group;
    group.swap(queue_);
    lock.unlock();
    CommitGroup(group);
    lock.lock();
    for (PendingWrite* p : group) p->done = true;
    committing_ = false;
    groupDone_.notify_all();
  }
  lock.unlock();
  if (mine.error) std::rethrow_exception(mine.error);
}

void SqliteStore::CommitGroup(const std::vector<PendingWrite*>& group) {
  auto failAll = [&](std::exception_ptr error) {
    for (PendingWrite* p : group)
      if (!p->error) p->error = error;
  };
  std::unique_ptr<SqliteTransaction> tx;
  try {
    tx = std::make_unique<SqliteTransaction>(*this, Acquire(), true);
  } catch (...) {
    failAll(std::current_exception());
    return;
  }
  for (PendingWrite* p : group) {
    try {
      tx->Nested([&] { (*p->work)(*tx); });
    } catch (...) {
      p->error = std::current_exception();
    }
    if (tx->Lost()) {
      // The works before this one are gone with the transaction: none of
      // them may be answered as done.
      failAll(std::make_exception_ptr(std::runtime_error("the write transaction was rolled back by the store")));
      return;
    }
  }
  try {
    tx->Commit();
  } catch (...) {
    failAll(std::current_exception());
  }
}

}  // namespace kvt
