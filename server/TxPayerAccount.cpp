// The payer account of a payment window: its details ("ACBNKQYR") and the
// bank configuration of the account ("ACBNKCFG"). Both are limited to the
// accounts the operator may see; an account of another customer is
// answered exactly like one that does not exist.
#include <map>

#include "server/ServerCodes.h"
#include "server/TxRegistry.h"

namespace kvt {
namespace {

constexpr const char* kNoAccount = "付款账号不存在或不可用";

// The visible accounts under `number` (the full account number, or the
// eight-character short number), optionally of one sequence.
Rows VisibleAccounts(TxContext& ctx, const std::string& number, const std::string& actseq) {
  Filter byNumber = ctx.Scoped();
  byNumber.Eq("BACNBR", number).EqIf("ACTSEQ", actseq);
  Rows accounts = ctx.Store().Select(Table::Account, byNumber);
  if (accounts.empty() && number.size() <= 8) {
    Filter byShort = ctx.Scoped();
    byShort.Eq("ACTMNO", number).EqIf("ACTSEQ", actseq);
    accounts = ctx.Store().Select(Table::Account, byShort);
  }
  return accounts;
}

// "ACBNKQYR": what the payment window shows of its payer account and what
// it builds its channel and transfer-method lists from. One record per
// sequence (only the one asked for when ACTSEQ is given). With QRYFLG "Y"
// only an account that can pay now (active) is answered.
void PayerAccountDetails(TxContext& ctx) {
  const char* s = "ACBNKQYRX";
  const std::string number = ctx.Required(s, "BACNBR");
  Rows accounts = VisibleAccounts(ctx, number, ctx.Value(s, "ACTSEQ"));
  if (ctx.Value(s, "QRYFLG") == "Y")
    std::erase_if(accounts, [](const Row& a) { return a.GetValue("STSCOD") != "A"; });
  if (accounts.empty()) throw TxFailure(codes::kAccountUnusable, kNoAccount, s + std::string(".BACNBR"));

  std::map<std::string, std::string> names;
  Rows out;
  for (const Row& a : accounts) {
    const std::string cltnbr = a.GetValue("CLTNBR");
    auto name = names.find(cltnbr);
    if (name == names.end()) {
      Rows c = ctx.Store().Select(Table::Customer, Filter().Eq("CLTNBR", cltnbr));
      name = names.emplace(cltnbr, c.empty() ? std::string() : std::string(c[0].GetValue("CLTNAM"))).first;
    }
    Row r = Project(a, {"BACNBR", "ACTSEQ", "ACTMNO", "ACTNAM", "CLTNBR", "CCYNBR", "AVLBAL", "LUPDAT", "LUPTIM",
                        "BLGBNK", "OPNBNK", "BRNNBR", "BACTYP", "STSCOD", "VERSON", "BCPFLG", "RCDBRD", "SUPBAC"});
    r["ACTNBR"] = a.GetValue("BACNBR");
    r["BNKTYP"] = a.GetValue("BLGBNK");
    r["CLTNAM"] = name->second;
    out.push_back(std::move(r));
  }
  ctx.AddRows("ACBNKQYRZ", out);
}

// "ACBNKCFG": the bank configuration records of a payer account. A record
// kept for the sequence asked for replaces the general one of the same
// PARCOD. A visible account without configuration answers no records.
void PayerAccountConfig(TxContext& ctx) {
  const char* s = "ACBNKCFGX";
  const std::string actnbr = ctx.Required(s, "ACTNBR");
  const std::string actseq = ctx.Value(s, "ACTSEQ");
  Rows accounts = VisibleAccounts(ctx, actnbr, actseq);
  if (accounts.empty()) throw TxFailure(codes::kAccountUnusable, kNoAccount, s + std::string(".ACTNBR"));
  const std::string bacnbr = accounts[0].GetValue("BACNBR");

  std::map<std::string, Row> byCode;  // PARCOD order
  for (const Row& c : ctx.Store().Select(Table::AccountConfig, Filter().Eq("ACTNBR", bacnbr))) {
    const std::string seq = c.GetValue("ACTSEQ");
    if (!seq.empty() && seq != actseq) continue;
    Row& slot = byCode[c.GetValue("PARCOD")];
    if (slot.empty() || !seq.empty()) slot = c;
  }
  Rows out;
  for (auto& [code, c] : byCode) {
    Row r = Project(c, {"ACTNBR", "PARCOD", "BNKINF", "PARNAM"});
    r["ACTSEQ"] = actseq;
    out.push_back(std::move(r));
  }
  ctx.AddRows("ACBNKCFGY", out);
}

}  // namespace

void RegisterPayerAccountTx(TxRegistry& registry) {
  registry.Add("ACBNKQYR", TxSpec{PayerAccountDetails});
  registry.Add("ACBNKCFG", TxSpec{PayerAccountConfig});
}

}  // namespace kvt
