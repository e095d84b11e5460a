/*
 * Loads a folder of seed files into a store in one write transaction: the CSV tables in a fixed
 * order, with operators read right after customers, then system parameters and control records.
 * Each loader turns a file into Rows and passes them to Insert, which checks that every value has
 * a GBK form before the store sees it. Every fault becomes a std::runtime_error prefixed with the
 * file and the row, line or record, and an early throw skips the single Commit at the end. Sample
 * businesses are loaded separately, in their own transaction.
 */
#include "server/DemoSeed.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/CodePage.h"
#include "core/CsvText.h"
#include "core/QLIniPlus.h"
#include "server/StoreSchema.h"

namespace kvt {
namespace {

// Pairs a file name in the seed folder with the table that receives its rows.
struct SeedFile {
  const char* file;
  Table table;
};

// Loaded in this order, so that every row finds the rows it refers to.
const SeedFile kCsvFiles[] = {
    {"customers.csv", Table::Customer},        {"currencies.csv", Table::Currency},
    {"countries.csv", Table::Country},         {"provinces.csv", Table::Province},
    {"cities.csv", Table::City},               {"account_types.csv", Table::AccountType},
    {"accounts.csv", Table::Account},          {"inner_accounts.csv", Table::InnerAccount},
    {"payees.csv", Table::Payee},              {"branches.csv", Table::Branch},
    {"bank_params.csv", Table::BankParam},     {"texts.csv", Table::Text},
    {"holidays.csv", Table::Holiday},          {"workflows.csv", Table::Workflow},
    {"plans.csv", Table::Plan},                {"plan_items.csv", Table::PlanItem},
    {"agreements.csv", Table::Agreement},      {"account_configs.csv", Table::AccountConfig},
    {"bank_rules.csv", Table::BankRule},       {"voucher_stock.csv", Table::VoucherStock},
};

// Reads in binary, so line ends come through as they are; Trim later removes a trailing '\r'.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Strips only blanks, tabs and '\r'; for example " A1\r" becomes "A1".
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return std::string(s.substr(b, e - b));
}

[[noreturn]] void Fault(const std::string& where, const std::string& what) {
  throw std::runtime_error(where + ": " + what);
}

// The converted text is thrown away; only whether the conversion succeeds matters.
void CheckText(const std::string& where, const std::string& text) {
  std::string gbk;
  if (!ConvertCodePage(text, CodePage::Utf8, CodePage::Gbk, gbk)) Fault(where, "\"" + text + "\" has no GBK form");
}

// Values are checked before the insert, so a bad character is reported with its text rather than
// as a store error; keys are not checked.
void Insert(StoreTransaction& tx, Table table, const Row& row, const std::string& where) {
  for (const auto& [key, value] : row) CheckText(where, value);
  try {
    tx.Insert(table, row);
  } catch (const std::exception& e) {
    Fault(where, e.what());
  }
}

void LoadCsv(StoreTransaction& tx, const std::filesystem::path& path, Table table, PasswordCost cost) {
  const std::string name = path.filename().string();
  std::vector<std::vector<std::string>> lines;
  try {
    lines = ReadCsv(ReadFile(path));
  } catch (const std::runtime_error& e) {
    // A read error, such as a quoted field left open, is reported under the file name.
    Fault(name, e.what());
  }
  // A file that yields no lines at all loads nothing.
  if (lines.empty()) return;
  const std::vector<std::string> header = lines[0];
  for (size_t i = 1; i < lines.size(); ++i) {
    // Rows are numbered as ReadCsv returned them, starting at 1 after the header.
    const std::string where = name + " row " + std::to_string(i);
    // For example, a row of 4 fields under a 5-column header fails with "4 fields, the header has
    // 5".
    if (lines[i].size() != header.size())
      Fault(where, std::to_string(lines[i].size()) + " fields, the header has " + std::to_string(header.size()));
    Row row;
    std::vector<std::string> rights;
    for (size_t c = 0; c < header.size(); ++c) {
      const std::string& key = header[c];
      const std::string value = Trim(lines[i][c]);
      // A password is stored only as its hash, in PWDHASH; the plain column never reaches the row.
      if (table == Table::Operator && key == "PASSWORD") {
        if (value.empty()) Fault(where, "an operator needs a password");
        row["PWDHASH"] = HashPassword(value, cost);
      } else if (table == Table::Operator && key == "RIGHTS") {
        // RIGHTS is split on whitespace, and each word becomes one OperatorRight row.
        std::istringstream words(value);
        for (std::string w; words >> w;) rights.push_back(w);
      } else {
        row[QLString(key)] = value;
      }
    }
    // The operator row goes in first, and its rights follow it under its USRNBR.
    Insert(tx, table, row, where);
    for (const std::string& usecod : rights)
      Insert(tx, Table::OperatorRight, Row{{"USRNBR", row.GetValue("USRNBR")}, {"USECOD", usecod}}, where);
  }
}

// "[GROUP] remark" and "CODE = NAME | rmk=... | fat=..." lines; "\|" is a
// literal bar inside a part.
void LoadSysParams(StoreTransaction& tx, const std::filesystem::path& path) {
  std::istringstream in(ReadFile(path));
  std::string line, group;
  int lineNumber = 0, sequence = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    const std::string where = "sysparams.ini line " + std::to_string(lineNumber);
    std::string t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    if (t[0] == '[') {
      size_t close = t.find(']');
      // "[]" leaves close at 1 and is refused; any text after ']' is ignored.
      if (close == std::string::npos || close < 2) Fault(where, "a group header is \"[GROUP]\"");
      group = Trim(t.substr(1, close - 1));
      // PAMSEQ restarts at 1 in each group and numbers parameters in file order.
      sequence = 0;
      continue;
    }
    if (group.empty()) Fault(where, "a parameter before the first group");
    std::vector<std::string> parts;
    std::string part;
    // Only a backslash directly before a bar escapes it: "A\|B | rmk=x" gives the parts "A|B " and
    // " rmk=x".
    for (size_t i = 0; i < t.size(); ++i) {
      if (t[i] == '\\' && i + 1 < t.size() && t[i + 1] == '|') {
        part += '|';
        ++i;
      } else if (t[i] == '|') {
        parts.push_back(part);
        part.clear();
      } else {
        part += t[i];
      }
    }
    parts.push_back(part);
    // The split is at the first '=', so the name may itself contain '='; "CODE = NAME" gives
    // PAMSUB "CODE" and PAMNAM "NAME".
    size_t eq = parts[0].find('=');
    if (eq == std::string::npos) Fault(where, "a parameter is \"CODE = NAME\"");
    Row row;
    row["PAMROT"] = group;
    row["PAMSUB"] = Trim(parts[0].substr(0, eq));
    row["PAMNAM"] = Trim(parts[0].substr(eq + 1));
    row["PAMSEQ"] = std::to_string(++sequence);
    if (row.GetValue("PAMSUB").empty()) Fault(where, "empty parameter code");
    for (size_t p = 1; p < parts.size(); ++p) {
      // A part with no '=' uses the whole trimmed part as its key and gets an empty value; a
      // repeated key overwrites the earlier value.
      size_t e = parts[p].find('=');
      std::string key = Trim(parts[p].substr(0, e));
      std::string value = e == std::string::npos ? std::string() : Trim(parts[p].substr(e + 1));
      if (key == "rmk") row["PAMRMK"] = value;
      else if (key == "ext") row["PAMEXT"] = value;
      else if (key == "fat") row["PAMFAT"] = value;
      else if (key == "tag") row["PAMTAG"] = value;
      else if (key == "pre") row["PAMPRE"] = value;
      else Fault(where, "unknown part \"" + key + "\" (rmk, ext, fat, tag, pre)");
    }
    Insert(tx, Table::SysParam, row, where);
  }
}

// Each record of a known section becomes one ControlRecord, with its selecting keys in their own
// columns and the rest encoded into FIELDS.
void LoadControl(StoreTransaction& tx, const std::filesystem::path& path) {
  QLIniPlus packet;
  packet.FromString(ReadFile(path));
  int sequence = 0;
  for (const auto& [section, records] : packet) {
    std::string trscod;
    if (section == "APCTLINFZ" || section == "APCTLDTLZ") trscod = "APGETCTL";
    else if (section == "DCSUMCTL" || section == "DCDTLCTL") trscod = "APGETYBT";
    else Fault("control.ini [" + section + "]", "unknown section (APCTLINFZ, APCTLDTLZ, DCSUMCTL, DCDTLCTL)");
    int n = 0;
    for (const QLProperty& record : records) {
      // Records are numbered within their section for messages, while CTLSEQ runs across the whole
      // file.
      const std::string where = "control.ini [" + section + "] record " + std::to_string(++n);
      Row fields = record;
      std::string bank = fields.GetValue("BNKNBR"), operation = fields.GetValue("OPRTYP");
      // BNKNBR and OPRTYP are taken out of the fields; an empty one is stored as "*".
      fields.erase("BNKNBR");
      fields.erase("OPRTYP");
      // Each field is checked on its own, so a fault quotes the offending value rather than the
      // encoded record.
      for (const auto& [k, v] : fields) CheckText(where, v);
      Row row;
      row["CTLSEQ"] = std::to_string(++sequence);
      row["TRSCOD"] = trscod;
      row["SECTION"] = section;
      row["BNKNBR"] = bank.empty() ? "*" : bank;
      row["OPRTYP"] = operation.empty() ? "*" : operation;
      row["FIELDS"] = EncodeRecord(fields);
      Insert(tx, Table::ControlRecord, row, where);
    }
  }
}

}  // namespace

// Collects each record of the core reader as a vector of strings, with comment lines enabled; the
// callback returns true for every record.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  TCsvReadOptions options;
  options.CommentLines = true;
  QLString error;
  bool read = ::ReadCsv(
      text,
      [&](TCsvRecord& record) {
        rows.emplace_back(record.begin(), record.end());
        return true;
      },
      error, options);
  if (!read) throw std::runtime_error(error);
  return rows;
}

// Throws when the folder is missing, and returns false when any customer already exists.
bool LoadSeed(TreasuryStore& store, const std::string& folder, PasswordCost cost) {
  const std::filesystem::path dir(folder);
  if (!std::filesystem::is_directory(dir)) throw std::runtime_error("no seed folder " + folder);
  auto tx = store.Begin(true);
  if (tx->Count(Table::Customer, Filter()) > 0) return false;
  // A missing file is skipped, so a folder can seed only some of the tables.
  for (const SeedFile& f : kCsvFiles) {
    std::filesystem::path path = dir / f.file;
    if (std::filesystem::exists(path)) LoadCsv(*tx, path, f.table, cost);
    // Operators are read directly after customers, ahead of every other table.
    if (f.table == Table::Customer) {
      std::filesystem::path ops = dir / "operators.csv";
      if (std::filesystem::exists(ops)) LoadCsv(*tx, ops, Table::Operator, cost);
    }
  }
  if (std::filesystem::exists(dir / "sysparams.ini")) LoadSysParams(*tx, dir / "sysparams.ini");
  if (std::filesystem::exists(dir / "control.ini")) LoadControl(*tx, dir / "control.ini");
  // This is the only commit, so a fault anywhere above leaves nothing committed.
  tx->Commit();
  return true;
}

// Returns 0 without opening a transaction when businesses.ini is absent.
int LoadSampleBusinesses(TreasuryStore& store, const std::string& folder) {
  const std::filesystem::path path = std::filesystem::path(folder) / "businesses.ini";
  if (!std::filesystem::exists(path)) return 0;
  QLIniPlus packet;
  packet.FromString(ReadFile(path));
  const TableSchema& schema = SchemaOf(Table::Business);
  auto tx = store.Begin(true);
  int loaded = 0;
  for (const QLProperty& record : packet.GetSection("BUSINESS")) {
    Row row;
    Row fields;
    for (const auto& [key, value] : record) {
      std::string column(key);
      // Keys are lowercased only to test them against the schema; for example "BUSNBR" is tested
      // as "busnbr", but the row keeps "BUSNBR".
      std::transform(column.begin(), column.end(), column.begin(), [](unsigned char c) { return std::tolower(c); });
      if (HasColumn(schema, column)) row[key] = value;
      // Every key except the five status and checker keys also goes into FIELDS, so a key can be
      // both a column and a field.
      if (key != "BUSSTA" && key != "CHKUSR" && key != "CHKDAT" && key != "APRUSR" && key != "STPDON") fields[key] = value;
    }
    // A business without a BUSNBR throws before the commit, so the whole file is left out.
    if (row.GetValue("BUSNBR").empty()) throw std::runtime_error(path.string() + ": a business without BUSNBR");
    row["FIELDS"] = EncodeRecord(fields);
    tx->Insert(Table::Business, row);
    ++loaded;
  }
  tx->Commit();
  return loaded;
}

}  // namespace kvt
