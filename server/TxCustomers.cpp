// Customers of the group and their saved payees.
#include "server/ServerCodes.h"
#include "server/TxRegistry.h"

namespace kvt {
namespace {

Row CustomerRecord(const Row& c) {
  return Project(c, {"CLTNBR", "CLTNAM", "CLTBNM", "CLTTYP", "GRPNBR", "HEDFLG", "RELNBR", "BRNNBR", "STSCOD"});
}

// "CICLTINF": one customer, if the operator may see it.
void CustomerInfo(TxContext& ctx) {
  Filter f = ctx.Scoped();
  f.Eq("CLTNBR", ctx.Required("CICLTNBRY", "CLTNBR"));
  Rows out;
  for (const Row& c : ctx.Store().Select(Table::Customer, f)) out.push_back(CustomerRecord(c));
  ctx.AddRows("CICLTINFY", out);
}

// "CICLTLST": the customers the operator may see, narrowed by number
// (leading part) and type.
void CustomerList(TxContext& ctx) {
  Filter f = ctx.Scoped();
  const std::string cltnbr = ctx.Value("CICLTLSTX", "CLTNBR");
  if (!cltnbr.empty()) f.prefix.emplace_back("CLTNBR", cltnbr);
  f.EqIf("CLTTYP", ctx.Value("CICLTLSTX", "CLTTYP"));
  Rows out;
  for (const Row& c : ctx.Store().Select(Table::Customer, f)) out.push_back(CustomerRecord(c));
  ctx.AddRows("CICLTLSTZ", out);
}

// "CIOTHLS1": saved payees. OTHQTY "B" asks for the payees of exactly one
// account; QRYFLG "Y" matches account and name anywhere (look-up while the
// operator types); otherwise the given keys must match exactly.
void SavedPayees(TxContext& ctx) {
  const char* s = "CIOTHLSTX";
  const bool fuzzy = ctx.Value(s, "QRYFLG") == "Y" && ctx.Value(s, "OTHQTY") != "B";
  Filter f = ctx.Scoped();
  if (fuzzy) {
    f.ContainsIf("OTHACC", ctx.Value(s, "OTHACC")).ContainsIf("OTHNAM", ctx.Value(s, "OTHNAM"));
  } else {
    f.EqIf("OTHACC", ctx.Value(s, "OTHACC")).EqIf("OTHNAM", ctx.Value(s, "OTHNAM"));
  }
  f.EqIf("OTHCLT", ctx.Value(s, "OTHCLT"));
  f.limit = 500;
  Rows rows = ctx.Store().Select(Table::Payee, f);
  for (Row& r : rows) {
    r["BNKTYPNM"] = SysParamValue(ctx.Store(), "APBNKTYP", r.GetValue("BNKTYP"));
    r["C_COPFLG"] = SysParamValue(ctx.Store(), "APCOPFLG", r.GetValue("COPFLG"));
  }
  ctx.AddRows("CICLTOTHY", rows);
}

}  // namespace

void RegisterCustomerTx(TxRegistry& registry) {
  registry.Add("CICLTINF", TxSpec{CustomerInfo});
  registry.Add("CICLTLST", TxSpec{CustomerList});
  registry.Add("CIOTHLS1", TxSpec{SavedPayees});
}

}  // namespace kvt
