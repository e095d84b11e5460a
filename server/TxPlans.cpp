// Capital plans of the group's customers and their items.
#include "server/ServerCodes.h"
#include "server/TxRegistry.h"

namespace kvt {
namespace {

// "PLCUIQRY": the items of a customer's active plans in one direction
// ("1" outgoing, "2" incoming); the operator's own customer when none is given.
void PlanItems(TxContext& ctx) {
  const char* s = "PLCUIQRYI";
  std::string cltnbr = ctx.Value(s, "CLTNBR");
  if (cltnbr.empty()) cltnbr = ctx.Operator().cltnbr;
  Rows out;
  if (ctx.Operator().Sees(cltnbr)) {
    Filter plans = ctx.Scoped();
    plans.Eq("CLTNBR", cltnbr).Eq("STSCOD", "A");
    for (const Row& plan : ctx.Store().Select(Table::Plan, plans)) {
      Filter items = ctx.Scoped();
      items.Eq("PLNNBR", plan.GetValue("PLNNBR")).EqIf("ITMDIR", ctx.Value(s, "ITMDIR"));
      for (Row& item : ctx.Store().Select(Table::PlanItem, items)) {
        item["PLNNAM"] = plan.GetValue("PLNNAM");
        out.push_back(item);
      }
    }
  }
  ctx.AddRows("PLPLNPARY", out);
}

// "PLINTQRY": the plans of the visible customers of a plan type and
// template type.
void Plans(TxContext& ctx) {
  const char* s = "PLPLNPARX";
  Filter f = ctx.Scoped();
  f.EqIf("PLNTYP", ctx.Value(s, "PLNTYP")).EqIf("TMPTYP", ctx.Value(s, "TMPTYP")).EqIf("CLTNBR", ctx.Value(s, "CLTNBR"));
  f.Eq("STSCOD", "A");
  Rows rows = ctx.Store().Select(Table::Plan, f);
  for (Row& r : rows) {
    Rows c = ctx.Store().Select(Table::Customer, Filter().Eq("CLTNBR", r.GetValue("CLTNBR")));
    r["CLTNAM"] = c.empty() ? QLString() : c[0].GetValue("CLTNAM");
  }
  ctx.AddRows("PLPLNPARY", rows);
}

}  // namespace

void RegisterPlanTx(TxRegistry& registry) {
  registry.Add("PLCUIQRY", TxSpec{PlanItems});
  registry.Add("PLINTQRY", TxSpec{Plans});
}

}  // namespace kvt
