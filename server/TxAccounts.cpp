// Account queries: the company's bank accounts, inner accounts, account
// types and the interbank agreements of an account. Every query is limited
// to the customers the operator may see; an account of another customer is
// answered like an unknown one.
#include <algorithm>
#include <map>
#include <set>

#include "server/Amount.h"
#include "server/ServerCodes.h"
#include "server/TxRegistry.h"

namespace kvt {
namespace {

// Accounts gain the owner's name and the bank type under the names other
// replies use for it.
void Complete(TxContext& ctx, Rows& accounts) {
  std::map<std::string, std::string> names;
  for (Row& a : accounts) {
    const std::string cltnbr = a.GetValue("CLTNBR");
    auto it = names.find(cltnbr);
    if (it == names.end()) {
      Rows c = ctx.Store().Select(Table::Customer, Filter().Eq("CLTNBR", cltnbr));
      it = names.emplace(cltnbr, c.empty() ? std::string() : std::string(c[0].GetValue("CLTNAM"))).first;
    }
    a["CLTNAM"] = it->second;
    a["ACTNBR"] = a.GetValue("BACNBR");
    a["BNKTYP"] = a.GetValue("BLGBNK");
  }
}

// "ACQRYACT": one account (GetAccInfo, GetAccountInfo) or a search. With
// QRYFLG "Y" the account number and name match anywhere in the text (the
// payee look-up while typing); otherwise the number must match exactly.
// The search window pages through "ACREASEQZ" (BACNBR "-1" first, an empty
// BACNBR when nothing follows); other callers page through "SYCONTRSY".
void QueryAccounts(TxContext& ctx) {
  const char* s = "ACQRYACTX";
  const bool fuzzy = ctx.Value(s, "QRYFLG") == "Y";
  Filter f = ctx.Scoped();
  if (fuzzy)
    f.ContainsIf("BACNBR", ctx.Value(s, "BACNBR"));
  else
    f.EqIf("BACNBR", ctx.Value(s, "BACNBR"));
  f.EqIf("ACTMNO", ctx.Value(s, "ACTMNO"))
      .EqIf("ACTSEQ", ctx.Value(s, "ACTSEQ"))
      .EqIf("STSCOD", ctx.Value(s, "STSCOD"))
      .EqIf("CLTNBR", ctx.Value(s, "CLTNBR"))
      .EqIf("BLGBNK", ctx.Value(s, "BLGBNK"))
      .EqIf("BACTYP", ctx.Value(s, "BACTYP"))
      .EqIf("CCYNBR", ctx.Value(s, "CCYNBR"))
      .EqIf("BRNNBR", ctx.Value(s, "BRNNBR"))
      .ContainsIf("ACTNAM", ctx.Value(s, "ACTNAM"));
  Rows accounts = ctx.Store().Select(Table::Account, f);
  // SHOWMUTIL "N" (the account information query's "show several" off):
  // one record per account number, its first sequence.
  if (ctx.Value("ACINFO", "SHOWMUTIL") == "N") {
    std::set<std::string> seen;
    std::erase_if(accounts, [&](const Row& a) { return !seen.insert(a.GetValue("BACNBR")).second; });
  }
  Complete(ctx, accounts);
  // The answer of the account information query as a common module relays it.
  ctx.Reply().SetRecord("RETURN", Row{{"RESULT", accounts.empty() ? "FALSE" : "TRUE"}}, 0);

  if (ctx.Request().HasSection("ACREASEQZ")) {
    const std::string after = ctx.Value("ACREASEQZ", "BACNBR");
    const std::string afterSeq = ctx.Value("ACREASEQZ", "ACTSEQ");
    auto begin = accounts.begin();
    if (after != "-1" && !after.empty()) {
      begin = std::find_if(accounts.begin(), accounts.end(), [&](const Row& a) {
        const std::string b = a.GetValue("BACNBR"), q = a.GetValue("ACTSEQ");
        return b > after || (b == after && q > afterSeq);
      });
    }
    size_t size = static_cast<size_t>(std::max(1, ctx.Config().pageSize));
    auto end = begin + static_cast<std::ptrdiff_t>(std::min<size_t>(size, static_cast<size_t>(accounts.end() - begin)));
    Rows page(begin, end);
    Row next;
    next["BACNBR"] = (end != accounts.end() && !page.empty()) ? page.back().GetValue("BACNBR") : QLString();
    next["ACTSEQ"] = (end != accounts.end() && !page.empty()) ? page.back().GetValue("ACTSEQ") : QLString();
    ctx.AddRows("ACACTINFY", page);
    ctx.Reply().SetRecord("ACREASEQZ", next, 0);
    return;
  }
  ctx.AddPage("ACACTINFY", accounts);
}

// "ACBAIQUY": the full account number of an account given by number or by
// its short number.
void AccountNumber(TxContext& ctx) {
  const char* s = "ACBAIQUYX";
  const std::string actnbr = ctx.Value(s, "ACTNBR"), actmno = ctx.Value(s, "ACTMNO");
  if (actnbr.empty() && actmno.empty())
    throw TxFailure(codes::kMissingField, "请输入账号", "ACBAIQUYX.ACTNBR");
  Filter f = ctx.Scoped();
  f.EqIf("BACNBR", actnbr).EqIf("ACTMNO", actmno);
  Rows out;
  for (const Row& a : ctx.Store().Select(Table::Account, f)) {
    Row r = Project(a, {"ACTMNO", "ACTNAM", "ACTSEQ", "CCYNBR", "CLTNBR", "STSCOD", "BLGBNK"});
    r["ACTNBR"] = a.GetValue("BACNBR");
    out.push_back(r);
  }
  ctx.AddRows("ACBAIQUYZ", out);
}

// "ACBACBYI": the properties of an account, optionally only when it hangs
// under the given upper account.
void AccountProperties(TxContext& ctx) {
  const char* s = "ACBACBYIX";
  Filter f = ctx.Scoped();
  f.Eq("BACNBR", ctx.Required(s, "ACTNBR")).EqIf("SUPBAC", ctx.Value(s, "SUPBAC"));
  Rows out;
  for (const Row& a : ctx.Store().Select(Table::Account, f)) {
    Row r = Project(a, {"ACTNAM", "ACTSEQ", "SUPBAC", "CCYNBR", "OPNBNK", "BRNNBR", "CLTNBR", "STSCOD", "AVLBAL",
                        "BACTYP", "VERSON", "BCPFLG", "RCDBRD"});
    r["ACTNBR"] = a.GetValue("BACNBR");
    r["BNKTYP"] = a.GetValue("BLGBNK");
    out.push_back(r);
  }
  ctx.AddRows("ACBACBYIZ", out);
}

// "APCURACC": the available balance of the visible accounts at one branch,
// in one currency and of one account type, summed.
void CurrentBalance(TxContext& ctx) {
  const char* s = "APCURACCI";
  Filter f = ctx.Scoped();
  f.EqIf("BRNNBR", ctx.Value(s, "BRNNBR")).EqIf("CCYNBR", ctx.Value(s, "CCYNBR")).EqIf("BACTYP", ctx.Value(s, "ACCTYP"));
  f.Eq("STSCOD", "A");
  Rows accounts = ctx.Store().Select(Table::Account, f);
  if (accounts.empty()) {
    ctx.AddRows("APCURACCO", {});
    return;
  }
  int64_t sum = 0;
  for (const Row& a : accounts) sum += ParseAmount(a.GetValue("AVLBAL")).value_or(0);
  Row r;
  r["BRNNBR"] = ctx.Value(s, "BRNNBR");
  r["CCYNBR"] = ctx.Value(s, "CCYNBR");
  r["ACCTYP"] = ctx.Value(s, "ACCTYP");
  r["AVLBAL"] = FormatAmount(sum);
  r["ACTCNT"] = std::to_string(accounts.size());
  ctx.AddRows("APCURACCO", {r});
}

// "ACAMDQRY": inner accounts by number (exactly, or anywhere with QRYFLG
// "Y", then also by name).
void InnerAccounts(TxContext& ctx) {
  const char* s = "ACAMDQRYX";
  const bool fuzzy = ctx.Value(s, "QRYFLG") == "Y";
  Filter f = ctx.Scoped();
  if (fuzzy)
    f.ContainsIf("ACTNBR", ctx.Value(s, "ACTNBR")).ContainsIf("ACTNAM", ctx.Value(s, "ACTNAM"));
  else
    f.EqIf("ACTNBR", ctx.Value(s, "ACTNBR"));
  f.EqIf("CLTNBR", ctx.Value(s, "CLTNBR")).EqIf("STSCOD", ctx.Value(s, "STSCOD"));
  Rows rows = ctx.Store().Select(Table::InnerAccount, f);
  for (Row& r : rows) {
    Rows c = ctx.Store().Select(Table::Customer, Filter().Eq("CLTNBR", r.GetValue("CLTNBR")));
    r["CLTNAM"] = c.empty() ? QLString() : c[0].GetValue("CLTNAM");
  }
  ctx.AddRows("ACAMDQRYZ", rows);
}

// "APQRYCNV": the interbank agreements of a payer account.
void Agreements(TxContext& ctx) {
  const char* s = "APQRYCNVX";
  Filter f = ctx.Scoped();
  f.Eq("ACCNBR", ctx.Required(s, "ACCNBR")).EqIf("BNKTYP", ctx.Value(s, "BNKTYP"));
  Rows rows = ctx.Store().Select(Table::Agreement, f);
  for (Row& r : rows) {
    r["C_ACRTYP"] = SysParamValue(ctx.Store(), "APACRTYP", r.GetValue("ACRTYP"));
    r["C_PTCTYP"] = SysParamValue(ctx.Store(), "APPTCTYP", r.GetValue("PTCTYP"));
    r["C_STSCOD"] = SysParamValue(ctx.Store(), "APPTCSTS", r.GetValue("STSCOD"));
  }
  ctx.AddRows("APQRYCNVZ", rows);
}

// "ACQRYATT": account types, optionally of one status. The request section
// carries the reply's name, as the search window sends it.
void AccountTypes(TxContext& ctx) {
  Filter f;
  f.EqIf("STSCOD", ctx.Value("ACACTTYPZ", "STSCOD"));
  Rows rows = ctx.Store().Select(Table::AccountType, f);
  QLIniPlus& reply = ctx.Reply();
  reply.SetSection("ACACTTYPZ", QLPropertyVector(rows.begin(), rows.end()));
}

}  // namespace

void RegisterAccountTx(TxRegistry& registry) {
  registry.Add("ACQRYACT", TxSpec{QueryAccounts});
  registry.Add("ACBAIQUY", TxSpec{AccountNumber});
  registry.Add("ACBACBYI", TxSpec{AccountProperties});
  registry.Add("APCURACC", TxSpec{CurrentBalance});
  registry.Add("ACAMDQRY", TxSpec{InnerAccounts});
  registry.Add("APQRYCNV", TxSpec{Agreements});
  registry.Add("ACQRYATT", TxSpec{AccountTypes});
}

}  // namespace kvt
