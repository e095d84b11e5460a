/*
 * Builds the capital plan selection window. The constructor lays out the query row, the plan list
 * and the buttons, and wires their clicks. InitFormData picks the plan type and runs the first
 * query. A query sends the fields as a PLPLNINQX request and lists the PLPLNINFY items. Choosing a
 * usable row copies its fields into selected_ and ends the modal run with IDOK.
 */
#include "business/TCapitalSelFrm.h"

#include "business/SysParamSource.h"
#include "comm/PagedQuery.h"
#include "comm/TQLCom.h"
#include "contracts/QLComContract.h"
#include "core/TException.h"
#include "format/AmountFormat.h"

TCapitalSelFrm::TCapitalSelFrm(const QLString& customer, const QLString& accountingDate)
    : accountingDate_(accountingDate) {
  SetCaption("资金计划选择");
  Width = 720;
  Height = 420;
  edCLTNBR.SetText(customer);
  edCLTNBR.SetReadOnly(true);
  cbxPLNTYP.SysParameter = "APOTHPLN";
  // The query row's controls go into pnlQuery in this order, which is their tab order.
  for (TQLControl* c : std::initializer_list<TQLControl*>{&edCLTNBR, &cbxPLNTYP, &btnQuery}) pnlQuery.Add(*c);
  Root().Add(pnlQuery);
  Root().Add(lvPlan);
  pnlButtons.Add(btnSelect);
  pnlButtons.Add(btnExit);
  Root().Add(pnlButtons);
  // The keys are split on "; " and paired in order with the headers. PLNAMTNM is not a reply
  // field; btnQueryClick adds it.
  lvPlan.SetColumns("PLNNBR; PLNNAM; ITMNBR; ITMNAM; PLNAMTNM; LSTLEV; QUALIT",
                    {"计划编号", "计划名称", "预算项编号", "预算项名称", "预算金额", "末级", "有效"});
  btnQuery.OnClick = [this](TQLButton&) { btnQueryClick(); };
  btnSelect.OnClick = [this](TQLButton&) { btnSelectClick(); };
  btnExit.OnClick = [this](TQLButton&) { btnExitClick(); };
  // A double-click chooses the row, as the Select button does.
  lvPlan.OnDblClick = [this](TQLListView&) { btnSelectClick(); };
}

void TCapitalSelFrm::InitFormData() {
  // The parameter's trimmed value selects the plan type, then the list is filled at once.
  cbxPLNTYP.SelectKey(ModuleSysParamSource().SysParamValue("PLITMDIR", "USEPLN").Trim());
  btnQueryClick();
}

QLIniPlus TCapitalSelFrm::QueryPacket() const {
  QLIniPlus packet;
  packet.SetValue("PLPLNINQX", "PLNTYP", cbxPLNTYP.Key(), 0);
  packet.SetValue("PLPLNINQX", "CLTNBR", edCLTNBR.Text().Trim(), 0);
  packet.SetValue("PLPLNINQX", "CCYNBR", "10", 0);
  // The range both starts and ends on the accounting date.
  packet.SetValue("PLPLNINQX", "BGNDAT", accountingDate_, 0);
  packet.SetValue("PLPLNINQX", "ENDDAT", accountingDate_, 0);
  return packet;
}

bool TCapitalSelFrm::Usable(const QLProperty& item) {
  // Both flags are trimmed and upper-cased first, so " y" passes while "N" or an empty value
  // fails.
  return item.GetValue("LSTLEV").Trim().UpperCase() == "Y" && item.GetValue("QUALIT").Trim().UpperCase() == "Y";
}

void TCapitalSelFrm::btnQueryClick() {
  try {
    const QLIniPlus reply = ModuleQLCom().CommString("PLCUSQRY", QueryPacket(), kQLComExchangeMode);
    QLPropertyVector items = reply.GetSection("PLPLNINFY");
    // Each item gets PLNAMTNM, which is PLNAMT formatted as currency, so the list shows the
    // formatted amount.
    for (QLProperty& item : items) item["PLNAMTNM"] = CurrencyToStrF(item.GetValue("PLNAMT"));
    lvPlan.SetRows(items);
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
}

void TCapitalSelFrm::btnSelectClick() {
  const int row = lvPlan.ItemIndex();
  // With no row selected nothing happens and the window stays open.
  if (row < 0) return;
  const QLProperty& item = lvPlan.Row(row);
  if (!Usable(item)) {
    ShowErrorText("CPCPC13");
    return;
  }
  // Cleared first, so only the seven keys of this row remain.
  selected_.clear();
  for (const char* key : {"PLNNBR", "PLNNAM", "CLTNBR", "CLTNAM", "ITMNBR", "ITMNAM", "PLNAMT"})
    selected_[key] = item.GetValue(key);
  SetModalResult(IDOK);
}
