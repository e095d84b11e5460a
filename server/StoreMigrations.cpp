#include "server/StoreMigrations.h"

#include <iterator>
#include <string_view>
#include <vector>

#include "server/SqlText.h"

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
};

// The value of `key` in a business's stored record (column `fields`,
// "KEY=value" lines), trimmed; the empty text when the record has none.
// Control characters are never kept in these values, so a backslash is the
// only escape to undo.
std::string StoredValueSql(const std::string& key) {
  const std::string text = "(char(10) || fields)";
  const std::string at = "instr(" + text + ", char(10) || '" + key + "=')";
  const std::string rest = "substr(" + text + ", " + at + " + " + std::to_string(key.size() + 2) + ")";
  return "CASE WHEN " + at + " > 0 THEN trim(replace(substr(" + rest + ", 1, instr(" + rest +
         ", char(10)) - 1), '\\\\', '\\')) ELSE '' END";
}

// Version 6: the query's criteria kept as columns, filled for the businesses
// already stored, and the indexes its pages read: a page of one customer's
// businesses in number order is one range read (the number starts with the
// request date), the approval and payment dates and a payer account's
// businesses have indexes of their own.
std::string QueryColumnsSql() {
  std::string sql;
  const char* keys[] = {"TRSUSE", "OPRMOD", "PAYTYP", "IPUTYP", "ERPCM2", "ERPCM3", "BUSTYP",
                        "EXPFD1", "EXPFD2", "EXPFD3"};
  for (const char* key : keys) sql += "ALTER TABLE business ADD COLUMN " + Lower(key) + " TEXT NOT NULL DEFAULT '';\n";
  sql += "ALTER TABLE business ADD COLUMN paydat TEXT NOT NULL DEFAULT '';\n";
  for (const char* key : keys) {
    std::string value = StoredValueSql(key);
    if (std::string_view(key) == "EXPFD1") value = "replace(" + value + ", '-', '')";
    sql += "UPDATE business SET " + Lower(key) + " = " + value + " WHERE instr(fields, '" + key + "=') > 0;\n";
  }
  // Handed to the bank: the day of its first sending in the workflow log.
  sql += "UPDATE business SET paydat = (SELECT min(evtdat) FROM business_event e WHERE e.busnbr = business.busnbr "
         "AND e.action = 'SEND') WHERE bussta IN ('SENT', 'SUCCEEDED', 'FAILED') AND EXISTS (SELECT 1 FROM "
         "business_event e WHERE e.busnbr = business.busnbr AND e.action = 'SEND');\n";
  sql += R"sql(
DROP INDEX business_cltnbr;
CREATE INDEX business_client_number ON business(cltnbr, busnbr);
CREATE INDEX business_client_checked ON business(cltnbr, chkdat);
CREATE INDEX business_client_paid ON business(cltnbr, paydat);
CREATE INDEX business_account_number ON business(cltacc, busnbr);
)sql";
  return sql;
}

// The re-send of failed direct-link payments: the attempts a business has
// made at the bank (SNDCNT; the businesses already handed to the bank made
// one), the re-send request and its decision (RSDSTA: P asked, A approved,
// R refused, C closed for good; RSDUSR who asked, RSDRSN why, RSDDAT and
// RSDTIM when), and the demo bank's failures before it pays (FAILS).
std::string ResendColumnsSql() {
  std::string sql;
  for (const char* column : {"sndcnt", "rsdsta", "rsdusr", "rsdrsn", "rsddat", "rsdtim"})
    sql += std::string("ALTER TABLE business ADD COLUMN ") + column + " TEXT NOT NULL DEFAULT '';\n";
  sql += "UPDATE business SET sndcnt = '1' WHERE stacod <> '';\n";
  sql += "ALTER TABLE bank_rule ADD COLUMN fails TEXT NOT NULL DEFAULT '';\n";
  sql += "CREATE INDEX business_resend ON business(rsdsta, busnbr);\n";
  return sql;
}

// The vouchers printed by the customers for businesses carried to the bank
// by hand, and their stock of blank vouchers.
std::string VoucherPrintSql() {
  return R"sql(
CREATE TABLE voucher_print (busnbr TEXT PRIMARY KEY REFERENCES business(busnbr),
  cltnbr TEXT NOT NULL REFERENCES customer(cltnbr), prtstu TEXT NOT NULL DEFAULT '',
  paynbr TEXT NOT NULL DEFAULT '', cadtyp TEXT NOT NULL DEFAULT '', prtcnt TEXT NOT NULL DEFAULT '0',
  prtdat TEXT NOT NULL DEFAULT '', prttim TEXT NOT NULL DEFAULT '', usrnbr TEXT NOT NULL DEFAULT '');
CREATE TABLE voucher_print_log (busnbr TEXT NOT NULL REFERENCES business(busnbr), prtseq TEXT NOT NULL,
  paynbr TEXT NOT NULL DEFAULT '', cadtyp TEXT NOT NULL DEFAULT '', rptflg TEXT NOT NULL DEFAULT 'N',
  prtdat TEXT NOT NULL DEFAULT '', prttim TEXT NOT NULL DEFAULT '', usrnbr TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (busnbr, prtseq));
CREATE TABLE voucher_stock (cadtyp TEXT PRIMARY KEY, cltnbr TEXT NOT NULL REFERENCES customer(cltnbr),
  bacnbr TEXT NOT NULL, trstyp TEXT NOT NULL DEFAULT '', stanum TEXT NOT NULL DEFAULT '',
  endnum TEXT NOT NULL DEFAULT '');
CREATE INDEX voucher_stock_account ON voucher_stock(bacnbr, trstyp);
)sql";
}

// A voucher number serves one business: the print transaction checks it
// before it records a print, and the database holds it too, so that two
// instances recording at once cannot both give one number away.
std::string VoucherNumberOnceSql() {
  return "CREATE UNIQUE INDEX voucher_print_number ON voucher_print(cadtyp, paynbr) WHERE paynbr <> '';\n";
}

// Migrations after the ACCESS count (which is migration 5).
const std::vector<std::string>& LaterMigrations() {
  static const std::vector<std::string> later = {QueryColumnsSql(), ResendColumnsSql(), VoucherPrintSql(),
                                                 VoucherNumberOnceSql()};
  return later;
}


// The tables whose changes the ACCESS count follows.
constexpr const char* kAccessTables[] = {"operator", "customer", "operator_right"};

// Every change of operators, customers and rights counts up ACCESS, so that
// an instance keeping a session's operator learns with one read that it
// must load him anew.
std::string AccessCountSql(SqlDialect dialect) {
  std::string sql = "INSERT INTO counter (name, value) VALUES ('ACCESS', 0) ON CONFLICT (name) DO NOTHING;\n";
  if (dialect == SqlDialect::Postgres)
    sql += "CREATE FUNCTION kv_count_access() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN\n"
           "  UPDATE counter SET value = value + 1 WHERE name = 'ACCESS'; RETURN NULL;\nEND $$;\n";
  for (const char* table : kAccessTables) {
    if (dialect == SqlDialect::Postgres) {
      sql += std::string("CREATE TRIGGER ") + table + "_access AFTER INSERT OR UPDATE OR DELETE ON " + table +
             " FOR EACH STATEMENT EXECUTE FUNCTION kv_count_access();\n";
      continue;
    }
    for (const char* event : {"INSERT", "UPDATE", "DELETE"})
      sql += std::string("CREATE TRIGGER ") + table + "_" + event + "_access AFTER " + event + " ON " + table +
             " BEGIN UPDATE counter SET value = value + 1 WHERE name = 'ACCESS'; END;\n";
  }
  return sql;
}

// PostgreSQL names SQLite's types differently; integers are 64 bits in
// SQLite, so they are BIGINT there.
std::string ForPostgres(std::string sql) {
  auto replace = [&](const std::string& from, const std::string& to) {
    for (size_t at = sql.find(from); at != std::string::npos; at = sql.find(from, at + to.size()))
      sql.replace(at, from.size(), to);
  };
  replace("INTEGER", "BIGINT");
  replace("BLOB", "BYTEA");
  replace("char(10)", "chr(10)");
  return sql;
}

}  // namespace

int LatestMigration() { return static_cast<int>(std::size(kMigrations) + 1 + LaterMigrations().size()); }

std::string MigrationSql(int index, SqlDialect dialect) {
  const int access = static_cast<int>(std::size(kMigrations));
  if (index == access) return AccessCountSql(dialect);
  const std::string text = index < access ? kMigrations[index] : LaterMigrations()[index - access - 1];
  if (dialect == SqlDialect::Sqlite) return text;
  std::string sql = ForPostgres(text);
  // The generic queries look for text with instr(), as SQLite names it.
  if (index == 0)
    sql = "CREATE FUNCTION instr(text, text) RETURNS integer LANGUAGE sql IMMUTABLE AS 'SELECT strpos($1, $2)';\n" + sql;
  return sql;
}

}  // namespace kvt
