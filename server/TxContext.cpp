/*
 * Provides the per-request helpers that handlers use: trimmed request reads, reply appends with
 * paging, right and scope checks, and local date and time formatting. LoadSessionInfo builds a
 * SessionInfo from the operator, customer and right tables, and TxContext reads it through
 * Operator(), which raises when no session was given. The moment of the request is taken once,
 * when the context is built, so every date and time it formats agrees. Later works only after
 * SetAfterwards has supplied a sink.
 */
#include "server/TxContext.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <stdexcept>

#include "server/ServerCodes.h"

namespace kvt {
namespace {

// Every byte at or below a space counts as blank, control characters included. The unsigned cast
// keeps UTF-8 bytes above 0x7f, which as a signed char would compare below a space and be trimmed.
std::string Trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(b, e - b));
}

std::tm LocalTm(int64_t unixSeconds) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

std::string Format(int64_t unixSeconds, const char* pattern) {
  std::tm tm = LocalTm(unixSeconds);
  char buf[32];
  // The longest pattern, "yyyy-mm-dd hh:mm:ss", needs 19 characters, which fits in 32. If strftime
  // fails it returns 0, and the result is the empty string.
  size_t n = std::strftime(buf, sizeof buf, pattern, &tm);
  return std::string(buf, n);
}

}  // namespace

int64_t ServerConfig::Now() const {
  // A configured clock takes the place of the system clock.
  if (clock) return clock();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string SysParamValue(StoreTransaction& store, std::string_view group, std::string_view code) {
  // An empty code answers empty text without querying the store.
  if (code.empty()) return std::string();
  Rows rows = store.Select(Table::SysParam, Filter().Eq("PAMROT", std::string(group)).Eq("PAMSUB", std::string(code)));
  if (rows.empty()) return std::string();
  // Only the first matching row is used. Its name and extension are joined with no separator.
  return rows[0].GetValue("PAMNAM") + rows[0].GetValue("PAMEXT");
}

Row Project(const Row& row, std::initializer_list<std::string_view> keys) {
  Row out;
  for (std::string_view k : keys) out[QLString(k)] = row.GetValue(k);
  return out;
}

std::string FormatLocalDate(int64_t unixSeconds) { return Format(unixSeconds, "%Y%m%d"); }
std::string FormatLocalTime(int64_t unixSeconds) { return Format(unixSeconds, "%H%M%S"); }
std::string FormatLocalDateTime(int64_t unixSeconds) { return Format(unixSeconds, "%Y-%m-%d %H:%M:%S"); }

bool SessionInfo::HasRight(std::string_view usecod) const {
  return std::find(rights.begin(), rights.end(), usecod) != rights.end();
}

bool SessionInfo::Sees(std::string_view client) const {
  return std::find(visibleClients.begin(), visibleClients.end(), client) != visibleClients.end();
}

SessionInfo LoadSessionInfo(StoreTransaction& store, const std::string& usrnbr) {
  std::optional<OperatorRecord> op = store.FindOperator(usrnbr);
  // The checks run in order: the operator exists, the operator is active, then the customer is
  // active. A missing customer row is reported as disabled.
  if (!op) throw TxFailure(codes::kNoSession, "会话无效，请重新登录");
  if (op->stscod != "A") throw TxFailure(codes::kOperatorDisabled, "操作员已停用");
  Rows customers = store.Select(Table::Customer, Filter().Eq("CLTNBR", op->cltnbr));
  if (customers.empty() || customers[0].GetValue("STSCOD") != "A")
    throw TxFailure(codes::kOperatorDisabled, "客户已停用");
  const Row& c = customers[0];

  SessionInfo s;
  s.usrnbr = op->usrnbr;
  s.usrnam = op->usrnam;
  s.usrtyp = op->usrtyp;
  s.usrflg = op->usrflg;
  s.lgnnam = op->lgnnam;
  s.iccnbr = op->iccnbr;
  s.cltnbr = op->cltnbr;
  s.cltnam = c.GetValue("CLTNAM");
  s.cltbnm = c.GetValue("CLTBNM");
  s.clttyp = c.GetValue("CLTTYP");
  s.grpnbr = c.GetValue("GRPNBR");
  s.relnbr = c.GetValue("RELNBR");
  s.grprln = c.GetValue("GRPRLN");
  s.headOffice = c.GetValue("HEDFLG") == "Y";
  for (const Row& r : store.Select(Table::OperatorRight, Filter().Eq("USRNBR", s.usrnbr)))
    s.rights.push_back(r.GetValue("USECOD"));
  // The own customer is always in scope, and it comes first even without head-office status.
  s.visibleClients.push_back(s.cltnbr);
  if (s.headOffice) {
    // Members of the group are the active customers naming this one as their head office.
    for (const Row& m : store.Select(Table::Customer, Filter().Eq("GRPNBR", s.cltnbr).Eq("STSCOD", "A"))) {
      const QLString& member = m.GetValue("CLTNBR");
      // A head office whose own row names itself as its group is skipped here, so it is not listed
      // twice.
      if (member != s.cltnbr) s.visibleClients.push_back(member);
    }
  }
  return s;
}

const SessionInfo& TxContext::Operator() const {
  if (!session_) throw TxFailure(codes::kNoSession, "请先登录");
  return *session_;
}

void TxContext::EndSession() {
  store_.DeleteSession(tokenHash_);
  sessionEnded_ = true;
}

void TxContext::Later(std::function<void(StoreTransaction&)> work) {
  // Outside a prepare step the sink is null. This is a logic_error, not a TxFailure reply.
  if (!afterwards_) throw std::logic_error("work for later outside a prepare step");
  afterwards_->push_back(std::move(work));
}

void TxContext::RequireRight(std::string_view usecod) const {
  // An empty usage code is always refused, whatever the operator's rights hold.
  if (usecod.empty() || !Operator().HasRight(usecod))
    throw TxFailure(codes::kUsageNotGranted, "操作员无此用途权限", std::string(usecod));
}

std::string TxContext::Value(std::string_view section, std::string_view key, int index) const {
  return Trimmed(request_.GetValue(section, key, index));
}

std::string TxContext::Required(std::string_view section, std::string_view key, int index) const {
  std::string v = Value(section, key, index);
  if (v.empty())
    throw TxFailure(codes::kMissingField, "请求缺少必输项 " + std::string(key),
                    std::string(section) + "." + std::string(key));
  return v;
}

Row TxContext::RequestRecord(std::string_view section, int index) const {
  Row r;
  request_.GetRecord(section, index, r);
  return r;
}

Filter TxContext::Scoped() const {
  Filter f;
  // The scope copies visibleClients. Through Operator(), a scoped query without a session raises
  // kNoSession.
  f.scope = Operator().visibleClients;
  return f;
}

void TxContext::AddRows(std::string_view section, const Rows& rows) {
  // The section is read, extended and written back whole, so it exists in the reply even when rows
  // is empty.
  QLPropertyVector records = reply_.GetSection(section);
  records.insert(records.end(), rows.begin(), rows.end());
  reply_.SetSection(section, records);
}

void TxContext::AddPage(std::string_view section, const Rows& rows) {
  // The offset is read from the continuation record the client echoes back. A missing or
  // non-numeric value starts at 0.
  long long offset = QLString(Value("SYCONTRSY", "CONPOS")).ToIntDef(0);
  // An out-of-range offset jumps to the end, which gives an empty page and no continuation.
  // Example: with 25 rows and a page size of 10, CONPOS 10 returns rows 10 to 19 plus a
  // continuation with CONPOS 20 and CONTOT 25. CONPOS 20 returns the last five rows and no
  // continuation.
  if (offset < 0 || offset > static_cast<long long>(rows.size())) offset = static_cast<long long>(rows.size());
  // A configured page size below 1 is treated as 1.
  size_t size = static_cast<size_t>(std::max(1, config_.pageSize));
  size_t begin = static_cast<size_t>(offset);
  size_t end = std::min(rows.size(), begin + size);
  AddRows(section, Rows(rows.begin() + static_cast<std::ptrdiff_t>(begin), rows.begin() + static_cast<std::ptrdiff_t>(end)));
  if (end < rows.size()) {
    Row next;
    next["CONPOS"] = QLString::FromInt(static_cast<long long>(end));
    next["CONTOT"] = QLString::FromInt(static_cast<long long>(rows.size()));
    next["TRSCOD"] = transaction_;
    reply_.SetRecord("SYCONTRSY", next, 0);
  }
}

std::string TxContext::AccountingDate() const {
  // A configured accounting date overrides the calendar date of the request's moment.
  return config_.accountingDate.empty() ? FormatLocalDate(now_) : config_.accountingDate;
}

std::string TxContext::LocalDate() const { return FormatLocalDate(now_); }
std::string TxContext::LocalTime() const { return FormatLocalTime(now_); }

}  // namespace kvt
