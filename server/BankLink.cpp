#include "server/BankLink.h"

#include "server/BusinessFlow.h"

namespace kvt {
namespace {

void RecordChange(StoreTransaction& store, const std::string& busnbr, const std::string& dcsseq,
                  std::string_view oldcod, std::string_view stacod, std::string_view usrnbr, std::string_view text,
                  int64_t now) {
  Filter f;
  f.Eq("BUSREF", busnbr);
  Row c;
  c["BUSREF"] = busnbr;
  c["CHGSEQ"] = std::to_string(store.Count(Table::DirectLinkChange, f) + 1);
  c["DCSSEQ"] = dcsseq;
  c["CHGTYP"] = "1";  // a status change (2 would be a re-send)
  c["OLDCOD"] = oldcod;
  c["STACOD"] = stacod;
  c["OPTTIM"] = FormatLocalDateTime(now);
  c["OPTUSR"] = usrnbr;
  c["TXTDSP"] = text;
  store.Insert(Table::DirectLinkChange, c);
}

// The bank's answer for one business at the bank; false when it was no
// longer there (settled by another instance meanwhile).
bool Settle(StoreTransaction& store, const Row& b, int64_t now) {
  const std::string busnbr = b.GetValue("BUSNBR");
  Rows rule = store.Select(Table::BankRule, Filter().Eq("REVACC", b.GetValue("REVACC")));
  const bool failed = !rule.empty() && rule[0].GetValue("STACOD") != dcstatus::kSucceeded;
  const std::string reason =
      failed ? rule[0].GetValue("ERRCOD") + " " + rule[0].GetValue("TXTDSP") : std::string("银行处理成功");
  const BusinessState to = failed ? BusinessState::Failed : BusinessState::Succeeded;
  Row values;
  values["BUSSTA"] = StateName(to);
  values["STACOD"] = failed ? dcstatus::kFailed : dcstatus::kSucceeded;
  values["BNKERR"] = failed ? reason : std::string();
  Filter exact;
  exact.Eq("BUSNBR", busnbr).Eq("BUSSTA", std::string(StateName(BusinessState::SentToBank))).Eq("STACOD", dcstatus::kAtBank);
  if (store.Update(Table::Business, exact, values) != 1) return false;
  RecordBusinessEvent(store, busnbr, kBankUser, "RESULT", StateName(BusinessState::SentToBank), StateName(to),
                      failed ? "银行处理失败：" + reason : reason, now);
  RecordChange(store, busnbr, busnbr + "01", dcstatus::kAtBank, values.GetValue("STACOD"), kBankUser, reason, now);
  return true;
}

}  // namespace

bool GoesOverDirectLink(StoreTransaction& store, const Row& business) {
  const Row fields = DecodeRecord(business.GetValue("FIELDS"));
  const std::string oprmod = QLString(fields.GetValue("OPRMOD")).Trim();
  if (!oprmod.empty() && oprmod != "3") return false;  // a channel other than the direct link
  // A setting of the account's own sequence wins over one for every sequence.
  std::string direct;
  for (const Row& c : store.Select(Table::AccountConfig,
                                   Filter().Eq("ACTNBR", business.GetValue("CLTACC")).Eq("PARCOD", "DIRECT"))) {
    const QLString& seq = c.GetValue("ACTSEQ");
    if (seq == fields.GetValue("ACTSEQ")) {
      direct = c.GetValue("BNKINF");
      break;
    }
    if (seq.empty()) direct = c.GetValue("BNKINF");
  }
  return direct == "Y";
}

void HandToBank(TxContext& ctx, const std::string& busnbr) {
  StoreTransaction& store = ctx.Store();
  Rows rows = store.Select(Table::Business, Filter().Eq("BUSNBR", busnbr));
  if (rows.empty() || rows[0].GetValue("BUSSTA") != StateName(BusinessState::Approved)) return;
  if (!GoesOverDirectLink(store, rows[0])) return;
  const int64_t now = ctx.Now();
  const std::string dcsseq = busnbr + "01";
  RecordChange(store, busnbr, dcsseq, "", dcstatus::kWaiting, ctx.Operator().usrnbr, "审批通过，待发送银行", now);
  Row values;
  values["BUSSTA"] = StateName(BusinessState::SentToBank);
  values["STACOD"] = dcstatus::kAtBank;
  values["BNKDUE"] = std::to_string(now + ctx.Config().bankDelaySeconds);
  values["PAYDAT"] = ctx.AccountingDate();
  Filter exact;
  exact.Eq("BUSNBR", busnbr).Eq("BUSSTA", std::string(StateName(BusinessState::Approved)));
  if (store.Update(Table::Business, exact, values) != 1) return;
  RecordBusinessEvent(store, busnbr, kBankUser, "SEND", StateName(BusinessState::Approved),
                      StateName(BusinessState::SentToBank), "发送银行", now);
  RecordChange(store, busnbr, dcsseq, dcstatus::kWaiting, dcstatus::kSent, kBankUser, "已发送银行", now);
  RecordChange(store, busnbr, dcsseq, dcstatus::kSent, dcstatus::kAtBank, kBankUser, "银行处理中", now);
  if (ctx.Config().bankDelaySeconds <= 0) {
    rows[0]["BUSSTA"] = values.GetValue("BUSSTA");
    Settle(store, rows[0], now);
  }
}

int SettleDue(TreasuryStore& store, int64_t now) {
  std::vector<std::string> due;
  {
    auto tx = store.Begin(false);
    Filter f;
    f.Eq("BUSSTA", std::string(StateName(BusinessState::SentToBank))).Eq("STACOD", dcstatus::kAtBank);
    f.atMost.emplace_back("BNKDUE", std::to_string(now));
    for (const Row& r : tx->Select(Table::Business, f)) due.push_back(r.GetValue("BUSNBR"));
  }
  int settled = 0;
  for (const std::string& busnbr : due) {
    auto tx = store.Begin(true);
    Rows rows = tx->Select(Table::Business, Filter().Eq("BUSNBR", busnbr));
    if (!rows.empty() && Settle(*tx, rows[0], now)) {
      tx->Commit();
      ++settled;
    }
  }
  return settled;
}

}  // namespace kvt
