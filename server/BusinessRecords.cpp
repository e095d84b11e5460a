/*
 * Helpers shared by the requests that list or show businesses. The criteria readers turn request
 * values into their stored forms or raise kBadValue, and FitsOperatorText checks free text an
 * operator typed. Names caches operator and account names for the transaction it was built on.
 * BusinessRecord rebuilds what a window sees from the stored FIELDS record, with the server's
 * columns and looked-up names laid over it.
 */
#include "server/BusinessRecords.h"

#include <algorithm>

#include "core/CodePage.h"
#include "server/Amount.h"
#include "server/BankLink.h"
#include "server/BusinessFlow.h"
#include "server/ServerCodes.h"

namespace kvt {

std::string DateCriterion(const TxContext& ctx, std::string_view section, std::string_view key) {
  std::string d = ctx.Value(section, key);
  std::erase(d, '-');
  if (d.empty()) return d;
  // Dashes are removed first. After that, only the length and the digits are checked.
  if (d.size() != 8 || !std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; }))
    throw TxFailure(codes::kBadValue, "日期不合法", std::string(section) + "." + std::string(key));
  return d;
}

std::optional<int64_t> AmountCriterion(const TxContext& ctx, std::string_view section, std::string_view key) {
  const std::string v = ctx.Value(section, key);
  if (v.empty()) return std::nullopt;
  std::optional<int64_t> cents = ParseAmount(v);
  // Empty input gives none. Unreadable input, or a negative amount such as "-5", raises.
  if (!cents || *cents < 0)
    throw TxFailure(codes::kBadValue, "金额不合法", std::string(section) + "." + std::string(key));
  return cents;
}

bool FitsOperatorText(const std::string& utf8, size_t maxBytes) {
  // Bytes below 0x20 and DEL reject the text before any conversion.
  if (std::any_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
    return false;
  std::string gbk;
  // The length is counted in GBK bytes after conversion, so the limit applies to the converted
  // form. Text that does not convert is rejected.
  return ConvertCodePage(utf8, CodePage::Utf8, CodePage::Gbk, gbk) && gbk.size() <= maxBytes;
}

const std::string& Names::Operator(const std::string& usrnbr) {
  auto it = operators_.find(usrnbr);
  if (it != operators_.end()) return it->second;
  // The bank user gets a fixed name without a store lookup. An unknown operator is cached as
  // empty, so he is not looked up again.
  std::string name = usrnbr == kBankUser ? std::string("银行") : std::string();
  if (name.empty())
    if (std::optional<OperatorRecord> op = store_.FindOperator(usrnbr)) name = op->usrnam;
  // The returned reference stays valid while this Names lives, because std::map does not move its
  // elements on insertion.
  return operators_.emplace(usrnbr, name).first->second;
}

const std::string& Names::Account(const std::string& bacnbr) {
  auto it = accounts_.find(bacnbr);
  if (it != accounts_.end()) return it->second;
  Rows rows = store_.Select(Table::Account, Filter().Eq("BACNBR", bacnbr));
  // A missing account is cached as an empty name.
  return accounts_.emplace(bacnbr, rows.empty() ? std::string() : std::string(rows[0].GetValue("ACTNAM")))
      .first->second;
}

Row BusinessRecord(const Row& b, Names& names) {
  Row r = DecodeRecord(b.GetValue("FIELDS"));
  for (const char* key : {"BUSNBR", "CLTNBR", "USRNBR", "OPRTYP", "USECOD", "REQDAT", "REQTIM", "TRSAMT", "CCYNBR",
                          "CLTACC", "REVACC", "REVNAM", "REFNBR", "WKFNBR", "STPCNT", "STPDON", "STACOD"})
    r[key] = b.GetValue(key);
  std::optional<BusinessState> state = StateFromName(std::string(b.GetValue("BUSSTA")));
  r["OPTSTU"] = state ? std::string(StateDisplayCode(*state)) : std::string();
  r["USRNAM"] = names.Operator(b.GetValue("USRNBR"));
  // The account name fills CLACNM only when the submission left it blank.
  if (QLString(r.GetValue("CLACNM")).Trim().empty()) r["CLACNM"] = names.Account(b.GetValue("CLTACC"));
  // The bank's error shows as ERRCOD only after a failed settlement has set it.
  if (!b.GetValue("BNKERR").empty()) r["ERRCOD"] = b.GetValue("BNKERR");
  return r;
}

Row VisibleBusiness(TxContext& ctx, const std::string& busnbr) {
  Filter f = ctx.Scoped();
  f.Eq("BUSNBR", busnbr);
  Rows rows = ctx.Store().Select(Table::Business, f);
  if (rows.empty()) throw TxFailure(codes::kNotFound, "业务不存在", busnbr);
  return rows[0];
}

Rows AttachmentInfo(StoreTransaction& store, const std::vector<std::string>& busnbrs) {
  Filter attached;
  // One query for all the named businesses. Each row is cut down to the four columns the section
  // lists.
  attached.oneOf.emplace_back("BUSNBR", busnbrs);
  Rows out;
  for (const Row& a : store.Select(Table::Attachment, attached))
    out.push_back(Project(a, {"BUSNBR", "ATHNBR", "ATHNAM", "ATHSIZ"}));
  return out;
}

}  // namespace kvt
